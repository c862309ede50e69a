/*
 * Gives the console's import-list, read-names and import-names commands paths that are not plain
 * files, and XML with entity declarations, external entities, XInclude, over-long values or a
 * wrong encoding. Each case must be refused in Russian with an error exit, and the stored data
 * must stay as it was. The before and after state is compared through the output of lists or dump.
 * Another test overwrites one page of a database and checks that writing commands refuse while the
 * file and its backups keep their SHA-256 hashes. A last test starts two imports of one file
 * together and checks the list is stored once.
 */
#include "app/textcodec.h"
#include "clirun.h"
#include "formats/fundfiles/isfixtures.h"
#include "platformtest.h"
#include "testmain.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>


using namespace IsFixtures;

namespace {

// A list file of one list with text put into the organisation's description, in UTF-8.
QByteArray listFile(const QByteArray &prolog, const QByteArray &description)
{
    // The prolog goes between the XML declaration and the root, which is where a DOCTYPE must sit.
    // The description lands inside Характеристика, where entity references or an include element
    // would be expanded if the reader allowed them.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + prolog +
           "<ПеречниЛьготныхПрофессий ВерсияФормата=\"1.25\">\n"
           "<Перечень ОтчетныйГод=\"2023\" ДатаСоставления=\"15.01.2024\">\n"
           "<Предприятие РегНомер=\"034-012-000999\" Наименование=\"Проба\">\n"
           "<Характеристика>" +
           description +
           "</Характеристика>\n"
           "<Подразделение Номер=\"1\" Наименование=\"Цех\"/>\n"
           "</Предприятие>\n</Перечень>\n</ПеречниЛьготныхПрофессий>\n";
}

// Returns the path on success and an empty string if the file cannot be opened, and callers test
// isEmpty. The result of write itself is not checked.
QString write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(bytes);
    return path;
}

// What the database holds, as the console shows it.
QString state(const QString &home)
{
    // Only standard output is kept, and the exit code and stderr are ignored.
    return runCli(home, {QStringLiteral("lists")}).out;
}

// The kinds of hostile file each reader is given. "path" kinds are made in place of a file.
struct Hostile {
    // name serves both as the row tag and as the kind passed to makeKind; message is text that
    // must appear in stderr.
    const char *name;
    const char *message;
};

const Hostile kPathKinds[] = {
    {"device", "не является обычным файлом"},
    {"pipe", "не является обычным файлом"},
    {"folder", "Вместо файла указана папка"},
    {"missing", "Файл не найден"},
    {"empty", "Файл пуст"},
};

// Makes a hostile thing of the kind at path (a link to a device for "device", so that a file named
// as the readers expect can stand for it).
bool makeKind(const QString &kind, const QString &path)
{
    if (kind == QLatin1String("device"))
        return QFile::link(QStringLiteral("/dev/zero"), path);
    if (kind == QLatin1String("pipe"))
        return makeFifo(path);
    if (kind == QLatin1String("folder"))
        return QDir().mkpath(path);
    if (kind == QLatin1String("empty"))
        return !write(path, QByteArray()).isEmpty();
    // Any other name, including an unknown one, creates nothing and reports success.
    return true; // missing
}

// Gives an empty array when the file cannot be opened, so a missing backup hashes as empty; the
// damaged-database test checks against this.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class TestCliHostile : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void importListRefusesHostileFiles_data();
    void importListRefusesHostileFiles();
    void namesRefuseHostileFiles_data();
    void namesRefuseHostileFiles();
    void damagedDatabaseIsNotWrittenInto();
    void sameNewFileImportedTwiceAtOnce();

private:
    // Shared by the import-list and names rows; because each refusal must leave it untouched,
    // later rows see the same state.
    QTemporaryDir fHome;
    QString fListId;
};

void TestCliHostile::initTestCase()
{
    const CliRun r = runCli(fHome.path(), {QStringLiteral("load-json"), QStringLiteral(SOMRAT_FIXTURES "/list-store.json")});
    QCOMPARE(r.code, 0);
    fListId = r.out.trimmed();
}

