#pragma once

#include <QList>
#include <QString>

// What the whole-list check reads besides the subdivisions themselves.
namespace Queries {

struct CheckSubdivRow {
    int subdiv_id = -1;
    QString name;
    QString num;
    QString sectionName;
    bool heatingPosition = false;    // a position of heating-season work
    bool navigationPosition = false; // a position of navigation work (by list position or basis)
};

// The subdivisions of the list ordered by name, each with its season positions: three
// statements for the whole list.
QList<CheckSubdivRow> subdivisionsForCheck(int listId);

} // namespace Queries
