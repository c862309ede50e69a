/*
 * Copies the lists database from a SQLite file to a PostgreSQL server, table by table in
 * Schema::tables() order, keeping every key, and then moves each server sequence past the copied
 * keys. lockForCopy holds the server tables against other writers for the caller's transaction.
 * rowCount and listCount give totals that can be compared on both sides. copyTables does the copy
 * and reports each finished table through its callback.
 */
#include "db/servercopy.h"

#include "app/error.h"
#include "db/bulkstatement.h"
#include "db/database.h"
#include "db/schema.h"

#include <QSqlQuery>

namespace ServerCopy {

// Adds up count(*) over every schema table, the person tables included; a table whose query yields
// no row adds nothing.
qint64 rowCount(const QSqlDatabase &db)
{
    qint64 n = 0;
    for (const Schema::Table &t : Schema::tables()) {
        // Table names come from our own schema, never from data.
        QSqlQuery q = dbExec(db, QStringLiteral("SELECT count(*) FROM ") + t.name);
        if (dbNext(q))
            n += q.value(0).toLongLong();
    }
    return n;
}

int listCount(const QSqlDatabase &db)
{
    QSqlQuery q = dbExec(db, QStringLiteral("SELECT count(*) FROM List"));
    return dbNext(q) ? q.value(0).toInt() : 0;
}

// PostgreSQL accepts LOCK TABLE only inside a transaction block, and the lock lasts until that
// transaction ends. SHARE ROW EXCLUSIVE conflicts with itself and with the locks that row writes
// take, so other sessions can still read but cannot insert, change or delete rows, nor take this
// lock for a second copy.
void lockForCopy(const QSqlDatabase &server)
{
    QStringList names;
    for (const Schema::Table &t : Schema::tables())
        names << t.name;
    // Not a statement the server prepares: run as it stands (no values in it).
    QSqlQuery q(server);
    if (!q.exec(QStringLiteral("LOCK TABLE ") + names.join(QStringLiteral(", ")) +
                QStringLiteral(" IN SHARE ROW EXCLUSIVE MODE")))
        throw SomratError(dbErrorText(q.lastError()));
}

// Reads each table in key order, so the key named when the server refuses a batch is the smallest
// key in that batch.
Counts copyTables(const QSqlDatabase &from, const QSqlDatabase &to,
                  const std::function<void(const QString &table, qint64 rows)> &tableDone)
{
    Counts counts;
    for (const Schema::Table &t : Schema::tables()) {
        QStringList cols{t.key};
        for (const Schema::Column &c : t.columns)
            cols << c.name;
        QStringList marks;
        for (qsizetype i = 0; i < cols.size(); ++i)
            marks << QStringLiteral("?");
        QSqlQuery read(from);
        read.setForwardOnly(true);
        if (!read.exec(QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + t.name +
                       QStringLiteral(" ORDER BY ") + t.key))
            throw SomratError(QStringLiteral("Не удалось прочитать таблицу %1 локальной базы данных (%2)")
                                  .arg(t.name, dbErrorText(read.lastError())));
        qint64 rows = 0;
        {
            // Many rows to one statement: the server's round trip costs far more than a row.
            const qsizetype batch = qMax<qsizetype>(1, qMin<qsizetype>(500, 30000 / cols.size()));
            const QString row = QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
            auto insertSql = [&](qsizetype n) {
                QStringList values;
                for (qsizetype i = 0; i < n; ++i)
                    values << row;
                return QStringLiteral("INSERT INTO ") + t.name + QStringLiteral(" (") +
                       cols.join(QStringLiteral(", ")) + QStringLiteral(") VALUES ") +
                       values.join(QStringLiteral(", "));
            };
            // Both statements are made once per table: many holds batch rows and one holds a
            // single row. With Subdivision's 22 columns, 30000 / 22 = 1363 is capped at 500 rows,
            // and no statement binds more than 30000 values.
            BulkStatement many(to, insertSql(batch));
            BulkStatement one(to, insertSql(1));
            QVariantList pending;
            pending.reserve(batch * cols.size());
            QVariant firstKey;
            // Binds the pending values in column order and runs the statement. A refusal is
            // rethrown with the table name and firstKey, and pending is cleared only after the
            // statement succeeds.
            auto flush = [&](BulkStatement &st) {
                for (const QVariant &v : std::as_const(pending))
                    st.value(v);
                try {
                    st.run();
                } catch (const SomratError &e) {
                    throw SomratError(QStringLiteral("Сервер не принял записи таблицы %1 (с ключа %2): %3")
                                          .arg(t.name, firstKey.toString(), e.message()));
                }
                pending.clear();
            };
            qsizetype inBatch = 0;
            while (dbNext(read)) {
                if (inBatch == 0)
                    firstKey = read.value(0);
                for (qsizetype i = 0; i < cols.size(); ++i)
                    pending << read.value(int(i));
                ++rows;
                // A full batch goes out at once, and the rows after the last full batch stay in
                // pending: with 1203 rows and a batch of 500, two batches are sent and 203 rows
                // are left over.
                if (++inBatch == batch) {
                    flush(many);
                    inBatch = 0;
                }
            }
            // The rest one by one, each named by its own key when the server refuses it.
            const QVariantList rest = pending;
            pending.clear();
            // Each step takes one row's cols.size() values, its key first, so a refused row is
            // named by its own key.
            for (qsizetype r = 0; r < rest.size(); r += cols.size()) {
                firstKey = rest[r];
                pending = rest.mid(r, cols.size());
                flush(one);
            }
        }
        // The next key the server hands out lies past every copied one.
        dbExec(to,
               QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), coalesce((SELECT max(") + t.key +
                   QStringLiteral(") FROM ") + t.name + QStringLiteral("), 0) + 1, false)"),
               {t.name.toLower(), t.key.toLower()});
        // Only List, Subdivision and Employee get their own counts; rows sums the rows of every
        // table.
        counts.rows += rows;
        if (t.name == QLatin1String("List"))
            counts.lists = rows;
        else if (t.name == QLatin1String("Subdivision"))
            counts.subdivisions = rows;
        else if (t.name == QLatin1String("Employee"))
            counts.employees = rows;
        // The callback is optional and runs once for each table after its rows are in and its
        // sequence is set.
        if (tableDone)
            tableDone(t.name, rows);
    }
    return counts;
}

} // namespace ServerCopy
