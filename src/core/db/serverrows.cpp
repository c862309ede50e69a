#include "db/serverrows.h"

#include "app/error.h"
#include "db/database.h"
#include "db/schema.h"

#include <libpq-fe.h>

#include <algorithm>
#include <utility>

namespace {

// Rows queued beyond this many bytes are sent at once, so a big list is not held twice in memory.
constexpr qsizetype kFlushBytes = 8 * 1024 * 1024;
// COPY data goes to the client library in pieces of this size.
constexpr qsizetype kPiece = 256 * 1024;
// A batch of at least this many rows is a big write (bigWrites).
constexpr qint64 kBigWrite = 10000;

QString serverWords(pg_conn *pg, const PGresult *res)
{
    // The server's own words without the COPY context, which repeats a whole row of data.
    const char *severity = res ? PQresultErrorField(res, PG_DIAG_SEVERITY) : nullptr;
    const char *primary = res ? PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    if (primary && *primary)
        return (severity ? QString::fromUtf8(severity) + QStringLiteral(":  ") : QString()) +
               QString::fromUtf8(primary).trimmed();
    const char *m = res ? PQresultErrorMessage(res) : nullptr;
    if (!m || !*m)
        m = PQerrorMessage(pg);
    return QString::fromUtf8(m).trimmed();
}

// The server's words, after a Russian sentence when the trouble is one the user can act on.
QString serverMessage(pg_conn *pg, const PGresult *res)
{
    const char *state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    return engineMessage(state ? QString::fromLatin1(state) : QString(), serverWords(pg, res));
}

// A result the caller owns, cleared on every path.
struct Result {
    PGresult *r;
    explicit Result(PGresult *res) : r(res) {}
    ~Result() { PQclear(r); }
    Result(const Result &) = delete;
    Result &operator=(const Result &) = delete;
    ExecStatusType status() const { return r ? PQresultStatus(r) : PGRES_FATAL_ERROR; }
};

// Appends a value in COPY's text form: backslash, tab, line feed and carriage return escaped. A
// parameter of a statement ends at a zero byte, and so does the value here: the same text is stored.
void appendText(QByteArray &out, const QByteArray &utf8)
{
    for (const char c : utf8) {
        switch (c) {
        case '\0': return;
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
}

// The value as BulkStatement::value sends it to the server.
void appendValue(QByteArray &out, const QVariant &v)
{
    if (v.isNull()) {
        out += "\\N";
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: out += QByteArray::number(v.toDouble(), 'g', 17); return;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool: out += QByteArray::number(v.toLongLong()); return;
    default: appendText(out, v.toString().toUtf8());
    }
}

} // namespace

struct ServerRows::Table {
    QString name;
    QString key;
    QStringList columns;
    QByteArray sequence;      // the identity sequence of the key, once asked for
    std::vector<qint64> keys; // reserved, in ascending order
    size_t nextKey = 0;
    QByteArray rows;   // queued, in COPY's text form
    qint64 queued = 0; // rows in `rows`
    qint64 sent = 0;
};

ServerRows::ServerRows(const QSqlDatabase &db) : fPg(pgHandle(db))
{
    if (!fPg)
        throw SomratError(QStringLiteral("База данных не открыта"));
}

ServerRows::~ServerRows() = default;

int ServerRows::addKind(const QString &table, const QStringList &columns)
{
    const Schema::Table *schema = Schema::table(table);
    if (!schema)
        throw SomratError(QStringLiteral("Нет таблицы %1").arg(table));
    auto it = std::find_if(fTables.begin(), fTables.end(), [&](const auto &t) { return t->name == schema->name; });
    if (it == fTables.end()) {
        auto t = std::make_unique<Table>();
        t->name = schema->name;
        t->key = schema->key;
        fTables.push_back(std::move(t));
        it = fTables.end() - 1;
    }
    Table &t = **it;
    if (!t.rows.isEmpty())
        throw SomratError(QStringLiteral("В таблицу %1 уже добавлены записи").arg(t.name));
    Kind kind{&t, {}, {}};
    for (const QString &c : columns) {
        qsizetype at = t.columns.indexOf(c, Qt::CaseInsensitive);
        if (at < 0) {
            t.columns << c;
            at = t.columns.size() - 1;
        }
        kind.columnOf.push_back(int(at));
    }
    fKinds.push_back(std::move(kind));
    return int(fKinds.size() - 1);
}

void ServerRows::reserve(const std::vector<std::pair<int, qint64>> &counts)
{
    // The counts by table, in the order of the tables.
    std::vector<qint64> want(fTables.size(), 0);
    for (const auto &[kind, n] : counts) {
        const Table *t = fKinds.at(size_t(kind)).table;
        for (size_t i = 0; i < fTables.size(); ++i)
            if (fTables[i].get() == t)
                want[i] += n;
    }

    QString sql;
    std::vector<QByteArray> values;
    for (size_t i = 0; i < fTables.size(); ++i) {
        if (want[i] <= 0)
            continue;
        Table &t = *fTables[i];
        if (t.sequence.isEmpty()) {
            // Unquoted names fold to lower case on the server; the column name is taken as it stands.
            const QByteArray table = t.name.toUtf8(), column = t.key.toLower().toUtf8();
            const char *params[] = {table.constData(), column.constData()};
            Result res(
                PQexecParams(fPg, "SELECT pg_get_serial_sequence($1, $2)", 2, nullptr, params, nullptr, nullptr, 0));
            if (res.status() != PGRES_TUPLES_OK || PQntuples(res.r) != 1 || PQgetisnull(res.r, 0, 0))
                throw SomratError(res.status() == PGRES_TUPLES_OK
                                      ? QStringLiteral("У таблицы %1 нет последовательности ключей").arg(t.name)
                                      : serverMessage(fPg, res.r));
            t.sequence = PQgetvalue(res.r, 0, 0);
        }
        if (!sql.isEmpty())
            sql += QStringLiteral(" UNION ALL ");
        sql += QStringLiteral("SELECT %1, nextval($%2) FROM generate_series(1, $%3::bigint)")
                   .arg(i)
                   .arg(values.size() + 1)
                   .arg(values.size() + 2);
        values.push_back(t.sequence);
        values.push_back(QByteArray::number(want[i]));
    }
    if (sql.isEmpty())
        return;

    std::vector<const char *> params;
    for (const QByteArray &v : values)
        params.push_back(v.constData());
    Result res(
        PQexecParams(fPg, sql.toUtf8().constData(), int(params.size()), nullptr, params.data(), nullptr, nullptr, 0));
    if (res.status() != PGRES_TUPLES_OK)
        throw SomratError(serverMessage(fPg, res.r));
    // Keys of a table left over from before come first: they are smaller.
    for (auto &t : fTables) {
        t->keys.erase(t->keys.begin(), t->keys.begin() + qsizetype(t->nextKey));
        t->nextKey = 0;
    }
    std::vector<size_t> firstNew(fTables.size());
    for (size_t i = 0; i < fTables.size(); ++i)
        firstNew[i] = fTables[i]->keys.size();
    for (int r = 0; r < PQntuples(res.r); ++r) {
        const size_t i = size_t(QByteArrayView(PQgetvalue(res.r, r, 0)).toInt());
        fTables.at(i)->keys.push_back(QByteArrayView(PQgetvalue(res.r, r, 1)).toLongLong());
    }
    // Another writer may take keys of the same sequence meanwhile: ours still come in order, but
    // the order is not left to the server's way of reading the statement.
    for (size_t i = 0; i < fTables.size(); ++i)
        std::sort(fTables[i]->keys.begin() + qsizetype(firstNew[i]), fTables[i]->keys.end());
}

bool ServerRows::hasKey(int kind) const
{
    const Table *t = fKinds.at(size_t(kind)).table;
    return t->nextKey < t->keys.size();
}

qint64 ServerRows::add(int kind, const QVariantList &values)
{
    Kind &k = fKinds.at(size_t(kind));
    Table &t = *k.table;
    if (t.nextKey >= t.keys.size())
        throw SomratError(QStringLiteral("Для таблицы %1 не осталось ключей").arg(t.name));
    if (values.size() != qsizetype(k.columnOf.size()))
        throw SomratError(QStringLiteral("Для таблицы %1 дано %2 значений вместо %3")
                              .arg(t.name)
                              .arg(values.size())
                              .arg(k.columnOf.size()));
    const qint64 key = t.keys[t.nextKey++];
    const qsizetype before = t.rows.size();
    t.rows += QByteArray::number(key);
    // The values in the order of the table's columns; a column this kind leaves out is NULL.
    if (k.valueAt.size() != size_t(t.columns.size())) {
        k.valueAt.assign(size_t(t.columns.size()), -1);
        for (size_t i = 0; i < k.columnOf.size(); ++i)
            k.valueAt[size_t(k.columnOf[i])] = int(i);
    }
    for (const int i : k.valueAt) {
        t.rows += '\t';
        if (i < 0)
            t.rows += "\\N";
        else
            appendValue(t.rows, values[i]);
    }
    t.rows += '\n';
    ++t.queued;
    fBytes += t.rows.size() - before;
    if (fBytes > kFlushBytes)
        flush();
    return key;
}

bool ServerRows::pending() const
{
    return fBytes > 0;
}

void ServerRows::flush()
{
    for (auto &t : fTables)
        if (!t->rows.isEmpty())
            copy(*t);
    fBytes = 0;
}

void ServerRows::copy(Table &t)
{
    QByteArray rows;
    rows.swap(t.rows);
    const qint64 count = std::exchange(t.queued, 0);
    // Table and column names come from our schema, never from data.
    const QString sql = QStringLiteral("COPY ") + t.name + QStringLiteral(" (") + t.key + QStringLiteral(", ") +
                        t.columns.join(QStringLiteral(", ")) + QStringLiteral(") FROM STDIN");
    {
        Result res(PQexec(fPg, sql.toUtf8().constData()));
        if (res.status() != PGRES_COPY_IN)
            throw SomratError(serverMessage(fPg, res.r));
    }
    bool sent = true;
    for (qsizetype at = 0; at < rows.size() && sent; at += kPiece)
        sent = PQputCopyData(fPg, rows.constData() + at, int(std::min(kPiece, rows.size() - at))) == 1;
    const QString sendError =
        sent ? QString() : engineMessage(QString(), QString::fromUtf8(PQerrorMessage(fPg)).trimmed());
    PQputCopyEnd(fPg, sent ? nullptr : "отправка прервана");
    QString error;
    bool ok = false;
    while (PGresult *r = PQgetResult(fPg)) {
        Result res(r);
        if (res.status() == PGRES_COMMAND_OK)
            ok = true;
        else if (error.isEmpty())
            error = serverMessage(fPg, r);
    }
    if (!sendError.isEmpty())
        throw SomratError(sendError);
    if (!ok || !error.isEmpty())
        throw SomratError(error.isEmpty() ? engineMessage(QString(), QString::fromUtf8(PQerrorMessage(fPg)).trimmed())
                                          : error);
    t.sent += count;
    fRowsSent += count;
}

QStringList ServerRows::bigWrites() const
{
    QStringList r;
    if (fRowsSent < kBigWrite)
        return r;
    for (const auto &t : fTables)
        if (t->sent > 0)
            r << t->name;
    return r;
}

void ServerRows::refreshStatistics(const QSqlDatabase &db, const QStringList &tables)
{
    pg_conn *pg = pgHandle(db);
    if (!pg || tables.isEmpty() || PQtransactionStatus(pg) != PQTRANS_IDLE)
        return;
    // Table names come from our schema, never from data.
    PQclear(PQexec(pg, (QStringLiteral("ANALYZE ") + tables.join(QStringLiteral(", "))).toUtf8().constData()));
}
