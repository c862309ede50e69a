// The name list of the headless editor: rows of employees and their periods, the post list built
// from the positions, the consistency with the positions, the period update and the search.

#include "editor/namelistrows.h"
#include "editortesting.h"
#include "testmain.h"

#include <QtTest>

namespace {

struct Fixture {
    ScriptedUi ui;
    SilentProgress progress;
    RecordingChecks checks;
    // Members are built in declaration order, so ui, progress and checks already exist when ed is
    // given references to them; moving ed above them would hand it unbuilt objects.
    TSubdivisionEditor ed{ui, progress, testClassifiers()};

    Fixture()
    {
        // Every test gets its own editor, opened on list 1 for 2023 with period 12, marked
        // original, and bound to the whole of 2023.
        TTheList list;
        list.list_id = 1;
        list.year = QStringLiteral("2023");
        list.period = 12;
        EditorOptions options;
        // This bound period is what updatePeriods carries old periods into (a period ending
        // 31.12.2022 becomes 01.01.2023 to 31.12.2023), and its dates appear in that method's
        // question.
        options.boundPeriod = TPeriod(QStringLiteral("01.01.2023"), QStringLiteral("31.12.2023"));
        options.isOriginal = true;
        // The checks are attached before open, so calls.size() counts every report the editor
        // makes from opening on.
        ed.setChecks(&checks);
        ed.open(list, options);
    }
    // A position row: profession, bases, list code, classes, condition.
    void position(const QString &prof, const QStringList &bases, const QString &code = QString(),
                  const QString &classes = QString(), const QString &cond = QString())
    {
        // Each call types into the positions grid's trailing entry row, so successive calls give
        // successive positions.
        const int r = ed.positions().trailingRow();
        ed.setCell(GridKind::Positions, r, PosCol::Proff, prof);
        // The bases fill Basis1, Basis1 + 1 and so on; callers here pass one or two.
        for (int i = 0; i < bases.size(); ++i)
            ed.setCell(GridKind::Positions, r, PosCol::Basis1 + i, bases[i]);
        ed.setCell(GridKind::Positions, r, PosCol::List12, code);
        // The tariff goes straight into the grid rather than through the editor's setCell: "ДТ"
        // when classes are given, empty otherwise, which is why the Слесарь positions below yield
        // no tariff.
        ed.positions().setCell(r, PosCol::DopTariff, classes.isEmpty() ? QString() : QStringLiteral("ДТ"));
        // Several classes go in one cell separated by "; ", as in "В3.1; О4", and each becomes its
        // own post-list line.
        ed.setCell(GridKind::Positions, r, PosCol::UtClass, classes);
        ed.setCell(GridKind::Positions, r, PosCol::TerrCond, cond);
    }
    // An employee typed into the entry row; returns his row.
    int employee(const QString &fam)
    {
        // The surname and begin date 01.01.2023 are typed into the name list's trailing row, which
        // turns it into the new employee's row.
        const int r = ed.nameList().trailingRow();
        ed.setCell(GridKind::NameList, r, NlCol::Fam, fam);
        ed.setCell(GridKind::NameList, r, NlCol::BegDate, QStringLiteral("01.01.2023"));
        return r;
    }
    // Collects one name-list column from row 1 up to but excluding the trailing entry row, so
    // empty entry rows never appear in comparisons.
    QStringList column(int c) const
    {
        QStringList out;
        for (int r = 1; r < ed.grid(GridKind::NameList).trailingRow(); ++r)
            out << ed.grid(GridKind::NameList).cell(r, c);
        return out;
    }
    // Row types in grid order: the tests below read 1 as an employee row and 2 as a period row,
    // e.g. {1, 2, 1} after one addPeriod on the first of two employees.
    QList<int> rowTypes() const
    {
        QList<int> out;
        for (int r = 1; r < ed.grid(GridKind::NameList).trailingRow(); ++r)
            out << ed.grid(GridKind::NameList).data(r)->rowType;
        return out;
    }
};

} // namespace

// Slots ending in _data fill the rows that the slot of the same name reads with QFETCH; QtTest
// runs that slot once per row, each with a fresh Fixture.
class TestNameList : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void postList();
    void takingFromPosition_data();
    void takingFromPosition();
    void choosingAPostFillsTheRow_data();
    void choosingAPostFillsTheRow();
    void consistency_data();
    void consistency();
    void rowStructure();
    void deleteEmployeeWithPeriods();
    void personalColumnsFollowTheEmployee();
    void updatePeriods_data();
    void updatePeriods();
    void search();
    void snilsSearchFormat_data();
    void snilsSearchFormat();
    void stagClearsActualTime();
    void keyFilter_data();
    void keyFilter();
};

// Runs once before every other slot, so the classifiers and the fixture tariff rules are in place
// before any Fixture builds an editor.
void TestNameList::initTestCase()
{
    testClassifiers();
    useFixtureTariffRules();
}

