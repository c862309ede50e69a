#pragma once

#include "model/records.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// The statements behind the printed forms. Every value is bound; rows come in print order through a
// callback, so a list of a hundred thousand employees is never held whole. Engine errors raise
// SomratError. Texts are as stored (NULL gives an empty text, numbers their shortest text form).
namespace ReportQueries {

// Subdivision order of the printed list and name list: "name", "number" or "sectionName" (anything
// else is "name").
// Employee order of the name list: "staff", "FIO" or "SNILS" (anything else is "staff").

struct PositionRow {
    int position_id = -1;
    int s_id = -1;
    QString nam, snam, snum, mName;
    TListPosition pos; // its text fields; the basis codes are in bases
    QStringList bases; // basis codes in stored order
};

int positionCount(int listId);
// Every position of the list with its subdivision, in print order. Positions without a start date
// are included (with an empty date).
void positions(int listId, const QString &subSortOrder, const std::function<void(const PositionRow &)> &row);
// Employees per subdivision of the list (subdivisions without employees are absent).
QHash<int, int> employeeCounts(int listId);

// The employees of the list whose insurance number occurs in more than one subdivision, by number,
// then subdivision.
struct DoubleRow {
    QString n, fam, nam, ot, subNum, subName, sec;
};
void doubles(int listId, const std::function<void(const DoubleRow &)> &row);

struct NameListRow {
    int subdiv_id = -1;
    int period_id = -1;
    QString snum, subName, sectionName;
    QString eNum, ePDate, eBDate, fio, address;
    TWorkPeriod work; // its text fields; the basis codes are in bases
    QStringList bases;
};
// The subdivisions of the list that have work periods, in print order, each with its work-period
// count: the groups of the name list.
struct NameListGroup {
    int subdiv_id = -1;
    QString snum, subName, sectionName;
    int rows = 0;
};
std::vector<NameListGroup> nameListGroups(int listId, const QString &subSortOrder);
// The name-list rows of one subdivision, in print order.
void nameList(int subdivId, const QString &emplSortOrder, const std::function<void(const NameListRow &)> &row);

// Per subdivision and profession: the staff of the positions in force at the end (the list
// statistics), or the employees whose latest period in the profession it is (the name-list
// statistics). Ordered by subdivision name, section and profession.
struct StatRow {
    int subdiv_id = -1;
    QString subDivName, sectionName, professionName, sum, snum;
};
QList<StatRow> listStatistics(int listId);
QList<StatRow> nameListStatistics(int listId);
QString subdivisionCount(int listId);
// The sum of the list statistics' staff numbers; "0" when the list has no positions.
QString postTotal(int listId);
// Employees per privilege basis, by basis name.
QList<QPair<QString, qint64>> basisEmployeeCounts(int listId);

} // namespace ReportQueries
