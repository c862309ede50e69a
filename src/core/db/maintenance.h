#pragma once

#include <QSqlDatabase>
#include <QString>

// The start-up care of the database file: the copy from an older installation, the empty file
// made from the schema, the two backups, the compaction and the schema upgrade. Each step logs
// what it does.
namespace Maintenance {

// When `dbPath` of section `common` names an existing file and the program folder has no database
// yet, copies that file in (never overwriting). Failures are silent: the next step creates an empty
// database instead.
void copyFromDbPath(const QString &dbFile);

// Creates the database file from the schema when it is missing (written aside and renamed, so a
// failure leaves no half-made file). Returns true when it was created. Throws SomratError.
bool createDatabaseIfMissing(const QString &dbFile);

// Refuses (SomratError) an existing "source.db" that is empty or cannot be read as a database: it
// is never taken for a new database. The message names the file and the backups there are. A
// missing file passes (it is created next). A file another program writes to is waited for
// (BusyWait) and, when the wait is in vain, refused with that said, without a word of damage.

void requireReadableDatabase(const QString &dbFile);

// What the user does about a damaged database file: the backups with their dates and how to put
// one in place. stopped: the program stops working with the file; else it only reads from it.
QString restoreAdvice(const QString &dbFile, bool stopped);
// "the file is damaged" with what the integrity check found and restoreAdvice.
QString damagedMessage(const QString &dbFile, const QString &check, bool stopped);

// The backups in the folder of dbFile, for messages: "path (date, size)", comma separated; empty
// when there are none.
QString existingBackups(const QString &dbFile);

// "backup_old.db" once per new program version, "backup_current" at every start (the copy it
// replaces is kept as "backup_current.1"); the versions go to section `backup` of "list.ini". Each
// copy holds the last committed state of the file, never a write in progress. No backup is
// replaced by a database created at this start (createdNow) or by a file that fails the engine's
// integrity check; the log says why. A copy that cannot be written (a full disk) leaves nothing of
// itself behind, keeps the copy it would have replaced and records no version; the log and
// *failure, when given, say so.
// Returns false when the integrity check failed (the file must not be compacted either); checkFound
// then gets what it found and busy whether another program held the file past the wait instead.
bool makeBackups(const QString &dbFile, bool createdNow = false, QString *failure = nullptr,
                 QString *checkFound = nullptr, bool *busy = nullptr);

// "ok", or what the engine's integrity check of the file found (the full check, which also compares
// every index with its table). busy, when given, tells a check that could not run because another
// program held the file (that says nothing about damage).
QString integrityCheck(const QString &dbFile, bool *busy = nullptr);

// True when another connection (of any process, this one included) holds a lock on the file or the
// file cannot be written.
bool isDatabaseHeld(const QString &dbFile);

// VACUUM when nobody holds the file; true when it was done. Failures give false.
bool compactIfFree(const QString &dbFile);

// Creates the indexes and brings a file of an older layout up to date (missing tables and columns,
// the rural mark of work periods turned into the basis code "СЕЛО"), in one transaction, then
// records the schema version. Does nothing more on a file that has the current version.
// Throws SomratError with the engine's message.
void upgradeSchema(const QSqlDatabase &db);

int schemaVersion(const QSqlDatabase &db);

// Whether the file has an older layout than this program's (upgradeSchema would change it).
// False when it cannot be read; opening it reports that.
bool needsUpgrade(const QString &dbFile);

} // namespace Maintenance
