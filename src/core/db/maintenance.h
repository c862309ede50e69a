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

// "backup_old.db" once per new program version, "backup_current" at every start; the versions go
// to section `backup` of "list.ini". Each copy holds the last committed state of the file, never a
// write in progress. A failed copy is not reported and records no version.
void makeBackups(const QString &dbFile);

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

} // namespace Maintenance
