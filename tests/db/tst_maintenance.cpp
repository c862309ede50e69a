#include "app/error.h"
#include "app/inifile.h"
#include "app/version.h"
#include "clirun.h"
#include "db/busywait.h"
#include "db/database.h"
#include "db/maintenance.h"
#include "db/schema.h"
#include "dbtesthome.h"

#include <QSqlRecord>
#include <QThread>

#include <atomic>
#include <future>

#include "app/platform.h"
#include "platformtest.h"
#include "testmain.h"

#include <sqlite3.h>

namespace {
int count(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q = dbExec(db, sql, values);
    return q.next() ? q.value(0).toInt() : -1;
}

void makeFreshDatabase()
{
    TListDBModule db;
}

// A "source.db" as an older program version left it: several later columns missing, work periods
// with the rural mark, no indexes, no schema version.
void makeOlderLayout(const QString &path)
{
    DbFileConnection c(path);
    const QStringList sql{
        "CREATE TABLE List (list_id INTEGER PRIMARY KEY AUTOINCREMENT, crDate TEXT, type TEXT, accPK INTEGER, "
        "checkStatus TEXT, regNum TEXT, name TEXT, lstYear INTEGER, orgType TEXT, discription TEXT, "
        "director_id INTEGER, boss_OK_id INTEGER, boss_PK_id INTEGER)",
        "CREATE TABLE Org_ActType (orgact_id INTEGER PRIMARY KEY AUTOINCREMENT, list_id INTEGER, name TEXT)",
        "CREATE TABLE Official (off_id INTEGER PRIMARY KEY AUTOINCREMENT, fio TEXT, post TEXT, phone TEXT)",
        "CREATE TABLE Subdivision (subdiv_id INTEGER PRIMARY KEY AUTOINCREMENT, list_id INTEGER, num TEXT, "
        "name TEXT, discription TEXT, manufactureName TEXT, sectionName TEXT)",
        "CREATE TABLE ListPos (position_id INTEGER PRIMARY KEY AUTOINCREMENT, subdiv_id INTEGER, "
        "profession TEXT, okpdtr VARCHAR(255), staff REAL, fact REAL, list1_2 TEXT, docs TEXT, begDate TEXT, "
        "endDate TEXT, changeType TEXT, checkStatus TEXT)",
        "CREATE TABLE PrivilegeBasis (privBasis_id INTEGER PRIMARY KEY AUTOINCREMENT, position_id INTEGER, "
        "period_id INTEGER, name TEXT)",
        "CREATE TABLE Employee (empl_id INTEGER PRIMARY KEY AUTOINCREMENT, subdiv_id INTEGER, num TEXT, "
        "fam TEXT, nam TEXT, ot TEXT, pensionDate TEXT, address VARCHAR(200))",
        "CREATE TABLE WorkPeriod (period_id INTEGER PRIMARY KEY AUTOINCREMENT, empl_id INTEGER, begDate TEXT, "
        "endDate TEXT, post TEXT, post_staff TEXT, list1_2 TEXT, rate REAL, hours REAL, village INTEGER)",
        "INSERT INTO List (regNum, name, lstYear) VALUES ('087-001', 'ООО ''Д''Арк''', 2023)",
        "INSERT INTO Subdivision (list_id, num, name) VALUES (1, '1', 'Цех')",
        "INSERT INTO Employee (subdiv_id, num, fam, nam, ot) VALUES (1, '112-233-445 95', 'Ёлкин', 'Пётр', '')",
        "INSERT INTO WorkPeriod (empl_id, begDate, endDate, post, village) VALUES (1, '01.01.2023', '31.03.2023', "
        "'Тракторист', 1)",
        "INSERT INTO WorkPeriod (empl_id, begDate, endDate, post, village) VALUES (1, '01.04.2023', '30.06.2023', "
        "'Тракторист', 0)",
        "INSERT INTO PrivilegeBasis (period_id, name) VALUES (2, '27-1')",
    };
    for (const QString &s : sql)
        dbExec(c.db(), s);
}

// Another program in the middle of a big write: the file locked so that nobody else may even read it.
struct ExclusiveHold {
    sqlite3 *h = nullptr;
    explicit ExclusiveHold(const QString &path)
    {
        sqlite3_open_v2(libraryFileName(path).constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(h, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    }
    ~ExclusiveHold() { release(); }
    bool held() const { return h && !sqlite3_get_autocommit(h); }
    void release()
    {
        sqlite3_close_v2(h); // ends its transaction
        h = nullptr;
    }
};

// Records that a wait was shown.
struct SeenWait : BusyWait::Watcher {
    std::atomic<int> calls{0};
    void waiting(int, int) override { ++calls; }
};

bool hasColumn(const QSqlDatabase &db, const QString &table, const QString &column)
{
    return db.record(table).contains(column);
}
} // namespace

class TestMaintenance : public QObject {
    Q_OBJECT
private slots:
    void secondStartRenewsOnlyCurrent();
    void backupOfInterruptedWrite();
    void badSourceKeepsBackups_data();
    void badSourceKeepsBackups();
    void previousBackupIsKept();
    void unwrittenBackupIsReported();
    void heldFileIsNotCompacted_data();
    void heldFileIsNotCompacted();
    void readOnlyFileIsNotCompacted();
    void olderLayoutIsUpgraded();
    void olderFileWithoutReferenceColumn();
    void failedUpgradeEndsStartUp();
    void dbPathIsCopiedOnce();
    void busyFileIsWaitedFor_data();
    void busyFileIsWaitedFor();
    void busyFileIsNotCalledDamaged();
};

void TestMaintenance::secondStartRenewsOnlyCurrent()
{
    DbTestHome home;
    makeFreshDatabase();
    {
        TListDBModule db;
        dbExec(QStringLiteral("INSERT INTO Official (fio) VALUES (?)"), {QStringLiteral("Иванов")});
    }
    // Next start: the new row reached backup_current only.
    makeFreshDatabase();
    auto officials = [&](const char *file) {
        DbFileConnection c(home.file(QLatin1String(file)), true);
        return count(c.db(), QStringLiteral("SELECT count(*) FROM Official"));
    };
    QCOMPARE(officials("backup_current"), 1);
    QCOMPARE(officials("backup_old.db"), 0);

    // A new program version takes a new backup_old.db.
    programIni().setValue(QStringLiteral("backup"), QStringLiteral("old"), QStringLiteral("0.9.1"));
    makeFreshDatabase();
    QCOMPARE(officials("backup_old.db"), 1);
    QCOMPARE(programIni().value(QStringLiteral("backup"), QStringLiteral("old")), ShortVersion());
}

void TestMaintenance::backupOfInterruptedWrite()
{
    DbTestHome home;
    {
        TListDBModule db;
        for (const char *fio : {"Иванов", "Петров", "Сидоров"})
            dbExec(QStringLiteral("INSERT INTO Official (fio) VALUES (?)"), {QString::fromUtf8(fio)});
    }
    // A process that dies in the middle of a big write leaves changed pages in the file and the
    // old ones in its journal: the file alone is no database anybody committed.
    const QByteArray file = libraryFileName(home.file(QStringLiteral("source.db")));
    const bool died = runInDyingChild([&] {
        sqlite3 *h = nullptr;
        sqlite3_open_v2(file.constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(h,
                     "PRAGMA cache_size=1; BEGIN; DELETE FROM Official; "
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<5000) "
                     "INSERT INTO Official (fio, post) SELECT 'x' || i, hex(randomblob(100)) FROM n;",
                     nullptr, nullptr, nullptr);
    });
    if (!died)
        QSKIP("a process that dies halfway is made with fork(), which Windows lacks");
    QVERIFY(QFileInfo::exists(home.file(QStringLiteral("source.db-journal"))));

    // First start of a new version: both copies are taken now.
    programIni().setValue(QStringLiteral("backup"), QStringLiteral("old"), QStringLiteral("0.9.1"));
    Maintenance::makeBackups(home.file(QStringLiteral("source.db")));
    for (const char *backup : {"backup_current", "backup_old.db"}) {
        DbFileConnection c(home.file(QLatin1String(backup)), true);
        QSqlQuery q = dbExec(c.db(), QStringLiteral("PRAGMA integrity_check"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));
        QCOMPARE(count(c.db(), QStringLiteral("SELECT count(*) FROM Official")), 3);
    }
}

namespace {
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Activity types under list keys of four bytes each, far apart: 0x11111111, 0x22222222, ...
void addWideKeys()
{
    for (qint64 k = 1; k <= 7; ++k)
        dbExec(QStringLiteral("INSERT INTO Org_ActType (list_id, name) VALUES (?, ?)"),
               {k * 0x11111111, QStringLiteral("Вид %1").arg(k)});
}

// Four bytes of one index record changed (key 0x33333333 becomes 0x2A2A2A2A): the index stays in
// order and its pages whole, but it no longer matches its table. The quick check does not compare
// the two; the integrity check does.
bool changeIndexRecord(const QString &file, QByteArray &bytes)
{
    int root = 0;
    {
        DbFileConnection c(file, true);
        root = count(c.db(), QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'Org_ActType_list_id'"));
    }
    const int field = (uchar(bytes.at(16)) << 8) | uchar(bytes.at(17));
    const qsizetype pageSize = field == 1 ? 65536 : field;
    const qsizetype page = qsizetype(root - 1) * pageSize;
    const qsizetype at = bytes.indexOf(QByteArray("\x33\x33\x33\x33"), page);
    if (root <= 0 || at < 0 || at + 4 > page + pageSize)
        return false;
    bytes.replace(at, 4, QByteArray("\x2a\x2a\x2a\x2a"));
    return true;
}

} // namespace

void TestMaintenance::badSourceKeepsBackups_data()
{
    // What happens to source.db between two starts; whether the second start must stop.
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("refused");
    QTest::newRow("missing") << "missing" << false;
    QTest::newRow("zero bytes") << "empty" << true;
    QTest::newRow("not a database") << "garbage" << true;
    QTest::newRow("truncated") << "truncated" << true;
    // A page that fails the check: the start stops before anything is written into the file.
    QTest::newRow("damaged page") << "damaged" << true;
    // An index record that no longer matches its table: only the integrity check sees it.
    QTest::newRow("index record changed") << "index" << true;
}

void TestMaintenance::badSourceKeepsBackups()
{
    QFETCH(QString, damage);
    QFETCH(bool, refused);
    DbTestHome home;
    const QString source = home.file(QStringLiteral("source.db"));
    {
        TListDBModule db;
        DbWriteTransaction t;
        for (int i = 0; i < 400; ++i)
            dbExec(QStringLiteral("INSERT INTO Official (fio, post) VALUES (?, ?)"),
                   {QStringLiteral("Иванов %1").arg(i), QString(200, QLatin1Char('x'))});
        addWideKeys();
        t.commit();
    }
    makeFreshDatabase(); // the good copy of the 400 officials
    const QByteArray current = fileBytes(home.file(QStringLiteral("backup_current")));
    const QByteArray previous = fileBytes(home.file(QStringLiteral("backup_current.1")));
    const QByteArray old = fileBytes(home.file(QStringLiteral("backup_old.db")));
    QVERIFY(!current.isEmpty() && !old.isEmpty());

    QByteArray bytes = fileBytes(source);
    QFile f(source);
    if (damage == QLatin1String("missing")) {
        QVERIFY(f.remove());
    } else {
        if (damage == QLatin1String("empty"))
            bytes.clear();
        else if (damage == QLatin1String("garbage"))
            bytes.fill('z');
        else if (damage == QLatin1String("truncated"))
            bytes.truncate(bytes.size() / 2);
        else if (damage == QLatin1String("index"))
            QVERIFY(changeIndexRecord(source, bytes));
        else // a table page in the middle of the file overwritten
            bytes.replace(bytes.size() / 2 / 4096 * 4096, 4096, QByteArray(4096, '\x5a'));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
    }
    if (damage == QLatin1String("index")) {
        DbFileConnection c(source, true);
        QSqlQuery q = dbExec(c.db(), QStringLiteral("PRAGMA quick_check"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("ok")); // the damage the quick check misses
    }
    TLogger::instance().clearForTests();

    QString message;
    try {
        TListDBModule db;
        message = db.notice();
    } catch (const SomratError &e) {
        message = e.message();
        QVERIFY2(refused, qPrintable(message));
    }
    if (refused || damage == QLatin1String("missing")) {
        QVERIFY2(message.contains(QDir::toNativeSeparators(source)) &&
                     message.contains(QDir::toNativeSeparators(home.file(QStringLiteral("backup_current")))),
                 qPrintable(message));
        // The message names the damage the check found.
        if (damage == QLatin1String("index"))
            QVERIFY2(message.contains(QStringLiteral("Org_ActType_list_id")), qPrintable(message));
    } else {
        const QString log = TLogger::instance().entries().join('\n');
        QVERIFY2(log.contains(QStringLiteral("Резервные копии не заменены")), qPrintable(log));
    }
    // Only the file itself may have been touched, never a backup.
    QCOMPARE(fileBytes(home.file(QStringLiteral("backup_current"))), current);
    QCOMPARE(fileBytes(home.file(QStringLiteral("backup_current.1"))), previous);
    QCOMPARE(fileBytes(home.file(QStringLiteral("backup_old.db"))), old);
    if (refused)
        QCOMPARE(fileBytes(source), bytes);
}

void TestMaintenance::previousBackupIsKept()
{
    DbTestHome home;
    auto officials = [&](const char *file) {
        DbFileConnection c(home.file(QLatin1String(file)), true);
        return count(c.db(), QStringLiteral("SELECT count(*) FROM Official"));
    };
    makeFreshDatabase();
    for (int i = 1; i <= 2; ++i) {
        {
            TListDBModule db;
            dbExec(QStringLiteral("INSERT INTO Official (fio) VALUES (?)"), {QStringLiteral("Иванов")});
        }
        makeFreshDatabase();
        QCOMPARE(officials("backup_current"), i);
        QCOMPARE(officials("backup_current.1"), i - 1);
    }
}

// A backup that cannot be written (the disk is full) is reported, leaves no file of its own behind
// and keeps the copies there are.
void TestMaintenance::unwrittenBackupIsReported()
{
    if (!FileSizeLimit::available())
        QSKIP("a full disk is played by a limit of the file size, which Windows lacks");
    DbTestHome home;
    {
        TListDBModule db;
        DbWriteTransaction t;
        for (int i = 0; i < 400; ++i)
            dbExec(QStringLiteral("INSERT INTO Official (fio, post) VALUES (?, ?)"),
                   {QStringLiteral("Иванов %1").arg(i), QString(200, QLatin1Char('x'))});
        t.commit();
    }
    makeFreshDatabase();
    const QString source = home.file(QStringLiteral("source.db"));
    const QByteArray current = fileBytes(home.file(QStringLiteral("backup_current")));
    const QByteArray previous = fileBytes(home.file(QStringLiteral("backup_current.1")));
    QVERIFY(!current.isEmpty());
    // Marked read-only, the file is not compacted: only the backup writes.
    QFile f(source);
    const auto perms = f.permissions();
    QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    QString notice;
    {
        // Not on a page boundary: the write that reaches it is cut short, as on a full disk.
        const FileSizeLimit limit(current.size() / 2 + 777);
        TListDBModule db;
        notice = db.notice();
    }
    f.setPermissions(perms);
    // A file size limit stops the write as a full disk would; the engine tells the two apart by the
    // system's error (a full disk: "на диске нет места"), so only the sentence is compared here.
    QVERIFY2(notice.startsWith(QStringLiteral("Резервная копия ") + home.file(QStringLiteral("backup_current")) +
                               QStringLiteral(" не записана: ")),
             qPrintable(notice));
    QVERIFY2(notice.endsWith(QStringLiteral("Прежние резервные копии не тронуты.")), qPrintable(notice));
    QVERIFY(TLogger::instance().entries().join('\n').contains(QStringLiteral("не записана")));
    QCOMPARE(fileBytes(home.file(QStringLiteral("backup_current"))), current);
    QCOMPARE(fileBytes(home.file(QStringLiteral("backup_current.1"))), previous);
    const QStringList left = QDir(home.dir.path()).entryList({QStringLiteral("*.part*")}, QDir::Files | QDir::Hidden);
    QCOMPARE(left, QStringList());
}

void TestMaintenance::heldFileIsNotCompacted_data()
{
    QTest::addColumn<QString>("hold");
    QTest::newRow("writer") << "BEGIN IMMEDIATE";
    QTest::newRow("reader") << "BEGIN; SELECT count(*) FROM List";
}

void TestMaintenance::heldFileIsNotCompacted()
{
    QFETCH(QString, hold);
    DbTestHome home;
    makeFreshDatabase();
    const QString file = home.file(QStringLiteral("source.db"));
    QVERIFY(!Maintenance::isDatabaseHeld(file));
    {
        DbFileConnection other(file);
        for (const QString &s : hold.split(QStringLiteral("; ")))
            dbExec(other.db(), s);
        QVERIFY(Maintenance::isDatabaseHeld(file));
        TLogger::instance().clearForTests();
        TListDBModule db;
        QVERIFY(!db.compacted());
        QVERIFY(!TLogger::instance().entries().contains(QStringLiteral("Ремонт БД произведен!")));
        QVERIFY(TLogger::instance().entries().contains(QStringLiteral("Установка соединения с БД классификаторов")));
        QCOMPARE(count(mainDb(), QStringLiteral("SELECT count(*) FROM List")), 0);
        dbExec(other.db(), QStringLiteral("ROLLBACK"));
    }
    QVERIFY(!Maintenance::isDatabaseHeld(file));
}

void TestMaintenance::readOnlyFileIsNotCompacted()
{
    DbTestHome home;
    makeFreshDatabase();
    QFile f(home.file(QStringLiteral("source.db")));
    const auto perms = f.permissions();
    QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    TLogger::instance().clearForTests();
    {
        TListDBModule db;
        QVERIFY(!db.compacted());
        QVERIFY(!TLogger::instance().entries().contains(QStringLiteral("Ремонт БД произведен!")));
        QVERIFY(TLogger::instance().entries().contains(QStringLiteral("Резервное копирование завершено")));
    }
    f.setPermissions(perms);
}

void TestMaintenance::olderLayoutIsUpgraded()
{
    DbTestHome home;
    makeOlderLayout(home.file(QStringLiteral("source.db")));
    {
        TListDBModule db;
        for (const auto &t : Schema::tables())
            for (const auto &c : t.columns)
                QVERIFY2(hasColumn(mainDb(), t.name, c.name), qPrintable(t.name + QLatin1Char('.') + c.name));
        QVERIFY(!hasColumn(mainDb(), QStringLiteral("WorkPeriod"), QStringLiteral("village")));
        QCOMPARE(Maintenance::schemaVersion(mainDb()), Schema::kVersion);

        // The rural period got the basis code, the other kept only its own.
        QSqlQuery q = dbExec(QStringLiteral("SELECT period_id, name FROM PrivilegeBasis ORDER BY period_id, name"));
        QStringList bases;
        while (q.next())
            bases << q.value(0).toString() + QLatin1Char(':') + q.value(1).toString();
        QCOMPARE(bases, (QStringList{QStringLiteral("1:СЕЛО"), QStringLiteral("2:27-1")}));

        // Old rows are kept; added columns carry their defaults.
        q = dbExec(QStringLiteral("SELECT name, lstYear, lstPeriod IS NULL FROM List"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("ООО 'Д'Арк'"));
        QCOMPARE(q.value(1).toInt(), 2023);
        QCOMPARE(q.value(2).toInt(), 1);
        QCOMPARE(count(mainDb(), QStringLiteral("SELECT fired FROM Employee WHERE fam=?"), {QStringLiteral("Ёлкин")}),
                 0);
        QCOMPARE(count(mainDb(), QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='index'")), 19);
        // The new columns take values.
        dbExec(QStringLiteral("UPDATE WorkPeriod SET add_stag=?, terr_cond=? WHERE period_id=2"),
               {QStringLiteral("ВОДОЛАЗ"), QStringLiteral("РКС")});
    }
    const QStringList log = TLogger::instance().entries();
    const int group = int(log.indexOf(QStringLiteral("Изменения БД для версии 3.0")));
    QVERIFY(group >= 0);
    QCOMPARE(log.value(group + 1), QStringLiteral("Изменения БД, проверить наличие поля lstPeriod"));
    QCOMPARE(log.value(group + 2), QStringLiteral("- Вносятся изменения в БД"));
    QCOMPARE(log.value(group + 3), QStringLiteral("- Внесение изменения в БД завершено"));
    QVERIFY(log.contains(QStringLiteral("Изменения БД, проверить тип поля okpdtr")));
    // The rural mark is checked in its place among the steps of 3.6.
    const int village = int(log.indexOf(QStringLiteral("Изменения БД, проверить тип поля village")));
    QVERIFY(village > log.indexOf(QStringLiteral("Изменения БД для версии 3.6")));
    QCOMPARE(log.value(village - 3), QStringLiteral("Изменения БД, проверить наличие поля birthDate"));

    // The backup of the first start of this version is the file before its upgrade.
    {
        DbFileConnection old(home.file(QStringLiteral("backup_old.db")), true);
        QVERIFY(hasColumn(old.db(), QStringLiteral("WorkPeriod"), QStringLiteral("village")));
    }
    // Finished steps do not run again.
    TLogger::instance().clearForTests();
    {
        TListDBModule db;
        QCOMPARE(count(mainDb(), QStringLiteral("SELECT count(*) FROM PrivilegeBasis")), 2);
    }
    QVERIFY(!TLogger::instance().entries().join(QLatin1Char('\n')).contains(QStringLiteral("Изменения БД")));
}

void TestMaintenance::olderFileWithoutReferenceColumn()
{
    // Basis codes of work periods came after those of positions: no period_id yet, which both an
    // index and the rural-mark conversion need.
    DbTestHome home;
    {
        DbFileConnection c(home.file(QStringLiteral("source.db")));
        for (const char *sql :
             {"CREATE TABLE List (list_id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, regNum TEXT, lstYear INTEGER)",
              "CREATE TABLE PrivilegeBasis (privBasis_id INTEGER PRIMARY KEY AUTOINCREMENT, position_id INTEGER, "
              "name TEXT)",
              "CREATE TABLE WorkPeriod (period_id INTEGER PRIMARY KEY AUTOINCREMENT, empl_id INTEGER, begDate TEXT, "
              "village INTEGER)",
              "INSERT INTO PrivilegeBasis (position_id, name) VALUES (5, '27-1')",
              "INSERT INTO WorkPeriod (empl_id, begDate, village) VALUES (1, '01.01.2005', 1)"})
            dbExec(c.db(), QLatin1String(sql));
    }
    TListDBModule db;
    QSqlQuery q =
        dbExec(QStringLiteral("SELECT coalesce(position_id, period_id), name FROM PrivilegeBasis ORDER BY name"));
    QStringList bases;
    while (q.next())
        bases << q.value(0).toString() + QLatin1Char(':') + q.value(1).toString();
    QCOMPARE(bases, (QStringList{QStringLiteral("5:27-1"), QStringLiteral("1:СЕЛО")}));
    QCOMPARE(count(mainDb(), QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='index'")), 19);
    QVERIFY(!hasColumn(mainDb(), QStringLiteral("WorkPeriod"), QStringLiteral("village")));
}

void TestMaintenance::failedUpgradeEndsStartUp()
{
    DbTestHome home;
    const QString file = home.file(QStringLiteral("source.db"));
    {
        // A view where a table is expected: SQLite refuses to add a column to it.
        DbFileConnection c(file);
        dbExec(c.db(), QStringLiteral("CREATE TABLE Something (x INTEGER)"));
        dbExec(c.db(), QStringLiteral("CREATE VIEW ListPos AS SELECT x AS position_id, x AS subdiv_id FROM Something"));
    }
    try {
        TListDBModule db;
        QFAIL("the upgrade must fail");
    } catch (const SomratError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("ListPos")), qPrintable(e.message()));
    }
    QVERIFY(!QSqlDatabase::contains(QLatin1String(kMainConnectionName)));
    // Nothing of the upgrade was kept.
    DbFileConnection c(file, true);
    QCOMPARE(Maintenance::schemaVersion(c.db()), 0);
    QVERIFY(!c.db().tables().contains(QStringLiteral("List")));
}

void TestMaintenance::dbPathIsCopiedOnce()
{
    QTemporaryDir elsewhere;
    const QString older = elsewhere.filePath(QStringLiteral("old folder/source.db"));
    QDir().mkpath(QFileInfo(older).path());
    makeOlderLayout(older);

    DbTestHome home;
    programIni().setValue(QStringLiteral("common"), QStringLiteral("dbPath"), older);
    {
        TListDBModule db;
        QCOMPARE(count(mainDb(), QStringLiteral("SELECT count(*) FROM List")), 1);
        dbExec(QStringLiteral("DELETE FROM List"));
    }
    // The program folder's own file is used from now on; the older one stays as it was.
    {
        TListDBModule db;
        QCOMPARE(count(mainDb(), QStringLiteral("SELECT count(*) FROM List")), 0);
    }
    DbFileConnection c(older, true);
    QCOMPARE(count(c.db(), QStringLiteral("SELECT count(*) FROM List")), 1);
    QVERIFY(hasColumn(c.db(), QStringLiteral("WorkPeriod"), QStringLiteral("village")));
}

void TestMaintenance::busyFileIsWaitedFor_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("a run that reads") << true;
    QTest::newRow("a run that writes") << false;
}

// A program that starts while another one writes waits for it, showing the wait, and then works: the
// file is neither called damaged nor skipped. The other program's write ends once the wait is shown.
void TestMaintenance::busyFileIsWaitedFor()
{
    QFETCH(bool, readOnly);
    DbTestHome home;
    makeFreshDatabase();
    SeenWait seen;
    BusyWait::setWatcher(&seen);
    std::promise<bool> held;
    std::unique_ptr<QThread> other(QThread::create([&] {
        ExclusiveHold hold(databaseFilePath());
        held.set_value(hold.held());
        for (int i = 0; i < 400 && seen.calls == 0; ++i)
            QThread::msleep(20);
    }));
    other->start();
    QVERIFY(held.get_future().get());
    {
        TListDBModule db(readOnly ? DbStartup::ReadOnly : DbStartup::Full);
        QVERIFY2(db.notice().isEmpty(), qPrintable(db.notice()));
        QCOMPARE(dbScalar(QStringLiteral("SELECT count(*) FROM List")).toInt(), 0);
    }
    other->wait();
    BusyWait::setWatcher(nullptr);
    QVERIFY(seen.calls > 0);
}

// Held past the whole wait, the file is said to be busy with another program's write, with nothing
// changed: never damaged, and no word of copying a backup over it. At the start of a run and at a
// statement of a run that is open already.
void TestMaintenance::busyFileIsNotCalledDamaged()
{
    DbTestHome home;
    makeFreshDatabase();
    makeFreshDatabase(); // and its backups
    const QString busy = BusyWait::fileBusyMessage(databaseFilePath());
    {
        ExclusiveHold hold(databaseFilePath());
        QVERIFY(hold.held());
        const CliRun r = runCli(home.dir.path(), {QStringLiteral("lists")});
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.startsWith(busy), qPrintable(r.err));
        QVERIFY2(!r.err.contains(QStringLiteral("поврежден")) && !r.err.contains(QStringLiteral("резервн")),
                 qPrintable(r.err));
    }
    QCOMPARE(runCli(home.dir.path(), {QStringLiteral("lists")}).code, 0);

    TListDBModule db;
    ExclusiveHold hold(databaseFilePath());
    try {
        dbExec(QStringLiteral("INSERT INTO Official (fio) VALUES (?)"), {QStringLiteral("Иванов")});
        QFAIL("the insert must fail while the file is held");
    } catch (const SomratError &e) {
        QVERIFY2(e.message().startsWith(BusyWait::busySentence()), qPrintable(e.message()));
        QVERIFY2(!e.message().contains(QStringLiteral("поврежден")), qPrintable(e.message()));
    }
    hold.release();
    QCOMPARE(dbScalar(QStringLiteral("SELECT count(*) FROM Official")).toInt(), 0);
}

SOMRAT_TEST_GUILESS_MAIN(TestMaintenance)
#include "tst_maintenance.moc"
