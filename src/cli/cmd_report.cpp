/*
 * Writes list reports either as a rendered file or, with --data, as prepared report data in JSON
 * on standard output. It also writes the pension-right report as a printed form or an .xlsx table.
 * runReport hands the pensionRight form to runPensionReport. Both parse the options, refuse a bad
 * output name before opening the database, check that the list exists, then prepare and render.
 * printData streams the JSON piece by piece through put and putSet, checking each write, so a
 * failed write to standard output stops the output and becomes an error.
 */
#include "app/datetext.h"
#include "app/error.h"
#include "app/outputerror.h"
#include "app/outputname.h"
#include "app/settings.h"
#include "command.h"
#include "db/cardstore.h"
#include "db/database.h"
#include "db/listread.h"
#include "db/liststore.h"
#include "formats/tables/tableworkbook.h"
#include "pension/pensionreport.h"
#include "reports/reportdata.h"
#include "reports/reportrender.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// The accepted first positional word; runReport maps each to one prepare call, with nameListReport
// as the final else.
const QStringList kKinds{QStringLiteral("list"), QStringLiteral("nameList"), QStringLiteral("include"),
                         QStringLiteral("nameListReport")};
// Accepted --sort values; an empty value later falls back to the stored setting.
const QStringList kSorts{QStringLiteral("name"), QStringLiteral("number"), QStringLiteral("sectionName")};
// Accepted --order values, with the same fallback as the sort.
const QStringList kOrders{QStringLiteral("staff"), QStringLiteral("FIO"), QStringLiteral("SNILS")};

// The record keys that are numbers in the JSON; every other value is a string.
bool isNumberKey(const QString &key)
{
    return key == QLatin1String("amount") || key == QLatin1String("factAmount") || key == QLatin1String("sSum");
}

QJsonObject recordJson(const TSetVariables &record)
{
    // Keys keep the order of record.fList. A number key with an invalid value is written as its
    // text rather than as a JSON number.
    QJsonObject o;
    for (const auto &v : record.fList) {
        const QVariant value = record.value(v.fKey);
        if (isNumberKey(v.fKey) && value.isValid())
            o.insert(v.fKey, QJsonValue::fromVariant(value));
        else
            o.insert(v.fKey, record.text(v.fKey));
    }
    return o;
}

bool put(const QByteArray &bytes)
{
    // True only when fwrite wrote every byte. An empty array writes nothing and counts as success.
    return fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size());
}

// One record per line, so a name list of a hundred thousand employees is never held as one JSON
// document. records(i) gives the records of the i-th of count parts.
bool putSet(const char *name, int count, const std::function<TDetailRecords(int)> &records, bool last)
{
    // After a failed write, the loops stop and no further part is fetched. The first record starts
    // on a new line and each later one is preceded by a comma; an empty set becomes "[]". Example:
    // two records give "[", two indented lines with a comma between, then "  ]". last decides
    // whether a comma follows the closing bracket.
    bool ok = put(QByteArray("  \"") + name + "\": [");
    bool any = false;
    for (int i = 0; ok && i < count; ++i) {
        const TDetailRecords part = records(i);
        for (const TSetVariables &r : *part) {
            ok = ok && put((any ? ",\n    " : "\n    ") + QJsonDocument(recordJson(r)).toJson(QJsonDocument::Compact));
            any = true;
        }
    }
    ok = ok && put(any ? "\n  ]" : "]");
    return ok && put(last ? "\n" : ",\n");
}

bool putSet(const char *name, const TMasVariables &set, bool last)
{
    // Copies each record into a one-element part, so the set's count is also the number of parts.
    return putSet(
        name, set.count(), [&](int i) { return std::make_shared<const std::vector<TSetVariables>>(1, set.at(i)); },
        last);
}

