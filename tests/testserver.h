#pragma once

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
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
            db.setHostName(t.host);
            if (t.port > 0)
                db.setPort(t.port);
            db.setDatabaseName(t.dbname);
            db.setUserName(t.user);
            if (!db.open())
                qFatal("test server: %s", qPrintable(db.lastError().text()));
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
    run(QStringLiteral("somrat_test_reset"), *target,
        {QStringLiteral("SET client_min_messages TO warning"), QStringLiteral("DROP SCHEMA IF EXISTS public CASCADE"),
         QStringLiteral("CREATE SCHEMA public")});
}
