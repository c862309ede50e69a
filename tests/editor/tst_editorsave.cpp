// Saving a subdivision from the headless editor into a real database.

#include "../db/dbtesthome.h"
#include "db/database.h"
#include "db/liststore.h"
#include "db/subdivstore.h"
#include "editortesting.h"
#include "testmain.h"

#include <QSqlRecord>
#include <QtTest>

namespace {

// Every insert and update of the row tables lands in WriteLog, so a test sees what a save wrote.
void logWrites()
{
    // WriteLog takes each entry's id from count(*) at insert time, so ids run 0, 1, 2… in firing
    // order and writes() can sort by them. This holds only while the log is emptied as a whole,
    // which is what writes() does.
    execDdl(QStringLiteral("CREATE TABLE WriteLog (id INTEGER, what TEXT)"));
    // Four tables times two events gives eight triggers. DELETE is not logged, so a deletion never
    // shows in writes(), and only row counts can reveal it.
    for (const char *t : {"ListPos", "Employee", "WorkPeriod", "PrivilegeBasis"})
        for (const char *op : {"INSERT", "UPDATE"}) {
            const QString table = QString::fromLatin1(t), event = QString::fromLatin1(op);
            // %1 is the table and %2 the event, so an insert into ListPos logs exactly "INSERT
            // ListPos", the form the tests compare against. The inner count(*) is evaluated before
            // the new log row exists.
            const QString log = QStringLiteral("INSERT INTO WriteLog VALUES ((SELECT count(*) FROM WriteLog), '%2 %1')")
                                    .arg(table, event);
            // The server branch needs a plpgsql trigger function plus a trigger that calls it. The
            // other branch puts the log statement straight into the trigger body.
            if (isServerDb()) {
                // The function returns NULL, which an AFTER row trigger ignores. Its only effect
                // is the log insert.
                execDdl(QStringLiteral("CREATE FUNCTION log_%1_%2() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN %3; "
                                       "RETURN NULL; END $$")
                            .arg(table, event, log));
                // FOR EACH ROW gives one log entry per row written, so a save that updates two
                // employees logs "UPDATE Employee" twice.
                execDdl(QStringLiteral("CREATE TRIGGER log_%1_%2 AFTER %2 ON %1 FOR EACH ROW EXECUTE FUNCTION "
                                       "log_%1_%2()")
                            .arg(table, event));
            } else {
                // Same name scheme and same log statement as the server branch, so writes()
                // returns identical strings on either database.
                execDdl(QStringLiteral("CREATE TRIGGER log_%1_%2 AFTER %2 ON %1 BEGIN %3; END").arg(table, event, log));
            }
        }
}

// Returns what was logged since the previous call, oldest first, then empties the log. A call
// whose result is ignored therefore works as a reset before the step under test.
QStringList writes()
{
    QStringList out;
    // Ordering by the count-based id gives trigger firing order.
    QSqlQuery q = dbExec(QStringLiteral("SELECT what FROM WriteLog ORDER BY id"));
    while (q.next())
        out << q.value(0).toString();
    // The log is cleared after reading, so the next call sees only later writes. WriteLog itself
    // has no triggers, so clearing it logs nothing.
    dbExec(QStringLiteral("DELETE FROM WriteLog"));
    return out;
}

// Returns the first column of the first result row as an int. Tests use it both for counts and for
// reading a single key, version or factMH value.
int count(const QString &sql, const QVariantList &values = {})
{
    return dbScalar(sql, values).toInt();
}

// Each test builds its own Fixture, so the database home, stored list, editor and write log are
// fresh for every test. Members initialise in declaration order, and the editor is declared after
// ui and progress, which it takes by reference.
struct Fixture {
    DbTestHome home;
    TListDBModule db;
    ScriptedUi ui;
    SilentProgress progress;
    RecordingChecks checks;
    // The editor is built from ui and progress declared above it, so those objects already exist
    // when it receives them.
    TSubdivisionEditor ed{ui, progress, testClassifiers()};
    // The list to which every subdivision in these tests belongs. It gets its list_id when
    // saveListToDB stores it in the constructor.
    TTheList list;

    Fixture()
    {
        list.num = QStringLiteral("087-001-000123");
        list.name = QStringLiteral("Завод");
        list.year = QStringLiteral("2023");
        // Period 12 matches the twelve-month span that the 2023 dates in fill() lie in.
        list.period = 12;
        list.listType = QStringLiteral("ИСХОДНЫЙ");
        // The list is stored first so that list.list_id exists for the editor, for reload() and
        // for the direct Subdivision inserts in refusals.
        saveListToDB(list, QStringLiteral("Сохранение"), progress);
        // Subdivision id -1 opens the editor on a new, unsaved subdivision. The tests read
        // currSubdiv_id != -1 as proof that a save stored it, and -1 as proof that a refused or
        // failed save did not.
        EditorOptions options = EditorOptions::forList(list, -1);
        // The recording checks let a test force errors or warnings by setting checks.errors or
        // checks.warnings before saving.
        ed.setChecks(&checks);
        ed.open(list, options);
        // The triggers are created only after the list is stored and the editor is opened. The log
        // therefore holds only writes made from then on.
        logWrites();
    }

