#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <memory>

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

    // What each engine does on its own side (db/bulkside.h), chosen once when the statement is made.
    class Side;

private:
    std::unique_ptr<Side> fSide;
    qint64 fChanges = 0;
};