bool printData(const TReportManager &report)
{
    // Members are written in the order variables, master, detail, third, basisCounts. Every putSet
    // therefore passes false, since basisCounts still follows. Variables are always written as
    // text. The result is false if any write or the final flush fails.
    QJsonObject vars;
    for (const QString &key : report.variableKeys())
        vars.insert(key, report.variableText(key));
    bool ok = put("{\n  \"variables\": ") && put(QJsonDocument(vars).toJson(QJsonDocument::Compact)) && put(",\n");
    ok = ok && putSet("master", report.fDataReport1, false) &&
         // Details read from the database master by master come that way; others as they were added.
         (report.fDataReport2.count() > 0
              ? putSet("detail", report.fDataReport2, false)
              : putSet(
                    "detail", report.masterCount(), [&](int m) { return report.details(m); }, false)) &&
         putSet("third", report.fDataReport3, false);
    QJsonArray basis;
    for (const auto &b : report.basisCounts)
        basis.append(QJsonObject{{QStringLiteral("pbName"), b.pbName}, {QStringLiteral("pbCount"), b.pbCount}});
    ok = ok && put("  \"basisCounts\": ") && put(QJsonDocument(basis).toJson(QJsonDocument::Compact)) && put("\n}\n");
    return ok && fflush(stdout) == 0;
}

// "pensionRight LIST_ID --from DATE --to DATE [--no-forecast] -o FILE": the employees whose right
// to early pension arises in the period, grouped by the point of the law; .xlsx gives the rows as a
// table, the other extensions the printed form.
int runPensionReport(const QStringList &args)
{
    const QString name = QStringLiteral("report");
    QString out, from, to;
    bool forecast = true;
    QStringList rest;
    // Options may appear in any position. What remains must be exactly "pensionRight" and the list
    // key, because rest[0] is the subcommand word itself.
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if ((a == QLatin1String("-o") || a == QLatin1String("--from") || a == QLatin1String("--to")) &&
            i + 1 < args.size())
            (a == QLatin1String("-o") ? out : a == QLatin1String("--from") ? from : to) = args[++i];
        else if (a == QLatin1String("--no-forecast"))
            forecast = false;
        else
            rest << a;
    }
    const auto id = rest.size() == 2 ? parseListId(rest[1]) : std::nullopt;
    if (!id || out.isEmpty() || from.isEmpty() || to.isEmpty())
        return usageError(name);
    const auto fromDate = DateText::parse(from), toDate = DateText::parse(to);
    if (!fromDate || !toDate) {
        // Shows the text of whichever date failed, or the from date when both failed.
        cerr() << "Дата должна быть указана в виде ДД.ММ.ГГГГ: " << (fromDate ? to : from) << Qt::endl;
        return CliFailure;
    }
    // Only an .xlsx suffix, in any case, selects the table; any other name is checked as a report
    // file.
    const bool workbook = QFileInfo(out).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0;
    if (const QString refusal = OutputName::refusal(out, workbook ? OutputName::kWorkbook : OutputName::kReport);
        !refusal.isEmpty()) {
        cerr() << refusal << Qt::endl;
        return CliFailure;
    }
    if (!cliOpenDatabase())
        return CliFailure;
    try {
        if (!listExists(*id))
            return noSuchList(*id);
        TTheList org;
        loadListHeader(*id, org);
        // Rows are selected by computed right dates within the period, with forecast unless
        // --no-forecast was given.
        const QList<PensionRightRow> rows =
            PensionList::find(*id, *fromDate, *toDate, PensionList::By::Computed, forecast, mainDb());
        SilentProgress progress;
        if (workbook) {
            // The table holds only the rows that inPeriod keeps. Cells are produced per row index
            // while the workbook is written.
            const auto chosen = PensionReport::inPeriod(rows, *fromDate, *toDate);
            writeTableWorkbook(out, QStringLiteral("Право на пенсию"), PensionReport::tableHeaders(),
                               int(chosen.size()), [&](int r) { return PensionReport::tableCells(*chosen[r]); });
        } else {
            TReportManager report;
            PensionReport::prepare(report, org.name, org.num, org.year, *fromDate, *toDate, forecast, rows, progress);
            TReportRenderer(report).write(out, &progress);
        }
        cout() << "Отчет сохранен в файл " << out << Qt::endl;
    } catch (const OutputError &e) {
        cerr() << reportOutputFailureMessage(e) << Qt::endl;
        return CliFailure;
    } catch (const SomratError &e) {
        cerr() << reportFailureMessage(e.message()) << Qt::endl;
        return CliFailure;
    }
    return CliOk;
}

