#include "db/bulkstatement.h"

#include "app/datetext.h"
#include "app/error.h"
#include "db/sqlfunctions.h"

#include <sqlite3.h>

#include <algorithm>

BulkStatement::BulkStatement(const QSqlDatabase &db, const QString &sql) : fDb(sqliteHandle(db))
{
    if (!fDb)
        throw SomratError(QStringLiteral("База данных не открыта"));
    const QByteArray utf8 = sql.toUtf8();
    check(sqlite3_prepare_v2(fDb, utf8.constData(), int(utf8.size()), &fStmt, nullptr));
    fKeep.reserve(size_t(sqlite3_bind_parameter_count(fStmt)));
    fKeepUtf8.reserve(size_t(sqlite3_bind_parameter_count(fStmt)));
}

BulkStatement::~BulkStatement()
{
    sqlite3_finalize(fStmt);
}

void BulkStatement::check(int rc) const
{
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw SomratError(QString::fromUtf8(sqlite3_errmsg(fDb)));
}

void BulkStatement::reset()
{
    sqlite3_reset(fStmt);
    sqlite3_clear_bindings(fStmt);
    fKeep.clear();
    fKeepUtf8.clear();
    fArg = 0;
}

BulkStatement &BulkStatement::text(const QString &s)
{
    if (s.isEmpty()) {
        check(sqlite3_bind_text(fStmt, ++fArg, "", 0, SQLITE_STATIC));
    } else if (std::none_of(s.cbegin(), s.cend(), [](QChar c) { return c.isSurrogate(); })) {
        // Bound as UTF-8, which the database stores: the engine need not convert every value.
        // The bytes keep their place while the list of them grows.
        fKeepUtf8.push_back(s.toUtf8());
        const QByteArray &utf8 = fKeepUtf8.back();
        check(sqlite3_bind_text(fStmt, ++fArg, utf8.constData(), int(utf8.size()), SQLITE_STATIC));
    } else {
        // Half of a surrogate pair has no UTF-8 form: the engine's own conversion keeps it.
        fKeep.push_back(s); // shares the text, so the pointer stays valid until the run
        check(sqlite3_bind_text16(fStmt, ++fArg, fKeep.back().constData(), int(s.size() * 2), SQLITE_STATIC));
    }
    return *this;
}

BulkStatement &BulkStatement::integer(qint64 v)
{
    check(sqlite3_bind_int64(fStmt, ++fArg, v));
    return *this;
}

BulkStatement &BulkStatement::null()
{
    check(sqlite3_bind_null(fStmt, ++fArg));
    return *this;
}

BulkStatement &BulkStatement::value(const QVariant &v)
{
    if (v.isNull())
        return null();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: check(sqlite3_bind_double(fStmt, ++fArg, v.toDouble())); return *this;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool: return integer(v.toLongLong());
    default: return text(v.toString());
    }
}

qint64 BulkStatement::run()
{
    const int rc = sqlite3_step(fStmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(fDb));
        reset();
        throw SomratError(message);
    }
    reset();
    return sqlite3_last_insert_rowid(fDb);
}

bool BulkStatement::next()
{
    const int rc = sqlite3_step(fStmt);
    if (rc == SQLITE_ROW)
        return true;
    const QString message = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(fDb));
    reset();
    if (!message.isNull())
        throw SomratError(message);
    return false;
}

bool BulkStatement::isNull(int column) const
{
    return sqlite3_column_type(fStmt, column) == SQLITE_NULL;
}

qint64 BulkStatement::integerAt(int column) const
{
    return sqlite3_column_int64(fStmt, column);
}

QString BulkStatement::textAt(int column) const
{
    switch (sqlite3_column_type(fStmt, column)) {
    case SQLITE_NULL: return {};
    case SQLITE_INTEGER: return QString::number(sqlite3_column_int64(fStmt, column));
    case SQLITE_FLOAT: return NumberText::format(sqlite3_column_double(fStmt, column));
    default: {
        const auto *data = static_cast<const QChar *>(sqlite3_column_text16(fStmt, column));
        return QString(data, sqlite3_column_bytes16(fStmt, column) / 2);
    }
    }
}
