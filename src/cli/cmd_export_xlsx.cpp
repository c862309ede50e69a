/*
 * Implements export-xlsx, which writes a list, or one subdivision of it, to an Excel workbook and
 * prints the workbook's absolute path. The options are taken out of the arguments first, and
 * --section is accepted only together with --subdiv. OutputName judges the file name before the
 * database is opened. An OutputError is reported under its own lead sentence, and any other
 * SomratError prints only its message.
 */
#include "app/error.h"
#include "app/outputerror.h"
#include "app/outputname.h"
#include "command.h"
#include "db/cardstore.h"
#include "db/queries.h"
#include "formats/tables/listworkbook.h"

#include <QDir>
#include <QFileInfo>

namespace {

// export-xlsx LIST_ID FILE.xlsx [--subdiv NUM [--section NAME]]
int runExportXlsx(const QStringList &arguments)
{
    QStringList args = arguments;
    std::optional<QString> subdiv;
    QString section;
    // Removes each option together with its value and leaves the key and the file name. For
    // example, "3 out.xlsx --subdiv 5" leaves "3 out.xlsx" with subdiv "5". Any other word
    // starting with "--", or an option with no value after it, is a usage error.
    for (qsizetype i = 0; i < args.size();) {
        const QString &a = args[i];
        if ((a == QLatin1String("--subdiv") || a == QLatin1String("--section")) && i + 1 < args.size()) {
            if (a == QLatin1String("--subdiv"))
                subdiv = args[i + 1];
            else
                section = args[i + 1];
            args.remove(i, 2);
        } else if (a.startsWith(QLatin1String("--"))) {
            return usageError(QStringLiteral("export-xlsx"));
        } else {
            ++i;
        }
    }
    const auto id = args.size() == 2 ? parseListId(args.at(0)) : std::nullopt;
    // A section given without --subdiv is a usage error, because a section only narrows a
    // subdivision number.
    if (!id || (!section.isEmpty() && !subdiv))
        return usageError(QStringLiteral("export-xlsx"));
    const QString file = args.at(1);
    // Said before anything is read: "export-xlsx 1 source.db" must not even start.
    if (const QString refusal = OutputName::refusal(file, OutputName::kWorkbook); !refusal.isEmpty()) {
        cerr() << refusal << Qt::endl;
        return CliFailure;
    }
    if (!cliOpenDatabase())
        return CliFailure;
    try {
        if (!listExists(*id))
            return noSuchList(*id);
        // subdivId stays -1 when --subdiv is absent and is passed that way to writeListWorkbook.
        int subdivId = -1;
        if (subdiv) {
            subdivId = Queries::insertedSubdivId(*subdiv, section, *id);
            // A subdivision number, with its section if one was given, that the list does not have
            // gives CliDataErrors before any file is written.
            if (subdivId == -1) {
                cerr() << "В перечне " << *id << " нет подразделения с номером " << *subdiv
                       << (section.isEmpty() ? QString() : QStringLiteral(" и участком ") + section) << Qt::endl;
                return CliDataErrors;
            }
        }
        writeListWorkbook(*id, file, subdivId);
        cout() << QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()) << Qt::endl;
    } catch (const OutputError &e) {
        cerr() << e.sentence(QStringLiteral("Книга Excel не сохранена")) << Qt::endl;
        return CliFailure;
    } catch (const SomratError &e) {
        cerr() << e.message() << Qt::endl;
        return CliFailure;
    }
    return CliOk;
}

CliRegistrar reg{{QStringLiteral("export-xlsx"), QStringLiteral("LIST_ID FILE.xlsx [--subdiv NUM [--section NAME]]"),
                  QStringLiteral("Сохраняет Перечень (или одно подразделение) в файле Excel: лист \"Позиции\" и лист "
                                 "\"Поименный список\" со всеми столбцами поименного списка"),
                  runExportXlsx, CliAccess::ReadOnly}};
} // namespace