void TestCliHostile::importListRefusesHostileFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    for (const Hostile &h : kPathKinds)
        QTest::newRow(h.name) << QString::fromUtf8(h.name) << QByteArray() << QString::fromUtf8(h.message);
    // Two levels: б expands to eight copies of а's 1000 characters, so the three references to б
    // in the description would come to 3 × 8 × 1000 = 24,000 characters. The expected message
    // names entity а, so the refusal is tied to the declaration and not to the expanded size.
    QByteArray laughs = "<!DOCTYPE ПеречниЛьготныхПрофессий [<!ENTITY а \"" + QByteArray(1000, 'x') +
                        "\"><!ENTITY б \"&а;&а;&а;&а;&а;&а;&а;&а;\">]>\n";
    QTest::newRow("entities") << "bytes" << listFile(laughs, "&б;&б;&б;") << "объявлена сущность «а»";
    QTest::newRow("external entity") << "bytes"
                                     << listFile("<!DOCTYPE ПеречниЛьготныхПрофессий [<!ENTITY e SYSTEM "
                                                 "\"file:///etc/passwd\">]>\n",
                                                 "&e;")
                                     << "объявлена сущность «e»";
    QTest::newRow("xinclude") << "bytes"
                              << listFile("", "<xi:include xmlns:xi=\"http://www.w3.org/2001/XInclude\" "
                                              "href=\"/etc/passwd\" parse=\"text\"/>")
                              << "xi:include";
    // 100001 characters is one more than the 100000 limit named in the message.
    QTest::newRow("over-long value") << "bytes" << listFile("", QByteArray(100001, 'x'))
                                     << "элемента «Характеристика» длиннее 100000 символов";
    // The file declares UTF-8 but the description is in Windows-1251 bytes, which do not decode as
    // UTF-8.
    QTest::newRow("wrong encoding declaration")
        << "bytes" << listFile("", encodeWindows1251(QStringLiteral("Литейное производство")))
        << "не соответствует его кодировке";
    // FF FE is the little-endian UTF-16 byte order mark.
    QByteArray utf16 = "\xFF\xFE";
    // The declaration is rewritten so it names a third encoding, yet the expected message is about
    // UTF-16, the encoding the bytes are really in.
    const QString text = QString::fromUtf8(listFile("", "")).replace(QStringLiteral("UTF-8"), QStringLiteral("windows-1251"));
    // Each character is written low byte first, which gives UTF-16LE for characters that fit one
    // QChar.
    for (const QChar c : text)
        utf16 += QByteArray(1, char(c.unicode() & 0xFF)) + QByteArray(1, char(c.unicode() >> 8));
    QTest::newRow("UTF-16 with BOM") << "bytes" << utf16 << "записан в кодировке UTF-16";
}

// Every refusal is told in Russian with no made-up place ("Строка 0"), exits with an error and leaves
// the database as it was. A device or a pipe is refused at once instead of being read for ever.
void TestCliHostile::importListRefusesHostileFiles()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("перечень.xml"));
    if (onWindows() && (kind == QLatin1String("device") || kind == QLatin1String("pipe")))
        QSKIP("Windows has no devices or named pipes among the files");
    // Byte rows write their content, and the other rows build the kind of path.
    QVERIFY(kind == QLatin1String("bytes") ? !write(path, bytes).isEmpty() : makeKind(kind, path));
    const QString before = state(fHome.path());
    const CliRun r = runCli(fHome.path(), {QStringLiteral("import-list"), path}, 30000);
    // Either error code passes; only the message and the unchanged state are fixed.
    QVERIFY2(r.code == 1 || r.code == 2, qPrintable(QString::number(r.code) + r.err));
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY2(!r.err.contains(QStringLiteral("Строка 0")), qPrintable(r.err));
    // A refused import prints no list key.
    QVERIFY(r.out.isEmpty());
    QCOMPARE(state(fHome.path()), before);
}

