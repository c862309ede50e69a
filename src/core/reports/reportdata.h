#pragma once

// reports/: the printed forms: their data, templates, pages and the PDF and ODT writers.

// The data of a printed form: report variables (single values such as the organisation name) and
// up to three record sets, plus the employee count per privilege basis of the name-list statistics.
// Nothing here knows about layout: the renderer (reports/reportrender.h) fills a template with it.
//
// Typical use (a window or the console):
//
//     TReportManager report;
//     report.prepareNameListReport(org, Settings::getSubPrintListOrder(),
//                                  Settings::getEmplPrintListOrder(), progress);   // throws SomratError
//     TReportRenderer(report).writePdf(file, &progress);                           // or the preview
//
// Every failure (a database error, a template that cannot be read, a value that is no number)
// throws SomratError with the reason; the caller shows reportFailureMessage(reason).

#include "app/ui.h"
#include "model/records.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <list>
#include <memory>
#include <utility>
#include <vector>

// "Возникла ошибка при формировании протокола: " followed by the reason.
QString reportFailureMessage(const QString &reason);
// A report that could not be written to its file (a full disk, a read-only folder) is no failure
// of the report: "Отчет не сохранен в файл F: на диске нет места; прежний файл, если он был, не
// изменен (…)".
class OutputError;
QString reportOutputFailureMessage(const OutputError &error);

// One named value: text, a whole or a fractional number, or no value (an invalid QVariant).
class TVariable {
public:
    TVariable() = default;
    TVariable(QString key, QVariant value) : fKey(std::move(key)), fValue(std::move(value)) {}
    QString fKey;
    QVariant fValue;
};

// One record: its variables in the order added. A key may occur twice; the last one wins.
class TSetVariables {
public:
    void AddVariable(const QString &key, const QVariant &value) { fList.append(TVariable(key, value)); }
    // The value of the last variable with this key; the caller's value stays untouched when there is
    // none. True when the key was found.
    bool GetValue(const QString &key, QVariant &value) const;
    // The same, giving an invalid QVariant when there is no such key.
    QVariant value(const QString &key) const;
    bool contains(const QString &key) const;
    // The value as the printed form shows it: text as it is, numbers in their shortest form, "" for
    // none.
    QString text(const QString &key) const;

    QList<TVariable> fList;
};

// A record set. A record that has a "subDivision" value is refused when the set already holds a
// record with a "subDivision" value and an equal "id" (a master record is never doubled); records
// without "subDivision" are always appended.
class TMasVariables {
public:
    // False when the record was refused (it is discarded).
    bool AddSetVariables(TSetVariables set);
    bool GetValue(int i, const QString &key, QVariant &value) const;
    int count() const { return int(fList.size()); }
    const TSetVariables &at(int i) const { return fList[size_t(i)]; }
    void ResetMas();

    // The records whose "id" equals the given one, in their order: the detail records of a master.
    // Built once on first use (the set must not change afterwards).
    const QList<int> &recordsWithId(const QString &id) const;

private:
    std::vector<TSetVariables> fList;
    QHash<QString, bool> fMasterIds;
    mutable QHash<QString, QList<int>> fById;
    mutable bool fIndexed = false;
};

// Employees per privilege basis (the name-list statistics).
struct TBasisCount {
    QString pbName;
    qint64 pbCount = 0;
};

// The detail records of one master, in their order.
using TDetailRecords = std::shared_ptr<const std::vector<TSetVariables>>;

// Gathers everything one report needs. The prepare functions fill the variables and the record
// sets and set templateName; each may be called on a fresh manager only. They report through the
// progress (its text, maximum and steps) and hide it at the end, also after a failure.
class TReportManager {
public:
    explicit TReportManager(const QString &text = QString());

