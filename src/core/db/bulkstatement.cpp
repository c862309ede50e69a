#include "db/bulkstatement.h"

#include "app/datetext.h"
#include "app/error.h"
#include "db/database.h"
#include "db/sqlfunctions.h"

#include <QAtomicInteger>
#include <QMutex>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>

namespace {
// "?" placeholders become the server's "$1", "$2"...; quoted texts and names are left alone.
QString numberedPlaceholders(const QString &sql)
{
    QString r;
    r.reserve(sql.size() + 16);
    int n = 0;
    QChar quote;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('?')) {
            r += QLatin1Char('$') + QString::number(++n);
            continue;
        }
        r += c;
    }
    return r;
}

// Statements dropped while their connection's transaction had failed: the server forgets them
// once no transaction is open. A connection is told by its handle and its server process, since a
// new connection may get the handle of a closed one.
struct PendingDrop {
    pg_conn *pg;
    int backend;
    QByteArray name;
};
QMutex gDropMutex;
std::vector<PendingDrop> gToDrop;

void dropPending(pg_conn *pg)
{
    // Outside a transaction a failed DEALLOCATE harms nothing; inside one it would spoil it.
    if (PQtransactionStatus(pg) != PQTRANS_IDLE)
        return;
    const int backend = PQbackendPID(pg);
    QMutexLocker lock(&gDropMutex);
    for (auto it = gToDrop.begin(); it != gToDrop.end();) {
        if (it->pg == pg && it->backend == backend)
            PQclear(PQexec(pg, ("DEALLOCATE " + it->name).constData()));
        if (it->pg == pg)
            it = gToDrop.erase(it);
        else
            ++it;
    }
}

// The UTF-8 bytes of s written to out (room for three bytes per character); their number, or -1
// when s holds a surrogate (the caller leaves such a text to the engine).
qsizetype utf8Of(const QString &s, char *out)
{
    char *p = out;
    for (const QChar qc : s) {
        const char16_t c = qc.unicode();
        if (c < 0x80) {
            *p++ = char(c);
        } else if (c < 0x800) {
            *p++ = char(0xC0 | (c >> 6));
            *p++ = char(0x80 | (c & 0x3F));
        } else if (c >= 0xD800 && c < 0xE000) {
            return -1;
        } else {
            *p++ = char(0xE0 | (c >> 12));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
        }
    }
    return p - out;
}

QString pgMessage(pg_conn *pg, const PGresult *res)
{
    const char *m = res ? PQresultErrorMessage(res) : nullptr;
    if (!m || !*m)
        m = PQerrorMessage(pg);
    return QString::fromUtf8(m).trimmed();
}
} // namespace

BulkStatement::BulkStatement(const QSqlDatabase &db, const QString &sql) : fPg(pgHandle(db))
{
    if (fPg) {
        QString text = numberedPlaceholders(sql);
        const QString key = insertKeyColumn(sql);
        if (!key.isEmpty()) {
            text += QStringLiteral(" RETURNING ") + key;
            fPgReturnsKey = true;
        }
        fPgText = text.toUtf8();
        dropPending(fPg);
        return;
    }
    fDb = sqliteHandle(db);
    if (!fDb)
        throw SomratError(QStringLiteral("База данных не открыта"));
    const QByteArray utf8 = sql.toUtf8();
    check(sqlite3_prepare_v2(fDb, utf8.constData(), int(utf8.size()), &fStmt, nullptr));
    fUtf8.resize(size_t(sqlite3_bind_parameter_count(fStmt)));
}

BulkStatement::~BulkStatement()
{
    if (fPg) {
        pgClear();
        if (fPgName.isEmpty())
            return;
        if (PQtransactionStatus(fPg) == PQTRANS_INERROR) {
            QMutexLocker lock(&gDropMutex);
            gToDrop.push_back({fPg, PQbackendPID(fPg), fPgName});
        } else {
            PQclear(PQexec(fPg, ("DEALLOCATE " + fPgName).constData()));
        }
        return;
    }
    sqlite3_finalize(fStmt);
}

void BulkStatement::pgBind(QByteArray value, bool null)
{
    fPgValues.push_back(std::move(value));
    fPgNull.push_back(null);
}

void BulkStatement::pgClear()
{
    if (fPgResult)
        PQclear(fPgResult);
    fPgResult = nullptr;
    fPgRow = -1;
}