void TestNameList::postList()
{
    // Two different professions: plain profession names suffice and needFullPostName stays false.
    Fixture f;
    f.position(QStringLiteral("Сварщик"), {"27-2"}, QStringLiteral("23200000-19756"));
    f.position(QStringLiteral("Токарь"), {"27-1"});
    QCOMPARE(f.ed.staffSchedule().getPostList(), (QStringList{"Сварщик", "Токарь"}));
    QVERIFY(!f.ed.staffSchedule().needFullPostName);

    // The same profession with other bases: the names must say which variant is meant. A position
    // with a condition is offered with it: the variant without it only matches periods.
    f.position(QStringLiteral("Сварщик"), {"27-1", "27-ГР"}, QString(), QString(), QStringLiteral("РКС"));
    // getPostList rebuilds the list, and the repeated profession switches every line to its full
    // name, not only the repeated one.
    const QStringList full = f.ed.staffSchedule().getPostList();
    QVERIFY(f.ed.staffSchedule().needFullPostName);
    // A full name is the profession followed, in brackets and joined by commas, by the bases, list
    // code and condition that are set; empty parts are left out, as in "Токарь (27-1)".
    QCOMPARE(full, (QStringList{"Сварщик (27-2,23200000-19756)", "Токарь (27-1)", "Сварщик (27-1,27-ГР,РКС)"}));
    // The key joins profession and bases with commas but appends the condition directly to the
    // last basis, giving "27-ГРРКС".
    QCOMPARE(f.ed.staffSchedule().postList.id_name[2], QStringLiteral("Сварщик,27-1,27-ГРРКС"));
    // A query with the same bases but no condition is still reported as the same post as the
    // position that has РКС.
    QVERIFY(f.ed.staffSchedule().postList.hasTheSamePost(QStringLiteral("Сварщик"), QStringLiteral("27-1"),
                                                         QStringLiteral("27-ГР"), QString(), QString(), QString()));

    // Class variants: one line per class the position has; a period without a class still matches.
    Fixture g;
    // "В3.1; О4" splits into two lines, each ending with its class.
    g.position(QStringLiteral("Литейщик"), {"T1"}, QString(), QStringLiteral("В3.1; О4"));
    QCOMPARE(g.ed.staffSchedule().getPostList(), (QStringList{"Литейщик (T1,В3.1)", "Литейщик (T1,О4)"}));
    // ClassUT holds one class per line plus one trailing empty entry: three entries for two lines.
    QCOMPARE(g.ed.staffSchedule().postList.ClassUT, (QStringList{"В3.1", "О4", ""}));
    QVERIFY(g.ed.staffSchedule().needFullPostName);
    // T1 passed as the third basis with the first empty still matches the position whose first
    // basis is T1.
    QVERIFY(g.ed.staffSchedule().postList.hasTheSamePost(QStringLiteral("Литейщик"), QString(), QStringLiteral("T1"),
                                                         QString(), QString(), QString()));

    // One position with one class is one line, and choosing it gives the row the position's class;
    // a second position with the same values adds none.
    Fixture h;
    h.position(QStringLiteral("Сталевар"), {"27-1"}, QStringLiteral("1010300б"), QStringLiteral("В3.2"));
    // A second position with identical values adds no line, and with no other variant the single
    // name still carries its full form.
    h.position(QStringLiteral("Сталевар"), {"27-1"}, QStringLiteral("1010300б"), QStringLiteral("В3.2"));
    QCOMPARE(h.ed.staffSchedule().getPostList(), QStringList{"Сталевар (27-1,1010300б,В3.2)"});
    const int r = h.employee(QStringLiteral("Петров"));
    // Choosing the full name in PostStaff keeps only the profession in that cell and copies the
    // position's list code and class into the row.
    h.ed.setCell(GridKind::NameList, r, NlCol::PostStaff, QStringLiteral("Сталевар (27-1,1010300б,В3.2)"));
    QCOMPARE(h.ed.nameList().cell(r, NlCol::PostStaff), QStringLiteral("Сталевар"));
    QCOMPARE(h.ed.nameList().cell(r, NlCol::List12), QStringLiteral("1010300б"));
    QCOMPARE(h.ed.nameList().cell(r, NlCol::UtClass), QStringLiteral("В3.2"));
    // The row filled this way passes the staff-schedule check.
    QVERIFY(h.ed.staffSchedule().staffScheduleCheck(r).ok);
}

void TestNameList::takingFromPosition_data()
{
    // Positions: Сталевар 27-1 1010300б В3.2 ДТ; Литейщик T1 1010100а В3.1; О4 РКС;
    // Слесарь 27-2 code A and Слесарь 27-2 code B.
    QTest::addColumn<QString>("profession");
    QTest::addColumn<QStringList>("period"); // bases 1-3, list code, condition, class, tariff
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("candidates");
    // Seven empty strings, one per field in the order of the period column.
    const QStringList none(7);
    // Matching ignores letter case, and with one variant every empty field takes the position's
    // value, the tariff "ДТ" included.
    QTest::newRow("one variant: everything, letter case aside")
        << "сталевар" << none << QStringList{"27-1", "", "", "1010300б", "", "В3.2", "ДТ"} << 1;
    // A class already in the period is kept even though the position has В3.2; the empty fields
    // are still filled.
    QTest::newRow("the period's own class stays") << "Сталевар" << QStringList{"", "", "", "", "", "В3.1", ""}
                                                  << QStringList{"27-1", "", "", "1010300б", "", "В3.1", "ДТ"} << 1;
    // Литейщик yields two lines, one per class, so two candidates: the values they share are
    // taken, the class they differ in is not.
    QTest::newRow("classes differ: bases and code, no class")
        << "Литейщик" << none << QStringList{"T1", "", "", "1010100а", "РКС", "", "ДТ"} << 2;
    // The two Слесарь positions differ in list code, and nothing at all is taken, not even the
    // basis 27-2 they share.
    QTest::newRow("codes differ: nothing of them") << "Слесарь" << none << QStringList{"", "", "", "", "", "", ""} << 2;
    // A period that already has a basis or a list code is left exactly as it is, and the candidate
    // count comes back 0.
    QTest::newRow("a period with a basis keeps what it has")
        << "Сталевар" << QStringList{"27-2", "", "", "", "", "", ""} << QStringList{"27-2", "", "", "", "", "", ""}
        << 0;
    QTest::newRow("a period with a list code keeps what it has")
        << "Сталевар" << QStringList{"", "", "", "999", "", "", ""} << QStringList{"", "", "", "999", "", "", ""} << 0;
    // An unknown profession changes nothing and reports 0 candidates.
    QTest::newRow("no such position") << "Сторож" << none << none << 0;
}

