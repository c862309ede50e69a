/*
 * Runs the command-line tool in an empty temporary home: --version must print the program name
 * with the full version and exit 0, while an unknown command or no command at all must exit 2, the
 * former with its error and the usage text.
 */
#include "app/version.h"

#include "clirun.h"
#include "testmain.h"

#include <QTemporaryDir>
#include <QtTest>

class TestCli : public QObject {
    Q_OBJECT
private slots:
    void versionAndUsage();
};

void TestCli::versionAndUsage()
{
    QTemporaryDir home;
    CliRun r = runCli(home.path(), {QStringLiteral("--version")});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out.trimmed(), QStringLiteral("Сомрат версия ") + FullVersion());

    r = runCli(home.path(), {QStringLiteral("bogus")});
    QCOMPARE(r.code, 2);
    QVERIFY(r.err.contains(QStringLiteral("Неизвестная команда: bogus")));
    QVERIFY(r.err.contains(QStringLiteral("Использование: somrat-cli")));

    QCOMPARE(runCli(home.path(), {}).code, 2);
}

SOMRAT_TEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
