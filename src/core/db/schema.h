#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The tables of "source.db" and "classif.db". Text columns compare and sort with the Russian
// case-insensitive collation registered on every connection of ours (sqlfunctions.h), so
// "order by name" and "num=:num" behave as users expect for Cyrillic. Dates are DD.MM.YYYY text.
namespace Schema {

// The version written into PRAGMA user_version of a file that has every column below. A file with a
// lower version goes through the upgrade steps once (maintenance.h). 2: the row versions of List
// and Subdivision. 3: the person card and the earlier periods (Person, PersonPeriod).
inline constexpr int kVersion = 3;

struct Column {
    QString name;
    QString type; // the declared type with its collation and default, as in CREATE TABLE
};

struct Table {
    QString name;
    QString key; // INTEGER PRIMARY KEY AUTOINCREMENT: a deleted key is never handed out again
    std::vector<Column> columns;
};

// The tables of the lists database, in creation order.
const std::vector<Table> &tables();

// nullptr when there is no such table; the name is compared ignoring letter case.
const Table *table(const QString &name);
// nullptr when the table has no such column; compared ignoring letter case.
const Column *column(const Table &table, const QString &name);

// The statement that makes the table; for a PostgreSQL server (server) the key is an identity
// column and the types are the server's (serverType).
QString createTableSql(const Table &table, bool server = false);

// A column type of the tables above as the server declares it: texts of any declared size are
// unbounded text (SQLite never enforced the sizes, and stored lists rely on that), integers are
// 64-bit, reals double precision; the Russian collation stays by name.
QString serverType(const QString &type);

// The single-column indexes on every key and reference column (seventeen of the list tables, two of
// the person tables, the insurance number of Person unique). Index names are unique per file in
// SQLite, so they carry the table name.
QStringList indexStatements();

// Every statement that makes an empty lists database (tables and indexes).
QStringList createStatements();

// The table of a server database that holds its schema version (a file keeps it in the header).
inline constexpr char kServerVersionTable[] = "SomratSchema";

// The classifier database: table OKPDTR (kod, name).
QStringList classifCreateStatements();

} // namespace Schema
