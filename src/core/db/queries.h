#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Queries shared by several windows. Every one runs on the open database module and throws
// SomratError with the engine's message.
namespace Queries {

// One row of the subdivision table of the main window.
struct SubdivRow {
    int subdiv_id = -1;
    QString num;
    QString name;
    QString ss; // section name, empty when there is none
    int posCount = 0;
    int emplCount = 0;
    int version = 0; // the subdivision's row version when the table was read
};

// The orders the subdivision table can be sorted in. Default: by name and section.
enum class SubdivOrder { Default, Number, Name, Section, PosCount, EmplCount };

// The statement behind subdivisions(), one clause per line, for the log.
QString subdivisionsQueryText(SubdivOrder order = SubdivOrder::Default);

// The subdivisions of a list with their counts of positions and employees; -1 gives no rows.
QList<SubdivRow> subdivisions(int listId, SubdivOrder order = SubdivOrder::Default);

// One stored list for the list choice.
struct ListRow {
    int list_id = -1;
    int lstYear = 0;
    QString periodText; // "I квартал", "полугодие", "9 месяцев" or "год"
    QString regNum;
    QString name;
};

enum class ListOrder { ByName, ByYear, ByRegnum };

// by name: name, year; by year: year, name; by registration number: number, year.
QList<ListRow> lists(ListOrder order);

// The subdivision of the list with this number and section, or -1. Letter case is ignored and a
// missing section equals an empty one.
int insertedSubdivId(const QString &num, const QString &sectionName, int listId);

// The basis codes of one work period, in stored order.
QStringList basisCodesOfPeriod(int periodId);

// The name of a profession code in the classifier (the first one when the code repeats), empty
// when the code is unknown.
QString okpdtrName(const QString &kod);

} // namespace Queries
