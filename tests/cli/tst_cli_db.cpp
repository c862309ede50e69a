/*
 * Tests the database side of the command-line tool against real SQLite files in a temporary home.
 * The first command creates the source and classifier databases. The tests then seed or inspect
 * those files directly through DbFileConnection and dbExec, run the tool through cli, and compare
 * its status, output and the files themselves. professions reads the OKPDTR table back as "code
 * name" lines. This lets a test compare the whole classifier before and after an import, and the
 * bytes of the databases before and after read-only commands.
 */
#include "app/textcodec.h"
#include "db/database.h"

#include "clirun.h"
#include "testmain.h"
#include <QDir>

#include <QTemporaryDir>
#include <QtTest>

namespace {
using Run = CliRun;

Run cli(const QString &home, const QStringList &args)
{
    return runCli(home, args);
}

// The QFile closes when it leaves scope, so the bytes are on disk before the next command reads
// them.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QStringList professions(const QString &classif)
{
    DbFileConnection c(classif, true);
    // Ordered by rowid, so the list follows insertion order and an import that reordered rows
    // would fail the comparison.
    QSqlQuery q = dbExec(c.db(), QStringLiteral("SELECT kod || ' ' || name FROM OKPDTR ORDER BY rowid"));
    QStringList r;
    while (q.next())
        r << q.value(0).toString();
    return r;
}
} // namespace

class TestCliDatabase : public QObject {
    Q_OBJECT
private slots:
    void listsOnEmptyHome();
    void listsPrintsStoredLists();
    void brokenDatabaseFails();
    void readOnlyCommandsWriteNothing();
    void importOkpdtr_data();
    void importOkpdtr();
};

// A first command in an empty home creates both database files and prints nothing for an empty
// list store. It also fills the classifier with more than ten professions.
void TestCliDatabase::listsOnEmptyHome()
{
    QTemporaryDir home;
    const Run r = cli(home.path(), {QStringLiteral("lists")});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QString());
    QCOMPARE(r.err, QString());
    for (const char *f : {"source.db", "classif.db"})
        QVERIFY2(QFileInfo::exists(QDir(home.path()).filePath(QLatin1String(f))), f);
    QVERIFY(professions(QDir(home.path()).filePath(QStringLiteral("classif.db"))).size() > 10);
}

void TestCliDatabase::listsPrintsStoredLists()
{
    QTemporaryDir home;
    // This run only creates source.db so that rows can be inserted before the next run.
    QCOMPARE(cli(home.path(), {QStringLiteral("lists")}).code, 0);
    {
        DbFileConnection c(QDir(home.path()).filePath(QStringLiteral("source.db")));
        const QString ins = QStringLiteral("INSERT INTO List (regNum, lstYear, lstPeriod, name) VALUES (?, ?, ?, ?)");
        // The rows get keys 1, 2 and 3 in insertion order; lstPeriod 12, 3 and 6 print as год, I
        // квартал and полугодие.
        dbExec(c.db(), ins, {QStringLiteral("087-002"), 2024, 12, QStringLiteral("Ёлочка")});
        dbExec(c.db(), ins, {QStringLiteral("087-001"), 2024, 3, QStringLiteral("ООО \"Д'Арк\"")});
        dbExec(c.db(), ins, {QStringLiteral("087-001"), 2023, 6, QStringLiteral("ООО \"Д'Арк\"")});
    }
    const Run r = cli(home.path(), {QStringLiteral("lists")});
    QCOMPARE(r.code, 0);
    // Each line holds key, registration number, year, period name and name, separated by tabs,
    // with quotes and apostrophe printed as stored. Key 3 comes before key 2, so the listing does
    // not follow insertion order.
    QCOMPARE(r.out, QStringLiteral("1\t087-002\t2024\tгод\tЁлочка\n"
                                   "3\t087-001\t2023\tполугодие\tООО \"Д'Арк\"\n"
                                   "2\t087-001\t2024\tI квартал\tООО \"Д'Арк\"\n"));
    // An extra argument is a usage error.
    QCOMPARE(cli(home.path(), {QStringLiteral("lists"), QStringLiteral("extra")}).code, 2);
}

void TestCliDatabase::brokenDatabaseFails()
{
    QTemporaryDir home;
    // 2048 bytes of 'z' carry no SQLite header, so opening fails with SQLite's "not a database"
    // text and status 2.
    writeFile(QDir(home.path()).filePath(QStringLiteral("source.db")), QByteArray(2048, 'z'));
    const Run r = cli(home.path(), {QStringLiteral("lists")});
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.contains(QStringLiteral("not a database")), qPrintable(r.err));
}

