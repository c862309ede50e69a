/*
 * Implements copy-names, which copies the name list of one subdivision into a subdivision of the
 * same or another list and prints how many employees, reused employees and periods were copied.
 * Arguments are checked before the database is opened. Both lists must exist, and each subdivision
 * is looked up by number plus an optional section.
 */
#include "app/error.h"
#include "command.h"
#include "db/cardstore.h"
#include "db/queries.h"
#include "nameimport/namecopy.h"

namespace {

// copy-names FROM_LIST FROM_SUBDIV TO_LIST TO_SUBDIV [--from-section S] [--to-section S]
int runCopyNames(const QStringList &argsIn)
{
    QStringList args = argsIn;
    QString fromSection, toSection;
    // Pulls the options out in place and leaves the four positional arguments in order. For
    // example, "1 5 --to-section A 2 7" leaves "1 5 2 7" with toSection "A". i is not advanced
    // after a removal, a repeated option keeps its last value, and an option with nothing after it
    // falls through to the usage error.
    for (qsizetype i = 0; i < args.size();) {
        const QString &a = args[i];
        if ((a == QLatin1String("--from-section") || a == QLatin1String("--to-section")) && i + 1 < args.size()) {
            (a == QLatin1String("--from-section") ? fromSection : toSection) = args[i + 1];
            args.remove(i, 2);
        } else if (a.startsWith(QLatin1String("--"))) {
            return usageError(QStringLiteral("copy-names"));
        } else {
            ++i;
        }
    }
    if (args.size() != 4)
        return usageError(QStringLiteral("copy-names"));
    const auto fromList = parseListId(args[0]);
    const auto toList = parseListId(args[2]);
    if (!fromList || !toList)
        return usageError(QStringLiteral("copy-names"));
    if (!cliOpenDatabase())
        return CliFailure;
    try {
        // Checks both lists, stopping at the first missing one; the same list may be both source
        // and target.
        for (const int id : {*fromList, *toList})
            if (!listExists(id))
                return noSuchList(id);
        // Prints why a lookup failed and returns -1 instead of stopping, so a missing source and a
        // missing target are both reported before the command returns.
        auto subdiv = [](int listId, const QString &num, const QString &section) {
            const int id = Queries::insertedSubdivId(num, section, listId);
            if (id == -1)
                cerr() << "В перечне " << listId << " нет подразделения с номером " << num
                       << (section.isEmpty() ? QString() : QStringLiteral(" и участком ") + section) << Qt::endl;
            return id;
        };
        const int fromSubdiv = subdiv(*fromList, args[1], fromSection);
        const int toSubdiv = subdiv(*toList, args[3], toSection);
        if (fromSubdiv == -1 || toSubdiv == -1)
            return CliDataErrors;
        const auto source = loadNameList(*fromList, fromSubdiv);
        // An empty source list gives CliDataErrors and copies nothing.
        if (source->employees().empty()) {
            cerr() << "Нечего загружать!" << Qt::endl;
            return CliDataErrors;
        }
        // Passes one target with a pointer to the source's employees; source stays alive in this
        // scope until the copy returns.
        const NameListCopyCounts c = copyNameLists(QList<TNLCopyData>{{toSubdiv, &source->employees()}});
        cout() << "Работников: " << c.employees << " (из них уже были в подразделении: " << c.reused
               << "), периодов работы: " << c.periods << Qt::endl;
        return CliOk;
    } catch (const SomratError &e) {
        cerr() << asSentence(e.message()) << Qt::endl;
        // Any SomratError during the copy is followed by the line saying the list was not loaded.
        cerr() << "Поименный список не загружен" << Qt::endl;
        return CliFailure;
    }
}

CliRegistrar copyNames{{QStringLiteral("copy-names"),
                        QStringLiteral("FROM_LIST FROM_SUBDIV TO_LIST TO_SUBDIV [--from-section S] [--to-section S]"),
                        QStringLiteral("Загрузить поименный список подразделения одного перечня в подразделение "
                                       "другого (или того же) перечня и напечатать, сколько записей загружено"),
                        runCopyNames}};
} // namespace
