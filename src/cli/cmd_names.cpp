#include "app/error.h"
#include "app/plural.h"
#include "command.h"
#include "db/cardstore.h"
#include "db/queries.h"
#include "formats/fundfiles/isfile.h"
#include "formats/nametext/textfile.h"
#include "formats/tables/namelisttable.h"
#include "nameimport/namemerge.h"
#include "nameimport/textassign.h"

#include <utility>

namespace {

// A cell on one line of tab-separated output.
QString cell(QString text)
{
    for (QChar &c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return text;
}

void printRows(const QList<TEmplData> &rows)
{
    for (const TEmplData &r : rows) {
        QStringList cells = r.cells();
        for (QString &c : cells)
            c = cell(c);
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

// The message of a text file read only in part (or not at all), with the line at fault.
QString textFileError(const TextFileRead &r, const QString &fileName)
{
    QString m = r.error;
    if (r.errorLine > 0)
        m += QStringLiteral("\nФайл ") + fileName + QStringLiteral(", строка ") + QString::number(r.errorLine) +
             QStringLiteral(": ") + r.errorText;
    return m;
}

QString emptyTextFileMessage(const QString &fileName)
{
    return QStringLiteral("В файле ") + fileName + QStringLiteral(" нет ни одной строки поименного списка");
}

int runReadNames(const QStringList &argsIn)
{
    QStringList args = argsIn;
    QStringList textFiles;
    for (qsizetype i = 0; i < args.size();) {
        if (args[i] == QLatin1String("--text")) {
            if (i + 1 >= args.size())
                return usageError(QStringLiteral("read-names"));
            textFiles << args[i + 1];
            args.remove(i, 2);
        } else {
            ++i;
        }
    }
    if (args.isEmpty() && textFiles.isEmpty())
        return usageError(QStringLiteral("read-names"));
    bool ok = true;
    // No list is open: every row of a text file is shown, also those that name a subdivision.
    for (const QString &f : textFiles) {
        const TextFileRead t = readNameListText(f);
        QList<TEmplData> rows;
        rows.reserve(t.rows.size());
        for (const TextFileRow &r : t.rows)
            rows.append(r.found);
        printRows(rows);
        if (!t.error.isEmpty()) {
            printMessages({textFileError(t, f)});
            ok = false;
        } else if (t.rows.isEmpty()) {
            // Nothing printed and nothing said would look like a file read whole.
            printMessages({emptyTextFileMessage(f)});
            ok = false;
        }
    }
    if (!args.isEmpty()) {
        const IsReadResult r = readIsFiles(args);
        printRows(r.rows);
        printMessages(r.skipped + r.messages);
        ok = ok && r.ok;
    }
    return ok ? CliOk : CliDataErrors;
}

// The rows a file named no subdivision for go to the --rest subdivision (restRows: those already
// made ready for it as they were read); without it nothing is loaded and the rows are named. Then
// the load, with its protocol.
int loadAssigned(QList<TNameListOnSubdiv> &subdivs, int assigned, const QList<TextFileRow> &unmatched, int restId,
                 const QString &year, const std::optional<QString> &rest, EmptyPositionValues empty,
                 QList<TEmplData> restRows = {})
{
    if (!unmatched.isEmpty()) {
        if (restId == -1) {
            QStringList m{QStringLiteral("Для этих строк файла в перечне нет подразделения с указанными номером и "
                                         "участком (укажите, куда их загрузить, в --rest):")};
            for (const TextFileRow &r : unmatched)
                m << QStringLiteral("Строка %1: %2 %3, подразделение \"%4\", участок \"%5\"")
                         .arg(r.line)
                         .arg(r.found.InsNum, r.found.Surname, r.subdivNum, r.sectionName);
            m << QStringLiteral("Поименный список не загружен");
            printMessages(m);
            return CliDataErrors;
        }
        for (TNameListOnSubdiv &s : subdivs)
            if (s.SubdivId == restId)
                for (const TextFileRow &r : unmatched)
                    s.AddEmployee(r.data());
    }
    const qsizetype toRest = unmatched.size() + restRows.size();
    for (TNameListOnSubdiv &s : subdivs)
        if (s.SubdivId == restId && !restRows.isEmpty())
            s.EmplDatas += std::exchange(restRows, {});
    cout() << "Подразделение определено по файлу для "
           << countRu(assigned, QStringLiteral("работника"), QStringLiteral("работников"), QStringLiteral("работников"))
           << ", в подразделение " << (rest ? *rest : QString()) << " направлено " << toRest << Qt::endl;
    const NameLoadResult load = loadNameLists(
        subdivs, year, [](const QString &line) { cout() << line << '\n'; }, empty);
    cout().flush();
    return load.ok ? CliOk : CliDataErrors;
}

// The subdivision --rest names: its key, -1 when there is no --rest, nothing (said) when the list
// has no such subdivision.
std::optional<int> restSubdivision(int listId, const std::optional<QString> &rest, const QString &section)
{
    if (!rest)
        return -1;
    const int id = Queries::insertedSubdivId(*rest, section, listId);
    if (id != -1)
        return id;
    cerr() << "В перечне " << listId << " нет подразделения с номером " << *rest
           << (section.isEmpty() ? QString() : QStringLiteral(" и участком ") + section) << Qt::endl;
    return std::nullopt;
}

int importText(int listId, const QString &file, const QString &year, const std::optional<QString> &rest,
               const QString &section)
{
    if (!listExists(listId))
        return noSuchList(listId);
    const auto restId = restSubdivision(listId, rest, section);
    if (!restId)
        return CliDataErrors;
    const TextFileRead t = readNameListText(file);
    if (!t.error.isEmpty()) {
        // Rows of a file read only in part would make a name list that looks whole.
        printMessages({textFileError(t, file), QStringLiteral("Поименный список не загружен")});
        return CliDataErrors;
    }
    if (t.rows.isEmpty()) {
        printMessages({emptyTextFileMessage(file), QStringLiteral("Поименный список не загружен")});
        return CliDataErrors;
    }
    QList<TNameListOnSubdiv> subdivs = subdivisionsForImport(listId);
    QList<TEmplData> found;
    QList<qsizetype> unmatchedIndex;
    const int assigned = assignTextRows(t.rows, subdivs, found, &unmatchedIndex);
    QList<TextFileRow> unmatched;
    for (qsizetype n : unmatchedIndex)
        unmatched.append(t.rows[n]);
    return loadAssigned(subdivs, assigned, unmatched, *restId, year, rest, EmptyPositionValues::Keep);
}

// A spreadsheet (XLSX or CSV): its columns matched by their headers, corrected by --map.
int importTable(int listId, const QString &file, const QString &sheet, const QString &map, const QString &year,
                const std::optional<QString> &rest, const QString &section)
{
    if (!listExists(listId))
        return noSuchList(listId);
    const auto restId = restSubdivision(listId, rest, section);
    if (!restId)
        return CliDataErrors;
    // The rows go to their subdivisions as they are read: a big table is never held twice.
    QList<TNameListOnSubdiv> subdivs = subdivisionsForImport(listId);
    TextRowAssigner assigner(subdivs);
    QList<TextFileRow> unmatched;
    QList<TEmplData> restRows; // with --rest the rows of no subdivision are made ready at once
    int assigned = 0;
    qsizetype count = 0;
    const NameListTable::Read t = NameListTable::readFile(file, sheet, map, nullptr, [&](TextFileRow &&row) {
        ++count;
        const int to = assigner.assign(row);
        if (to == 0 && *restId != -1)
            restRows.append(row.data());
        else if (to == 0)
            unmatched.append(std::move(row));
        assigned += to;
    });
    if (!t.warnings.isEmpty())
        printMessages({QStringLiteral("Не загружаются (столбцы без поля программы; сопоставьте их в --map): ") +
                       t.warnings.join(QStringLiteral(", "))});
    if (!t.errors.isEmpty()) {
        printMessages(t.errors);
        printMessages({QStringLiteral("Поименный список не загружен")});
        return CliDataErrors;
    }
    if (count == 0) {
        printMessages({QStringLiteral("В файле ") + file + QStringLiteral(" нет ни одной строки поименного списка"),
                       QStringLiteral("Поименный список не загружен")});
        return CliDataErrors;
    }
    return loadAssigned(subdivs, assigned, unmatched, *restId, year, rest, EmptyPositionValues::TakeFromPosition,
                        std::move(restRows));
}

int runImportNames(const QStringList &argsIn)
{
    QStringList args = argsIn;
    QString section, year, sheet, map;
    std::optional<QString> text, table, rest;
    bool yearGiven = false;
    for (qsizetype i = 0; i < args.size();) {
        const QString &a = args[i];
        if ((a == QLatin1String("--section") || a == QLatin1String("--year") || a == QLatin1String("--text") ||
             a == QLatin1String("--rest") || a == QLatin1String("--table") || a == QLatin1String("--sheet") ||
             a == QLatin1String("--map")) &&
            i + 1 < args.size()) {
            if (a == QLatin1String("--section"))
                section = args[i + 1];
            else if (a == QLatin1String("--table"))
                table = args[i + 1];
            else if (a == QLatin1String("--sheet"))
                sheet = args[i + 1];
            else if (a == QLatin1String("--map"))
                map = args[i + 1];
            else if (a == QLatin1String("--year"))
                year = args[i + 1];
            else if (a == QLatin1String("--text"))
                text = args[i + 1];
            else
                rest = args[i + 1];
            yearGiven = yearGiven || a == QLatin1String("--year");
            args.remove(i, 2);
        } else if (a.startsWith(QLatin1String("--"))) {
            return usageError(QStringLiteral("import-names"));
        } else {
            ++i;
        }
    }
    // With --text the list is the only free argument; without it the subdivision and the files
    // follow it, and --rest means nothing.
    const bool file = text || table;
    const bool shapeOk = (text && table) ? false : file ? args.size() == 1 : args.size() >= 3 && !rest;
    const auto id = shapeOk ? parseListId(args[0]) : std::nullopt;
    if (!id || !yearGiven || (file && !section.isEmpty() && !rest) || ((!sheet.isEmpty() || !map.isEmpty()) && !table))
        return usageError(QStringLiteral("import-names"));
    if (!isReportingYear(year)) {
        cerr() << "Отчетный год указан неверно: " << year << Qt::endl;
        return CliFailure;
    }
    if (file) {
        if (!cliOpenDatabase())
            return CliFailure;
        try {
            if (table)
                return importTable(*id, *table, sheet, map, year, rest, section);
            return importText(*id, *text, year, rest, section);
        } catch (const SomratError &e) {
            cerr() << asSentence(e.message()) << Qt::endl;
            return CliFailure;
        }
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
        IsReadResult r = readIsFiles(files);
        // The files passed over are part of the protocol of the batch.
        for (const QString &line : r.skipped)
            cout() << line << '\n';
        cout().flush();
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
        // Each row read is let go as it is made ready: a big file is not held twice.
        target.first().EmplDatas.reserve(r.rows.size());
        for (TEmplData &row : r.rows) {
            row.settle();
            target.first().AddEmployee(std::exchange(row, TEmplData()));
        }
        const NameLoadResult load = loadNameLists(target, year, [](const QString &line) { cout() << line << '\n'; });
        cout().flush();
        return load.ok ? CliOk : CliDataErrors;
    } catch (const SomratError &e) {
        cerr() << asSentence(e.message()) << Qt::endl;
        return CliFailure;
    }
}

CliRegistrar readNames{{QStringLiteral("read-names"), QStringLiteral("[--text TEXT_FILE] [FILE...]"),
                        QStringLiteral("Прочитать файлы индивидуальных сведений (и текстовый файл поименного списка) "
                                       "и напечатать найденные строки (22 столбца через табуляцию)"),
                        runReadNames, CliAccess::ReadOnly}};
CliRegistrar importNames{{QStringLiteral("import-names"),
                          QStringLiteral("LIST_ID SUBDIV_NUM [--section NAME] --year YEAR FILE... | "
                                         "LIST_ID --text FILE --year YEAR [--rest SUBDIV_NUM [--section NAME]] | "
                                         "LIST_ID --table FILE.xlsx|FILE.csv [--sheet NAME] --year YEAR "
                                         "[--rest SUBDIV_NUM [--section NAME]] [--map \"ПОЛЕ=СТОЛБЕЦ,…\"]"),
                          QStringLiteral("Загрузить поименный список из файлов индивидуальных сведений в подразделение "
                                         "перечня (или из текстового файла или таблицы Excel/CSV в подразделения, "
                                         "указанные в его строках) "
                                         "и напечатать протокол загрузки"),
                          runImportNames}};
} // namespace
