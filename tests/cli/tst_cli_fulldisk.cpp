// A full disk and a read-only folder as the console meets them. A small file system is mounted for
// them (a tmpfs, and one read-only), which needs root, as CI has; elsewhere the test is skipped.
// Every message line begins with a Russian sentence that says what happened and what was kept, the
// engine's or the system's words follow it, and nothing is left behind.
#include "clirun.h"
#include "testhome.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

bool run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Writes a file until the disk takes no more.
void fill(const QString &dir)
{
    QFile f(QDir(dir).filePath(QStringLiteral("filler")));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    const QByteArray block(4096, 'x');
    while (f.write(block) == block.size() && f.flush()) {
    }
}

// The lines of a message that do not begin in Cyrillic (an engine's or a library's own words).
QStringList foreignLines(const QString &text)
{
    QStringList r;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (line.front().unicode() < 0x400 || line.front().unicode() > 0x4FF)
            r << line;
    return r;
}

} // namespace

class TestCliFullDisk : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void messagesSayWhatHappenedFirst_data();
    void messagesSayWhatHappenedFirst();

private:
    QTemporaryDir fMounts;
    QString fFull, fReadOnly;
    bool fMounted = false;
};

void TestCliFullDisk::initTestCase()
{
    fFull = fMounts.filePath(QStringLiteral("полный"));
    fReadOnly = fMounts.filePath(QStringLiteral("только-чтение"));
    QDir(fMounts.path()).mkpath(QStringLiteral("полный"));
    QDir(fMounts.path()).mkpath(QStringLiteral("только-чтение"));
    fMounted = run(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                             QStringLiteral("size=4m"), QStringLiteral("tmpfs"), fFull});
    if (!fMounted)
        QSKIP("a full disk is a small tmpfs mounted here, which needs root (as CI runs)");
    QVERIFY(run(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                          QStringLiteral("size=1m,ro"), QStringLiteral("tmpfs"), fReadOnly}));
}

void TestCliFullDisk::cleanupTestCase()
{
    if (!fMounted)
        return;
    run(QStringLiteral("umount"), {fFull});
    run(QStringLiteral("umount"), {fReadOnly});
}

void TestCliFullDisk::messagesSayWhatHappenedFirst_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("target");  // "full" or "read-only": the file system written to
    QTest::addColumn<QString>("message"); // the beginning of the message about the failure
    QTest::newRow("load-json into a database on a full disk")
        << "load-json"
        << "full"
        << "Перечень не сохранен: на диске нет места, записать в базу данных нельзя";
    QTest::newRow("export-xlsx to a full disk") << "export-xlsx"
                                                << "full"
                                                << "Книга Excel не сохранена в файл";
    QTest::newRow("report to a full disk") << "report"
                                           << "full"
                                           << "Отчет не сохранен в файл";
    QTest::newRow("report to a read-only folder") << "report"
                                                  << "read-only"
                                                  << "Отчет не сохранен в файл";
}

void TestCliFullDisk::messagesSayWhatHappenedFirst()
{
    QFETCH(QString, command);
    QFETCH(QString, target);
    QFETCH(QString, message);
    const QString disk = target == QLatin1String("full") ? fFull : fReadOnly;
    for (const QString &f : QDir(fFull).entryList(QDir::Files | QDir::Hidden))
        QFile::remove(QDir(fFull).filePath(f));
    TestHome home;
    // The list is in a database of a disk with room; load-json works on one that has none left.
    const QString fixture = QStringLiteral(SOMRAT_FIXTURES "/manual-demo.json");
    QString home2;
    if (command == QLatin1String("load-json")) {
        for (const QString &name : installedDataFiles())
            QFile::copy(QDir(QStringLiteral(SOMRAT_BIN_DIR)).filePath(name), QDir(fFull).filePath(name));
        QCOMPARE(runCli(fFull, {QStringLiteral("load-json"), fixture}).code, 0);
        home2 = fFull;
    } else {
        QCOMPARE(runCli(home.path(), {QStringLiteral("load-json"), fixture}).code, 0);
        home2 = home.path();
    }
    const QString listsBefore = runCli(home2, {QStringLiteral("lists")}).out;
    fill(fFull);

    const QString ext = command == QLatin1String("report") ? QStringLiteral("pdf") : QStringLiteral("xlsx");
    const QString out = QDir(disk).filePath(QStringLiteral("вывод.") + ext);
    QStringList args{command};
    if (command == QLatin1String("load-json"))
        args << QStringLiteral(SOMRAT_FIXTURES "/list-store.json");
    else if (command == QLatin1String("report"))
        args << QStringLiteral("nameList") << QStringLiteral("1") << QStringLiteral("-o") << out;
    else
        args << QStringLiteral("1") << out;
    const CliRun r = runCli(home2, args);
    QVERIFY2(r.code == 2, qPrintable(r.err));
    QVERIFY2(foreignLines(r.err).isEmpty(), qPrintable(r.err));
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY2(!r.err.contains(QStringLiteral("протокол")), qPrintable(r.err));
    const QString reason =
        target == QLatin1String("full") ? QStringLiteral("на диске нет места") : QStringLiteral("только для чтения");
    QVERIFY2(r.err.contains(reason), qPrintable(r.err));
    // Nothing was kept: the database as it was, no file and no piece of one on the disk.
    QCOMPARE(runCli(home2, {QStringLiteral("lists")}).out, listsBefore);
    QVERIFY(!QFile::exists(out));
    for (const QString &f : QDir(disk).entryList(QDir::Files | QDir::Hidden))
        QVERIFY2(!f.contains(QStringLiteral("вывод")), qPrintable(f));
}

SOMRAT_TEST_GUILESS_MAIN(TestCliFullDisk)
#include "tst_cli_fulldisk.moc"