// The values a period that names only its profession takes from the positions (a table's rows).
void TestNameList::takingFromPosition()
{
    QFETCH(QString, profession);
    QFETCH(QStringList, period);
    QFETCH(QStringList, after);
    QFETCH(int, candidates);
    Fixture f;
    f.position(QStringLiteral("Сталевар"), {"27-1"}, QStringLiteral("1010300б"), QStringLiteral("В3.2"));
    f.position(QStringLiteral("Литейщик"), {"T1"}, QStringLiteral("1010100а"), QStringLiteral("В3.1; О4"),
               QStringLiteral("РКС"));
    f.position(QStringLiteral("Слесарь"), {"27-2"}, QStringLiteral("A"));
    f.position(QStringLiteral("Слесарь"), {"27-2"}, QStringLiteral("B"));
    // Builds postList, which fillFromPosition reads below.
    f.ed.staffSchedule().getPostList();
    // The aggregate's field order (three bases, list code, condition, class, tariff) matches the
    // order of the data columns.
    TPostValues v{period[0], period[1], period[2], period[3], period[4], period[5], period[6]};
    // Starting from -1 shows that fillFromPosition writes the count in every case, 0 included.
    int n = -1;
    // v is changed in place; the returned value holds only what was taken.
    const TPostValues taken = f.ed.staffSchedule().postList.fillFromPosition(profession, v, &n);
    QCOMPARE((QStringList{v.basis1, v.basis2, v.basis3, v.list12, v.terrCond, v.utClass, v.dopTariff}), after);
    QCOMPARE(n, candidates);
    // What was taken is what changed.
    const QStringList got{taken.basis1,   taken.basis2,  taken.basis3,   taken.list12,
                          taken.terrCond, taken.utClass, taken.dopTariff};
    for (int i = 0; i < 7; ++i)
        QCOMPARE(got[i], period[i] == after[i] ? QString() : after[i]);
}

void TestNameList::choosingAPostFillsTheRow_data()
{
    QTest::addColumn<bool>("autoDT");
    QTest::addColumn<QString>("classBefore");
    QTest::addColumn<QString>("tariff");
    QTest::addColumn<QString>("cls");
    // The automatic tariff sets its marked value; without it the position's own tariff comes.
    QTest::newRow("automatic tariff") << true << ""
                                      << "ДТ*"
                                      << "О4";
    // Without autoDT the position's own tariff "ДТ" is copied, and an empty class takes the
    // variant's О4.
    QTest::newRow("position's tariff") << false << ""
                                       << "ДТ"
                                       << "О4";
    // A class the user gave is kept, unless the automatic tariff decides the classes.
    QTest::newRow("class kept") << false << "В3.1"
                                << "ДТ"
                                << "В3.1";
    QTest::newRow("automatic class") << true << "В3.1"
                                     << "ДТ*"
                                     << "О4";
}

void TestNameList::choosingAPostFillsTheRow()
{
    QFETCH(bool, autoDT);
    QFETCH(QString, classBefore);
    QFETCH(QString, tariff);
    QFETCH(QString, cls);
    Fixture f;
    // autoDT is set before the post is chosen, because the choice reads it.
    f.ed.options().autoDT = autoDT;
    f.position(QStringLiteral("Сварщик"), {"27-2"}, QStringLiteral("23200000-19756"));
    f.position(QStringLiteral("Сварщик"), {"T1", "27-1"}, QStringLiteral("1010100а-17541"), QStringLiteral("В3.1; О4"),
               QStringLiteral("РКС"));
    f.ed.staffSchedule().getPostList();
    // Two Сварщик positions force full names, so the text chosen below names one variant.
    QVERIFY(f.ed.staffSchedule().needFullPostName);
    const int r = f.employee(QStringLiteral("Петров"));
    // The class is written into the grid directly, so it is there before the editor reacts to the
    // post.
    f.ed.nameList().setCell(r, NlCol::UtClass, classBefore);
    // The full name of a variant gives its profession, bases, list code, condition and class.
    f.ed.setCell(GridKind::NameList, r, NlCol::Post, QStringLiteral("Сварщик (T1,27-1,1010100а-17541,РКС,О4)"));
    auto &nl = f.ed.nameList();
    // Both Post and PostStaff end up holding the bare profession.
    QCOMPARE(nl.cell(r, NlCol::Post), QStringLiteral("Сварщик"));
    QCOMPARE(nl.cell(r, NlCol::PostStaff), QStringLiteral("Сварщик"));
    QCOMPARE(nl.cell(r, NlCol::Basis1), QStringLiteral("T1"));
    QCOMPARE(nl.cell(r, NlCol::Basis2), QStringLiteral("27-1"));
    QCOMPARE(nl.cell(r, NlCol::List12), QStringLiteral("1010100а-17541"));
    QCOMPARE(nl.cell(r, NlCol::TerrCond), QStringLiteral("РКС"));
    QCOMPARE(nl.cell(r, NlCol::DopTariff), tariff);
    QCOMPARE(nl.cell(r, NlCol::UtClass), cls);
    // A text that names no position leaves the row as it is.
    f.ed.setCell(GridKind::NameList, r, NlCol::PostStaff, QStringLiteral("Сторож"));
    QCOMPARE(nl.cell(r, NlCol::Basis1), QStringLiteral("T1"));
}

