// What the benchmarks share: a thin prepared statement for the baselines that write and read rows
// with plain SQLite calls, the elapsed seconds of a timer and the peak memory of the process.
#pragma once

#include "app/error.h"
#include "db/database.h"
#include "db/dbtarget.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include <sqlite3.h>
#include <sys/resource.h>

#include <optional>
#include <vector>

namespace bench {

class Stmt {
public:
    Stmt(sqlite3 *db, const char *sql) : fDb(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &fStmt, nullptr) != SQLITE_OK)
            throw SomratError(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    ~Stmt() { sqlite3_finalize(fStmt); }
    Stmt(const Stmt &) = delete;
    Stmt &operator=(const Stmt &) = delete;

    Stmt &text(const QString &s)
    {
        sqlite3_bind_text16(fStmt, ++fArg, s.utf16(), int(s.size() * 2), SQLITE_STATIC);
        return *this;
    }
    Stmt &integer(qint64 v)
    {
        sqlite3_bind_int64(fStmt, ++fArg, v);
        return *this;
    }
    Stmt &null()
    {
        sqlite3_bind_null(fStmt, ++fArg);
        return *this;
    }
    // A number kept as text: NULL when empty.
    Stmt &real(const QString &s)
    {
        if (s.isEmpty())
            sqlite3_bind_null(fStmt, ++fArg);
        else
            sqlite3_bind_double(fStmt, ++fArg, s.toDouble());
        return *this;
    }
    // Runs the bound statement once; the id of the row it inserted.
    qint64 insert()
    {
        if (sqlite3_step(fStmt) != SQLITE_DONE)
            throw SomratError(QString::fromUtf8(sqlite3_errmsg(fDb)));
        sqlite3_reset(fStmt);
        fArg = 0;
        return sqlite3_last_insert_rowid(fDb);
    }
    // Reads every row for the key, every column as text, into out.
    void readAll(qint64 key, std::vector<QString> &out)
    {
        sqlite3_reset(fStmt);
        sqlite3_bind_int64(fStmt, 1, key);
        const int cols = sqlite3_column_count(fStmt);
        while (sqlite3_step(fStmt) == SQLITE_ROW)
            for (int c = 0; c < cols; ++c)
                out.emplace_back(static_cast<const QChar *>(sqlite3_column_text16(fStmt, c)),
                                 sqlite3_column_bytes16(fStmt, c) / 2);
        sqlite3_reset(fStmt);
    }

private:
    sqlite3 *fDb;
    sqlite3_stmt *fStmt = nullptr;
    int fArg = 0;
};

inline void exec(sqlite3 *db, const char *sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw SomratError(QString::fromUtf8(sqlite3_errmsg(db)));
}

inline double seconds(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

// The peak resident size of this process so far, in MiB.
inline double peakMiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

// The PostgreSQL database named by SOMRAT_BENCH_DB (an empty one the benchmark may clear), for the
// runs that measure the same work on a server beside the file; nullopt when it is not set.
inline std::optional<DbTarget> benchServer()
{
    const QString url = qEnvironmentVariable("SOMRAT_BENCH_DB");
    if (url.isEmpty())
        return std::nullopt;
    QString error;
    auto t = parseDbUrl(url, &error);
    if (!t || !t->isServer())
        throw SomratError(QStringLiteral("SOMRAT_BENCH_DB: ") + error);
    return t;
}

// Empties the server database: a fresh one for each run, as a new file is.
inline void clearServer(const DbTarget &t)
{
    {
        QSqlDatabase db = openServerConnection(QStringLiteral("bench_clear"), t);
        QSqlQuery q(db);
        for (const char *sql : {"DROP SCHEMA IF EXISTS public CASCADE", "CREATE SCHEMA public"})
            if (!q.exec(QString::fromLatin1(sql)))
                throw SomratError(q.lastError().text());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_clear"));
}

} // namespace bench