    // The card, two positions and three employees, the second with two work periods.
    void fill()
    {
        // The card gets number 5 and a section name containing a single quote. Later the reloaded
        // card is compared verbatim, and refusals builds its duplicate from the same pair.
        ed.setCardField(CardField::Num, QStringLiteral("5"));
        ed.setCardField(CardField::Name, QStringLiteral("Литейный цех"));
        ed.setCardField(CardField::SectionName, QStringLiteral("Цех 'А'"));
        // One activity type also carries a quote, and it must come back from reload unchanged.
        ed.setSelActivity({QStringLiteral("Л'ес"), QStringLiteral("Металлургия")});
        // Position 1 has one basis and a List12 code. Position 2 has two bases, one with an
        // apostrophe, and no code. That makes three position basis records in total, the number
        // failureLeavesNothingAndKeepsKeys counts.
        pos(1, QStringLiteral("Литейщик"), {"27-2", "", ""}, QStringLiteral("2150000а-13392"));
        pos(2, QStringLiteral("Формовщик"), {"27-1'", "27-ПД", ""}, QString());
        // Name-list layout after fill(): row 1 Иванов, row 2 Петров, row 3 Петров's added period,
        // row 4 Сидоров. Other tests address rows by these numbers, for example deleting row 2 or
        // setting Hours on row 3.
        empl(QStringLiteral("112-233-445 95"), QStringLiteral("Иванов"), QStringLiteral("Литейщик"));
        const int r = empl(QStringLiteral("112-233-445 96"), QStringLiteral("Петров"), QStringLiteral("Формовщик"));
        // addPeriod gives Петров a second period row. Three employees are stored with four work
        // periods, and two of them point at Петров.
        const int p = ed.addPeriod(r);
        // The added period begins 01.07.2023, after the employee row's 01.01.2023 begin date.
        ed.setCell(GridKind::NameList, p, NlCol::BegDate, QStringLiteral("01.07.2023"));
        ed.setCell(GridKind::NameList, p, NlCol::PostStaff, QStringLiteral("Литейщик"));
        empl(QStringLiteral("112-233-445 97"), QStringLiteral("Сидоров"), QStringLiteral("Литейщик"));
    }
    // Fills one position row with a profession, a staff count of 2.5, three basis slots and a
    // List12 code. The row must be an existing row or the trailing row.
    void pos(int row, const QString &prof, const QStringList &bases, const QString &code)
    {
        ed.setCell(GridKind::Positions, row, PosCol::Proff, prof);
        ed.setCell(GridKind::Positions, row, PosCol::Staff, QStringLiteral("2.5"));
        // bases is indexed 0 to 2, so callers must pass three entries, using an empty string for
        // an unused slot.
        for (int i = 0; i < 3; ++i)
            ed.setCell(GridKind::Positions, row, PosCol::Basis1 + i, bases[i]);
        ed.setCell(GridKind::Positions, row, PosCol::List12, code);
    }
    // Writes an employee into the current trailing row and returns that row so the caller can add
    // periods to it. Each call extends the grid, so successive calls fill rows in order.
    int empl(const QString &snils, const QString &fam, const QString &post)
    {
        // The trailing row is the empty row at the bottom. Filling it turns it into a data row,
        // and a new trailing row follows.
        const int r = ed.nameList().trailingRow();
        ed.setCell(GridKind::NameList, r, NlCol::Snils, snils);
        ed.setCell(GridKind::NameList, r, NlCol::Fam, fam);
        ed.setCell(GridKind::NameList, r, NlCol::Nam, QStringLiteral("Иван"));
        ed.setCell(GridKind::NameList, r, NlCol::BegDate, QStringLiteral("01.01.2023"));
        ed.setCell(GridKind::NameList, r, NlCol::PostStaff, post);
        return r;
    }
    // Loads the stored subdivision back from the database under the id the editor received on
    // save. Only one subdivision is requested, so the result is at index 0.
    TSubdivision reload()
    {
        TTheList l;
        // currSubdiv_id is -1 until a save succeeds, so reload() is meaningful only after one.
        loadSubdivision(list.list_id, ed.options().currSubdiv_id, l, progress);
        return l.subdiv.at(0);
    }
    // Lists the basis names stored for one owner in key order. ownerColumn is a column name
    // spliced into the SQL, such as position_id. A basis held in two slots shows up twice.
    QStringList basesOf(const char *ownerColumn, int owner)
    {
        QStringList out;
        // The owner's id is bound as a parameter, but the column name is inserted into the SQL
        // text, so callers pass only fixed column names.
        QSqlQuery q = dbExec(QStringLiteral("SELECT name FROM PrivilegeBasis WHERE %1=? ORDER BY privBasis_id")
                                 .arg(QString::fromLatin1(ownerColumn)),
                             {owner});
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
};

} // namespace

class TestEditorSave : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void newSubdivisionSavedTwice();
    void unchangedSaveWritesNothing();
    void refusals_data();
    void refusals();
    void basisSlots();
    void storedForms();
    void checkStatusIsNotTheEditors();
    void failureLeavesNothingAndKeepsKeys();
    void deletesAreNotReplayed();
    void deletedEmployeeTakesHisPeriods();
    void periodKeepsOrChangesItsEmployee();
    void openingChangesNothingStored_data();
    void openingChangesNothingStored();
};

