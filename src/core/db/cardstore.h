#pragma once

#include "db/queries.h"
#include "model/listcard.h"

#include <QDate>
#include <QList>
#include <QString>

// The list card in the database, the deletion of subdivisions and lists, and the lists of one
// organisation (the subdivision table and the list catalogue are in queries.h). Every write is one transaction: stored
// whole or not at all.

int countLists();
bool listExists(int listId);

// The key of the list with these three values, or -1. excludeId leaves one list out of the search
// (the list whose card is being saved). A period code other than 3, 6 and 9 counts as the year's
// (12), on both sides, as the list choice shows it.
int findList(const QString &regNum, int year, int period, int excludeId = -1);
// The latest stored list of the organisation (by year, then period, then key), other than
// excludeId; -1 when there is none.
int latestListOfOrganisation(const QString &regNum, int excludeId = -1);

// Fills the card from the stored list; the classifier entries of the card are kept.
// Returns false when there is no such list.
bool loadCard(int listId, TListCard &card);

struct CardSaveResult {
    bool ok = false;
    QString message;    // the refusal, for the error box and the status line
    bool stale = false; // refused because another user saved the card since it was read
    bool gone = false;  // refused because another user deleted the list
};

// Saves the card: the list row, its activity types and the three officials, in one transaction.
// A new card gets its key (and its officials theirs) only when everything is stored. Refuses a card
// whose registration number, year and period belong to another stored list, and a card whose stored
// version is no longer card.version (another user saved it meanwhile; nothing is written). On
// success card.version is the new stored version. The caller has checked the card
// (TListCard::checkFields).
CardSaveResult saveCard(TListCard &card, const QDate &today = QDate::currentDate());

// Deletes the subdivisions with their positions, employees, work periods, basis codes and
// activity types, in one transaction.
void deleteSubdivisions(const QList<int> &subdivIds);
// The same for subdivisions the user chose from a table: each must still have the version the table
// showed, or nothing is deleted (RowVersion::StaleError: another user saved one of them meanwhile).
void deleteSubdivisions(const QList<Queries::SubdivRow> &shown);

// The lists of one organisation, newest year first.
QList<Queries::ListRow> listsOfOrganisation(const QString &regNum);

// Deletes a list with everything under it and its officials, in one transaction.
// False when there is no such list.
bool deleteList(int listId);
