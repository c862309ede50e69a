#pragma once

#include <QString>

// The identity of a stored list: the registration number of its organisation, its year and its
// period. The lock that keeps two writers from both storing one list and every look-up of "the same
// list" compare the number in one normalised form (normalizedRegNum), whatever the engine's own
// comparison of texts would make of it: a number in full-width digits is the organisation's number.

// Makes the caller the only writer that decides whether a list of this organisation (registration
// number) and year is stored and stores one, until its write transaction ends; a second writer of
// the same organisation and year waits here and then sees what the first stored. Call it inside the
// write transaction, before looking the list up. On the server this is a lock of the transaction;
// a SQLite file has one writer at a time already (its write transactions begin IMMEDIATE). The
// lock is wider than the identity of a list (any period), so it holds for every look-up below.
void lockListIdentity(const QString &regNum, int year);

// The key of the stored list with this registration number, year and period (the oldest when
// several are stored), or -1.
int findStoredList(const QString &regNum, int year, int period);

// The same, with the periods compared as the list choice shows them: any code but 3, 6 and 9 reads
// "год", so an older list stored without a period (0 or -1) is the year's list too. The list
// excludeId is left out (a card compared with the other lists).
int findShownList(const QString &regNum, int year, int period, int excludeId);
