/*
 * Qt Test cases for the program's non-GUI services: the logger's file bytes, the INI file reader
 * and writer, date and number text parsing, folder and file checks, string helpers and version
 * strings. The file tests work in a QTemporaryDir that is removed when it goes out of scope. The
 * data-driven tests pair a _data slot that fills rows with a slot that fetches them. The checks
 * that rely on a read-only folder refusing writes run only when permissionsBind says the process
 * is bound by permissions.
 */
#include "app/datetext.h"
#include "app/helpers.h"
#include "app/inifile.h"
#include "app/logger.h"
#include "app/textcodec.h"
#include "app/version.h"
#include "platformtest.h"
#include "testmain.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cstring>


class TestAppServices : public QObject {
    Q_OBJECT
private slots:
    void loggerFileBytes();
    void iniRoundTrip();
    void iniSeesOutsideEdits();
    void iniKeepsWindows1251File();
    void iniUnwritable();
    void dateTexts_data();
    void dateTexts();
    void numberTexts_data();
    void numberTexts();
    void numberTextsAsLocale();
    void folderWritable();
    void fileLocked();
    void stringHelpers();
    void versions();
};

void TestAppServices::loggerFileBytes()
{
    QTemporaryDir dir;
    TLogger &log = TLogger::instance();
    // The logger is a singleton, so entries from earlier tests are cleared first.
    log.clearForTests();
    log.AddEntry(QStringLiteral("Логгер успешно создан"));
    log.AddEntry(QStringLiteral("two"));
    // instance returns the same object on each call.
    QCOMPARE(&TLogger::instance(), &log);
    const QString file = dir.filePath(QStringLiteral("lgot.log"));
    QVERIFY(log.Save(file));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Each entry is written in Windows-1251 and ends with CRLF, the last one too.
    QCOMPARE(bytes, encodeWindows1251(QStringLiteral("Логгер успешно создан")) + "\r\ntwo\r\n");
    // The file carries no UTF-8 byte order mark.
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    QCOMPARE(uchar(bytes[0]), uchar(0xCB)); // "Л" in Windows-1251
    // Save fails when the target folder does not exist, rather than creating it.
    QVERIFY(!log.Save(dir.filePath(QStringLiteral("missing/folder/lgot.log"))));
}

void TestAppServices::iniRoundTrip()
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("list.ini")));
    // With no file yet, value returns the given default.
    QCOMPARE(ini.value(QStringLiteral("list"), QStringLiteral("sortSubNameListBy"), QStringLiteral("num")),
             QStringLiteral("num"));
    // Backslashes, Cyrillic, a semicolon, quotes and an equals sign must all come back unchanged.
    const QList<std::pair<QString, QString>> values{
        {QStringLiteral("sortSubNameListBy"), QStringLiteral("fam,nam,ot")},
        {QStringLiteral("dbPath"), QStringLiteral("C:\\Program Files\\Сомрат\\source.mdb")},
        {QStringLiteral("name"), QStringLiteral("Цех № 1; \"кавычки\" = и знак")},
    };
    for (const auto &[k, v] : values)
        QVERIFY(ini.setValue(QStringLiteral("common"), k, v));
    QVERIFY(ini.setValue(QStringLiteral("backup"), QStringLiteral("old"), QStringLiteral("1.0.10")));
    // A second write to the same key replaces its value.
    QVERIFY(ini.setValue(QStringLiteral("common"), QStringLiteral("dbPath"), QStringLiteral("D:\\db\\x.mdb")));
    // Section and key names are matched without regard to case.
    QCOMPARE(ini.value(QStringLiteral("COMMON"), QStringLiteral("sortsubnamelistby")), QStringLiteral("fam,nam,ot"));
    QCOMPARE(ini.value(QStringLiteral("common"), QStringLiteral("dbPath")), QStringLiteral("D:\\db\\x.mdb"));
    QCOMPARE(ini.value(QStringLiteral("common"), QStringLiteral("name")), values[2].second);
    QCOMPARE(ini.value(QStringLiteral("backup"), QStringLiteral("old")), QStringLiteral("1.0.10"));
    QVERIFY(!ini.contains(QStringLiteral("backup"), QStringLiteral("current")));

    QFile f(ini.path());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // Replacing a value leaves a single dbPath line in the file.
    QCOMPARE(text.count(QStringLiteral("dbPath=")), 1);
    // A key keeps the case it was written with, and lines end with CRLF.
    QVERIFY(text.contains(QStringLiteral("sortSubNameListBy=fam,nam,ot\r\n")));
}