int runReport(const QStringList &args)
{
    if (!args.isEmpty() && args.first() == QLatin1String("pensionRight"))
        return runPensionReport(args);
    QStringList rest;
    QString out, sort, order;
    bool data = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if ((a == QLatin1String("-o") || a == QLatin1String("--sort") || a == QLatin1String("--order")) &&
            i + 1 < args.size()) {
            (a == QLatin1String("-o") ? out : a == QLatin1String("--sort") ? sort : order) = args[++i];
        } else if (a == QLatin1String("--data")) {
            data = true;
        } else {
            rest << a;
        }
    }
    const auto id = rest.size() == 2 ? parseListId(rest[1]) : std::nullopt;
    // data == !out.isEmpty() holds when --data and -o are both given or both absent, so exactly
    // one of them is required. Unknown kinds, sorts and orders are usage errors too.
    if (!id || !kKinds.contains(rest[0]) || data == !out.isEmpty() || (!sort.isEmpty() && !kSorts.contains(sort)) ||
        (!order.isEmpty() && !kOrders.contains(order)))
        return usageError(QStringLiteral("report"));
    const QString kind = rest[0];
    if (!out.isEmpty()) {
        // Said before the report is prepared, which may take long for a big list.
        if (const QString refusal = OutputName::refusal(out, OutputName::kReport); !refusal.isEmpty()) {
            cerr() << refusal << Qt::endl;
            return CliFailure;
        }
    }
    if (!cliOpenDatabase())
        return CliFailure;
    try {
        if (!listExists(*id))
            return noSuchList(*id);
        // An empty sort or order falls back to the stored settings, read only after the database
        // was opened.
        if (sort.isEmpty())
            sort = Settings::getSubPrintListOrder();
        if (order.isEmpty())
            order = Settings::getEmplPrintListOrder();
        SilentProgress progress;
        TTheList org;
        loadListHeader(*id, org); // the list's card without its subdivisions
        TReportManager report;
        if (kind == QLatin1String("list"))
            report.prepareListReport(org, sort, progress);
        else if (kind == QLatin1String("nameList"))
            report.prepareNameListReport(org, sort, order, progress);
        else if (kind == QLatin1String("include"))
            report.prepareStatReport(org, progress);
        else
            report.prepareStatNameListReport(org, progress);
        if (data) {
            // Flushed before printData writes straight to stdout with fwrite, so text still
            // buffered in cout() cannot land inside the JSON.
            cout().flush();
            if (!printData(report)) {
                cerr() << "Не удалось вывести данные отчета (ошибка записи в стандартный вывод)" << Qt::endl;
                return CliFailure;
            }
            return CliOk;
        }
        TReportRenderer(report).write(out, &progress);
        cout() << "Отчет сохранен в файл " << out << Qt::endl;
    } catch (const OutputError &e) {
        cerr() << reportOutputFailureMessage(e) << Qt::endl;
        return CliFailure;
    } catch (const SomratError &e) {
        cerr() << reportFailureMessage(e.message()) << Qt::endl;
        return CliFailure;
    }
    return CliOk;
}

CliRegistrar reg{
    {QStringLiteral("report"),
     QStringLiteral("list|nameList|include|nameListReport LIST_ID (-o ФАЙЛ | --data) [--sort name|number|sectionName] "
                    "[--order staff|FIO|SNILS]\n"
                    "  report pensionRight LIST_ID --from ДАТА --to ДАТА [--no-forecast] -o ФАЙЛ"),
     QStringLiteral(
         "Отчет по перечню: Перечень (list), поименный список (nameList), отчет по Перечню (include), отчет по "
         "поименному списку (nameListReport).\n"
         "      -o ФАЙЛ: отчет в файл, формат по расширению: .pdf, .odt или .html.\n"
         "      --data: подготовленные данные отчета одним объектом JSON на стандартный вывод:\n"
         "        {\"variables\": {имя: текст}, \"master\": [...], \"detail\": [...], \"third\": [...],\n"
         "         \"basisCounts\": [{\"pbName\": текст, \"pbCount\": число}]}\n"
         "        записи - объекты с ключами данных отчета, значения - строки, кроме чисел amount, factAmount,\n"
         "        sSum; неиспользуемый набор - пустой массив.\n"
         "      --sort, --order: порядок подразделений и работников (по умолчанию - из параметров программы).\n"
         "      pensionRight: работники, у которых право на досрочную пенсию возникает в период с --from по --to,\n"
         "        по пунктам закона; дата права рассчитывается по стажу (--no-forecast: только по записанным\n"
         "        периодам, без продолжения работы в тех же условиях); -o ФАЙЛ: .pdf, .odt, .html или .xlsx.\n"
         "      База данных только читается"),
     runReport, CliAccess::ReadOnly}};

} // namespace
