#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct pg_conn;
struct pg_result;

// One prepared statement run straight on the SQLite handle of a connection, for the loops that
// write or read hundreds of thousands of rows (saving and loading a whole list). Qt's bound values
// cost more than the statement itself there; this binds in place and reads columns without
// QVariant. Values are still bound, never pasted. Errors raise SomratError with the engine's text.
//
// On a server connection the first run sends the statement with its values (as text) in one round
// trip; a statement that runs again is prepared on the server then, and later runs send only the
// values. An insert returns its new key through "RETURNING", and a query's rows come in one piece.
// An error in the statement itself shows at its first run there.
//
// The statement must be destroyed before its connection closes and before the transaction it ran
// in is rolled back.
class BulkStatement {
public:
    BulkStatement(const QSqlDatabase &db, const QString &sql);
    ~BulkStatement();
    BulkStatement(const BulkStatement &) = delete;
    BulkStatement &operator=(const BulkStatement &) = delete;

    // Binding, in placeholder order. text() stores a missing text as an empty one, not NULL.
    BulkStatement &text(const QString &s);
    BulkStatement &integer(qint64 v);
    BulkStatement &null();
    // NULL for a null variant; numbers as numbers, anything else as text.
    BulkStatement &value(const QVariant &v);

    // Runs an insert or update with the values bound so far; returns the key of the last insert.
    qint64 run();
    // The number of rows the last run() inserted, changed or deleted.
    qint64 changes() const { return fChanges; }

    // Runs a query with the values bound so far: each call gives the next row, false at the end
    // (the statement is then ready to be bound and run again).
    bool next();
    bool isNull(int column) const;
    qint64 integerAt(int column) const;
    // NULL is an empty (null) text, numbers come in the fixed form ("2.5", "12").
    QString textAt(int column) const;

private:
    void check(int rc) const;
    void reset();
    // The server path.
    void pgBind(QByteArray value, bool null = false);
    void pgExecute();
    void pgClear();

    pg_conn *fPg = nullptr;
    QByteArray fPgText;
    QByteArray fPgName; // once prepared on the server
    bool fPgRan = false;
    std::vector<QByteArray> fPgValues;
    std::vector<bool> fPgNull;
    pg_result *fPgResult = nullptr;
    int fPgRow = -1;
    bool fPgReturnsKey = false;

    sqlite3 *fDb = nullptr;
    sqlite3_stmt *fStmt = nullptr;
    int fArg = 0;
    qint64 fChanges = 0;
    std::vector<QString> fKeep; // the texts bound without copying live until the statement runs
    // The UTF-8 form of each placeholder's text (the form the database stores), one buffer per
    // placeholder kept from row to row, so that binding a text allocates nothing.
    struct Utf8Buffer {
        std::unique_ptr<char[]> data;
        size_t capacity = 0;
    };
    std::vector<Utf8Buffer> fUtf8;
};