void TestCliHostile::namesRefuseHostileFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    // One file name comes from each format's fixture helper, and the tag prefix keeps the row
    // names apart.
    for (const QString &name : {pd2017Name(QStringLiteral("СЗВ-СТАЖ")), efs1Name()}) {
        const QString tag = name.contains(QStringLiteral("ЕФС-1")) ? QStringLiteral("ЕФС-1 ") : QStringLiteral("2017 ");
        for (const Hostile &h : kPathKinds)
            if (qstrcmp(h.name, "empty") != 0)
                QTest::newRow(qPrintable(tag + QString::fromUtf8(h.name)))
                    << QString::fromUtf8(h.name) << name << QByteArray() << QString::fromUtf8(h.message);
        const QByteArray good = name.contains(QStringLiteral("ЕФС-1"))
                                    ? efs1(efs1Person(QStringLiteral("400-000-000 04"), QStringLiteral("Ефсова"),
                                                      efs1Period(EfsPrivilege{.code = "27-1"}.xml())))
                                    : pd2017(person(QStringLiteral("112-233-445 95"), QStringLiteral("Петров"),
                                                    period(Privilege{.code = "27-1"}.xml())));
        // This is the offset just after the first line break that precedes a '<', which is after
        // the XML declaration. For example, a 38-byte declaration followed by a newline at index
        // 38 gives 39. If no such break exists, indexOf gives -1 and the DOCTYPE goes at offset 0.
        const int root = good.indexOf("\n<") + 1;
        QByteArray laughs = good;
        // The 50000-character entity is declared but never referenced, yet the message still names
        // it.
        laughs.insert(root, "<!DOCTYPE x [<!ENTITY а \"" + QByteArray(50000, 'x') + "\">]>\n");
        QTest::newRow(qPrintable(tag + "entities")) << "bytes" << name << laughs << "объявлена сущность «а»";
        QByteArray external = good;
        external.insert(root, "<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>\n");
        QTest::newRow(qPrintable(tag + "external entity")) << "bytes" << name << external << "объявлена сущность «e»";
        QByteArray xinclude = good;
        const QString surname = name.contains(QStringLiteral("ЕФС-1")) ? QStringLiteral("Ефсова") : QStringLiteral("Петров");
        // The surname is replaced by an include element, so it sits inside a person's record.
        xinclude.replace(surname.toUtf8(), "<xi:include xmlns:xi=\"http://www.w3.org/2001/XInclude\" href=\"/etc/passwd\"/>");
        QTest::newRow(qPrintable(tag + "xinclude")) << "bytes" << name << xinclude << "xi:include";
        QByteArray longName = good;
        // 10001 copies of я are one over the 10000 limit. Each takes two UTF-8 bytes, so the file
        // holds 20002 bytes there, while the message speaks in characters.
        longName.replace(surname.toUtf8(), QString(10001, QChar(u'я')).toUtf8());
        QTest::newRow(qPrintable(tag + "over-long value")) << "bytes" << name << longName << "длиннее 10000 символов";
        QByteArray utf16 = "\xFF\xFE";
        const QString text = QString::fromUtf8(good).replace(QStringLiteral("UTF-8"), QStringLiteral("windows-1251"));
        for (const QChar c : text)
            utf16 += QByteArray(1, char(c.unicode() & 0xFF)) + QByteArray(1, char(c.unicode() >> 8));
        QTest::newRow(qPrintable(tag + "UTF-16 with BOM")) << "bytes" << name << utf16 << "UTF-16";
    }
}

// read-names and import-names refuse each file with its name and reason, print no row of it and
// store nothing.
void TestCliHostile::namesRefuseHostileFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    if (onWindows() && (kind == QLatin1String("device") || kind == QLatin1String("pipe")))
        QSKIP("Windows has no devices or named pipes among the files");
    QVERIFY(kind == QLatin1String("bytes") ? !write(path, bytes).isEmpty() : makeKind(kind, path));

    // read-names must exit with exactly 1, print nothing and name the file, since the tag only
    // tells the rows apart.
    CliRun r = runCli(fHome.path(), {QStringLiteral("read-names"), path}, 30000);
    QCOMPARE(r.code, 1);
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY2(r.err.contains(fileName), qPrintable(r.err));

    // The dump of the stored list is the snapshot that import-names must leave unchanged.
    const QString before = runCli(fHome.path(), {QStringLiteral("dump"), fListId}).out;
    r = runCli(fHome.path(), {QStringLiteral("import-names"), fListId, QStringLiteral("2"), QStringLiteral("--year"),
                              QStringLiteral("2023"), path},
               30000);
    QVERIFY2(r.code == 1 || r.code == 2, qPrintable(QString::number(r.code) + r.err));
    // For import-names the message may come on either stream.
    QVERIFY2((r.err + r.out).contains(message), qPrintable(r.err + r.out));
    QCOMPARE(runCli(fHome.path(), {QStringLiteral("dump"), fListId}).out, before);
}