void TestEditorSave::initTestCase()
{
    testClassifiers();
    useFixtureTariffRules();
}

void TestEditorSave::newSubdivisionSavedTwice()
{
    // A new subdivision is saved, then saved again unchanged. The counts must not grow the second
    // time.
    Fixture f;
    f.fill();
    // Only a successful save is expected to set needUpdate. refusals and
    // failureLeavesNothingAndKeepsKeys require it to stay false.
    QVERIFY(f.ed.saving().save());
    QVERIFY(f.ed.saving().needUpdate);
    QVERIFY(f.ed.options().currSubdiv_id != -1);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Subdivision")), 1);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM ListPos")), 2);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Employee")), 3);
    // Four periods: one each for Иванов and Сидоров, and two for Петров.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM WorkPeriod")), 4);
    // The second period belongs to Петров, whose row was new in the same save.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM WorkPeriod w JOIN Employee e ON e.empl_id=w.empl_id "
                                  "WHERE e.fam='Петров'")),
             2);
    // The second save must update rather than insert again. Identical counts show that the first
    // save wrote the new keys back into the editor's rows.
    QVERIFY(f.ed.saving().save());
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Subdivision")), 1);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM ListPos")), 2);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Employee")), 3);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM WorkPeriod")), 4);

    // Reloaded exactly as entered, quotes included.
    const TSubdivision s = f.reload();
    QCOMPARE(s.num, QStringLiteral("5"));
    QCOMPARE(s.sectName, QStringLiteral("Цех 'А'"));
    // The quoted activity type survives the round trip character for character.
    QCOMPARE(s.actTypes, (QStringList{"Л'ес", "Металлургия"}));
    QCOMPARE(s.pos.size(), size_t(2));
    QCOMPARE(s.pos[0].proff, QStringLiteral("Литейщик"));
    // The apostrophe in the second position's first basis is stored and read back as entered.
    QCOMPARE(s.pos[1].basis[0], QStringLiteral("27-1'"));
    // The staff count is read back as the text "2.5", with a point.
    QCOMPARE(s.pos[0].total, QStringLiteral("2.5"));
    QCOMPARE(s.empl.size(), size_t(3));
}

void TestEditorSave::unchangedSaveWritesNothing()
{
    // Uses the write log to show that a save touches only changed rows.
    Fixture f;
    f.fill();
    QVERIFY(f.ed.saving().save());
    // Discards the log of the first save, which inserted every row.
    writes();
    QVERIFY(f.ed.saving().save());
    // A save with no edits issues no INSERT or UPDATE on any logged table.
    QCOMPARE(writes(), QStringList());
    // One employee edited: only his row is written (his period goes with the row, its basis record
    // still holds its name and is left alone).
    const QStringList oneRow{"UPDATE Employee", "UPDATE WorkPeriod"};
    // Row 1 is Иванов. Changing his first name writes his employee row and the one period on that
    // grid row.
    f.ed.setCell(GridKind::NameList, 1, NlCol::Nam, QStringLiteral("Пётр"));
    QVERIFY(f.ed.saving().save());
    QCOMPARE(writes(), oneRow);
    // The dismissal mark is a change of the employee too.
    f.ed.boxes().clickBox(TBoxType::btNlFire, 2, false);
    QVERIFY(f.ed.saving().save());
    QCOMPARE(writes(), oneRow);
    // The mark is stored as 1 in Employee.fired.
    QCOMPARE(count(QStringLiteral("SELECT fired FROM Employee WHERE fam='Петров'")), 1);
    // A basis renamed in its slot: that record is written, and the next save leaves it alone.
    QCOMPARE(f.ed.nameList().cell(1, NlCol::Basis1), QStringLiteral("27-2"));
    f.ed.setCell(GridKind::NameList, 1, NlCol::Basis1, QStringLiteral("27-1"));
    QVERIFY(f.ed.saving().save());
    // This save may write other rows as well, so the test only requires the basis update to be
    // among them.
    const QStringList renamed = writes();
    QVERIFY2(renamed.contains(QStringLiteral("UPDATE PrivilegeBasis")), qPrintable(renamed.join(',')));
    // Reload confirms that Иванов's first period now stores 27-1 in slot 0.
    QCOMPARE(f.reload().empl[0].workPeriod[0].basis[0], QStringLiteral("27-1"));
    // A later unrelated edit logs only the employee and period updates, so the renamed basis
    // record is not written again.
    f.ed.setCell(GridKind::NameList, 1, NlCol::Nam, QStringLiteral("Павел"));
    QVERIFY(f.ed.saving().save());
    QCOMPARE(writes(), oneRow);
}

