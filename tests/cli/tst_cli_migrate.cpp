// somrat-cli migrate-to-server: every local list moves to an empty server database in one
// transaction and is checked there; a database that holds anything, or a copy that fails, leaves
// the server as it was. Needs a server: SOMRAT_TEST_DB (scripts/test starts a throwaway one).

#include "clirun.h"
#include "db/database.h"
#include "db/dbtarget.h"
#include "testmain.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

namespace {
int cli(const QString &home, const QStringList &args, QString *out = nullptr, QString *err = nullptr)
{
    return runCliStatus(home, args, out, err);
}
} // namespace

class TestCliMigrate : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void movesEveryListAndRefusesAFullServer();
    void failedCopyLeavesTheServerEmpty();

private:
    void admin(const QStringList &statements);
    QString loadList(const QString &home, const QString &fixture);

    std::optional<DbTarget> fAdmin;
    DbTarget fTarget;
    QString fUrl;
};

void TestCliMigrate::admin(const QStringList &statements)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("migrate_admin"));
        db.setHostName(fAdmin->host);
        if (fAdmin->port > 0)
            db.setPort(fAdmin->port);
        db.setDatabaseName(fAdmin->dbname);
        db.setUserName(fAdmin->user);
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        q.exec(QStringLiteral("SET client_min_messages TO warning"));
        for (const QString &sql : statements)
            QVERIFY2(q.exec(sql), qPrintable(sql + QStringLiteral(": ") + q.lastError().text()));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("migrate_admin"));
}

void TestCliMigrate::initTestCase()
{
    QString error;
    fAdmin = parseDbUrl(qEnvironmentVariable("SOMRAT_TEST_DB"), &error);
    if (!fAdmin || !fAdmin->isServer())
        QSKIP("no PostgreSQL server for the test (SOMRAT_TEST_DB; scripts/test starts one)");
    // The local side is always the program folder's file.
    qunsetenv("SOMRAT_DB");
    fTarget = *fAdmin;
    fTarget.dbname = QStringLiteral("somrat_migrate_%1").arg(QCoreApplication::applicationPid());
    fUrl = fTarget.url();
}

void TestCliMigrate::init()
{
    admin({QStringLiteral("DROP DATABASE IF EXISTS ") + fTarget.dbname,
           QStringLiteral("CREATE DATABASE ") + fTarget.dbname});
}

void TestCliMigrate::cleanup()
{
    admin({QStringLiteral("DROP DATABASE IF EXISTS ") + fTarget.dbname});
}

QString TestCliMigrate::loadList(const QString &home, const QString &fixture)
{
    QString out, err;
    const int code =
        cli(home, {QStringLiteral("load-json"), QStringLiteral(SOMRAT_FIXTURES "/") + fixture}, &out, &err);
    if (code != 0)
        qWarning("%s", qPrintable(err));
    return out.trimmed();
}

void TestCliMigrate::movesEveryListAndRefusesAFullServer()
{
    QTemporaryDir home;
    const QStringList keys{loadList(home.path(), QStringLiteral("manual-demo.json")),
                           loadList(home.path(), QStringLiteral("list-store.json"))};
    QString out, err;
    QCOMPARE(cli(home.path(), {QStringLiteral("migrate-to-server"), QStringLiteral("--db"), fUrl}, &out, &err), 0);
    QVERIFY2(out.contains(QStringLiteral("Перенесено перечней: 2")), qPrintable(out + err));

    // Each list dumps alike from the file and from the server.
    for (const QString &key : keys) {
        QString local, remote;
        QCOMPARE(cli(home.path(), {QStringLiteral("dump"), key}, &local), 0);
        QCOMPARE(cli(home.path(), {QStringLiteral("--db"), fUrl, QStringLiteral("dump"), key}, &remote, &err), 0);
        QVERIFY(!local.isEmpty());
        QCOMPARE(remote, local);
    }

    // A second run finds the server in use and changes nothing there.
    QCOMPARE(cli(home.path(), {QStringLiteral("migrate-to-server"), QStringLiteral("--db"), fUrl}, &out, &err), 2);
    QVERIFY2(err.contains(QStringLiteral("не пуста")), qPrintable(err));
    QCOMPARE(cli(home.path(), {QStringLiteral("--db"), fUrl, QStringLiteral("lists")}, &out), 0);
    QCOMPARE(out.trimmed().split(QLatin1Char('\n')).size(), 2);

    // The server hands out keys past the copied ones.
    QCOMPARE(cli(home.path(),
                 {QStringLiteral("--db"), fUrl, QStringLiteral("load-json"),
                  QStringLiteral(SOMRAT_FIXTURES "/report-list.json")},
                 &out, &err),
             0);
    QVERIFY2(!keys.contains(out.trimmed()), qPrintable(out + err));

    // A target that is no server is refused before anything is read.
    QCOMPARE(cli(home.path(), {QStringLiteral("migrate-to-server"), QStringLiteral("--db"), QStringLiteral("sqlite")},
                 &out, &err),
             2);
    QCOMPARE(cli(home.path(), {QStringLiteral("migrate-to-server")}), 2);
}

void TestCliMigrate::failedCopyLeavesTheServerEmpty()
{
    QTemporaryDir home;
    QVERIFY(!loadList(home.path(), QStringLiteral("manual-demo.json")).isEmpty());
    // The last employee's dismissal mark is a word the file took and the server will not: the copy
    // fails in its middle, after the lists, subdivisions and positions.
    {
        DbFileConnection file(home.filePath(QStringLiteral("source.db")));
        dbExec(file.db(),
               QStringLiteral("UPDATE Employee SET fired = ? WHERE empl_id = (SELECT max(empl_id) FROM "
                              "Employee)"),
               {QStringLiteral("уволен")});
    }
    QString out, err;
    QCOMPARE(cli(home.path(), {QStringLiteral("migrate-to-server"), QStringLiteral("--db"), fUrl}, &out, &err), 2);
    QVERIFY2(err.contains(QStringLiteral("ничего не изменено")) && err.contains(QStringLiteral("Employee")),
             qPrintable(err));
    QCOMPARE(cli(home.path(), {QStringLiteral("--db"), fUrl, QStringLiteral("lists")}, &out, &err), 0);
    QCOMPARE(out.trimmed(), QString());
}

SOMRAT_TEST_GUILESS_MAIN(TestCliMigrate)
#include "tst_cli_migrate.moc"