void TestAppServices::iniSeesOutsideEdits()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.ini"));
    {
        // Scoped so the file is closed before the IniFile reads it.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("; comment kept\r\n[list]\r\nsortSubNameListBy=num\r\n");
    }
    IniFile ini(path);
    QCOMPARE(ini.value(QStringLiteral("list"), QStringLiteral("sortSubNameListBy")), QStringLiteral("num"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("; comment kept\r\n[list]\r\nsortSubNameListBy=fam,nam,ot\r\n");
    }
    // A change made on disk after the IniFile was created is seen by the next value call.
    QCOMPARE(ini.value(QStringLiteral("list"), QStringLiteral("sortSubNameListBy")), QStringLiteral("fam,nam,ot"));
    QVERIFY(ini.setValue(QStringLiteral("list"), QStringLiteral("autoFact"), QStringLiteral("1")));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // setValue adds the new key at the end of its section and keeps the comment and other lines
    // byte for byte.
    QCOMPARE(f.readAll(), QByteArray("; comment kept\r\n[list]\r\nsortSubNameListBy=fam,nam,ot\r\nautoFact=1\r\n"));
}

void TestAppServices::iniKeepsWindows1251File()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.ini"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A file that is already in Windows-1251.
        f.write(encodeWindows1251(QStringLiteral("[common]\r\npath=C:\\Документы\r\n")));
    }
    IniFile ini(path);
    QCOMPARE(ini.value(QStringLiteral("common"), QStringLiteral("path")), QStringLiteral("C:\\Документы"));
    QVERIFY(ini.setValue(QStringLiteral("common"), QStringLiteral("other"), QStringLiteral("Ёж")));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Writing to such a file keeps its encoding.
    QCOMPARE(f.readAll(), encodeWindows1251(QStringLiteral("[common]\r\npath=C:\\Документы\r\nother=Ёж\r\n")));
}

void TestAppServices::iniUnwritable()
{
    // Where permissions do not stop writes, the refusal cannot be produced, so the test is
    // skipped.
    if (!permissionsBind())
        QSKIP("this process writes into read-only folders (root, or Windows)");
    QTemporaryDir dir;
    // Read and execute only: no file can be created in the folder.
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    IniFile ini(dir.filePath(QStringLiteral("list.ini")));
    QVERIFY(!ini.setValue(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")));
    // Write permission is restored so that QTemporaryDir can remove the folder.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestAppServices::dateTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("empty");
    // Each row gives a text, whether isEmpty takes it as empty, and the text format gives for what
    // parse returns.
    QTest::addColumn<QString>("formatted"); // empty when no date
    QTest::newRow("date") << "05.01.2024" << false << "05.01.2024";
    // A one-digit day and month are accepted and padded with zeros.
    QTest::newRow("one-digit day and month") << "5.1.2024" << false << "05.01.2024";
    // Both forms of an unfilled date mask count as empty.
    QTest::newRow("empty mask") << "  .  .    " << true << "";
    QTest::newRow("qt empty mask") << ".." << true << "";
    QTest::newRow("empty") << "" << true << "";
    // A well-formed but impossible date is not empty, yet parse refuses it.
    QTest::newRow("no such day") << "30.02.2024" << false << "";
    QTest::newRow("garbage") << "01/02/2024" << false << "";
    // A partly filled mask is neither empty nor a date.
    QTest::newRow("half filled") << "12.  .    " << false << "";
}

void TestAppServices::dateTexts()
{
    QFETCH(QString, text);
    QFETCH(bool, empty);
    QFETCH(QString, formatted);
    QCOMPARE(DateText::isEmpty(text), empty);
    const auto d = DateText::parse(text);
    // format is applied only when parse returns a date.
    QCOMPARE(d ? DateText::format(*d) : QString(), formatted);
}

void TestAppServices::numberTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("value");
    // Spaces around the number are ignored.
    QTest::newRow("decimal point") << " 0.25 " << true << 0.25;
    QTest::newRow("whole") << "3" << true << 3.0;
    // Only a point separates the decimals; a comma makes the text invalid.
    QTest::newRow("decimal comma") << "0,5" << false << 0.0;
    // A comma before three digits is no thousands separator in a rate or a count.
    QTest::newRow("comma before three digits") << "1,000" << false << 0.0;
    QTest::newRow("blank inside") << "1 000" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
}

void TestAppServices::numberTexts()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, value);
    const auto v = NumberText::parse(text);
    QCOMPARE(v.has_value(), valid);
    if (valid)
        QCOMPARE(*v, value);
}