void TestEditorSave::refusals_data()
{
    // Each row names a cause that makes the save refuse, together with the only error text
    // expected. An empty message means no error dialog at all.
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("message");
    QTest::newRow("errors listed") << "errors"
                                   << "Перед сохранением Перечня необходимо исправить все ошибки";
    // With checking switched off, listed errors still block the save, under a different message.
    QTest::newRow("errors listed, checking off")
        << "errors off"
        << "Несмотря на то, что проверка данных отключена,\n\rперед сохранением Перечня необходимо исправить "
           "указанные в списке ошибки";
    // Unconfirmed warnings refuse without an error. Only the ok/cancel question is asked, and the
    // test answers it with no.
    QTest::newRow("warnings not confirmed") << "warnings"
                                            << "";
    // Row 2 of the positions is Формовщик. The staff cell holds 2,5 with a comma, and the message
    // quotes that text and row.
    QTest::newRow("staff count no number")
        << "staff"
        << "Позиции шт. расписания, строка 2: в графе \"Численность по штатному расписанию\" должно быть число, а "
           "не \"2,5\". Подразделение не сохранено.";
    // Row 3 of the name list is Петров's added period.
    QTest::newRow("hours no number") << "hours"
                                     << "Поименный список, строка 3: в графе \"Часы\" должно быть число, а не "
                                        "\"шесть\". Подразделение не сохранено.";
    QTest::newRow("actual time not whole") << "factMH"
                                           << "Поименный список, строка 1: в графе \"Месяцев или часов (прыжков)\" "
                                              "должно быть число, а не \"1.5\". Подразделение не сохранено.";
    // A stored subdivision with the same number and section already exists in the list.
    QTest::newRow("number and section used")
        << "duplicate"
        << "Запись о подразделении с таким номером и таким участком уже существует!";
    QTest::newRow("card date") << "date"
                               << "Вы неверно заполнили дату аттестации рабочих мест!";
}

void TestEditorSave::refusals()
{
    QFETCH(QString, cause);
    QFETCH(QString, message);
    Fixture f;
    f.fill();
    // Each cause only prepares state. The save and every assertion after it are shared by all
    // rows.
    if (cause == QStringLiteral("errors"))
        f.checks.errors = 1;
    if (cause == QStringLiteral("errors off")) {
        f.checks.errors = 1;
        f.ed.options().checkBeforeSave = false;
    }
    if (cause == QStringLiteral("warnings")) {
        f.checks.warnings = 2;
        // The scripted answer to the single confirmation is no.
        f.ui.confirmations = {false};
    }
    if (cause == QStringLiteral("staff"))
        f.ed.positions().setCell(2, PosCol::Staff, QStringLiteral("2,5"));
    if (cause == QStringLiteral("hours"))
        f.ed.nameList().setCell(3, NlCol::Hours, QStringLiteral("шесть"));
    if (cause == QStringLiteral("factMH"))
        f.ed.nameList().setCell(1, NlCol::FactMH, QStringLiteral("1.5"));
    if (cause == QStringLiteral("duplicate"))
        dbExec(QStringLiteral("INSERT INTO Subdivision (list_id, num, sectionName) VALUES (?, '5', 'Цех ''А''')"),
               {f.list.list_id});
    if (cause == QStringLiteral("date"))
        f.ed.setCardField(CardField::Attest, QStringLiteral("01.01.1900"));
    // Every cause must make the save return false.
    QVERIFY(!f.ed.saving().save());
    QCOMPARE(f.ui.texts("error"), message.isEmpty() ? QStringList() : QStringList{message});
    // Only the warnings case asks for confirmation, and the question text is fixed.
    if (cause == QStringLiteral("warnings"))
        QCOMPARE(f.ui.texts("okcancel"), QStringList{"Сохранить несмотря на наличие предупреждений?"});
    // A refused save writes nothing to the logged tables. The editor keeps the new-subdivision id
    // -1 and needUpdate false, so a later save still inserts.
    QCOMPARE(writes(), QStringList());
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Subdivision")), cause == QStringLiteral("duplicate") ? 1 : 0);
    QCOMPARE(f.ed.options().currSubdiv_id, -1);
    QVERIFY(!f.ed.saving().needUpdate);
}

