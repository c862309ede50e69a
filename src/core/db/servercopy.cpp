#include "db/servercopy.h"

#include "app/error.h"
#include "db/bulkstatement.h"
#include "db/database.h"
#include "db/schema.h"

#include <QSqlQuery>

namespace ServerCopy {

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

void lockForCopy(const QSqlDatabase &server)
{
    QStringList names;
    for (const Schema::Table &t : Schema::tables())
        names << t.name;
    dbExec(server, QStringLiteral("LOCK TABLE ") + names.join(QStringLiteral(", ")) +
                       QStringLiteral(" IN SHARE ROW EXCLUSIVE MODE"));
}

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
            BulkStatement insert(to, QStringLiteral("INSERT INTO ") + t.name + QStringLiteral(" (") +
                                         cols.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                                         marks.join(QStringLiteral(", ")) + QLatin1Char(')'));
            while (dbNext(read)) {
                for (qsizetype i = 0; i < cols.size(); ++i)
                    insert.value(read.value(int(i)));
                try {
                    insert.run();
                } catch (const SomratError &e) {
                    throw SomratError(QStringLiteral("Сервер не принял запись таблицы %1 с ключом %2: %3")
                                          .arg(t.name, read.value(0).toString(), e.message()));
                }
                ++rows;
            }
        }
        // The next key the server hands out lies past every copied one.
        dbExec(to,
               QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), coalesce((SELECT max(") + t.key +
                   QStringLiteral(") FROM ") + t.name + QStringLiteral("), 0) + 1, false)"),
               {t.name.toLower(), t.key.toLower()});
        counts.rows += rows;
        if (t.name == QLatin1String("List"))
            counts.lists = rows;
        else if (t.name == QLatin1String("Subdivision"))
            counts.subdivisions = rows;
        else if (t.name == QLatin1String("Employee"))
            counts.employees = rows;
        if (tableDone)
            tableDone(t.name, rows);
    }
    return counts;
}

} // namespace ServerCopy
