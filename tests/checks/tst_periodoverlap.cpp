#include "checks/editorchecks.h"
#include "checks/xmltest.h"
#include "db/cardstore.h"
#include "db/database.h"
#include "db/liststore.h"
#include "editor/subdivisioneditor.h"
#include "model/basisrules.h"

#include "storedlists.h"
#include "testhome.h"
#include "testmain.h"

#include <QFile>
#include <QtTest>

#include <memory>

using namespace checks;

// Work periods of one employee that share a day, and one insurance number under two names in two
// subdivisions: in the editor as the user types and in the check of the whole list.
namespace {

const QString N2 = QStringLiteral("Поименный список, строка 2: ");
const QString kOverlap = QStringLiteral("пересекается");
const QString kOtherJob = QStringLiteral(" (другие профессия, код по спискам или основания льготы)");

// The clean subdivision of the check fixture (a first-quarter 2023 list): positions "Токарь" (27-1,
// 1010100а) and "Матрос" (27-9), one employee with one period.
TTheList cleanSubdivisionList()
{
    TTheList org = fixtureList(QStringLiteral("check-list.json"));
    org.subdiv.resize(1);
    // No heating season: the list has no errors of its own.
    org.ot1beg.clear();
    org.ot1end.clear();
    org.ot2beg.clear();
    org.ot2end.clear();
    return org;
}

// A list stored for one test, deleted at its end whatever happens.
struct StoredList {
    TTheList &org;
    explicit StoredList(TTheList &o) : org(o)
    {
        SilentProgress progress;
        saveListToDB(org, QStringLiteral("Сохранение"), progress);
    }
    ~StoredList() { deleteList(org.list_id); }
};

TWorkPeriod periodAs(const TWorkPeriod &proto, const QString &beg, const QString &end, const QString &post)
{
    TWorkPeriod w = proto;
    w.period = TPeriod(beg, end);
    if (post == QStringLiteral("Матрос")) {
        w.post = w.post_staff = post;
        w.basis = {QStringLiteral("27-9"), QString(), QString()};
        w.list12.clear();
    }
    return w;
}

QStringList matching(const QStringList &lines, const QString &part)
{
    return lines.filter(part);
}

QStringList captions(const ErrorList &l)
{
    QStringList r;
    for (int i = 0; i < l.size(); ++i)
        r << l.at(i).caption;
    return r;
}

// The editor over a stored subdivision, checking on, as the window has it.
struct OpenEditor {
    ScriptedUi ui;
    SilentProgress progress;
    TSubdivisionEditor editor{ui, progress};
    TTestChecks engine;

    OpenEditor(int listId, int subdivId)
    {
        editor.setChecks(&engine);
        TTheList org;
        loadWholeList(listId, org, progress);
        EditorOptions options = EditorOptions::forList(org, subdivId);
        options.checkBeforeSave = true;
        editor.open(org, options);
    }
    QStringList overlaps() { return matching(captions(engine.errorList()), kOverlap); }
};

} // namespace

class TestPeriodOverlap : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void pairs_data();
    void pairs();
    void entriesFollowTheEdits();
    void numberUnderTwoNames_data();
    void numberUnderTwoNames();

private:
    std::unique_ptr<TestHome> home;
    std::unique_ptr<TListDBModule> db;
};

void TestPeriodOverlap::initTestCase()
{
    home = std::make_unique<TestHome>();
    db = std::make_unique<TListDBModule>();
    loadBasisRules();
}

void TestPeriodOverlap::cleanupTestCase()
{
    db.reset();
}

void TestPeriodOverlap::pairs_data()
{
    QTest::addColumn<QStringList>("first");  // begin, end
    QTest::addColumn<QStringList>("second"); // begin, end, profession
    QTest::addColumn<QString>("expected");   // the overlap entry of row 2, empty for none

    QTest::newRow("same profession overlapping")
        << QStringList{"01.01.2023", "28.02.2023"} << QStringList{"01.02.2023", "31.03.2023", "Токарь"}
        << "Период работы 01.02.2023-31.03.2023 пересекается с периодом в строке 1";
    QTest::newRow("sharing the last day")
        << QStringList{"01.01.2023", "01.02.2023"} << QStringList{"01.02.2023", "31.03.2023", "Токарь"}
        << "Период работы 01.02.2023-31.03.2023 пересекается с периодом в строке 1";
    QTest::newRow("another profession overlapping")
        << QStringList{"01.01.2023", "28.02.2023"} << QStringList{"01.02.2023", "31.03.2023", "Матрос"}
        << "[Предупреждение] Период работы 01.02.2023-31.03.2023 пересекается с периодом в строке 1" + kOtherJob;
    QTest::newRow("touching") << QStringList{"01.01.2023", "31.01.2023"}
                              << QStringList{"01.02.2023", "31.03.2023", "Токарь"} << QString();
    // An open end lasts to the end of the reporting period.
    QTest::newRow("second open-ended") << QStringList{"01.01.2023", "31.03.2023"}
                                       << QStringList{"01.03.2023", "", "Токарь"}
                                       << "Период работы 01.03.2023-31.03.2023 пересекается с периодом в строке 1";
    QTest::newRow("first open-ended") << QStringList{"01.01.2023", ""}
                                      << QStringList{"01.03.2023", "15.03.2023", "Токарь"}
                                      << "Период работы 01.03.2023-15.03.2023 пересекается с периодом в строке 1";
    QTest::newRow("one inside the other")
        << QStringList{"01.01.2023", "31.03.2023"} << QStringList{"01.02.2023", "28.02.2023", "Токарь"}
        << "Период работы 01.02.2023-28.02.2023 пересекается с периодом в строке 1";
}

