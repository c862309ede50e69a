#pragma once

#include "app/ui.h"
#include "db/listidentity.h"
#include "db/listread.h"
#include "model/records.h"

#include <QString>

#include <memory>

// Whole lists and single records of a list in the database.
//
// A record whose key is -1 is inserted and gets its new key; a record with a key updates its row
// (an official whose row is gone is inserted again; any other record whose row is gone raises
// SomratError, so nothing is lost silently). Values are always bound, so apostrophes and quotes
// are stored as typed. Every operation that writes more than one row runs in one transaction: on a
// failure nothing of it stays in the database and the keys it had written into the records are put
// back, so a later save does not update rows that were never stored. Engine errors and numbers that
// are not numbers (the decimal point is ".") raise SomratError; the callers test the data first.

// The header of a list: drawing-up date, type, agreement, year and period; other columns stay.
void saveListData(TTheList &org);
// The organisation of a stored list (status, number, name, type, description) and its officials;
// an absent official leaves its column as it was.
void saveOrgData(TTheList &org);
// Returns the key as text; the key is written into the record for new and existing rows alike.
QString saveOfficial(TOfficial &official);
// Makes the stored activity types of the list (of the subdivision) the ones of the record.
void saveOrgActivity(const TTheList &org);
void saveSubdivActivity(const TSubdivision &subdiv);
// The card of a subdivision. Returns the refusal when a new subdivision has the number and section
// of a stored one of the list (nothing is written then), else an empty string.
QString saveSubdiv(const TTheList &org, TSubdivision &subdiv);
// A position and its basis codes. An empty end date (or the empty date mask) keeps the stored one.
void savePosition(const TSubdivision &subdiv, TListPosition &lPos);
// An employee of the subdivision. When the subdivision already has an employee with the same
// number, names and pension date (a missing value equals an empty one), the record takes that
// employee's key and nothing is written.
void saveEmpl(int subdivId, TEmployee &empl);
// A work period of the employee and its basis codes.
void savePeriod(const TEmployee &empl, TWorkPeriod &period);

// The name-list copy: employees with their work periods, each list into one subdivision.
struct NameListCopy {
    int subdivId = -1;                                 // the target
    const std::vector<TEmployee> *employees = nullptr; // not owned
};
struct NameListCopyCounts {
    int employees = 0; // employees copied, reused ones included
    int reused = 0;    // of them, found in the target subdivision already
    int periods = 0;
};
// Copies in one transaction, all or nothing; the records are not changed. An employee whose number,
// names and pension date (letter case ignored, a missing value equal to an empty one) match an
// employee of the target subdivision, stored before or in this copy, is that employee; every work
// period is inserted anew with every column and its basis codes. Raises SomratError (nothing
// stored then), e.g. for a subdivision that is gone.
NameListCopyCounts copyNameLists(const QList<NameListCopy> &copies);

// Stores a list built in memory. When a list with the same registration number, year and period
// is stored, the record takes its key and only the subdivisions missing there are added (with
// everything under them); stored subdivisions are never changed and nothing is deleted. Empty staff
// and actual counts are stored as 0 and become "0" in the record; the dismissal marks are stored as
// they stand. The progress shows infoMsg and counts the positions and employees written.
void saveListToDB(TTheList &org, const QString &infoMsg, Progress &progress);

// saveListToDB for a list too big to hold whole (a list file read piece by piece): the same rules
// in one transaction, but the subdivisions come one at a time and may be dropped after add(). The
// constructor stores the list row (or finds the stored list); commit() makes it all stand;
// destroyed without commit() everything is rolled back and the list's keys put back.
class ListWriter {
public:
    ListWriter(TTheList &org, const QString &infoMsg, Progress &progress, qsizetype itemCount);
    ~ListWriter();
    ListWriter(const ListWriter &) = delete;
    ListWriter &operator=(const ListWriter &) = delete;
    // Skips a subdivision the stored list has already. A failure puts back the keys written into s.
    void add(TSubdivision &s);
    void commit();
    // Whether the list was stored before this writer began, and how many subdivisions add() stored.
    bool listWasStored() const;
    int subdivisionsAdded() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The keys of every stored list, smallest first.
QList<int> storedListIds();

// lockListIdentity and findStoredList (db/listidentity.h) with the year as the list holds it.
// Raise SomratError for a year that is no whole number.
void lockListIdentity(const QString &regNum, const QString &year);
int findStoredList(const QString &regNum, const QString &year, int period);
// The subdivisions that the stored list lacks, as indices into subdivs in their order: those
// whose number and section no stored subdivision has (the match saveListToDB uses: letter case of
// the section ignored, a missing section equal to an empty one).
QList<int> missingSubdivisions(int listId, const std::vector<TSubdivision> &subdivs);