void TestNameList::consistency_data()
{
    // Positions: Сварщик 27-2 code A, classes В3.1; Сварщик 27-2 27-ГР code A. The period row:
    QTest::addColumn<QString>("post");
    QTest::addColumn<QStringList>("bases");
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("code");
    // An empty prefix marks a consistent row, and the test then expects ok to be true.
    QTest::addColumn<QString>("prefix"); // empty: consistent
    QTest::addColumn<bool>("warning");
    // The name-list column the result points at; -1 when the row is consistent.
    QTest::addColumn<int>("column");
    const QString A = QStringLiteral("23200000-19756");
    QTest::newRow("matches") << "Сварщик" << QStringList{"27-2"} << "В3.1" << A << "" << false << -1;
    // Bases given in another order and no class still match the second position.
    QTest::newRow("matches without class") << "Сварщик" << QStringList{"27-ГР", "27-2"} << "" << A << "" << false << -1;
    QTest::newRow("unknown profession")
        << "Сторож" << QStringList{"27-2"} << "" << A
        << "Поименный список, строка 1: Профессия \"Сторож\" отсутствует в штатном расписании" << false
        << int(NlCol::PostStaff);
    // The extra basis is blamed on the column that holds it, Basis2, and is quoted in the message.
    QTest::newRow("other basis")
        << "Сварщик" << QStringList{"27-2", "27-1"} << "" << A
        << "Поименный список, строка 1: Основания льготы отличаются от указанных для данной профессии в позициях "
           "штатного расписания (27-1)"
        << false << int(NlCol::Basis2);
    // О4 exists in the classifier but not in the position, so the result is only a warning quoting
    // the position's class В3.1.
    QTest::newRow("class of the classifier: warning")
        << "Сварщик" << QStringList{"27-2"} << "О4" << A
        << "Поименный список, строка 1: [Предупреждение] Класс условий труда отличается от указанных для данной "
           "профессии в позициях штатного расписания (В3.1)"
        << true << int(NlCol::UtClass);
    // A class the classifier lacks is an error, not a warning, with its own message.
    QTest::newRow("class not in the classifier: error")
        << "Сварщик" << QStringList{"27-2"} << "Х9" << A
        << "Поименный список, строка 1: Указан недопустимый класс условий труда." << false << int(NlCol::UtClass);
    // A differing list code quotes the positions' code A and points at List12.
    QTest::newRow("other list code") << "Сварщик" << QStringList{"27-2"} << ""
                                     << "999"
                                     << "Поименный список, строка 1: Код по спискам 1,2 не соответствует указанному "
                                        "для данной профессии в позициях штатного расписания (" +
                                            A + ")"
                                     << false << int(NlCol::List12);
    // Each basis and the code appear in some position, but no position has exactly 27-ГР alone, so
    // the whole row is reported against List12.
    QTest::newRow("no position with these bases together")
        << "Сварщик" << QStringList{"27-ГР"} << "" << A
        << "Поименный список, строка 1: Позиция полностью соответствующая периоду работы не найдена в штатном "
           "расписании"
        << false << int(NlCol::List12);
}