void TestPeriodOverlap::pairs()
{
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    QFETCH(QString, expected);
    TTheList org = cleanSubdivisionList();
    TEmployee &e = org.subdiv[0].empl[0];
    const TWorkPeriod proto = e.workPeriod[0];
    e.workPeriod = {periodAs(proto, first[0], first[1], proto.post), periodAs(proto, second[0], second[1], second[2])};
    const StoredList stored(org);
    SilentProgress progress;
    const QStringList want = expected.isEmpty() ? QStringList() : QStringList{N2 + expected};

    const ListCheckResult r = XMLTest(org.list_id, progress, true);
    QVERIFY(r.cardOk());
    QStringList lines = matching(r.lines, kOverlap);
    for (QString &l : lines)
        l.remove(0, 2); // "- "
    QCOMPARE(lines, want);
    // An overlap of the same job is an error: the list is not written to a file.
    if (!expected.isEmpty() && !expected.startsWith(QStringLiteral("[")))
        QVERIFY(r.hasErrors());

    {
        OpenEditor ed(org.list_id, org.subdiv[0].subdiv_id);
        QCOMPARE(ed.overlaps(), want);
        // Typed afresh: the dates gone take the entry with them, typed again they bring it back.
        ed.editor.setCell(GridKind::NameList, 2, NlCol::BegDate, QString());
        ed.editor.setCell(GridKind::NameList, 2, NlCol::EndDate, QString());
        QCOMPARE(ed.overlaps(), QStringList());
        ed.editor.setCell(GridKind::NameList, 2, NlCol::BegDate, second[0]);
        ed.editor.setCell(GridKind::NameList, 2, NlCol::EndDate, second[1]);
        QCOMPARE(ed.overlaps(), want);
        if (expected.isEmpty())
            QVERIFY(ed.editor.saving().save());
        else if (!expected.startsWith(QStringLiteral("[")))
            QVERIFY(!ed.editor.saving().save());
    }
}

