#include "db/bulkside.h"

#include "app/datetext.h"
#include "app/error.h"
#include "db/database.h"

#include <QAtomicInteger>
#include <QByteArray>
#include <QMutex>

#include <libpq-fe.h>

#include <vector>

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

// The server's words, after a Russian sentence when the trouble is one the user can act on.
QString pgMessage(pg_conn *pg, const PGresult *res)
{
    const char *m = res ? PQresultErrorMessage(res) : nullptr;
    if (!m || !*m)
        m = PQerrorMessage(pg);
    const char *state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    return engineMessage(state ? QString::fromLatin1(state) : QString(), QString::fromUtf8(m).trimmed());
}

class ServerSide final : public BulkStatement::Side {
public:
    ServerSide(pg_conn *pg, const QString &sql) : fPg(pg)
    {
        QString text = numberedPlaceholders(sql);
        const QString key = insertKeyColumn(sql);
        if (!key.isEmpty()) {
            text += QStringLiteral(" RETURNING ") + key;
            fReturnsKey = true;
        }
        fText = text.toUtf8();
        dropPending(fPg);
    }

    ~ServerSide() override
    {
        clear();
        if (fName.isEmpty())
            return;
        if (PQtransactionStatus(fPg) == PQTRANS_INERROR) {
            QMutexLocker lock(&gDropMutex);
            gToDrop.push_back({fPg, PQbackendPID(fPg), fName});
        } else {
            PQclear(PQexec(fPg, ("DEALLOCATE " + fName).constData()));
        }
    }

    void text(const QString &s) override { bind(s.isEmpty() ? QByteArray("") : s.toUtf8()); }
    void integer(qint64 v) override { bind(QByteArray::number(v)); }
    void real(double v) override { bind(QByteArray::number(v, 'g', 17)); }
    void null() override { bind({}, true); }

    qint64 run(qint64 &changes) override
    {
        execute();
        qint64 key = 0;
        if (fReturnsKey && PQntuples(fResult) > 0)
            key = QByteArray(PQgetvalue(fResult, 0, 0)).toLongLong();
        changes = QByteArray(PQcmdTuples(fResult)).toLongLong();
        clear();
        return key;
    }

    bool next() override
    {
        if (!fResult)
            execute();
        if (++fRow < PQntuples(fResult))
            return true;
        clear();
        return false;
    }

    bool isNull(int column) const override { return PQgetisnull(fResult, fRow, column); }
    qint64 integerAt(int column) const override
    {
        return QByteArrayView(PQgetvalue(fResult, fRow, column)).toLongLong();
    }

    QString textAt(int column) const override
    {
        if (PQgetisnull(fResult, fRow, column))
            return {};
        const char *v = PQgetvalue(fResult, fRow, column);
        // Real numbers in the same fixed form as from the file (the server writes "1e+20").
        constexpr Oid kFloat4 = 700, kFloat8 = 701;
        const Oid type = PQftype(fResult, column);
        if (type == kFloat4 || type == kFloat8)
            return NumberText::format(QByteArrayView(v).toDouble());
        return QString::fromUtf8(v, PQgetlength(fResult, fRow, column));
    }

private:
    void bind(QByteArray value, bool null = false)
    {
        fValues.push_back(std::move(value));
        fNull.push_back(null);
    }

    void clear()
    {
        if (fResult)
            PQclear(fResult);
        fResult = nullptr;
        fRow = -1;
    }

    void execute()
    {
        clear();
        std::vector<const char *> values(fValues.size());
        for (size_t i = 0; i < fValues.size(); ++i)
            values[i] = fNull[i] ? nullptr : fValues[i].constData();
        PGresult *res = nullptr;
        if (!fRan) {
            // Most statements run once (the queries of a load): the text goes with the values in one
            // round trip, and nothing is left on the server to drop.
            res = PQexecParams(fPg, fText.constData(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
            fRan = true;
        } else {
            // One that runs again is prepared on the server, and each later run sends only the values.
            if (fName.isEmpty()) {
                static QAtomicInteger<quint64> counter;
                const QByteArray name = "somrat_bulk_" + QByteArray::number(counter.fetchAndAddRelaxed(1));
                PGresult *prepared = PQprepare(fPg, name.constData(), fText.constData(), 0, nullptr);
                const bool ok = prepared && PQresultStatus(prepared) == PGRES_COMMAND_OK;
                const QString message = ok ? QString() : pgMessage(fPg, prepared);
                PQclear(prepared);
                if (!ok) {
                    fValues.clear();
                    fNull.clear();
                    throw SomratError(message);
                }
                fName = name;
            }
            res = PQexecPrepared(fPg, fName.constData(), int(values.size()), values.data(), nullptr, nullptr, 0);
        }
        fValues.clear();
        fNull.clear();
        const ExecStatusType st = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
            const QString message = pgMessage(fPg, res);
            PQclear(res);
            throw SomratError(message);
        }
        fResult = res;
    }

    pg_conn *fPg;
    QByteArray fText;
    QByteArray fName; // once prepared on the server
    bool fRan = false;
    bool fReturnsKey = false;
    std::vector<QByteArray> fValues;
    std::vector<bool> fNull;
    pg_result *fResult = nullptr;
    int fRow = -1;
};
} // namespace

std::unique_ptr<BulkStatement::Side> serverBulkSide(pg_conn *pg, const QString &sql)
{
    return std::make_unique<ServerSide>(pg, sql);
}
