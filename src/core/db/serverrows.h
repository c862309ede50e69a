#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <vector>

struct pg_conn;

// New rows for the tables of a server database, sent with COPY instead of one insert each: an
// insert that waits for its new key from the server costs a round trip per row. The keys are taken
// from each table's identity sequence beforehand (reserve(), one round trip for every table), as
// many as the rows that follow, so the rows get the very keys their inserts one by one would get.
//
// The rows stay here until flush() sends them, table by table in the order the tables were named
// and each table's rows in the order they came. A caller flushes before anything reads the tables
// and before its transaction ends; rows never flushed are dropped with the batch. Errors raise
// SomratError with the server's message.
//
// Only for a server connection; the file has no round trips to save.
class ServerRows {
public:
    explicit ServerRows(const QSqlDatabase &db);
    ~ServerRows();
    ServerRows(const ServerRows &) = delete;
    ServerRows &operator=(const ServerRows &) = delete;

    // A table of our schema and the columns one kind of row fills, in the order run() takes their
    // values; returns its handle. The key is not among them. Several kinds of rows may go to one
    // table (the columns one leaves out are NULL in its rows); all are named before any row comes.
    int addKind(const QString &table, const QStringList &columns);

    // Takes count[table's kind] more keys for the tables of these kinds (a kind's count is added to
    // its table's).
    void reserve(const std::vector<std::pair<int, qint64>> &counts);
    // Whether a reserved key is left for a row of the kind.
    bool hasKey(int kind) const;

    // Queues a row of the kind with the next reserved key, values bound as BulkStatement::value
    // binds them; returns the key.
    qint64 add(int kind, const QVariantList &values);

    bool pending() const;
    void flush();

    // The tables this batch sent rows to, when it sent many: the server's statistics of them are
    // then worth refreshing (refreshStatistics) once the rows are committed.
    QStringList bigWrites() const;
    // Has the server take new statistics of the tables, so that its plans for the next reads fit
    // the rows just written: without them a fresh table is read whole for a single subdivision.
    // The server refreshes them by itself, but only a while later. Runs only outside a transaction
    // (inside one it would hold other writers' refreshes until the end); a refusal (the tables
    // belong to another user: the server only warns, and the connection keeps its notices to
    // itself) changes nothing and is no error.
    static void refreshStatistics(const QSqlDatabase &db, const QStringList &tables);

private:
    struct Table;
    struct Kind {
        Table *table;
        std::vector<int> columnOf; // the table column of each value
        std::vector<int> valueAt;  // the value of each table column, -1 for none
    };
    void copy(Table &t);

    pg_conn *fPg = nullptr;
    std::vector<std::unique_ptr<Table>> fTables;
    std::vector<Kind> fKinds;
    qsizetype fBytes = 0;
    qint64 fRowsSent = 0;
};
