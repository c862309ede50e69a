#include "app/error.h"
#include "command.h"
#include "db/cardstore.h"
#include "db/queries.h"
#include "nameimport/isfile.h"
#include "nameimport/namemerge.h"

namespace {

// A cell on one line of tab-separated output.
QString cell(QString text)
{
    for (QChar &c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return text;
}

void printRows(const QList<FoundRow> &rows)
{
    for (const FoundRow &r : rows) {
        QStringList cells;
        cells.reserve(r.size());
        for (const QString &c : r)
            cells << cell(c);
        cout() << cells.join(QLatin1Char('\t')) << '\n';
    }
    cout().flush();
}

void printMessages(const QStringList &messages)
{
    for (const QString &m : messages)
        cerr() << QString(m).replace(QStringLiteral("\n\r"), QStringLiteral("\n")) << '\n';
    cerr().flush();
}

int runReadNames(const QStringList &args)
{
    if (args.isEmpty())
        return usageError(QStringLiteral("read-names"));
    const IsReadResult r = readIsFiles(args);
    printRows(r.rows);
    printMessages(r.messages);
    return r.ok ? CliOk : CliDataErrors;
}

int runImportNames(const QStringList &argsIn)
{
    QStringList args = argsIn;
    QString section, year;
    bool yearGiven = false;
    for (qsizetype i = 0; i < args.size();) {
        const QString &a = args[i];
        if ((a == QLatin1String("--section") || a == QLatin1String("--year")) && i + 1 < args.size()) {
            (a == QLatin1String("--section") ? section : year) = args[i + 1];
            yearGiven = yearGiven || a == QLatin1String("--year");
            args.remove(i, 2);
        } else if (a.startsWith(QLatin1String("--"))) {
            return usageError(QStringLiteral("import-names"));
        } else {
            ++i;
        }
    }
    const auto id = args.size() >= 3 ? parseListId(args[0]) : std::nullopt;
    if (!id || !yearGiven)
        return usageError(QStringLiteral("import-names"));
    if (!isReportingYear(year)) {
        cerr() << "Отчетный год указан неверно: " << year << Qt::endl;
        return CliFailure;
    }
    const int listId = *id;
    const QString subdivNum = args[1];
    const QStringList files = args.mid(2);
    if (!cliOpenDatabase())
        return CliFailure;
    try {
        if (!listExists(listId))
            return noSuchList(listId);
        const int subdivId = Queries::insertedSubdivId(subdivNum, section, listId);
        if (subdivId == -1) {
            cerr() << "В перечне " << listId << " нет подразделения с номером " << subdivNum
                   << (section.isEmpty() ? QString() : QStringLiteral(" и участком ") + section) << Qt::endl;
            return CliDataErrors;
        }
        const IsReadResult r = readIsFiles(files);
        printMessages(r.messages);
        // Rows of a file read only in part would make a name list that looks whole.
        if (!r.ok) {
            cerr() << "Поименный список не загружен" << Qt::endl;
            return CliDataErrors;
        }
        // Nothing to load: the message of the reading is all there is to say, as in the window.
        if (r.rows.isEmpty())
            return CliDataErrors;
        QList<TNameListOnSubdiv> target;
        for (const TNameListOnSubdiv &s : subdivisionsForImport(listId))
            if (s.SubdivId == subdivId)
                target.append(s);
        for (const FoundRow &row : r.rows)
            target.first().AddEmployee(TEmplData::fromRow(row));
        const NameLoadResult load = loadNameLists(target, year, [](const QString &line) { cout() << line << '\n'; });
        cout().flush();
        return load.ok ? CliOk : CliDataErrors;
    } catch (const SomratError &e) {
        cerr() << e.message() << Qt::endl;
        return CliFailure;
    }
}

CliRegistrar readNames{{QStringLiteral("read-names"), QStringLiteral("FILE..."),
                        QStringLiteral("Прочитать файлы индивидуальных сведений и напечатать найденные строки "
                                       "(22 столбца через табуляцию)"),
                        runReadNames, CliAccess::ReadOnly}};
CliRegistrar importNames{{QStringLiteral("import-names"),
                          QStringLiteral("LIST_ID SUBDIV_NUM [--section NAME] --year YEAR FILE..."),
                          QStringLiteral("Загрузить поименный список из файлов индивидуальных сведений в подразделение "
                                         "перечня и напечатать протокол загрузки"),
                          runImportNames}};
} // namespace
