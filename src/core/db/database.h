#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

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
class TListDBModule {
public:
    TListDBModule();
    ~TListDBModule();
    TListDBModule(const TListDBModule &) = delete;
    TListDBModule &operator=(const TListDBModule &) = delete;

    // The module of this run, or nullptr when none is open.
    static TListDBModule *instance();

    QSqlDatabase connection() const;
    QSqlDatabase classifConnection() const;

    // Whether this start compacted the file ("Ремонт БД произведен!" was logged).
    bool compacted() const { return fCompacted; }

private:
    bool fCompacted = false;
};

// Connection names, as the rest of the program knows them.
inline constexpr char kMainConnectionName[] = "Connection";
inline constexpr char kClassifConnectionName[] = "ClassifConnection";

// File names in the program folder.
QString databaseFilePath(); // "source.db"
QString classifFilePath();  // "classif.db"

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

// Runs an insert and returns the key of the new row.
qint64 dbInsert(const QString &sql, const QVariantList &values = {});

// The first column of the first row, or an invalid QVariant when there is no row.
QVariant dbScalar(const QString &sql, const QVariantList &values = {});

// One transaction on a connection: committed by commit(), rolled back when destroyed without it.
class DbTransaction {
public:
    explicit DbTransaction(const QSqlDatabase &db = mainDb());
    ~DbTransaction();
    DbTransaction(const DbTransaction &) = delete;
    DbTransaction &operator=(const DbTransaction &) = delete;
    void commit(); // throws SomratError when the engine refuses

private:
    QSqlDatabase fDb;
    bool fDone = false;
};

// The engine's message of a failed query or connection, for SomratError.
QString dbErrorText(const QSqlError &error);

// A connection of its own to one database file (building a file, compaction, tests), with our SQL
// functions registered; closed and removed when destroyed. Throws SomratError when the file cannot
// be opened. A read-only connection never creates the file.
class DbFileConnection {
public:
    explicit DbFileConnection(const QString &path, bool readOnly = false, int busyTimeoutMs = 5000);
    ~DbFileConnection();
    DbFileConnection(const DbFileConnection &) = delete;
    DbFileConnection &operator=(const DbFileConnection &) = delete;
    QSqlDatabase db() const;

private:
    QString fName;
};