void TestCliDatabase::readOnlyCommandsWriteNothing()
{
    QTemporaryDir home;
    const QDir dir(home.path());
    // A command that writes takes the backups at its start.
    QCOMPARE(cli(home.path(), {QStringLiteral("delete-list"), QStringLiteral("7")}).code, 1);
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("backup_current"))));
    {
        DbFileConnection c(dir.filePath(QStringLiteral("source.db")));
        // The first row inserted, so dump 1 below finds it.
        dbExec(c.db(), QStringLiteral("INSERT INTO List (regNum, lstYear, name) VALUES ('087-001', 2024, 'Цех')"));
        // Free pages that a compaction would remove.
        dbExec(c.db(), QStringLiteral("CREATE TABLE Scratch AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT "
                                      "i+1 FROM n WHERE i<2000) SELECT hex(randomblob(200)) AS x FROM n"));
        // Dropping the table leaves about 2000 rows of 400 hex characters as free pages. A command
        // that compacted or rewrote the file would change its bytes.
        dbExec(c.db(), QStringLiteral("DROP TABLE Scratch"));
    }
    auto bytes = [&](const char *name) {
        QFile f(dir.filePath(QLatin1String(name)));
        // A file that cannot be opened reads as empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray source = bytes("source.db");
    const QByteArray backup = bytes("backup_current");
    // Both read-only commands must leave source.db and backup_current byte for byte unchanged, so
    // neither may compact the database or refresh the backup.
    for (const QStringList &args : {QStringList{QStringLiteral("lists")}, QStringList{QStringLiteral("dump"), QStringLiteral("1")}}) {
        const Run r = cli(home.path(), args);
        QVERIFY2(r.code == 0, qPrintable(args.join(' ') + r.err));
        QVERIFY2(bytes("source.db") == source, qPrintable(args.join(' ')));
        QVERIFY2(bytes("backup_current") == backup, qPrintable(args.join(' ')));
    }
}

void TestCliDatabase::importOkpdtr_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("expected"); // the table afterwards; empty: unchanged
    QTest::addColumn<QString>("message");
    // Accepted: a byte-order mark, a header line, CRLF endings, a blank line and a quoted name
    // holding a semicolon. The header and blank line add no rows, so the count is 2 and the
    // message uses the plural записи.
    QTest::newRow("utf-8 with header")
        << QByteArray("\xEF\xBB\xBF"
                      "Код;Наименование\r\n10001;Абразивщик\r\n\r\n11442;\"Водитель; автомобиля\"\r\n")
        << 0 << QStringList{"10001 Абразивщик", "11442 Водитель; автомобиля"} << "заменен: 2 записи";
    // A file wholly in windows-1251 is decoded; one imported row gives the singular запись.
    QTest::newRow("windows-1251") << encodeWindows1251(QStringLiteral("19756;Электрогазосварщик\n")) << 0
                                  << QStringList{"19756 Электрогазосварщик"} << "заменен: 1 запись";
    // Mixed encodings are refused, and the message names the first UTF-8 line and the line that is
    // not UTF-8.
    QTest::newRow("utf-8 with one windows-1251 line")
        << QByteArray("10001;Абразивщик\n") + encodeWindows1251(QStringLiteral("11442;Водитель\n")) +
               QByteArray("19756;Электрогазосварщик\n")
        << 1 << QStringList() << "строка 1 в UTF-8, строка 2 — нет";
    // The message names the file and the line where the repeated code first appeared.
    QTest::newRow("code twice") << QByteArray("10001;Абразивщик\n11442;Водитель\n10001;Аккумуляторщик\n") << 1
                                << QStringList() << "import.csv: код профессии 10001 уже был в строке 1";
    // A third field, a four-digit code, an empty name and an unclosed quote each fail with the
    // number of the bad line.
    QTest::newRow("three fields") << QByteArray("10001;Абразивщик\n11442;Водитель;3\n") << 1 << QStringList()
                                  << "Строка 2";
    QTest::newRow("code not five digits")
        << QByteArray("10001;Абразивщик\n1144;Водитель\n") << 1 << QStringList() << "Строка 2";
    QTest::newRow("no name") << QByteArray("10001;\n") << 1 << QStringList() << "Строка 1";
    QTest::newRow("open quote") << QByteArray("10001;\"Абразивщик\n") << 1 << QStringList() << "Строка 1";
    // A file with only a header line has no profession to import.
    QTest::newRow("empty") << QByteArray("code;name\n") << 1 << QStringList() << "нет ни одной профессии";
}

void TestCliDatabase::importOkpdtr()
{
    QFETCH(QByteArray, content);
    QFETCH(int, code);
    QFETCH(QStringList, expected);
    QFETCH(QString, message);
    QTemporaryDir home;
    // The first command seeds the classifier, giving a table to compare against.
    QCOMPARE(cli(home.path(), {QStringLiteral("lists")}).code, 0);
    const QString classif = QDir(home.path()).filePath(QStringLiteral("classif.db"));
    const QStringList before = professions(classif);

    const QString csv = QDir(home.path()).filePath(QStringLiteral("import.csv"));
    writeFile(csv, content);
    const Run r = cli(home.path(), {QStringLiteral("import-okpdtr"), csv});
    QCOMPARE(r.code, code);
    QVERIFY2((r.out + r.err).contains(message), qPrintable(r.out + r.err));
    // A failed import leaves the classifier as it was. A successful one replaces every row: the
    // seeded professions are gone, since expected holds only the imported ones.
    QCOMPARE(professions(classif), code == 0 ? expected : before);
    // No file with the .new suffix may remain beside the classifier, whatever the outcome.
    QVERIFY(!QFileInfo::exists(classif + QStringLiteral(".new")));
}

SOMRAT_TEST_GUILESS_MAIN(TestCliDatabase)
#include "tst_cli_db.moc"
