#include "app/outputfile.h"
#include "platformtest.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}
} // namespace

class TestOutputFile : public QObject {
    Q_OBJECT
private slots:
    void replacesWhatStandsThere_data();
    void replacesWhatStandsThere();
    void targetStaysUntilCommit();
    void missingFolder();
};

void TestOutputFile::replacesWhatStandsThere_data()
{
    QTest::addColumn<QString>("before"); // what stands at the target name
    QTest::newRow("nothing") << "nothing";
    QTest::newRow("a file") << "file";
    QTest::newRow("a link to a file elsewhere") << "link";
    QTest::newRow("a link to nothing") << "dangling";
    QTest::newRow("a link to a folder elsewhere") << "folder link";
}

void TestOutputFile::replacesWhatStandsThere()
{
    QFETCH(QString, before);
    QTemporaryDir folder, elsewhere;
    const QString target = folder.filePath(QStringLiteral("отчет.pdf"));
    const QString victim = elsewhere.filePath(QStringLiteral("victim"));
    if (before == QLatin1String("file")) {
        writeFile(target, "old");
        QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    } else if (before == QLatin1String("link")) {
        writeFile(victim, "keep me");
        QVERIFY(QFile::link(victim, target));
    } else if (before == QLatin1String("dangling")) {
        QVERIFY(QFile::link(victim, target));
    } else if (before == QLatin1String("folder link")) {
        QVERIFY(QFile::link(elsewhere.path(), target));
    }

    OutputFile out(target);
    QVERIFY2(out.open(), qPrintable(out.errorString()));
    out.device().write("new content");
    QVERIFY2(out.commit(), qPrintable(out.errorString()));

    const QFileInfo written(target);
    QVERIFY(!written.isSymLink());
    QVERIFY(written.isFile());
    QCOMPARE(bytesOf(target), QByteArray("new content"));
    QCOMPARE(entries(folder.path()), QStringList{QStringLiteral("отчет.pdf")});
    // What a link named is left alone; a link to nothing made nothing outside the folder.
    QCOMPARE(entries(elsewhere.path()),
             before == QLatin1String("link") ? QStringList{QStringLiteral("victim")} : QStringList());
    if (before == QLatin1String("link"))
        QCOMPARE(bytesOf(victim), QByteArray("keep me"));
    // A file written again keeps its permissions (Windows has no permissions for group and others).
    if (before == QLatin1String("file") && !onWindows())
        QCOMPARE(written.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
}

void TestOutputFile::targetStaysUntilCommit()
{
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("list.xml"));
    writeFile(target, "old");
    {
        OutputFile out(target);
        QVERIFY(out.open());
        out.device().write("half of it");
        QCOMPARE(bytesOf(target), QByteArray("old"));
        QCOMPARE(entries(folder.path()).size(), 2); // the file and the one being written
    }
    // Dropped without commit: the old file as it was, nothing else.
    QCOMPARE(bytesOf(target), QByteArray("old"));
    QCOMPARE(entries(folder.path()), QStringList{QStringLiteral("list.xml")});
}

void TestOutputFile::missingFolder()
{
    QTemporaryDir folder;
    OutputFile out(folder.filePath(QStringLiteral("нет/list.xml")));
    QVERIFY(!out.open());
    QVERIFY(!out.errorString().isEmpty());
    QVERIFY(!out.commit());
    QCOMPARE(entries(folder.path()), QStringList());
}

QTEST_GUILESS_MAIN(TestOutputFile)
#include "tst_outputfile.moc"
