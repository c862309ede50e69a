// Two operators on one database: a save never writes over what another one saved since it read.

#include "../clirun.h"
#include "../db/dbtesthome.h"
#include "db/cardstore.h"
#include "db/database.h"
#include "db/liststore.h"
#include "db/maintenance.h"
#include "db/queries.h"
#include "db/rowversion.h"
#include "db/schema.h"
#include "editortesting.h"
#include "heldwrite.h"
#include "testmain.h"

#include <QSqlRecord>
#include <QtTest>

#include <memory>

namespace {

TSubdivision subdivision(const QString &num, const QString &name, const QString &fam)
{
    TSubdivision s;
    s.num = num;
    s.name = name;
    TListPosition p;
    p.proff = QStringLiteral("Литейщик");
    p.total = QStringLiteral("1");
    p.fact = QStringLiteral("1");
    p.period.fBeg = QStringLiteral("01.01.2020");
    p.basis[0] = QStringLiteral("27-2");
    s.pos.push_back(p);
    TEmployee e;
    e.num = QStringLiteral("112-233-445 95");
    e.fam = fam;
    e.nam = QStringLiteral("Иван");
    TWorkPeriod w;
    w.period.fBeg = QStringLiteral("01.01.2023");
    w.period.fEnd = QStringLiteral("31.12.2023");
    w.post_staff = QStringLiteral("Литейщик");
    w.basis[0] = QStringLiteral("27-2");
    e.workPeriod.push_back(w);
    s.empl.push_back(e);
    return s;
}

// One operator's subdivision editor on the shared database.
struct Operator {
    ScriptedUi ui;
    SilentProgress progress;
    TSubdivisionEditor ed{ui, progress, testClassifiers()};

    void open(const TTheList &list, int subdivId)
    {
        EditorOptions options = EditorOptions::forList(list, subdivId);
        ed.setChecks(nullptr);
        ed.open(list, options);
    }
    // The message of the last reopen offer, empty when none was made.
    QString offer() const { return ui.texts(QStringLiteral("reopen")).value(0); }
};

QString stored(const char *column, int subdivId)
{
    return dbScalar(QStringLiteral("SELECT %1 FROM Subdivision WHERE subdiv_id=?").arg(QLatin1String(column)),
                    {subdivId})
        .toString();
}

int count(const QString &sql, const QVariantList &values = {})
{
    return dbScalar(sql, values).toInt();
}

} // namespace

class TestConcurrentSave : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testClassifiers(); }
    void init();
    void cleanup();
    void sameSubdivisionSecondSaveIsRefused();
    void differentSubdivisionsBothSave();
    void otherProcessWriteRefusesTheEditor();
    void saveDuringAnotherWriteIsRefused();
    void cardSecondSaveIsRefused();
    void deletingChangedSubdivisionIsRefused();
    void olderFileGetsRowVersions();

private:
    std::unique_ptr<DbTestHome> home;
    std::unique_ptr<TListDBModule> db;
    TTheList list;
    int s1 = -1, s2 = -1;
};

void TestConcurrentSave::init()
{
    home = std::make_unique<DbTestHome>();
    db = std::make_unique<TListDBModule>();
    list = TTheList();
    list.num = QStringLiteral("087-001-000123");
    list.name = QStringLiteral("Завод");
    list.year = QStringLiteral("2023");
    list.period = 12;
    list.listType = QStringLiteral("ИСХОДНЫЙ");
    list.subdiv.push_back(subdivision(QStringLiteral("1"), QStringLiteral("Литейный цех"), QStringLiteral("Иванов")));
    list.subdiv.push_back(subdivision(QStringLiteral("2"), QStringLiteral("Кузнечный цех"), QStringLiteral("Петров")));
    SilentProgress progress;
    saveListToDB(list, QStringLiteral("Сохранение"), progress);
    s1 = list.subdiv[0].subdiv_id;
    s2 = list.subdiv[1].subdiv_id;
}

void TestConcurrentSave::cleanup()
{
    db.reset();
    home.reset();
}

