#include "app/version.h"

#include <QProcess>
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
    const QString cli = QStringLiteral(SOMRAT_BIN_DIR "/somrat-cli");
    QProcess p;
    p.start(cli, {QStringLiteral("--home"), home.path(), QStringLiteral("--version")});
    QVERIFY(p.waitForFinished());
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QStringLiteral("Сомрат версия ") + FullVersion());

    p.start(cli, {QStringLiteral("--home"), home.path(), QStringLiteral("bogus")});
    QVERIFY(p.waitForFinished());
    QCOMPARE(p.exitCode(), 2);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY(err.contains(QStringLiteral("Неизвестная команда: bogus")));
    QVERIFY(err.contains(QStringLiteral("Использование: somrat-cli")));

    p.start(cli, {});
    QVERIFY(p.waitForFinished());
    QCOMPARE(p.exitCode(), 2);
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