    // "list", "nameList", "include", "nameListReport", "findEmpl" or "toPens".
    QString templateName;
    // Report variables in the order added, each stored as the report engine takes a text constant:
    // in apostrophes, with the apostrophes of the text doubled.
    QList<TVariable> fVariables;
    TMasVariables fDataReport1; // master records: "id", "subDivision" (one per subdivision or group)
    TMasVariables fDataReport2; // detail records, each with the "id" of its master (none when the
                                // details are read from the database, see details())
    TMasVariables fDataReport3; // a third independent set (the list's persons in several subdivisions)
    QList<TBasisCount> basisCounts;

    // The master records and, per master, its detail records: from fDataReport2, or read from the
    // database master by master when the report is one of a whole list (the name list), so that a
    // list of any size is never held whole. The last few masters' details are kept; reading throws
    // SomratError like the preparation.
    int masterCount() const { return fDataReport1.count(); }
    int detailCount(int master) const;
    TDetailRecords details(int master) const;

    void AddVar(const QString &key, const QString &value);
    // The text of the last variable with this key as the report shows it (without the apostrophes,
    // a doubled apostrophe as one); empty when there is none.
    QString variableText(const QString &key) const;
    // Every variable key once, in the order first added.
    QStringList variableKeys() const;

    // The list of positions ("list"). subSortOrder: "name", "number" or "sectionName".
    void prepareListReport(const TTheList &org, const QString &subSortOrder, Progress &progress);
    // The name list ("nameList"). emplSortOrder: "staff", "FIO" or "SNILS".
    void prepareNameListReport(const TTheList &org, const QString &subSortOrder, const QString &emplSortOrder,
                               Progress &progress);
    // The statistics of the list ("include") and of the name list ("nameListReport").
    void prepareStatReport(const TTheList &org, Progress &progress);
    void prepareStatNameListReport(const TTheList &org, Progress &progress);
    // The employee search result ("findEmpl") and the retirement list ("toPens") from the result
    // table of the calling window: row 0 is the header and is skipped; cells 0 and 1 are the
    // subdivision and section, cell 2 the insurance number, cells 3-5 the names; then for the search
    // profession, bases and list position (cells 6-8), for the retirement list the pension date
    // (cell 6). Nothing is read from the database.
    void prepareFindEmplReport(const QString &orgName, const QString &orgNum, const QString &year,
                               const QString &conditionStr, const QList<QStringList> &tResult, Progress &progress);
    void prepareFindToPensReport(const QString &orgName, const QString &orgNum, const QString &year,
                                 const QString &conditionStr, const QList<QStringList> &tResult,
                                 Progress &progress);

    // Fills fDataReport3 with the persons (by insurance number) that occur in more than one
    // subdivision of the list. Part of prepareListReport.
    void reportDoubleZL(const TTheList &org, Progress &progress);

private:
    void addCommonVariables(const TTheList &org);
    // The title and signature variables of the list of positions.
    void addListVariables(const TTheList &org);
    void addResultTable(const QString &orgName, const QString &orgNum, const QString &year,
                        const QString &conditionStr, const QList<QStringList> &tResult, Progress &progress,
                        bool search);

    // A master's details read from the database, and their counts (set by the preparation of a
    // report read master by master).
    std::function<void(int master, std::vector<TSetVariables> &out)> fReadDetails;
    std::vector<int> fDetailCounts;
    // The details read last, the latest first: a few masters' worth, at least three masters.
    mutable std::list<std::pair<int, TDetailRecords>> fDetailCache;
};

// The "rate" text of the name list: "0.5 (18ч)", "0.5", "18ч" or "ПЗ".
QString rateText(const QString &rate, const QString &hours);

// The "base" text of a name-list row: the basis codes each followed by a blank, then the service
// basis with its actual time: " (водолаз 120 ч)", " (ФАКТ 3 мес 12 д)", " (ЗП12А)".
QString nameListBaseText(const QStringList &bases, const QString &stag, const QString &factMH,
                         const QString &factDM);

// The actual-count sum of one subdivision's positions in print order: consecutive positions of one
// profession count once (the latest start date's count, the larger count on equal dates).
struct PositionCount {
    QString profession;
    QString begDate;
    double fact = 0;
};
double actualCountSum(const QList<PositionCount> &positions);
