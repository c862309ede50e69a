#include "app/error.h"
#include "app/outputfile.h"
#include "platformtest.h"
#include "app/outputname.h"
#include "app/partfiles.h"
#include "app/programfolder.h"
#include "formats/tables/xlsxbook.h"
#include "testmain.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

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

// A part as an interrupted writer leaves it, last written an hour ago.
QString leftPart(const QString &folder, const QString &name)
{
    const QString path = QDir(folder).filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write("half") != 4 || !f.flush() ||
        !f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime))
        return {};
    return path;
}

void writeWorkbook(const QString &path)
{
    XlsxBook book(path);
    book.addSheet(QStringLiteral("Лист"), {{QStringLiteral("A"), CellKind::Text}}).addRow({QStringLiteral("x")});
    book.close();
}
} // namespace

class TestOutputFile : public QObject {
    Q_OBJECT
private slots:
    void replacesWhatStandsThere_data();
    void replacesWhatStandsThere();
    void targetStaysUntilCommit();
    void missingFolder();
    void programFilesKept_data();
    void programFilesKept();
    void workbookNames_data();
    void workbookNames();
    void workbookPermissions();
    void leftPartsRemoved();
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

// Whatever name an output is given, the files the program runs on stay as they were: the database,
// its backups, the settings, the data files and the report templates.
void TestOutputFile::programFilesKept_data()
{
    QTest::addColumn<QString>("name"); // in the program folder
    QTest::newRow("database") << "source.db";
    QTest::newRow("database, other letter case") << "SOURCE.DB";
    QTest::newRow("database journal") << "source.db-wal";
    QTest::newRow("classifier") << "classif.db";
    QTest::newRow("settings") << "list.ini";
    QTest::newRow("data schema") << "perech-vbzt.xsd";
    QTest::newRow("additional classifier") << "perech-vbzt-additional.xml";
    QTest::newRow("report template") << "templates/list.html";
    for (const char *backup : {"backup_current", "backup_current.1", "backup_old.db"})
        QTest::newRow(backup) << QString::fromLatin1(backup);
}

void TestOutputFile::programFilesKept()
{
    QFETCH(QString, name);
    QTemporaryDir home, elsewhere;
    setProgramFolder(home.path());
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("templates")));
    const QString path = QDir(home.path()).filePath(name);
    writeFile(path, "program data");
    // Reached through a link to the folder as well (where a link is a folder's other name: on
    // Windows QFile::link makes a shortcut file, which is no way into the folder).
    QStringList targets{path};
    if (!onWindows()) {
        const QString linked = elsewhere.filePath(QStringLiteral("home"));
        QVERIFY(QFile::link(home.path(), linked));
        targets << QDir(linked).filePath(name);
    }
    for (const QString &target : std::as_const(targets)) {
        QVERIFY(OutputName::isProgramFile(target));
        OutputFile out(target);
        QVERIFY(!out.open());
        QVERIFY2(out.errorString().contains(QStringLiteral("это файл самой программы")), qPrintable(out.errorString()));
    }
    QCOMPARE(bytesOf(path), QByteArray("program data"));
    // The same name elsewhere is the user's to write.
    OutputFile other(elsewhere.filePath(QFileInfo(name).fileName()));
    QVERIFY2(other.open(), qPrintable(other.errorString()));
    QVERIFY(other.commit());
}

void TestOutputFile::workbookNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("written");
    QTest::newRow("workbook") << "Перечень.xlsx" << true;
    QTest::newRow("upper case") << "ПЕРЕЧЕНЬ.XLSX" << true;
    QTest::newRow("database name") << "source.db" << false;
    QTest::newRow("no extension") << "Перечень" << false;
    QTest::newRow("old workbook") << "Перечень.xls" << false;
}

// A workbook is only written under a workbook's name; a file of another kind at the name stays.
void TestOutputFile::workbookNames()
{
    QFETCH(QString, name);
    QFETCH(bool, written);
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    writeFile(path, "before");
    try {
        writeWorkbook(path);
        QVERIFY(written);
        QVERIFY(bytesOf(path).startsWith("PK"));
    } catch (const SomratError &e) {
        QVERIFY2(!written, qPrintable(e.message()));
        QVERIFY2(e.message().contains(QStringLiteral("должно оканчиваться на .xlsx")), qPrintable(e.message()));
        QCOMPARE(bytesOf(path), QByteArray("before"));
    }
    QCOMPARE(entries(folder.path()), QStringList{name});
    QCOMPARE(OutputName::withExtension(QStringLiteral("Перечень"), OutputName::kWorkbook),
             QStringLiteral("Перечень.xlsx"));
    QCOMPARE(OutputName::withExtension(QStringLiteral("Перечень.XLSX"), OutputName::kWorkbook),
             QStringLiteral("Перечень.XLSX"));
}

// A workbook written again keeps the permissions of the file it replaces; a new one gets what the
// user's umask allows, not more (a name list is personal data).
void TestOutputFile::workbookPermissions()
{
#ifdef Q_OS_WIN
    QSKIP("no umask");
#else
    QTemporaryDir folder;
    const mode_t saved = ::umask(027);
    const QString fresh = folder.filePath(QStringLiteral("новая.xlsx"));
    writeWorkbook(fresh);
    const QString replaced = folder.filePath(QStringLiteral("старая.xlsx"));
    writeFile(replaced, "old");
    QVERIFY(QFile::setPermissions(replaced, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    writeWorkbook(replaced);
    ::umask(saved);
    const auto everyone = QFileDevice::ReadOther | QFileDevice::WriteOther;
    QCOMPARE(QFileInfo(fresh).permissions() & (everyone | QFileDevice::WriteGroup), QFileDevice::Permissions());
    QVERIFY(QFileInfo(fresh).permissions() & QFileDevice::ReadGroup);
    QCOMPARE(QFileInfo(replaced).permissions() & (everyone | QFileDevice::ReadGroup), QFileDevice::Permissions());
    QVERIFY(bytesOf(replaced).startsWith("PK"));
#endif
}

// The part an interrupted export left goes at the next write into its folder; a part a writer holds,
// one just made and a file of another name stay.
void TestOutputFile::leftPartsRemoved()
{
    QTemporaryDir folder;
    const QString left = leftPart(folder.path(), QStringLiteral(".Перечень.xlsx.part-0123abcd"));
    const QString otherName = leftPart(folder.path(), QStringLiteral(".Перечень.xlsx.part-zz"));
    const QString young = QDir(folder.path()).filePath(QStringLiteral(".отчет.pdf.part-89abcdef"));
    writeFile(young, "being written");
    QVERIFY(!left.isEmpty() && !otherName.isEmpty());
    QFile held;
    QString error;
    QVERIFY(PartFiles::create(held, folder.filePath(QStringLiteral("отчет.odt")), error));
    QVERIFY(held.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));

    OutputFile out(folder.filePath(QStringLiteral("список.xml")));
    QVERIFY(out.open());
    QVERIFY(out.commit());
    QVERIFY(!QFileInfo::exists(left));
    QVERIFY(QFileInfo::exists(otherName));
    QVERIFY(QFileInfo::exists(young));
    QVERIFY(QFileInfo::exists(held.fileName()));
    // Once its writer is gone, the held part goes as well.
    held.close();
    PartFiles::sweep(folder.path());
    QVERIFY(!QFileInfo::exists(held.fileName()));
    QVERIFY(QFileInfo::exists(QDir(folder.path()).filePath(QStringLiteral("список.xml"))));
}

SOMRAT_TEST_GUILESS_MAIN(TestOutputFile)
#include "tst_outputfile.moc"