void TestEditorSave::basisSlots()
{
    // Tracks how the three basis slots of a stored position map to basis records across edits.
    Fixture f;
    f.fill();
    QVERIFY(f.ed.saving().save());
    // Position 2 holds 27-1', 27-ПД, "" : becomes 27-1, "", 27-2.
    const TDBData before = *f.ed.positions().data(2);
    f.ed.setCell(GridKind::Positions, 2, PosCol::Basis1, QStringLiteral("27-1"));
    f.ed.setCell(GridKind::Positions, 2, PosCol::Basis2, QString());
    f.ed.setCell(GridKind::Positions, 2, PosCol::Basis3, QStringLiteral("27-2"));
    QVERIFY(f.ed.saving().save());
    const TDBData &after = *f.ed.positions().data(2);
    // Slot 1 only changed its text, so its record keeps its key and is renamed in place.
    QCOMPARE(after.privbasis_id[0], before.privbasis_id[0]); // renamed in place
    // Slot 2 was cleared, so its record is deleted and the slot's key goes back to -1.
    QCOMPARE(after.privbasis_id[1], -1);                     // its record deleted
    // Slot 3 gets a new record, whose key is greater than the old slot 2 key.
    QVERIFY(after.privbasis_id[2] > before.privbasis_id[1]); // a new record
    // Key order lists the renamed 27-1 first, then the new 27-2.
    QCOMPARE(f.basesOf("position_id", after.id), (QStringList{"27-1", "27-2"}));

    // One basis in two slots is two records; clearing one leaves the other.
    f.ed.setCell(GridKind::Positions, 2, PosCol::Basis2, QStringLiteral("27-2"));
    QVERIFY(f.ed.saving().save());
    QCOMPARE(f.basesOf("position_id", after.id), (QStringList{"27-1", "27-2", "27-2"}));
    // Clearing slot 3 deletes only that slot's record. The record of slot 2 with the same name
    // remains.
    f.ed.setCell(GridKind::Positions, 2, PosCol::Basis3, QString());
    QVERIFY(f.ed.saving().save());
    QCOMPARE(f.basesOf("position_id", after.id), (QStringList{"27-1", "27-2"}));
    // After reload the remaining names sit in slots 1 and 2 and slot 3 is empty.
    QCOMPARE(f.reload().pos[1].basis, (std::array<QString, 3>{"27-1", "27-2", ""}));
}

void TestEditorSave::storedForms()
{
    // Checks the stored form of special cell texts: a star marker, empty date masks, and blank
    // numbers.
    Fixture f;
    f.fill();
    auto &pos = f.ed.positions();
    auto &nl = f.ed.nameList();
    // A trailing star is dropped from the tariff, so ДТ* is stored as ДТ and a lone star as empty
    // text.
    pos.setCell(1, PosCol::DopTariff, QStringLiteral("ДТ*"));
    pos.setCell(2, PosCol::DopTariff, QStringLiteral("*"));
    // A date cell holding only the mask's points is stored as empty text.
    pos.setCell(1, PosCol::EndDate, QStringLiteral(".."));
    nl.setCell(1, NlCol::DopTariff, QStringLiteral("ДТ*"));
    nl.setCell(1, NlCol::UtClass, QStringLiteral("*"));
    nl.setCell(1, NlCol::EndDate, QStringLiteral("  .  .    "));
    nl.setCell(1, NlCol::PensionDate, QStringLiteral(".."));
    // Row 2 is Петров's employee row. Its factMH of 3 is the only factMH filled in.
    nl.setCell(2, NlCol::FactMH, QStringLiteral("3"));
    QVERIFY(f.ed.saving().save());
    QCOMPARE(dbScalar(QStringLiteral("SELECT dopTariff FROM ListPos WHERE profession='Литейщик'")).toString(),
             QStringLiteral("ДТ"));
    QCOMPARE(dbScalar(QStringLiteral("SELECT dopTariff FROM ListPos WHERE profession='Формовщик'")).toString(),
             QString());
    QCOMPARE(dbScalar(QStringLiteral("SELECT enddate FROM ListPos WHERE profession='Литейщик'")).toString(), QString());
    QSqlQuery q =
        dbExec(QStringLiteral("SELECT w.dopTariff, w.utClass, w.endDate, e.pensionDate, w.factMH, w.factDM "
                              "FROM WorkPeriod w JOIN Employee e ON e.empl_id=w.empl_id WHERE e.fam='Иванов'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("ДТ"));
    QCOMPARE(q.value(1).toString(), QString());
    QCOMPARE(q.value(2).toString(), QString());
    // Empty but not NULL: an empty date and a missing date are stored differently.
    QVERIFY(!q.value(2).isNull());
    QCOMPARE(q.value(3).toString(), QString());
    // Иванов's factMH and factDM were never filled, so both are stored as NULL.
    QVERIFY(q.value(4).isNull());
    QVERIFY(q.value(5).isNull());
    // count() returns the factMH value here. Only Петров's period from row 2 has one, so the
    // result is 3.
    QCOMPARE(count(QStringLiteral("SELECT factMH FROM WorkPeriod w JOIN Employee e ON e.empl_id=w.empl_id "
                                  "WHERE e.fam='Петров' AND w.factMH IS NOT NULL")),
             3);
    // The empty navigation period keeps the empty mask.
    QCOMPARE(dbScalar(QStringLiteral("SELECT nav1Beg FROM Subdivision")).toString(), QStringLiteral("  .  .    "));
}

// The check status of a position belongs to the list check: a save from the editor writes the
// row's other fields and leaves the status as it was stored.
void TestEditorSave::checkStatusIsNotTheEditors()
{
    Fixture f;
    f.fill();
    QVERIFY(f.ed.saving().save());
    // Both positions are marked directly in the database after the first save.
    dbExec(QStringLiteral("UPDATE ListPos SET checkStatus='Проверено'"));
    // Only row 1 is edited, so only row 1 is updated on the next save.
    f.ed.setCell(GridKind::Positions, 1, PosCol::Docs, QStringLiteral("Приказ № 7"));
    f.ed.setCell(GridKind::Positions, 1, PosCol::Discr, QStringLiteral("Заливка форм"));
    QVERIFY(f.ed.saving().save());
    // Both rows keep the status, including the updated row 1.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM ListPos WHERE checkStatus='Проверено'")), 2);
    // The edited fields of row 1 did reach the database in the same update.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM ListPos WHERE profession='Литейщик' AND docs='Приказ № 7' "
                                  "AND discription='Заливка форм'")),
             1);
}