void TestNameList::consistency()
{
    QFETCH(QString, post);
    QFETCH(QStringList, bases);
    QFETCH(QString, cls);
    QFETCH(QString, code);
    QFETCH(QString, prefix);
    QFETCH(bool, warning);
    QFETCH(int, column);
    Fixture f;
    const QString A = QStringLiteral("23200000-19756");
    f.position(QStringLiteral("Сварщик"), {"27-2"}, A, QStringLiteral("В3.1"));
    f.position(QStringLiteral("Сварщик"), {"27-2", "27-ГР"}, A);
    auto &nl = f.ed.nameList();
    // Values go straight into grid row 1, not through the editor's setCell that the other tests
    // use.
    nl.setCell(1, NlCol::PostStaff, post);
    for (int i = 0; i < bases.size(); ++i)
        nl.setCell(1, NlCol::Basis1 + i, bases[i]);
    nl.setCell(1, NlCol::UtClass, cls);
    nl.setCell(1, NlCol::List12, code);
    nl.insertRow(2);
    // The post list is built after both positions exist, before the check reads it.
    f.ed.staffSchedule().getPostList();
    const StaffScheduleResult r = f.ed.staffSchedule().staffScheduleCheck(1);
    QCOMPARE(r.ok, prefix.isEmpty());
    QCOMPARE(r.prefix, prefix);
    QCOMPARE(r.warning, warning);
    QCOMPARE(r.column, column);
    // Reported to the checks only for a list of type "ИСХОДНЫЙ".
    f.checks.calls.clear();
    // On an original list a check reports once to the recording checks.
    f.ed.checkRowAgainstStaffSchedule(1);
    QCOMPARE(f.checks.calls.size(), 1);
    f.ed.options().isOriginal = false;
    // After isOriginal is cleared, the same check adds no call, so the count stays 1.
    f.ed.checkRowAgainstStaffSchedule(1);
    QCOMPARE(f.checks.calls.size(), 1);

    // Another row with the same values has the same result; a missing profession names its row.
    for (int c = 1; c < nl.columnCount(); ++c)
        nl.setCell(2, c, nl.cell(1, c));
    nl.insertRow(3);
    const StaffScheduleResult r2 = f.ed.staffSchedule().staffScheduleCheck(2);
    QCOMPARE(r2.ok, r.ok);
    // prefix is copied before replace, because QString::replace changes its object and prefix is
    // still needed unchanged.
    QCOMPARE(r2.prefix, QString(prefix).replace(QStringLiteral("строка 1:"), QStringLiteral("строка 2:")));
    QCOMPARE(r2.column, column);
    // A position added for the row's values makes the row consistent: no earlier result outlives
    // the positions it was found with.
    f.position(post, bases, code, cls);
    // ensurePostList is called instead of getPostList, and row 1 must then check as ok, so an
    // earlier result must not be reused.
    f.ed.staffSchedule().ensurePostList();
    QVERIFY(f.ed.staffSchedule().staffScheduleCheck(1).ok);
}

void TestNameList::rowStructure()
{
    Fixture f;
    auto &nl = f.ed.nameList();
    // Алексеев lands in row 1 and Борисов in row 2.
    const int a = f.employee(QStringLiteral("Алексеев"));
    const int b = f.employee(QStringLiteral("Борисов"));
    QCOMPARE(f.column(NlCol::Fam), (QStringList{"Алексеев", "Борисов"}));
    // F7 on Алексеев: a period row repeating him, current at its begin date.
    nl.data(a)->id = 7;
    nl.setCell(a, NlCol::Snils, QStringLiteral("112-233-445 95"));
    // The period row goes directly under Алексеев, at row 2, and pushes Борисов to row 3.
    const int p = f.ed.addPeriod(a);
    QCOMPARE(p, 2);
    QCOMPARE(f.rowTypes(), (QList<int>{1, 2, 1}));
    QCOMPARE(nl.data(p)->id, 7);
    QCOMPARE(nl.cell(p, NlCol::Fam), QStringLiteral("Алексеев"));
    QCOMPARE(nl.cell(p, NlCol::Snils), QStringLiteral("112-233-445 95"));
    // Only the personal values are repeated; the new period's begin date starts empty.
    QCOMPARE(nl.cell(p, NlCol::BegDate), QString());
    // Num numbers every row, period rows included: 1, 2, 3.
    QCOMPARE(f.column(NlCol::Num), (QStringList{"1", "2", "3"}));
    // F7 on an empty row does nothing.
    QCOMPARE(f.ed.addPeriod(nl.trailingRow()), -1);
    // A new employee from a period row comes after that employee's last row, also from his first.
    QCOMPARE(f.ed.addEmployee(a), 3);
    QCOMPARE(f.rowTypes(), (QList<int>{1, 2, 1, 1}));
    nl.setCell(3, NlCol::Fam, QStringLiteral("Васильев"));
    // From the period row the insertion point is again 3, pushing Васильев to 4.
    QCOMPARE(f.ed.addEmployee(p), 3);
    QCOMPARE(f.column(NlCol::Fam), (QStringList{"Алексеев", "Алексеев", "", "Васильев", "Борисов"}));
    // Four employee rows are counted, the still empty row at 3 among them.
    QCOMPARE(f.ed.summary().employees, 4);
    Q_UNUSED(b);
}

