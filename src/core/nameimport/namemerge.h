#pragma once

#include "model/empldata.h"

#include <QList>
#include <QString>

#include <functional>

// Loading the rows assigned to subdivisions into the database: the employee is found by
// insurance number within the subdivision or created, a period that is already there is skipped,
// the period's profession takes the letter case of a matching position, and the work period is
// written with its privilege codes. Every step is reported as a protocol line.
//
// The whole load is one transaction. The dates and numbers of every row are converted once, before
// anything is written: a row whose rate, count or date does not convert stops the load at once. A
// failing statement rolls back everything. Either way the protocol names the row and the cause.
// The rows keep the dates with the year replaced.
//
// The subdivisions are held before their employees are read (RowVersion::holdSubdivisions): a
// second load (or copy, or save) into one of them at the same moment waits for the first and then
// finds what it stored, so nobody is stored twice.

struct NameLoadResult {
    bool ok = true;
    int stored = 0;
    int skipped = 0;
    QString error; // the row and the cause, when !ok
};

// A reporting year as the loading needs it: four digits.
bool isReportingYear(const QString &year);

// The protocol lines of one load, in order.
using ProtocolSink = std::function<void(const QString &line)>;

// What a row leaves empty of its position. A row of a table names its position by profession and
// often nothing more: with TakeFromPosition its empty bases, list code, territorial condition,
// class and additional tariff are taken from the position of that profession in its subdivision,
// as choosing the position in the name list does, and the protocol line of the row says what was
// taken. Rows of other files keep what they carry.
enum class EmptyPositionValues { Keep, TakeFromPosition };

// The subdivision captions are the lines "Подразделение " + Caption.
NameLoadResult loadNameLists(QList<TNameListOnSubdiv> &subdivs, const QString &year, const ProtocolSink &log,
                             EmptyPositionValues empty = EmptyPositionValues::Keep);

// The caption of a subdivision in the subdivision box: "(num) name", with ", section" when there
// is a section.
QString subdivisionCaption(const QString &num, const QString &name, const QString &section);

// The subdivisions of a list, ready for assigning rows.
QList<TNameListOnSubdiv> subdivisionsForImport(int listId);
