#pragma once

#include "app/error.h"
#include "db/database.h"
#include "db/dbtarget.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

// The tests of the lists database run twice: on the SQLite file of a fresh program folder and, as
// "pg_<name>" (SOMRAT_TEST_SERVER=1), on a PostgreSQL server given by SOMRAT_TEST_DB (scripts/test
// starts a throwaway one). There each test process gets a database of its own, emptied whenever a
// test makes a fresh program folder, so every test starts from an empty database as on the file.
// The database is named to the process through --db's variable, so somrat-cli started by a test
// works on the same one.
inline bool testOnServer()
{
    return qEnvironmentVariable("SOMRAT_TEST_SERVER") == QLatin1String("1");
}

inline void resetTestServerDatabase()
{
    if (!testOnServer())
        return;
    static std::optional<DbTarget> target;
    auto run = [](const QString &connection, const DbTarget &t, const QStringList &statements) {
        {
            QSqlDatabase db;
            try {
                db = openServerConnection(connection, t);
            } catch (const SomratError &e) {
                qFatal("test server: %s", qPrintable(e.message()));
            }
            QSqlQuery q(db);
            for (const QString &sql : statements)
                if (!q.exec(sql))
                    qFatal("test server: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        }
        QSqlDatabase::removeDatabase(connection);
    };
    if (!target) {
        QString error;
        const auto admin = parseDbUrl(qEnvironmentVariable("SOMRAT_TEST_DB"), &error);
        if (!admin || !admin->isServer())
            qFatal("SOMRAT_TEST_SERVER=1 needs SOMRAT_TEST_DB=postgresql://... (scripts/test starts a server): %s",
                   qPrintable(error));
        DbTarget t = *admin;
        t.dbname = QStringLiteral("somrat_test_%1").arg(QCoreApplication::applicationPid());
        run(QStringLiteral("somrat_test_admin"), *admin,
            {QStringLiteral("DROP DATABASE IF EXISTS ") + t.dbname, QStringLiteral("CREATE DATABASE ") + t.dbname});
        target = t;
        setDbTargetOverride(t);
        qputenv("SOMRAT_DB", t.url().toUtf8());
        return;
    }
    setDbTargetOverride(*target);
    run(QStringLiteral("somrat_test_reset"), *target,
        {QStringLiteral("SET client_min_messages TO warning"), QStringLiteral("DROP SCHEMA IF EXISTS public CASCADE"),
         QStringLiteral("CREATE SCHEMA public")});
}

// A statement with no values (the server prepares only queries and row changes).
inline void execDdl(const QString &sql)
{
    QSqlQuery q(mainDb());
    if (!q.exec(sql))
        throw SomratError(dbErrorText(q.lastError()));
}

// Makes the database refuse a write, to test what a failure in the middle leaves: a trigger named
// name before every event ("INSERT", "UPDATE", "DELETE") on table that fails with message when the
// condition holds (any row when empty). The condition is SQL both engines read; it may use NEW or OLD
// and subqueries.
inline void refuseWrites(const QString &name, const QString &event, const QString &table, const QString &message,
                         const QString &condition = {})
{
    QString text = message;
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    if (isServerDb()) {
        // The condition goes into the function: a trigger's own condition may not hold a subquery.
        execDdl(QStringLiteral("CREATE OR REPLACE FUNCTION %1_refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                              "IF %2 THEN RAISE EXCEPTION '%3'; END IF; "
                              "IF TG_OP = 'DELETE' THEN RETURN OLD; END IF; RETURN NEW; END $$")
                   .arg(name, condition.isEmpty() ? QStringLiteral("true") : condition, text));
        execDdl(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW EXECUTE FUNCTION %1_refuse()")
                   .arg(name, event, table));
        return;
    }
    dbExec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 %4 BEGIN SELECT RAISE(ABORT, '%5'); END")
               .arg(name, event, table, condition.isEmpty() ? QString() : QStringLiteral("WHEN ") + condition, text));
}

inline void stopRefusing(const QString &name, const QString &table)
{
    execDdl(isServerDb() ? QStringLiteral("DROP TRIGGER %1 ON %2").arg(name, table)
                         : QStringLiteral("DROP TRIGGER %1").arg(name));
}
