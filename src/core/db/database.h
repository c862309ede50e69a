#pragma once

// db/: the database (a file or a server) and every SQL statement of the program.

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include "db/dbtarget.h"

struct pg_conn;

// The database of the program folder: "source.db" (all lists) and "classif.db" (table OKPDTR), one
// named Qt SQL connection to each.
//
// Creating TListDBModule runs the opening sequence: copy an older database named by `dbPath` of
// section `common` in "list.ini", create "source.db" from the schema when it is missing, make the
// backups, compact the file when nobody else holds it, open it, register our SQL functions on it,
// bring an older file up to date and open the classifier database (building it from "okpdtr.csv"
// when it is missing). Any failure throws SomratError with the engine's message; nothing stays open
// then. Destroying the module closes both connections.
//
// Only one module exists at a time; tests set the program folder (setProgramFolder) and create one.
//
// A run that only reads (the console commands that list, print or check) opens with
// DbStartup::ReadOnly: no backup and no compaction, so a read writes nothing. A file of an older
// layout is still brought up to date then, and backed up first as at a full start.
enum class DbStartup { Full, ReadOnly };

class TListDBModule {
public:
    explicit TListDBModule(DbStartup startup = DbStartup::Full);
    ~TListDBModule();
    TListDBModule(const TListDBModule &) = delete;
    TListDBModule &operator=(const TListDBModule &) = delete;

    // The module of this run, or nullptr when none is open.
    static TListDBModule *instance();

    QSqlDatabase connection() const;
    QSqlDatabase classifConnection() const;

    // The database this module works with (the file, or a server named by --db or list.ini).
    const DbTarget &target() const { return fTarget; }

    // Whether this start compacted the file ("Ремонт БД произведен!" was logged).
    bool compacted() const { return fCompacted; }

    // What the user must learn about this start, empty when nothing: "source.db" was missing and a
    // new empty database was made although backups exist (they are named); a backup could not be
    // written (a full disk); a run that only reads found the file damaged.
    QString notice() const { return fNotice; }

private:
    void openFile(DbStartup startup);
    void openServer();
    void openClassifier();

    DbTarget fTarget;
    bool fCompacted = false;
    QString fNotice;
};

// Connection names, as the rest of the program knows them.
inline constexpr char kMainConnectionName[] = "Connection";
inline constexpr char kClassifConnectionName[] = "ClassifConnection";

// File names in the program folder.
QString databaseFilePath(); // "source.db"
QString classifFilePath();  // "classif.db"
// The lists database for messages: the file's path, or the server and its database.
QString databaseDescription();

// The open connections (invalid QSqlDatabase when the module is not open).
QSqlDatabase mainDb();
QSqlDatabase classifDb();

// Runs one statement on the main connection with the values bound in order to its "?" or ":name"
// placeholders; a null QVariant binds NULL. Throws SomratError with the engine's message.
// The returned query is forward-only and positioned before its first row.
QSqlQuery dbExec(const QString &sql, const QVariantList &values = {});
QSqlQuery dbExec(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});

// For a statement run many times (bulk inserts): prepare once, run with new values each time.
QSqlQuery dbPrepare(const QString &sql, const QSqlDatabase &db = mainDb());
void dbRun(QSqlQuery &query, const QVariantList &values);

// The next row of a query: false at the end. An engine error in the middle of the rows (a damaged
// page, an interrupted read) raises SomratError instead of looking like the last row.
//     while (dbNext(q)) ...
bool dbNext(QSqlQuery &query);

// Runs an insert and returns the key of the new row.
qint64 dbInsert(const QString &sql, const QVariantList &values = {});

// The first column of the first row, or an invalid QVariant when there is no row.
QVariant dbScalar(const QString &sql, const QVariantList &values = {});

// The one way to write several rows at once. Begins the write transaction IMMEDIATE: the write
// lock is taken at the start, so a second writer (another window, another somrat-cli) waits for the
// first one within the connection's busy timeout instead of failing with "database is locked"
// halfway through. Inside a transaction already open on the connection it becomes a savepoint, so
// a store operation can run alone or as part of a caller's larger write.
// commit() makes it stand (releases the savepoint when nested); destroyed without commit() it rolls
// back everything done since it began. Throws SomratError when the engine refuses.
//
//     DbWriteTransaction tr;          // or tr(connection)
//     ... dbExec(...) ...
//     tr.commit();
class DbWriteTransaction {
public:
    explicit DbWriteTransaction(const QSqlDatabase &db = mainDb());
    ~DbWriteTransaction();
    DbWriteTransaction(const DbWriteTransaction &) = delete;
    DbWriteTransaction &operator=(const DbWriteTransaction &) = delete;
    void commit();
    bool nested() const { return !fSavepoint.isEmpty(); }

private:
    QSqlDatabase fDb;
    QString fSavepoint; // empty for the outermost transaction
    bool fDone = false;
};

// The older name; same helper.
using DbTransaction = DbWriteTransaction;

// Whether the connection goes to a PostgreSQL server (else it is a SQLite file).
bool isServerDb(const QSqlDatabase &db = mainDb());
// The libpq handle behind an open server connection, or nullptr.
pg_conn *pgHandle(const QSqlDatabase &db);

// The key column of the table that an "INSERT INTO table ..." statement writes to; empty for any
// other statement. The server returns the new key through "RETURNING key".
QString insertKeyColumn(const QString &sql);

// Opens a named connection to the server (the password comes from ~/.pgpass or PGPASSWORD). Throws
// SomratError with a Russian message that names the server and gives its own words.
QSqlDatabase openServerConnection(const QString &name, const DbTarget &target);

// The message of a failed query or connection, for SomratError: a Russian sentence first when the
// trouble is one the user can act on (a damaged or read-only file, a full disk, a server that
// stopped or cannot be reached), then the engine's own words in brackets; else the engine's words.
QString dbErrorText(const QSqlError &error);
// The engine's own words alone, for a message that says in Russian what failed already.
QString engineErrorText(const QSqlError &error);
// The same message for a failure met without Qt (the bulk writers speak to SQLite and to the server's
// client library directly): code is SQLite's error number or the server's SQLSTATE (empty when
// unknown), text the engine's words.
QString engineMessage(const QString &code, const QString &text);

// A connection of its own to one database file (building a file, compaction, tests), with our SQL
// functions registered; closed and removed when destroyed. Throws SomratError when the file cannot
// be opened. A read-only connection never creates the file.
class DbFileConnection {
public:
    // busyTimeoutMs: how long a statement waits for another program's lock (db/busywait.h).
    explicit DbFileConnection(const QString &path, bool readOnly = false, int busyTimeoutMs = 10000);
    // A read-only connection of its own to the server database (a search in a thread of its own).
    explicit DbFileConnection(const DbTarget &server);
    ~DbFileConnection();
    DbFileConnection(const DbFileConnection &) = delete;
    DbFileConnection &operator=(const DbFileConnection &) = delete;
    QSqlDatabase db() const;

private:
    QString fName;
};