// The user adds a second period: the overlap shows as its begin is typed (its end still open), as a
// warning until its profession, basis and code are those of the first, an error then, a warning
// again with another basis, and goes when the periods part or the other one is deleted.
void TestPeriodOverlap::entriesFollowTheEdits()
{
    TTheList org = cleanSubdivisionList();
    TEmployee &e = org.subdiv[0].empl[0];
    e.workPeriod[0].period = TPeriod(QStringLiteral("01.01.2023"), QStringLiteral("28.02.2023"));
    const StoredList stored(org);
    {
        OpenEditor ed(org.list_id, org.subdiv[0].subdiv_id);
        TSubdivisionEditor &editor = ed.editor;
        QCOMPARE(ed.overlaps(), QStringList());
        QCOMPARE(editor.addPeriod(1), 2);
        // Its begin typed, its end still open: another job as long as it has no profession.
        editor.setCell(GridKind::NameList, 2, NlCol::BegDate, QStringLiteral("01.02.2023"));
        const QString open = N2 + "Период работы 01.02.2023-31.03.2023 пересекается с периодом в строке 1";
        QCOMPARE(ed.overlaps(), QStringList{N2 +
                                            "[Предупреждение] Период работы 01.02.2023-31.03.2023 пересекается "
                                            "с периодом в строке 1" +
                                            kOtherJob});
        // The profession, the basis and the list code of the first period make it the same job.
        editor.setCell(GridKind::NameList, 2, NlCol::PostStaff, QStringLiteral("Токарь"));
        editor.setCell(GridKind::NameList, 2, NlCol::Basis1, QStringLiteral("27-1"));
        QVERIFY(ed.overlaps().value(0).contains(kOtherJob));
        editor.setCell(GridKind::NameList, 2, NlCol::List12, QStringLiteral("1010100а"));
        QCOMPARE(ed.overlaps(), QStringList{open});
        QVERIFY(ed.engine.errorList().errorCount() > 0);
        editor.setCell(GridKind::NameList, 2, NlCol::Basis1, QStringLiteral("27-2"));
        QCOMPARE(ed.overlaps(),
                 QStringList{N2 +
                             "[Предупреждение] Период работы 01.02.2023-31.03.2023 пересекается с периодом в "
                             "строке 1" +
                             kOtherJob});
        editor.setCell(GridKind::NameList, 2, NlCol::Basis1, QStringLiteral("27-1"));
        QCOMPARE(ed.overlaps(), QStringList{open});
        // The first period moved away: the entry on the second one goes too.
        editor.setCell(GridKind::NameList, 1, NlCol::EndDate, QStringLiteral("31.01.2023"));
        QCOMPARE(ed.overlaps(), QStringList());
        // A third period inside the second.
        QCOMPARE(editor.addPeriod(2), 3);
        editor.setCell(GridKind::NameList, 3, NlCol::BegDate, QStringLiteral("05.02.2023"));
        editor.setCell(GridKind::NameList, 3, NlCol::EndDate, QStringLiteral("28.02.2023"));
        for (const auto &[column, text] : {std::pair{NlCol::PostStaff, "Токарь"}, std::pair{NlCol::Basis1, "27-1"},
                                           std::pair{NlCol::List12, "1010100а"}})
            editor.setCell(GridKind::NameList, 3, column, QString::fromUtf8(text));
        const QString third = QStringLiteral("Период работы 05.02.2023-28.02.2023 пересекается с периодом в строке ");
        QCOMPARE(ed.overlaps(), QStringList{"Поименный список, строка 3: " + third + "2"});
        // A row added above: the entry names the rows the periods stand on now.
        QCOMPARE(editor.addPeriod(1), 2);
        QCOMPARE(ed.overlaps(), QStringList{"Поименный список, строка 4: " + third + "3"});
        QVERIFY(editor.deleteRows(GridKind::NameList, 2));
        QCOMPARE(ed.overlaps(), QStringList{"Поименный список, строка 3: " + third + "2"});
        // The period it overlapped deleted: nothing overlaps any more.
        QVERIFY(editor.deleteRows(GridKind::NameList, 2));
        QCOMPARE(ed.overlaps(), QStringList());
    }
}

void TestPeriodOverlap::numberUnderTwoNames_data()
{
    QTest::addColumn<QStringList>("other"); // surname, name, patronymic in the second subdivision
    QTest::addColumn<bool>("warned");
    QTest::newRow("another surname") << QStringList{"Петров", "Иван", ""} << true;
    QTest::newRow("another patronymic") << QStringList{"Иванов", "Иван", "Ильич"} << true;
    QTest::newRow("the same name") << QStringList{"Иванов", "Иван", ""} << false;
    QTest::newRow("letter case and blanks") << QStringList{" ИВАНОВ ", "иван", " "} << false;
}

void TestPeriodOverlap::numberUnderTwoNames()
{
    QFETCH(QStringList, other);
    QFETCH(bool, warned);
    TTheList org = cleanSubdivisionList();
    org.subdiv[0].empl[0].fam = QStringLiteral("Иванов");
    TSubdivision second = org.subdiv[0];
    second.num = QStringLiteral("3");
    second.name = QStringLiteral("Склад");
    second.empl[0].fam = other[0];
    second.empl[0].nam = other[1];
    second.empl[0].ot = other[2];
    org.subdiv.push_back(second);
    const StoredList stored(org);
    SilentProgress progress;
    const ListCheckResult r = XMLTest(org.list_id, progress, true);
    QVERIFY(r.cardOk());
    const QStringList lines = matching(r.lines, QStringLiteral("Страховой номер"));
    if (warned) {
        QStringList names = other;
        names.removeAll(QString());
        QCOMPARE(lines, QStringList{"- [Предупреждение] Страховой номер \"112-233-445 95\" указан в подразделении № 1 "
                                    "\"Кузнечный цех\" для работника \"Иванов Иван\", а в подразделении № 3 \"Склад\" "
                                    "для работника \"" +
                                    names.join(' ') + "\""});
        // About the list as a whole: under its own heading after every subdivision's lines, not under
        // the subdivision that came last.
        const qsizetype heading = r.lines.indexOf(kWholeListHeading);
        QVERIFY2(heading >= 0 && heading == r.lines.indexOf(lines[0]) - 1, qPrintable(r.lines.join('\n')));
        for (qsizetype i = heading; i < r.lines.size(); ++i)
            QVERIFY(!r.lines[i].startsWith(QStringLiteral("Подразделение")));
        // A warning: the list is still written.
        QVERIFY(!r.hasErrors());
    } else {
        QCOMPARE(lines, QStringList());
    }
}

SOMRAT_TEST_GUILESS_MAIN(TestPeriodOverlap)
#include "tst_periodoverlap.moc"