void TestNameList::deleteEmployeeWithPeriods()
{
    Fixture f;
    auto &nl = f.ed.nameList();
    const int a = f.employee(QStringLiteral("Алексеев"));
    nl.data(a)->id = 10;
    nl.data(a)->period_id = 100;
    // Each addPeriod(a) inserts directly under Алексеев, so the second period (id 102) sits at row
    // 2 and the first (id 101) at row 3.
    for (int k = 0; k < 2; ++k) {
        const int p = f.ed.addPeriod(a);
        // Gives "01.02.2023" for k = 0 and "01.03.2023" for k = 1.
        nl.setCell(p, NlCol::BegDate, QStringLiteral("01.0") + QString::number(k + 2) + QStringLiteral(".2023"));
        nl.data(p)->period_id = 101 + k;
    }
    const int b = f.employee(QStringLiteral("Борисов"));
    nl.data(b)->id = 11;
    QCOMPARE(f.rowTypes(), (QList<int>{1, 2, 2, 1}));

    // One period row: only that row.
    QVERIFY(f.ed.deleteRows(GridKind::NameList, 2));
    QCOMPARE(f.ui.texts("okcancel").last(), QStringLiteral("Вы действительно хотите удалить эту строчку?"));
    QCOMPARE(f.rowTypes(), (QList<int>{1, 2, 1}));
    QCOMPARE(f.ed.saving().namPeriodDeleted.size(), size_t(1));
    QCOMPARE(f.ed.saving().namPeriodDeleted[0].period_id, 102);

    // The employee row: asked about all his periods, his rows go.
    QVERIFY(f.ed.deleteRows(GridKind::NameList, 1));
    QCOMPARE(f.ui.texts("okcancel").last(), QStringLiteral("Вы действительно хотите удалить информацию об этом "
                                                           "сотруднике и всех его периодах работы?"));
    QCOMPARE(f.column(NlCol::Fam), QStringList{"Борисов"});
    // The employee row's own period_id 100 is not recorded: only the removed period 101 joins,
    // making two entries.
    QCOMPARE(f.ed.saving().namPeriodDeleted.size(), size_t(2));
    QCOMPARE(f.ed.saving().namPeriodDeleted[1].period_id, 101);
    QCOMPARE(f.ed.saving().namDeleted.size(), size_t(1));
    // The employee's id 10 is recorded once among the deleted employees.
    QCOMPARE(f.ed.saving().namDeleted[0].id, 10);
    // The removed rows are reported in order: row 2 for the first deletion, row 2 again for the
    // period now under the employee, then row 1.
    QCOMPARE(f.checks.calls.filter(QStringLiteral("remove")),
             (QStringList{"nl-remove 2", "nl-remove 2", "nl-remove 1"}));

    // Clearing removes the rest after its question.
    f.ui.confirmations = {false};
    QVERIFY(!f.ed.clearNameList());
    QCOMPARE(f.column(NlCol::Fam), QStringList{"Борисов"});
    QVERIFY(f.ed.clearNameList());
    QCOMPARE(f.ui.texts("okcancel").last(),
             QStringLiteral("Очистить поименный список (все строчки с работниками будут удалены)?"));
    QCOMPARE(nl.dataRowCount(), 0);
    // The cleared employee's id 11 is recorded last.
    QCOMPARE(f.ed.saving().namDeleted.back().id, 11);
}

void TestNameList::personalColumnsFollowTheEmployee()
{
    Fixture f;
    auto &nl = f.ed.nameList();
    const int a = f.employee(QStringLiteral("Алексеев"));
    const int p = f.ed.addPeriod(a);
    // Personal values typed into the employee row are copied into his period rows.
    f.ed.setCell(GridKind::NameList, a, NlCol::Fam, QStringLiteral("Алексеева"));
    f.ed.setCell(GridKind::NameList, a, NlCol::Address, QStringLiteral("ул. \"Мира\""));
    QCOMPARE(nl.cell(p, NlCol::Fam), QStringLiteral("Алексеева"));
    // The period row is compared with the employee's cell rather than with the typed text, so
    // whatever setCell makes of the quotes must appear on both rows.
    QCOMPARE(nl.cell(p, NlCol::Address), nl.cell(a, NlCol::Address));
    // In the period row they cannot be typed.
    QVERIFY(!f.ed.cells().isCellEditable(GridKind::NameList, p, NlCol::Fam));
    f.ed.setCell(GridKind::NameList, p, NlCol::Fam, QStringLiteral("Другая"));
    QCOMPARE(nl.cell(p, NlCol::Fam), QStringLiteral("Алексеева"));
    // Period columns such as Post stay editable in a period row.
    QVERIFY(f.ed.cells().isCellEditable(GridKind::NameList, p, NlCol::Post));
    // Painting: the employee row, the repeated columns of a period row.
    using S = TCellRules::CellStyle;
    QCOMPARE(f.ed.cells().nameListCellStyle(a, NlCol::Post), S::EmployeeRow);
    QCOMPARE(f.ed.cells().nameListCellStyle(p, NlCol::Fam), S::Repeated);
    QCOMPARE(f.ed.cells().nameListCellStyle(p, NlCol::Address), S::Repeated);
    QCOMPARE(f.ed.cells().nameListCellStyle(p, NlCol::Post), S::Plain);
    // The trailing entry row has no special style.
    QCOMPARE(f.ed.cells().nameListCellStyle(nl.trailingRow(), NlCol::Fam), S::Plain);
}