void TestEditorSave::failureLeavesNothingAndKeepsKeys()
{
    // A write fails partway through a save. Nothing may remain stored, and the editor's rows must
    // stay unsaved so that a retry inserts them.
    Fixture f;
    f.fill();
    // A refusal named fail_second is set on inserts into ListPos whose profession is Формовщик,
    // the second position. Its message must reach the user.
    refuseWrites(QStringLiteral("fail_second"), QStringLiteral("INSERT"), QStringLiteral("ListPos"),
                 QStringLiteral("сбой записи"), QStringLiteral("NEW.profession='Формовщик'"));
    QVERIFY(!f.ed.saving().save());
    QVERIFY(f.ui.texts("error").value(0).contains(QStringLiteral("сбой записи")));
    // The Subdivision row and the first position's row are gone too, so the whole save is undone.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Subdivision")), 0);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM ListPos")), 0);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM PrivilegeBasis")), 0);
    // The editor holds no key from the undone save. If it did, the retry would update rows that do
    // not exist instead of inserting them.
    QCOMPARE(f.ed.options().currSubdiv_id, -1);
    QCOMPARE(f.ed.positions().data(1)->id, -1);
    QCOMPARE(f.ed.positions().data(1)->privbasis_id[0], -1);
    QCOMPARE(f.ed.nameList().data(1)->id, -1);
    QCOMPARE(f.ed.nameList().data(1)->period_id, -1);
    QVERIFY(!f.ed.saving().needUpdate);

    // With the refusal removed, the same editor's save stores everything as new.
    stopRefusing(QStringLiteral("fail_second"), QStringLiteral("ListPos"));
    QVERIFY(f.ed.saving().save());
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Subdivision")), 1);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM ListPos")), 2);
    // Three position bases: one on Литейщик and two on Формовщик.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM PrivilegeBasis WHERE position_id IS NOT NULL")), 3);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Employee")), 3);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM WorkPeriod")), 4);
}

void TestEditorSave::deletesAreNotReplayed()
{
    // A saved deletion must not be applied again by later saves.
    Fixture f;
    f.fill();
    QVERIFY(f.ed.saving().save());
    // Delete the position with the highest key, save, add one (which may take that key), save twice.
    QVERIFY(f.ed.deleteRows(GridKind::Positions, 2));
    QVERIFY(f.ed.saving().save());
    // The pending position deletions are emptied once the save that executed them succeeds.
    QVERIFY(f.ed.saving().posDeleted.empty());
    // A new position takes row 2 and may receive the freed key.
    f.pos(2, QStringLiteral("Стерженщик"), {"27-2", "", ""}, QString());
    QVERIFY(f.ed.saving().save());
    // A second save follows. If the old deletion were replayed, it could remove the new row by
    // that key.
    QVERIFY(f.ed.saving().save());
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM ListPos WHERE profession='Стерженщик'")), 1);
    // The new position's single basis record is stored under its key.
    QCOMPARE(f.basesOf("position_id", f.ed.positions().data(2)->id), QStringList{"27-2"});
}

