#pragma once

#include "checks/errorlist.h"

#include <QList>
#include <QString>

// The stored list seen as the subdivision editor lays it out, without a window: the actual counts
// the editor would set from the name list, and the record behind a row number of the check's lines.
namespace checks {

// A position whose stored actual count differs from the one counted from the name list.
struct CountedFact {
    int subdivId = -1;
    int positionId = -1;
    QString profession;
    QString stored;  // as stored (may be empty)
    QString counted; // as the editor's automatic count sets it
};

// Every such position of the list, subdivision by subdivision in the order of the check; the count
// is the editor's own (the same persons, periods and classes as its automatic actual count).
// Only a list of type "ИСХОДНЫЙ" counts its positions; for another the result is empty. Throws
// SomratError when the database fails.
QList<CountedFact> countedFacts(int listId);

// The key of the record a row of the check's lines stands for in the subdivision: the position
// for Target::Positions, the employee for Target::NameList; -1 for a row the subdivision lacks.
int recordOfRow(int listId, int subdivId, Target table, int row);

} // namespace checks