void TestAppServices::numberTextsAsLocale()
{
    // Plain decimals are read by hand: the values, down to the sign of zero, are the locale's.
    QLocale c = QLocale::c();
    // Refusing group separators makes the C locale reject "1,000" just as parse does.
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    // The cases cover signed zero, precision limits, leading zeros, a point at either end, two
    // points, an exponent, a sign alone, a plus sign, hex and a non-Latin digit.
    for (const char *text : {"0", "-0", "7", "-12", "0.5", "0.1", "-0.30000000000000004", "123456789012345",
                             "1234567890123456", "3.14159265358979", "999999999999999.9", "0.000000000000001", "00",
                             "007", "5.", ".5", "-.5", "1.2.3", "1e3", "-", "+1", "0x10", "٣"}) {
        const QString t = QString::fromUtf8(text);
        bool ok = false;
        // The locale decides both whether the text is a number and its value.
        const double expected = c.toDouble(t, &ok);
        const auto v = NumberText::parse(t);
        QVERIFY2(v.has_value() == ok, text);
        // The bytes are compared, so -0 and 0 count as different, which == would not catch.
        if (ok)
            QVERIFY2(std::memcmp(&*v, &expected, sizeof expected) == 0, text);
    }
}

void TestAppServices::folderWritable()
{
    QTemporaryDir dir;
    // A writable folder passes and keeps no chk.tmp afterwards.
    QVERIFY(IsFolderWritable(dir.path()));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("chk.tmp"))));
    // A missing folder is not writable.
    QVERIFY(!IsFolderWritable(dir.filePath(QStringLiteral("missing"))));
    {
        QFile f(dir.filePath(QStringLiteral("chk.tmp")));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // An existing chk.tmp makes the folder count as not writable, and the file is left in place.
    QVERIFY(!IsFolderWritable(dir.path()));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("chk.tmp"))));
    if (permissionsBind()) {
        QTemporaryDir ro;
        // A folder the owner may only read and enter must be reported as not writable.
        QVERIFY(QFile::setPermissions(ro.path(), QFile::ReadOwner | QFile::ExeOwner));
        QVERIFY(!IsFolderWritable(ro.path()));
        QFile::setPermissions(ro.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

void TestAppServices::fileLocked()
{
    QTemporaryDir dir;
    // A missing file is not locked.
    QVERIFY(!IsFileLocked(dir.filePath(QStringLiteral("none"))));
    const QString path = dir.filePath(QStringLiteral("f"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QVERIFY(!IsFileLocked(path));
    // A file that cannot be opened for writing is reported as locked.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
    QVERIFY(IsFileLocked(path));
}

void TestAppServices::stringHelpers()
{
    const QStringList arr{QStringLiteral("Alpha"), QStringLiteral("ЦЕХ"), QStringLiteral("beta")};
    // The search ignores case, Cyrillic too, and gives -1 when nothing matches.
    QCOMPARE(IndexOfTextInArray(QStringLiteral("цех"), arr), 1);
    QCOMPARE(IndexOfTextInArray(QStringLiteral("gamma"), arr), -1);
    // StringInArray matches case exactly: "beta" is found, "Beta" is not.
    QVERIFY(StringInArray(arr, QStringLiteral("beta")));
    QVERIFY(!StringInArray(arr, QStringLiteral("Beta")));
    // Commas are counted with empty parts between them: "a,b,,c" has 3.
    QCOMPARE(CountCommas(QStringLiteral("a,b,,c")), 3);
    // The lists intersect when they share at least one string.
    QVERIFY(ListsIntersect({QStringLiteral("x"), QStringLiteral("beta")}, arr));
    QVERIFY(!ListsIntersect({QStringLiteral("x")}, arr));
}

void TestAppServices::versions()
{
    // The short form keeps the first three parts; a version with fewer parts is returned as it is.
    QCOMPARE(shortVersionOf(QStringLiteral("3.6.19.1167")), QStringLiteral("3.6.19"));
    QCOMPARE(shortVersionOf(QStringLiteral("1.2")), QStringLiteral("1.2"));
    // For a full version such as "3.6.19.1167" the first six characters are the short version.
    QCOMPARE(ShortVersion(), FullVersion().left(6));
    QVERIFY(DateText::isValid(BuildDate()));
    // The version line is the short version, " от " and the build date.
    QCOMPARE(VersionLine(), ShortVersion() + QStringLiteral(" от ") + BuildDate());
}

// The moc output is included because the test class with Q_OBJECT is declared in this file.
SOMRAT_TEST_GUILESS_MAIN(TestAppServices)
#include "tst_appservices.moc"