void TestNameList::updatePeriods_data()
{
    QTest::addColumn<QString>("beg");
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("last");
    QTest::addColumn<QString>("newBeg");
    QTest::addColumn<QString>("newEnd");
    // The last period ended on 31.12.2022, a quarter end, so it moves into the bound period
    // 01.01.2023 to 31.12.2023.
    QTest::newRow("last, ended on a quarter end: carried") << "01.02.2022"
                                                           << "31.12.2022" << true << "01.01.2023"
                                                           << "31.12.2023";
    // Ending on 15.05.2022, inside a quarter, empties both dates.
    QTest::newRow("ended mid-quarter: dropped") << "01.02.2022"
                                                << "15.05.2022" << true << ""
                                                << "";
    // A period already inside 2023 keeps its dates.
    QTest::newRow("inside: kept") << "01.03.2023"
                                  << "15.05.2023" << true << "01.03.2023"
                                  << "15.05.2023";
    // With a later period following, the same 2022 period is emptied instead of carried.
    QTest::newRow("not the last: not carried") << "01.02.2022"
                                               << "31.12.2022" << false << ""
                                               << "";
    // "31.02.2022" is not a real date, so the row is left as typed.
    QTest::newRow("no date: skipped") << "31.02.2022"
                                      << "31.12.2022" << true << "31.02.2022"
                                      << "31.12.2022";
}

void TestNameList::updatePeriods()
{
    QFETCH(QString, beg);
    QFETCH(QString, end);
    QFETCH(bool, last);
    QFETCH(QString, newBeg);
    QFETCH(QString, newEnd);
    Fixture f;
    auto &nl = f.ed.nameList();
    const int a = f.employee(QStringLiteral("Алексеев"));
    nl.setCell(a, NlCol::Snils, QStringLiteral("112-233-445 95"));
    nl.setCell(a, NlCol::BegDate, beg);
    nl.setCell(a, NlCol::EndDate, end);
    // When it is not the last period, a period row for the first quarter of 2023 follows it.
    if (!last) {
        const int p = f.ed.addPeriod(a);
        nl.setCell(p, NlCol::BegDate, QStringLiteral("01.01.2023"));
        nl.setCell(p, NlCol::EndDate, QStringLiteral("31.03.2023"));
    }
    // The first question is refused, so updatePeriods returns false and the dates stay; the second
    // call's question is accepted.
    f.ui.confirmations = {false};
    QVERIFY(!f.ed.updatePeriods());
    QCOMPARE(nl.cell(a, NlCol::BegDate), beg);
    QVERIFY(f.ed.updatePeriods());
    // The question quotes the bound period, with "\n\r" as the line breaks.
    QCOMPARE(f.ui.texts("okcancel").last(),
             QStringLiteral("Периоды работы будут обновлены в соответствии с установленным\n\rдля Перечня отчетным "
                            "периодом (с 01.01.2023 по 31.12.2023).\n\rПродолжить?"));
    QCOMPARE(nl.cell(a, NlCol::BegDate), newBeg);
    QCOMPARE(nl.cell(a, NlCol::EndDate), newEnd);
}

void TestNameList::search()
{
    Fixture f;
    auto &nl = f.ed.nameList();
    // Rows 1 to 3 hold Иванов, Петров and Иванова.
    for (const char *fam : {"Иванов", "Петров", "Иванова"})
        f.employee(QString::fromUtf8(fam));
    nl.setCell(2, NlCol::Snils, QStringLiteral("112-233-445 95"));
    nl.setCell(3, NlCol::PostStaff, QStringLiteral("Сварщик"));
    // With every criterion empty nothing is found.
    QCOMPARE(NameListRows::findNameListRow(f.ed.nameList(), {}, {}, {}, {}, 1), -1);
    // The search is case-insensitive and includes the starting row, so "иван" from row 1 finds row
    // 1.
    QCOMPARE(NameListRows::findNameListRow(f.ed.nameList(), {}, QStringLiteral("иван"), {}, {}, 1), 1);
    // From row 2 it skips Петров and finds Иванова in row 3.
    QCOMPARE(NameListRows::findNameListRow(f.ed.nameList(), {}, QStringLiteral("иван"), {}, {}, 2), 3);
    // Starting past the last row gives -1; the search does not wrap around.
    QCOMPARE(NameListRows::findNameListRow(f.ed.nameList(), {}, QStringLiteral("иван"), {}, {}, 4), -1);
    // A start of -1 still finds row 2, whose SNILS begins "112-2".
    QCOMPARE(NameListRows::findNameListRow(f.ed.nameList(), QStringLiteral("112-2"), {}, {}, {}, -1), 2);
    // Surname and post must both match: only row 3 has Сварщик.
    QCOMPARE(
        NameListRows::findNameListRow(f.ed.nameList(), {}, QStringLiteral("Иван"), {}, QStringLiteral("сварщик"), 1),
        3);
    // Петров matches the surname but has no post, so nothing is found.
    QCOMPARE(
        NameListRows::findNameListRow(f.ed.nameList(), {}, QStringLiteral("Петров"), {}, QStringLiteral("Сварщик"), 1),
        -1);
}

void TestNameList::snilsSearchFormat_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("deleting");
    QTest::addColumn<QString>("result");
    // Typing adds "-" after the third and sixth digits and a blank after the ninth.
    QTest::newRow("third digit") << "112" << false << "112-";
    QTest::newRow("sixth digit") << "112-233" << false << "112-233-";
    QTest::newRow("ninth digit") << "112-233-445" << false << "112-233-445 ";
    // Other lengths are left as they are.
    QTest::newRow("between") << "112-23" << false << "112-23";
    // When deleting and the text ends where a separator would follow, the digit before it goes
    // too: "112-233" becomes "112-23" and "112-233-445" becomes "112-233-44".
    QTest::newRow("back to a separator") << "112-233" << true << "112-23";
    QTest::newRow("back over the blank") << "112-233-445" << true << "112-233-44";
    QTest::newRow("back elsewhere") << "112-2" << true << "112-2";
}

