/*
 * Fronts one engine-specific Side, chosen at construction from the connection, and passes each
 * bind, run and read through to it.
 */
#include "db/bulkstatement.h"

#include "app/error.h"
#include "db/bulkside.h"
#include "db/database.h"
#include "db/sqlfunctions.h"

BulkStatement::BulkStatement(const QSqlDatabase &db, const QString &sql)
{
    // A server connection takes precedence. Only when there is none is the SQLite file handle
    // used, and without either the statement cannot be made.
    if (pg_conn *pg = pgHandle(db)) {
        fSide = serverBulkSide(pg, sql);
        return;
    }
    sqlite3 *file = sqliteHandle(db);
    if (!file)
        throw SomratError(QStringLiteral("База данных не открыта"));
    fSide = sqliteBulkSide(file, sql);
}

BulkStatement::~BulkStatement() = default;

BulkStatement &BulkStatement::text(const QString &s)
{
    fSide->text(s);
    return *this;
}

BulkStatement &BulkStatement::integer(qint64 v)
{
    fSide->integer(v);
    return *this;
}

BulkStatement &BulkStatement::null()
{
    fSide->null();
    return *this;
}

// Double and Float bind as real numbers; Int, LongLong, UInt and Bool bind as integers, with true
// as 1. Every other type, ULongLong included, binds as its toString() text.
BulkStatement &BulkStatement::value(const QVariant &v)
{
    if (v.isNull())
        return null();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: fSide->real(v.toDouble()); return *this;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool: return integer(v.toLongLong());
    default: return text(v.toString());
    }
}

qint64 BulkStatement::run()
{
    // The Side writes the row count straight into fChanges, which changes() then reports.
    return fSide->run(fChanges);
}

bool BulkStatement::next()
{
    return fSide->next();
}

bool BulkStatement::isNull(int column) const
{
    return fSide->isNull(column);
}

qint64 BulkStatement::integerAt(int column) const
{
    return fSide->integerAt(column);
}

QString BulkStatement::textAt(int column) const
{
    return fSide->textAt(column);
}