void BulkStatement::pgExecute()
{
    pgClear();
    std::vector<const char *> values(fPgValues.size());
    for (size_t i = 0; i < fPgValues.size(); ++i)
        values[i] = fPgNull[i] ? nullptr : fPgValues[i].constData();
    PGresult *res = nullptr;
    if (!fPgRan) {
        // Most statements run once (the queries of a load): the text goes with the values in one
        // round trip, and nothing is left on the server to drop.
        res = PQexecParams(fPg, fPgText.constData(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
        fPgRan = true;
    } else {
        // One that runs again is prepared on the server, and each later run sends only the values.
        if (fPgName.isEmpty()) {
            static QAtomicInteger<quint64> counter;
            const QByteArray name = "somrat_bulk_" + QByteArray::number(counter.fetchAndAddRelaxed(1));
            PGresult *prepared = PQprepare(fPg, name.constData(), fPgText.constData(), 0, nullptr);
            const bool ok = prepared && PQresultStatus(prepared) == PGRES_COMMAND_OK;
            const QString message = ok ? QString() : pgMessage(fPg, prepared);
            PQclear(prepared);
            if (!ok) {
                fPgValues.clear();
                fPgNull.clear();
                throw SomratError(message);
            }
            fPgName = name;
        }
        res = PQexecPrepared(fPg, fPgName.constData(), int(values.size()), values.data(), nullptr, nullptr, 0);
    }
    fPgValues.clear();
    fPgNull.clear();
    const ExecStatusType st = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        const QString message = pgMessage(fPg, res);
        PQclear(res);
        throw SomratError(message);
    }
    fPgResult = res;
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
    fArg = 0;
}

BulkStatement &BulkStatement::text(const QString &s)
{
    if (fPg) {
        pgBind(s.isEmpty() ? QByteArray("") : s.toUtf8());
        return *this;
    }
    if (s.isEmpty()) {
        check(sqlite3_bind_text(fStmt, ++fArg, "", 0, SQLITE_STATIC));
        return *this;
    }
    const int arg = ++fArg;
    if (size_t(arg) <= fUtf8.size()) {
        // Bound as UTF-8, which the database stores: the engine need not convert every value. The
        // bytes stay in the placeholder's buffer until the next row binds it again.
        Utf8Buffer &buf = fUtf8[size_t(arg - 1)];
        const size_t need = size_t(s.size()) * 3;
        if (buf.capacity < need) {
            buf.capacity = std::max(need, size_t(64));
            buf.data = std::make_unique<char[]>(buf.capacity);
        }
        const qsizetype length = utf8Of(s, buf.data.get());
        if (length >= 0) {
            check(sqlite3_bind_text(fStmt, arg, buf.data.get(), int(length), SQLITE_STATIC));
            return *this;
        }
    }
    // A text with surrogates goes through the engine's own conversion, which keeps even half of a
    // pair (that has no UTF-8 form).
    fKeep.push_back(s); // shares the text, so the pointer stays valid until the run
    check(sqlite3_bind_text16(fStmt, arg, fKeep.back().constData(), int(s.size() * 2), SQLITE_STATIC));
    return *this;
}

BulkStatement &BulkStatement::integer(qint64 v)
{
    if (fPg) {
        pgBind(QByteArray::number(v));
        return *this;
    }
    check(sqlite3_bind_int64(fStmt, ++fArg, v));
    return *this;
}

BulkStatement &BulkStatement::null()
{
    if (fPg) {
        pgBind({}, true);
        return *this;
    }
    check(sqlite3_bind_null(fStmt, ++fArg));
    return *this;
}

BulkStatement &BulkStatement::value(const QVariant &v)
{
    if (v.isNull())
        return null();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        if (fPg) {
            pgBind(QByteArray::number(v.toDouble(), 'g', 17));
            return *this;
        }
        check(sqlite3_bind_double(fStmt, ++fArg, v.toDouble()));
        return *this;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool: return integer(v.toLongLong());
    default: return text(v.toString());
    }
}

qint64 BulkStatement::run()
{
    if (fPg) {
        pgExecute();
        qint64 key = 0;
        if (fPgReturnsKey && PQntuples(fPgResult) > 0)
            key = QByteArray(PQgetvalue(fPgResult, 0, 0)).toLongLong();
        fChanges = QByteArray(PQcmdTuples(fPgResult)).toLongLong();
        pgClear();
        return key;
    }
    const int rc = sqlite3_step(fStmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(fDb));
        reset();
        throw SomratError(message);
    }
    reset();
    fChanges = sqlite3_changes64(fDb);
    return sqlite3_last_insert_rowid(fDb);
}

bool BulkStatement::next()
{
    if (fPg) {
        if (!fPgResult)
            pgExecute();
        if (++fPgRow < PQntuples(fPgResult))
            return true;
        pgClear();
        return false;
    }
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
    if (fPg)
        return PQgetisnull(fPgResult, fPgRow, column);
    return sqlite3_column_type(fStmt, column) == SQLITE_NULL;
}

qint64 BulkStatement::integerAt(int column) const
{
    if (fPg)
        return QByteArrayView(PQgetvalue(fPgResult, fPgRow, column)).toLongLong();
    return sqlite3_column_int64(fStmt, column);
}

QString BulkStatement::textAt(int column) const
{
    if (fPg) {
        if (PQgetisnull(fPgResult, fPgRow, column))
            return {};
        const char *v = PQgetvalue(fPgResult, fPgRow, column);
        // Real numbers in the same fixed form as from the file (the server writes "1e+20").
        constexpr Oid kFloat4 = 700, kFloat8 = 701;
        const Oid type = PQftype(fPgResult, column);
        if (type == kFloat4 || type == kFloat8)
            return NumberText::format(QByteArrayView(v).toDouble());
        return QString::fromUtf8(v, PQgetlength(fPgResult, fPgRow, column));
    }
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