// One page of the database overwritten: every command that writes refuses before writing, names the
// backups and how to restore; the file and the backups stay byte for byte. A command that only reads
// says the file is damaged and reads what it can.
void TestCliHostile::damagedDatabaseIsNotWrittenInto()
{
    QTemporaryDir home;
    CliRun r = runCli(home.path(), {QStringLiteral("load-json"), QStringLiteral(SOMRAT_FIXTURES "/list-store.json")});
    QCOMPARE(r.code, 0);
    const QString id = r.out.trimmed();
    const QString db = QDir(home.path()).filePath(QStringLiteral("source.db"));
    {
        QFile f(db);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // The file is treated as 4096-byte pages. With more than four pages, pages / 2 is at least
        // 2, so the first page is never hit; for example, 10 pages means bytes 20480 to 24575 are
        // overwritten.
        const qint64 pages = f.size() / 4096;
        QVERIFY(pages > 4);
        QVERIFY(f.seek((pages / 2) * 4096));
        f.write(QByteArray(4096, char(0xA5)));
    }
    const QStringList files{QStringLiteral("source.db"), QStringLiteral("backup_current"),
                            QStringLiteral("backup_old.db")};
    // Every call rereads and hashes all three files, in the order of files.
    auto hashes = [&] {
        QList<QByteArray> h;
        for (const QString &f : files)
            h << fileHash(QDir(home.path()).filePath(f));
        return h;
    };
    const QList<QByteArray> before = hashes();
    // Both backups must exist, or comparing their hashes would prove nothing.
    QVERIFY(!before[1].isEmpty() && !before[2].isEmpty());

    // Each writer runs against the same damaged home, and the loop checks after each one that
    // nothing changed.
    const QStringList writers[] = {
        {QStringLiteral("import-list"), QStringLiteral(SOMRAT_FIXTURES "/list-minimal.xml")},
        {QStringLiteral("load-json"), QStringLiteral(SOMRAT_FIXTURES "/list-store.json")},
        {QStringLiteral("delete-list"), id},
    };
    for (const QStringList &args : writers) {
        r = runCli(home.path(), args);
        // A writer must exit with 2, call the file damaged, name backup_current and say how to
        // restore.
        QVERIFY2(r.code == 2, qPrintable(args.first() + ": " + QString::number(r.code) + " " + r.err));
        QVERIFY2(r.err.contains(QStringLiteral("поврежден")), qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("backup_current")) && r.err.contains(QStringLiteral("Восстановите")),
                 qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
        QCOMPARE(hashes(), before);
    }
    // lists only reads, so it warns but goes on.
    r = runCli(home.path(), {QStringLiteral("lists")});
    QVERIFY2(r.err.contains(QStringLiteral("Внимание: Файл базы данных")) && r.err.contains(QStringLiteral("поврежден")),
             qPrintable(r.err));
    // An untranslated engine message may appear only together with the Russian word for damage.
    QVERIFY(!r.err.contains(QLatin1String("malformed")) || r.err.contains(QStringLiteral("поврежден")));
    QCOMPARE(hashes(), before);
}

// Two imports of one new file started together: one stores the list, the other is refused as a later
// run would be, and the list is stored once.
void TestCliHostile::sameNewFileImportedTwiceAtOnce()
{
    QTemporaryDir home;
    // The empty home is used once before the race, and this run must succeed.
    QCOMPARE(runCli(home.path(), {QStringLiteral("lists")}).code, 0);
    QProcess a, b;
    const QStringList args{QStringLiteral("--home"), home.path(), QStringLiteral("import-list"),
                           QStringLiteral(SOMRAT_FIXTURES "/list-full-1251.xml")};
    // Both processes start before either is waited on, so the two imports overlap.
    a.start(QStringLiteral(SOMRAT_BIN_DIR "/somrat-cli"), args);
    b.start(QStringLiteral(SOMRAT_BIN_DIR "/somrat-cli"), args);
    QVERIFY(a.waitForFinished(120000) && b.waitForFinished(120000));
    // One run must succeed and the other must be refused with 1, the code a later run would get.
    const QList<int> codes{a.exitCode(), b.exitCode()};
    const QString errors = QString::fromUtf8(a.readAllStandardError() + b.readAllStandardError());
    QVERIFY2(codes.contains(0) && codes.contains(1), qPrintable(errors));
    QVERIFY2(errors.contains(QStringLiteral("присутствует Перечень, данные о котором у Вас уже есть")), qPrintable(errors));
    const QString lists = runCli(home.path(), {QStringLiteral("lists")}).out;
    // One line in the output of lists means the list was stored once.
    QCOMPARE(lists.count(QLatin1Char('\n')), 1);
}

SOMRAT_TEST_GUILESS_MAIN(TestCliHostile)
#include "tst_cli_hostile.moc"
