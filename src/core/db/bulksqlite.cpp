#include "db/bulkside.h"

#include "app/datetext.h"
#include "app/error.h"
#include "db/database.h"

#include <sqlite3.h>

#include <algorithm>
#include <vector>

namespace {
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

class SqliteSide final : public BulkStatement::Side {
public:
    SqliteSide(sqlite3 *db, const QString &sql) : fDb(db)
    {
        const QByteArray utf8 = sql.toUtf8();
        check(sqlite3_prepare_v2(fDb, utf8.constData(), int(utf8.size()), &fStmt, nullptr));
        fUtf8.resize(size_t(sqlite3_bind_parameter_count(fStmt)));
    }
    ~SqliteSide() override { sqlite3_finalize(fStmt); }

    void text(const QString &s) override
    {
        if (s.isEmpty()) {
            check(sqlite3_bind_text(fStmt, ++fArg, "", 0, SQLITE_STATIC));
            return;
        }
        const int arg = ++fArg;
        if (size_t(arg) <= fUtf8.size()) {
            // Bound as UTF-8, which the database stores: the engine need not convert every value.
            // The bytes stay in the placeholder's buffer until the next row binds it again.
            Utf8Buffer &buf = fUtf8[size_t(arg - 1)];
            const size_t need = size_t(s.size()) * 3;
            if (buf.capacity < need) {
                buf.capacity = std::max(need, size_t(64));
                buf.data = std::make_unique<char[]>(buf.capacity);
            }
            const qsizetype length = utf8Of(s, buf.data.get());
            if (length >= 0) {
                check(sqlite3_bind_text(fStmt, arg, buf.data.get(), int(length), SQLITE_STATIC));
                return;
            }
        }
        // A text with surrogates goes through the engine's own conversion, which keeps even half
        // of a pair (that has no UTF-8 form).
        fKeep.push_back(s); // shares the text, so the pointer stays valid until the run
        check(sqlite3_bind_text16(fStmt, arg, fKeep.back().constData(), int(s.size() * 2), SQLITE_STATIC));
    }

    void integer(qint64 v) override { check(sqlite3_bind_int64(fStmt, ++fArg, v)); }
    void real(double v) override { check(sqlite3_bind_double(fStmt, ++fArg, v)); }
    void null() override { check(sqlite3_bind_null(fStmt, ++fArg)); }

    qint64 run(qint64 &changes) override
    {
        const int rc = sqlite3_step(fStmt);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
            const QString message = engineError();
            reset();
            throw SomratError(message);
        }
        reset();
        changes = sqlite3_changes64(fDb);
        return sqlite3_last_insert_rowid(fDb);
    }

    bool next() override
    {
        const int rc = sqlite3_step(fStmt);
        if (rc == SQLITE_ROW)
            return true;
        const QString message = rc == SQLITE_DONE ? QString() : engineError();
        reset();
        if (!message.isNull())
            throw SomratError(message);
        return false;
    }

    bool isNull(int column) const override { return sqlite3_column_type(fStmt, column) == SQLITE_NULL; }
    qint64 integerAt(int column) const override { return sqlite3_column_int64(fStmt, column); }

    QString textAt(int column) const override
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

private:
    void check(int rc) const
    {
        if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw SomratError(engineError());
    }

    // SQLite's words, after a Russian sentence when the trouble is one the user can act on (a full
    // disk, a read-only or damaged file).
    QString engineError() const
    {
        return engineMessage(QString::number(sqlite3_extended_errcode(fDb)), QString::fromUtf8(sqlite3_errmsg(fDb)));
    }

    void reset()
    {
        sqlite3_reset(fStmt);
        sqlite3_clear_bindings(fStmt);
        fKeep.clear();
        fArg = 0;
    }

    sqlite3 *fDb;
    sqlite3_stmt *fStmt = nullptr;
    int fArg = 0;
    std::vector<QString> fKeep; // the texts bound without copying live until the statement runs
    // The UTF-8 form of each placeholder's text (the form the database stores), one buffer per
    // placeholder kept from row to row, so that binding a text allocates nothing.
    struct Utf8Buffer {
        std::unique_ptr<char[]> data;
        size_t capacity = 0;
    };
    std::vector<Utf8Buffer> fUtf8;
};
} // namespace

std::unique_ptr<BulkStatement::Side> sqliteBulkSide(sqlite3 *db, const QString &sql)
{
    return std::make_unique<SqliteSide>(db, sql);
}