void TestEditorSave::deletedEmployeeTakesHisPeriods()
{
    // Deleting an employee row removes his periods and their basis records with him.
    Fixture f;
    f.fill();
    QVERIFY(f.ed.saving().save());
    // Deleting row 2 also takes Петров's period on row 3.
    QVERIFY(f.ed.deleteRows(GridKind::NameList, 2)); // Петров with his second period
    QVERIFY(f.ed.saving().save());
    // Two employees and two periods remain, belonging to Иванов and Сидоров.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Employee")), 2);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM WorkPeriod")), 2);
    // No basis record still points at a period that no longer exists.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM PrivilegeBasis WHERE period_id IS NOT NULL AND period_id NOT "
                                  "IN (SELECT period_id FROM WorkPeriod)")),
             0);
    QCOMPARE(f.reload().empl.size(), size_t(2));
}

// A stored period is updated without its employee column while it stays with its employee, and
// with it when the request gives it another one: either way one update of the row, and the
// period ends up with the employee of the request.
void TestEditorSave::periodKeepsOrChangesItsEmployee()
{
    // The store is called directly with a hand-built request, bypassing the editor.
    Fixture f;
    f.fill();
    QVERIFY(f.ed.saving().save());
    // Discards the log of the editor's first save.
    writes();
    // count() reads the single key value.
    const int ivanov = count(QStringLiteral("SELECT empl_id FROM Employee WHERE fam='Иванов'"));
    const int sidorov = count(QStringLiteral("SELECT empl_id FROM Employee WHERE fam='Сидоров'"));
    // Иванов has exactly one period, so this is its key.
    const int period = count(QStringLiteral("SELECT period_id FROM WorkPeriod WHERE empl_id=?"), {ivanov});
    // Builds a request holding the card and one period row for the stored period, assigned to the
    // given employee. Version is the subdivision's current stored value.
    auto save = [&](int employee, const QString &comment) {
        SubdivStore::SaveRequest req;
        req.subdiv.subdiv_id = f.ed.options().currSubdiv_id;
        req.subdiv.list_id = f.list.list_id;
        // The version comes from the stored row, so the request carries the value the database
        // holds right now.
        req.subdiv.version =
            count(QStringLiteral("SELECT version FROM Subdivision WHERE subdiv_id=?"), {f.ed.options().currSubdiv_id});
        req.subdiv.num = QStringLiteral("5");
        req.subdiv.name = QStringLiteral("Литейный цех");
        req.subdiv.sectionName = QStringLiteral("Цех 'А'");
        SubdivStore::PeriodRow w;
        w.work.period_id = period;
        w.empl_id = employee;
        w.work.period.fBeg = QStringLiteral("01.01.2023");
        w.work.post_staff = QStringLiteral("Литейщик");
        w.work.comment = comment;
        req.periods.push_back(w);
        // The result is not checked. The write log and the stored rows show the outcome.
        SubdivStore::saveSubdivision(req);
    };
    save(ivanov, QStringLiteral("остался"));
    // The only logged write is one update of the period. No Employee row is touched.
    QCOMPARE(writes(), QStringList{"UPDATE WorkPeriod"});
    QCOMPARE(count(QStringLiteral("SELECT empl_id FROM WorkPeriod WHERE period_id=? AND comment='остался'"), {period}),
             ivanov);
    // The same period now goes to Сидоров.
    save(sidorov, QStringLiteral("перешел"));
    // Moving the period is still a single update of the same row, not a delete and insert.
    QCOMPARE(writes(), QStringList{"UPDATE WorkPeriod"});
    QCOMPARE(count(QStringLiteral("SELECT empl_id FROM WorkPeriod WHERE period_id=? AND comment='перешел'"), {period}),
             sidorov);
    // Сидоров now has his own period plus the moved one.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM WorkPeriod WHERE empl_id=?"), {sidorov}), 2);
}

namespace {

// Every stored row of the subdivision tables, keys included, in one comparable text.
QStringList storedRows()
{
    // Turns every row of the five subdivision tables into one text line. Two snapshots are equal
    // only if the stored content, keys included, is equal.
    QStringList out;
    // Fixed table order and key order within each table make the snapshot deterministic.
    for (const char *sql :
         {"SELECT * FROM Subdivision ORDER BY subdiv_id", "SELECT * FROM ListPos ORDER BY position_id",
          "SELECT * FROM Employee ORDER BY empl_id", "SELECT * FROM WorkPeriod ORDER BY period_id",
          "SELECT * FROM PrivilegeBasis ORDER BY privBasis_id"}) {
        QSqlQuery q = dbExec(QString::fromLatin1(sql));
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i)
                // The row version counts the saves; it is not data.
                if (q.record().fieldName(i) != QLatin1String("version"))
                    row << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
            // Fields are joined with |, one line per row.
            out << row.join(QLatin1Char('|'));
        }
    }
    return out;
}

} // namespace

