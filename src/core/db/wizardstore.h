#pragma once

#include "model/records.h"

#include <QList>
#include <QString>

#include <functional>

// Statements of the data-entry wizard and of its work period editor: the stored periods of one
// employee, the deletion of a position, an employee or a period with what hangs on it (each in one
// transaction: a failure part-way leaves the record whole), and the duplicate test of a subdivision.
namespace WizardStore {

// The wizard stores each page as it is left, so another operator may open the same list in the
// meantime. Every write of the wizard into a stored subdivision first claims the version of it
// the wizard last saw (db/rowversion.h) and then keeps the version the write left: a subdivision
// saved by someone else in between is not overwritten, the write is refused with the standard
// message and nothing of it is written. A subdivision not stored yet (key -1) claims nothing and
// gets its version once the write has stored it.
void writeSubdivision(TSubdivision &subdiv, const std::function<void()> &write);
// The stored subdivision with everything in it, after claiming the version the wizard saw.
void deleteSubdivision(const TSubdivision &subdiv);
// The same for the list card (the list row, its officials and activity types).
void writeList(TTheList &org, const std::function<void()> &write);

// The periods of the employee as the period editor shows and edits them, by begin date (then by
// key, so equal dates keep their order), each with its first three basis codes in stored order.
QList<TWorkPeriod> periodsOfEmployee(int emplId);

// Stores a period with savePeriod and, for a period already stored, empties a stored rate or hours
// whose field was emptied (savePeriod leaves such a column as it was). One transaction.
void storePeriod(const TEmployee &empl, TWorkPeriod &period);

void deletePeriod(int periodId);
// The employee with his periods and their basis codes.
void deleteEmployee(int emplId);
// The position with its basis codes.
void deletePosition(int positionId);

// Another subdivision of the list (not subdivId; -1 for a new one) has this number and section:
// letter case of the section ignored, a missing section equal to an empty one, as the list store
// matches subdivisions.
bool subdivisionTaken(int listId, const QString &num, const QString &sectName, int subdivId);

} // namespace WizardStore
