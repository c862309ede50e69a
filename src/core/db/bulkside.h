#pragma once

#include "db/bulkstatement.h"

#include <QString>

#include <memory>

struct sqlite3;
struct pg_conn;

// The engine's half of a BulkStatement: binding in placeholder order, running, and reading the
// current row. The statement picks its side once, from the connection it is made on.
class BulkStatement::Side {
public:
    virtual ~Side() = default;

    virtual void text(const QString &s) = 0;
    virtual void integer(qint64 v) = 0;
    virtual void real(double v) = 0;
    virtual void null() = 0;

    // Runs an insert or update with the values bound; returns the key of the last insert and sets
    // changes to the number of rows it inserted, changed or deleted.
    virtual qint64 run(qint64 &changes) = 0;
    virtual bool next() = 0;
    virtual bool isNull(int column) const = 0;
    virtual qint64 integerAt(int column) const = 0;
    virtual QString textAt(int column) const = 0;
};

// The statement prepared on the database file's own handle.
std::unique_ptr<BulkStatement::Side> sqliteBulkSide(sqlite3 *db, const QString &sql);
// The statement sent to the server with its values as text.
std::unique_ptr<BulkStatement::Side> serverBulkSide(pg_conn *pg, const QString &sql);