void TestNameList::snilsSearchFormat()
{
    QFETCH(QString, text);
    QFETCH(bool, deleting);
    QFETCH(QString, result);
    QCOMPARE(NameListRows::formatSnilsSearch(text, deleting), result);
}

void TestNameList::stagClearsActualTime()
{
    Fixture f;
    auto &nl = f.ed.nameList();
    // The spy counts each time the fact columns are shown or hidden.
    QSignalSpy spy(&f.ed, &TSubdivisionEditor::factColumnsChanged);
    const int a = f.employee(QStringLiteral("Алексеев"));
    // ВОДОЛАЗ in Stag makes the fact columns visible.
    f.ed.setCell(GridKind::NameList, a, NlCol::Stag, QStringLiteral("ВОДОЛАЗ"));
    QVERIFY(f.ed.factColumnsVisible());
    f.ed.setCell(GridKind::NameList, a, NlCol::FactMH, QStringLiteral("3"));
    f.ed.setCell(GridKind::NameList, a, NlCol::FactDM, QStringLiteral("12"));
    // Switching to СЕЗОН empties both fact cells and hides the columns again, so the spy sees two
    // changes.
    f.ed.setCell(GridKind::NameList, a, NlCol::Stag, QStringLiteral("СЕЗОН"));
    QCOMPARE(nl.cell(a, NlCol::FactMH), QString());
    QCOMPARE(nl.cell(a, NlCol::FactDM), QString());
    QVERIFY(!f.ed.factColumnsVisible());
    QCOMPARE(spy.size(), 2);
}

void TestNameList::keyFilter_data()
{
    QTest::addColumn<bool>("periodRow");
    QTest::addColumn<QString>("basis");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("key");
    // "-" stands for a refused key, which filterKey reports as an empty result.
    QTest::addColumn<QString>("result"); // "-" refused
    // The surname can be typed in an employee row but not in a period row.
    QTest::newRow("surname in the first row") << false << "" << int(NlCol::Fam) << ""
                                              << "И"
                                              << "И";
    QTest::newRow("surname in a period row") << true << "" << int(NlCol::Fam) << ""
                                             << "И"
                                             << "-";
    // A double quote typed in the address becomes an apostrophe.
    QTest::newRow("address: quote becomes apostrophe") << false << "" << int(NlCol::Address) << ""
                                                       << "\""
                                                       << "'";
    QTest::newRow("address in a period row") << true << "" << int(NlCol::Address) << ""
                                             << "а"
                                             << "-";
    QTest::newRow("period columns in a period row") << true << "" << int(NlCol::Post) << ""
                                                    << "а"
                                                    << "а";
    // A comma in the rate becomes a point; a second point is refused once the rate already has
    // one.
    QTest::newRow("rate: comma becomes a point") << false << "27-ГД" << int(NlCol::Rate) << "1"
                                                 << ","
                                                 << ".";
    QTest::newRow("rate: second point") << false << "27-ГД" << int(NlCol::Rate) << "0.5"
                                        << "."
                                        << "-";
    // Hours accept digits only when the basis is 27-ПД, and a Backspace always passes.
    QTest::newRow("hours for a teacher") << false << "27-ПД" << int(NlCol::Hours) << ""
                                         << "7"
                                         << "7";
    QTest::newRow("hours for others") << false << "27-ГД" << int(NlCol::Hours) << ""
                                      << "7"
                                      << "-";
    QTest::newRow("hours: Backspace") << false << "27-ГД" << int(NlCol::Hours) << "7"
                                      << "\b"
                                      << "\b";
    // FactDM refuses digits for РЕАКТИВН but accepts them for 27-ГД.
    QTest::newRow("minutes of hour-counted bases") << false << "РЕАКТИВН" << int(NlCol::FactDM) << ""
                                                   << "1"
                                                   << "-";
    QTest::newRow("days of others") << false << "27-ГД" << int(NlCol::FactDM) << ""
                                    << "1"
                                    << "1";
    // The months column refuses a point.
    QTest::newRow("months: digits only") << false << "27-ГД" << int(NlCol::FactMH) << ""
                                         << "."
                                         << "-";
}

void TestNameList::keyFilter()
{
    QFETCH(bool, periodRow);
    QFETCH(QString, basis);
    QFETCH(int, column);
    QFETCH(QString, current);
    QFETCH(QString, key);
    QFETCH(QString, result);
    Fixture f;
    int r = f.employee(QStringLiteral("Алексеев"));
    // A period row is created under the employee, and the key is then tested there.
    if (periodRow)
        r = f.ed.addPeriod(r);
    // The basis is written into the row under test, because the rules for rate, hours and fact
    // columns depend on it.
    f.ed.nameList().setCell(r, NlCol::Basis1, basis);
    // Only the first character of key is filtered; current is the cell's text before the key.
    const auto got = f.ed.cells().filterKey(GridKind::NameList, r, column, key.at(0), current);
    QCOMPARE(got ? QString(*got) : QStringLiteral("-"), result);
}

SOMRAT_TEST_GUILESS_MAIN(TestNameList)
#include "tst_namelist.moc"