void TestConcurrentSave::sameSubdivisionSecondSaveIsRefused()
{
    Operator a, b;
    a.open(list, s1);
    b.open(list, s1);

    a.ed.setCardField(CardField::Name, QStringLiteral("Цех А"));
    QVERIFY(a.ed.saving().save());

    // The second save is refused whole: neither its card nor its table edits are written, and its
    // edits stay on screen when the user keeps them.
    b.ed.setCardField(CardField::Discription, QStringLiteral("описание Б"));
    b.ed.setCell(GridKind::Positions, 1, PosCol::Proff, QStringLiteral("Формовщик"));
    b.ui.confirmations << false;
    QVERIFY(!b.ed.saving().save());
    QVERIFY(b.offer().startsWith(RowVersion::kSubdivisionChanged));
    QCOMPARE(stored("name", s1), QStringLiteral("Цех А"));
    QCOMPARE(stored("discription", s1), QString());
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM ListPos WHERE profession=?"), {QStringLiteral("Формовщик")}),
             0);
    QCOMPARE(b.ed.card().text(CardField::Discription), QStringLiteral("описание Б"));
    QCOMPARE(b.ed.positions().cell(1, PosCol::Proff), QStringLiteral("Формовщик"));
    QVERIFY(b.ed.isModified());

    // Agreeing to reopen shows what the other operator stored; a save from there goes through, and
    // now the first operator is the one refused.
    b.ui.confirmations << true;
    QVERIFY(!b.ed.saving().saveSubdivision());
    QCOMPARE(b.ed.card().text(CardField::Name), QStringLiteral("Цех А"));
    QCOMPARE(b.ed.card().text(CardField::Discription), QString());
    QCOMPARE(b.ed.positions().cell(1, PosCol::Proff), QStringLiteral("Литейщик"));
    QVERIFY(!b.ed.isModified());
    b.ed.setCardField(CardField::Discription, QStringLiteral("описание Б"));
    QVERIFY(b.ed.saving().save());
    QCOMPARE(stored("discription", s1), QStringLiteral("описание Б"));
    QCOMPARE(stored("name", s1), QStringLiteral("Цех А"));

    a.ed.setCardField(CardField::Name, QStringLiteral("Цех А2"));
    a.ui.confirmations << false;
    QVERIFY(!a.ed.saving().save());
    QCOMPARE(stored("name", s1), QStringLiteral("Цех А"));
}

void TestConcurrentSave::differentSubdivisionsBothSave()
{
    const int listVersion = RowVersion::listVersion(list.list_id);
    Operator a, b;
    a.open(list, s1);
    b.open(list, s2);
    a.ed.setCardField(CardField::Name, QStringLiteral("Цех А"));
    b.ed.setCardField(CardField::Name, QStringLiteral("Цех Б"));
    b.ed.setCell(GridKind::NameList, 1, NlCol::Fam, QStringLiteral("Сидоров"));
    QVERIFY(a.ed.saving().save());
    QVERIFY(b.ed.saving().save());
    // Saved twice more each: an editor goes on from the version its own save left.
    for (int i = 0; i < 2; ++i) {
        a.ed.setCardField(CardField::Address, QStringLiteral("адрес ") + QString::number(i));
        QVERIFY(a.ed.saving().save());
        b.ed.setCardField(CardField::Address, QStringLiteral("адрес ") + QString::number(i));
        QVERIFY(b.ed.saving().save());
    }
    QVERIFY(a.offer().isEmpty() && b.offer().isEmpty());
    QCOMPARE(stored("name", s1), QStringLiteral("Цех А"));
    QCOMPARE(stored("name", s2), QStringLiteral("Цех Б"));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Employee WHERE fam=?"), {QStringLiteral("Сидоров")}), 1);
    QCOMPARE(RowVersion::subdivisionVersion(s1), 3);
    // The list card was not touched by the subdivisions' saves.
    QCOMPARE(RowVersion::listVersion(list.list_id), listVersion);
}

void TestConcurrentSave::otherProcessWriteRefusesTheEditor()
{
    Operator a;
    a.open(list, s1);
    // Another program on the same file copies the name list of subdivision 2 into subdivision 1.
    const CliRun r =
        runCli(home->dir.path(), {QStringLiteral("copy-names"), QString::number(list.list_id), QStringLiteral("2"),
                                  QString::number(list.list_id), QStringLiteral("1")});
    QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Employee WHERE subdiv_id=?"), {s1}), 2);

    // The editor still shows one employee; its save would have lost nothing here, but it would have
    // written over a subdivision it has not seen: refused.
    a.ed.setCell(GridKind::NameList, 1, NlCol::Fam, QStringLiteral("Иванов-Старший"));
    a.ui.confirmations << true;
    QVERIFY(!a.ed.saving().save());
    QVERIFY(a.offer().startsWith(RowVersion::kSubdivisionChanged));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Employee WHERE fam=?"), {QStringLiteral("Иванов-Старший")}), 0);
    // Reopened: both employees are there.
    QCOMPARE(a.ed.nameList().trailingRow() - 1, 2);
}

