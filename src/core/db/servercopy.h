#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>

// Moving the local lists database up to a database on a server: every row of every table of the
// lists database, with its key, in the caller's transaction on the server, so that a failure leaves
// the server as it was.
namespace ServerCopy {

// Rows in all the tables of the lists database (0: an empty database, where a copy may go).
qint64 rowCount(const QSqlDatabase &db);
int listCount(const QSqlDatabase &db);

// Keeps every other program from writing to the tables of the server database until the caller's
// transaction ends (readers go on), so that the emptiness found stays true during the copy.
void lockForCopy(const QSqlDatabase &server);

struct Counts {
    qint64 rows = 0;
    qint64 lists = 0;
    qint64 subdivisions = 0;
    qint64 employees = 0;
};

// Copies every row of every table from `from` (the local file) into `to` (the server, inside a
// transaction the caller holds), keys and row versions included, table by table in key order; then
// sets the server's key generators past the copied keys, so that new rows there get new keys.
// `tableDone` hears the name and the row count of each table copied. Throws SomratError naming the
// table and the key of a row the server refuses.
Counts copyTables(const QSqlDatabase &from, const QSqlDatabase &to,
                  const std::function<void(const QString &table, qint64 rows)> &tableDone = {});

} // namespace ServerCopy