void TestEditorSave::openingChangesNothingStored_data()
{
    // All four combinations of automatic tariff on or off, and opening another subdivision first
    // or not.
    QTest::addColumn<bool>("autoDT");
    QTest::addColumn<bool>("otherFirst");
    QTest::newRow("auto tariff, first opening") << true << false;
    QTest::newRow("auto tariff, after another subdivision") << true << true;
    QTest::newRow("no auto tariff, first opening") << false << false;
    QTest::newRow("no auto tariff, after another subdivision") << false << true;
}

// A subdivision opened and saved untouched keeps every stored value: the working-conditions class
// of a period is derived from the positions of that subdivision, never from a post list that is
// empty or left from the subdivision opened before.
void TestEditorSave::openingChangesNothingStored()
{
    QFETCH(bool, autoDT);
    QFETCH(bool, otherFirst);
    // Two subdivisions are saved from the fixture's editor. A second editor then opens and saves
    // one of them untouched.
    Fixture f;
    // Subdivision 1: a roller with the additional tariff and class В3.1, one employee in that post.
    f.ed.setCardField(CardField::Num, QStringLiteral("1"));
    f.ed.setCardField(CardField::Name, QStringLiteral("Прокатный цех"));
    f.pos(1, QStringLiteral("Вальцовщик"), {"T1", "", ""}, QString());
    f.ed.setCell(GridKind::Positions, 1, PosCol::DopTariff, QStringLiteral("ДТ"));
    f.ed.setCell(GridKind::Positions, 1, PosCol::UtClass, QStringLiteral("В3.1"));
    f.empl(QStringLiteral("112-233-445 95"), QStringLiteral("Иванов"), QStringLiteral("Вальцовщик"));
    f.ed.setCell(GridKind::NameList, 1, NlCol::Basis1, QStringLiteral("T1"));
    f.ed.setCell(GridKind::NameList, 1, NlCol::DopTariff, QStringLiteral("ДТ"));
    f.ed.setCell(GridKind::NameList, 1, NlCol::UtClass, QStringLiteral("В3.1"));
    // The id of subdivision 1 is kept to reopen it later.
    QVERIFY(f.ed.saving().save());
    const int rolling = f.ed.options().currSubdiv_id;
    // Subdivision 2: other professions only.
    EditorOptions options = EditorOptions::forList(f.list, -1);
    f.ed.open(f.list, options);
    f.ed.setCardField(CardField::Num, QStringLiteral("2"));
    f.ed.setCardField(CardField::Name, QStringLiteral("Склад"));
    f.pos(1, QStringLiteral("Кладовщик"), {"T4", "", ""}, QString());
    f.empl(QStringLiteral("112-233-445 96"), QStringLiteral("Петров"), QStringLiteral("Кладовщик"));
    QVERIFY(f.ed.saving().save());
    const int store = f.ed.options().currSubdiv_id;
    // Snapshot after both saves, the reference for every later comparison.
    const QStringList before = storedRows();
    // The snapshot must contain В3.1, otherwise comparing snapshots would not test the class at
    // all.
    QVERIFY2(before.join('\n').contains(QStringLiteral("В3.1")), qPrintable(before.join('\n')));

    // A separate editor opens the stored subdivisions, as a fresh session would.
    ScriptedUi ui;
    SilentProgress progress;
    RecordingChecks checks;
    TSubdivisionEditor ed{ui, progress, testClassifiers()};
    ed.setChecks(&checks);
    // With otherFirst, the store subdivision is opened first, so its positions were loaded before
    // subdivision 1 opens.
    if (otherFirst) {
        options = EditorOptions::forList(f.list, store);
        options.autoDT = autoDT;
        ed.open(f.list, options);
    }
    options = EditorOptions::forList(f.list, rolling);
    options.autoDT = autoDT;
    ed.open(f.list, options);
    // The period shows the stored class right after opening.
    QCOMPARE(ed.nameList().cell(1, NlCol::UtClass), QStringLiteral("В3.1"));
    QVERIFY(ed.saving().save());
    // Returns an empty string when nothing changed. Otherwise it returns both snapshots, separated
    // by ---, for the failure message.
    auto same = [&before] {
        const QStringList now = storedRows();
        return now == before ? QString() : before.join('\n') + QStringLiteral("\n---\n") + now.join('\n');
    };
    QVERIFY2(same().isEmpty(), qPrintable(same()));
    // And once more, now that the editor has saved it.
    options = EditorOptions::forList(f.list, rolling);
    options.autoDT = autoDT;
    ed.open(f.list, options);
    QVERIFY(ed.saving().save());
    QVERIFY2(same().isEmpty(), qPrintable(same()));
}

SOMRAT_TEST_GUILESS_MAIN(TestEditorSave)
#include "tst_editorsave.moc"