// Another program is storing an employee into the subdivision when the editor saves: the save waits
// for it and is then refused, so that the employee it stored is not lost under the editor's rows.
void TestConcurrentSave::saveDuringAnotherWriteIsRefused()
{
    Operator a;
    a.open(list, s1);
    a.ed.setCell(GridKind::NameList, 1, NlCol::Fam, QStringLiteral("Редакторов"));
    HeldWrite other({{QStringLiteral("UPDATE Subdivision SET version = version + 1 WHERE subdiv_id = ?"), {s1}},
                     {QStringLiteral("INSERT INTO Employee (subdiv_id, num, fam, nam) VALUES (?, '123-456-789 64', "
                                     "'Загрузкин', 'Петр')"),
                      {s1}}});
    QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));
    a.ui.confirmations << false;
    QVERIFY(!a.ed.saving().save());
    QVERIFY(other.finish());
    QVERIFY2(a.offer().startsWith(RowVersion::kSubdivisionChanged), qPrintable(a.offer()));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Employee WHERE subdiv_id=?"), {s1}), 2);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Employee WHERE fam=?"), {QStringLiteral("Загрузкин")}), 1);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Employee WHERE fam=?"), {QStringLiteral("Редакторов")}), 0);
}

void TestConcurrentSave::cardSecondSaveIsRefused()
{
    TListCard a, b;
    QVERIFY(loadCard(list.list_id, a));
    QVERIFY(loadCard(list.list_id, b));
    a.name = QStringLiteral("Завод А");
    QVERIFY(saveCard(a).ok);
    QVERIFY(saveCard(a).ok); // the same operator saves again
    b.name = QStringLiteral("Завод Б");
    b.dir.fio = QStringLiteral("Новиков");
    const CardSaveResult r = saveCard(b);
    QVERIFY(!r.ok);
    QVERIFY(r.stale);
    QCOMPARE(r.message, RowVersion::kCardChanged);
    TListCard now;
    QVERIFY(loadCard(list.list_id, now));
    QCOMPARE(now.name, QStringLiteral("Завод А"));
    QVERIFY(now.dir.fio != QStringLiteral("Новиков"));
    QCOMPARE(now.version, a.version);

    // A list deleted by another operator is not brought back by a card save.
    QVERIFY(deleteList(list.list_id));
    const CardSaveResult gone = saveCard(now);
    QVERIFY(!gone.ok && gone.gone);
    QCOMPARE(countLists(), 0);
}

void TestConcurrentSave::deletingChangedSubdivisionIsRefused()
{
    const QList<Queries::SubdivRow> shown = Queries::subdivisions(list.list_id);
    QCOMPARE(shown.size(), 2);
    Operator a;
    a.open(list, s1);
    a.ed.setCardField(CardField::Name, QStringLiteral("Цех А"));
    QVERIFY(a.ed.saving().save());
    QVERIFY_THROWS_EXCEPTION(RowVersion::StaleError, deleteSubdivisions(shown));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Subdivision")), 2);
    deleteSubdivisions(Queries::subdivisions(list.list_id));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Subdivision")), 0);

    // An editor whose subdivision was deleted is told so; nothing is written back.
    a.ed.setCardField(CardField::Name, QStringLiteral("Цех А2"));
    QVERIFY(!a.ed.saving().save());
    QVERIFY(a.offer().isEmpty());
    QCOMPARE(a.ui.texts(QStringLiteral("error")).value(0), RowVersion::kSubdivisionGone);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Subdivision")), 0);
}

void TestConcurrentSave::olderFileGetsRowVersions()
{
    if (testOnServer())
        QSKIP("a server database is made with the current layout; only files come in older ones");
    // A file of the previous layout: everything but the row versions.
    const QString file = databaseFilePath();
    db.reset();
    {
        DbFileConnection c(file);
        dbExec(c.db(), QStringLiteral("ALTER TABLE List DROP COLUMN version"));
        dbExec(c.db(), QStringLiteral("ALTER TABLE Subdivision DROP COLUMN version"));
        dbExec(c.db(), QStringLiteral("PRAGMA user_version = 1"));
    }
    db = std::make_unique<TListDBModule>(DbStartup::ReadOnly);
    for (const char *table : {"List", "Subdivision"})
        QVERIFY(mainDb().record(QLatin1String(table)).contains(QStringLiteral("version")));
    QCOMPARE(Maintenance::schemaVersion(mainDb()), Schema::kVersion);
    QCOMPARE(RowVersion::subdivisionVersion(s1), 0);
    QCOMPARE(RowVersion::listVersion(list.list_id), 0);
    // The copy taken before the upgrade is the file as it was.
    {
        DbFileConnection backup(home->file(QStringLiteral("backup_current")), true);
        QVERIFY(!backup.db().record(QStringLiteral("Subdivision")).contains(QStringLiteral("version")));
        QCOMPARE(Maintenance::schemaVersion(backup.db()), 1);
    }
    // The upgraded file works with the editor.
    Operator a;
    a.open(list, s1);
    a.ed.setCardField(CardField::Name, QStringLiteral("Цех А"));
    QVERIFY(a.ed.saving().save());
    QCOMPARE(RowVersion::subdivisionVersion(s1), 1);
}

SOMRAT_TEST_GUILESS_MAIN(TestConcurrentSave)
#include "tst_concurrentsave.moc"
