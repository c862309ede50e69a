// The headless subdivision editor: the positions table, its boxes, rows, tariff and classes, the
// card dates and the order of the full check.

#include "editortesting.h"
#include "testmain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Drives the subdivision editor without widgets through Qt Test data-driven slots, where each
// *_data slot fills a table whose rows the matching slot fetches and replays. Each test builds a
// Fixture whose editor talks to a scripted UI, a silent progress sink and a check recorder, opens
// one fixed 2023 list and types numbered professions into new rows. Results are read back three
// ways: the texts of table cells, the strings the recorder collected for each check the editor
// invoked, and the message texts the scripted UI was asked to show. Pure rules in TCellRules are
// checked both directly and through edits on a row. One test loads a copy of the shipped schema
// with one classifier renamed.
TTheList list2023()
{
    // The same list identity for every fixture; periodChoices reopens it through f.ed.list(), so
    // only the options change between openings.
    TTheList l;
    l.list_id = 1;
    l.year = QStringLiteral("2023");
    l.period = 12;
    l.listType = QStringLiteral("ИСХОДНЫЙ");
    return l;
}

// An editor on a new subdivision with `rows` filled positions (profession "P<n>", id 100+n).
struct Fixture {
    ScriptedUi ui;
    SilentProgress progress;
    // Collects one string per check the editor calls, such as "pos 1" or "fact 1 recalc"; tests
    // compare these lists in order.
    RecordingChecks checks;
    // Declared after ui and progress because members are initialised in declaration order, so the
    // editor receives references to objects that are already built.
    TSubdivisionEditor ed{ui, progress, testClassifiers()};

    explicit Fixture(int rows = 0, bool autoDT = false)
    {
        EditorOptions options;
        options.autoDT = autoDT;
        // Set before open so the recorder already sees the checks that run while the rows are
        // typed in.
        ed.setChecks(&checks);
        ed.open(list2023(), options);
        for (int i = 1; i <= rows; ++i) {
            // Row i is always the entry row when it is typed into, because each edit of the entry
            // row appends a new one (see editFollowUps).
            ed.setCell(GridKind::Positions, i, PosCol::Proff, QStringLiteral("P") + QString::number(i));
            // Written straight into the row record to stand for stored positions; deleteTicked
            // expects these ids (102, 104) in posDeleted.
            ed.positions().data(i)->id = 100 + i;
        }
        // Drops the calls made while the fixture filled its rows, so each test sees only the calls
        // its own actions cause.
        checks.calls.clear();
    }
    QStringList professions() const
    {
        QStringList p;
        // Stops before trailingRow, so the empty entry row is never listed.
        for (int r = 1; r < ed.grid(GridKind::Positions).trailingRow(); ++r)
            p << ed.grid(GridKind::Positions).cell(r, PosCol::Proff);
        return p;
    }
};

// Skips empty parts, so "" yields an empty list, which is what tickedRows returns when nothing is
// ticked.
QList<int> parseRows(const QString &s)
{
    QList<int> rows;
    for (const QString &p : s.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        rows << p.toInt();
    return rows;
}

} // namespace

class TestEditor : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void autoTariffValue_data();
    void autoTariffValue();
    void autoTariffInRows_data();
    void autoTariffInRows();
    void listCodeChoice_data();
    void listCodeChoice();
    void classSelector();
    void classCellValidity_data();
    void classCellValidity();
    void boxes_data();
    void boxes();
    void editFollowUps();
    void keyFilter_data();
    void keyFilter();
    void deleteTicked();
    void deleteCurrentRow();
    void deleteOnlyRowKeepsItsRecord();
    void cardDates_data();
    void cardDates();
    void fullCheckOrder();
    void missingClassifier_data();
    void missingClassifier();
    void periodChoices_data();
    void periodChoices();
};

// Loads the shared classifiers once and switches to the fixture tariff rules before any test opens
// an editor.
void TestEditor::initTestCase()
{
    testClassifiers();
    useFixtureTariffRules();
}

void TestEditor::autoTariffValue_data()
{
    // The rule maps (needs, exclusion, before) to after. "ДТ*" is the automatic mark, "ДТ" a
    // hand-set one and "*" a leftover. An exclusion keeps the cell as it is, and a needed tariff
    // keeps a hand mark. When it is not needed, a hand mark becomes "*" and an automatic mark is
    // cleared.
    QTest::addColumn<bool>("needs");
    QTest::addColumn<bool>("exclusion");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("needed, holds the mark") << true << false << "ДТ"
                                            << "ДТ";
    QTest::newRow("needed, empty") << true << false << ""
                                   << "ДТ*";
    QTest::newRow("needed, asterisk") << true << false << "*"
                                      << "ДТ*";
    QTest::newRow("needed, already automatic") << true << false << "ДТ*"
                                               << "ДТ*";
    QTest::newRow("exempt keeps empty") << true << true << ""
                                        << "";
    QTest::newRow("exempt keeps the mark") << true << true << "ДТ"
                                           << "ДТ";
    QTest::newRow("not needed, the mark") << false << false << "ДТ"
                                          << "*";
    QTest::newRow("not needed, automatic mark") << false << false << "ДТ*"
                                                << "";
    QTest::newRow("not needed, empty") << false << true << ""
                                       << "";
}

void TestEditor::autoTariffValue()
{
    QFETCH(bool, needs);
    QFETCH(bool, exclusion);
    QFETCH(QString, before);
    QFETCH(QString, after);
    // The mark text is passed in, so "ДТ" here is the base that the rule suffixes with "*".
    QCOMPARE(TCellRules::autoTariffValue(needs, exclusion, before, QStringLiteral("ДТ")), after);
}

void TestEditor::autoTariffInRows_data()
{
    // Each row seeds the tariff cell, types value into column and expects the tariff that follows;
    // autoDT false turns the follow-up off entirely.
    QTest::addColumn<bool>("autoDT");
    QTest::addColumn<QString>("tariff");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("basis that needs it") << true << "" << int(PosCol::Basis1) << "T1"
                                         << "ДТ*";
    QTest::newRow("in the third slot") << true << "" << int(PosCol::Basis3) << "T1"
                                       << "ДТ*";
    QTest::newRow("no longer needed") << true << "ДТ" << int(PosCol::Basis1) << "X"
                                      << "*";
    QTest::newRow("exempt list code") << true << "" << int(PosCol::List12) << "23200000-13786"
                                      << "";
    QTest::newRow("switched off") << false << "" << int(PosCol::Basis1) << "T1"
                                  << "";
    QTest::newRow("switched off keeps the mark") << false << "ДТ" << int(PosCol::Basis1) << "X"
                                                 << "ДТ";
}

void TestEditor::autoTariffInRows()
{
    QFETCH(bool, autoDT);
    QFETCH(QString, tariff);
    QFETCH(int, column);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    Fixture f(1, autoDT);
    // The exempt row needs a basis that calls for the tariff first; otherwise an empty result
    // would prove nothing about the list code.
    if (column == PosCol::List12)
        f.ed.setCell(GridKind::Positions, 1, PosCol::Basis1, QStringLiteral("T1"));
    // Seeds the tariff through the table itself rather than the editor's setCell, so only the edit
    // on the next line is measured.
    f.ed.positions().setCell(1, PosCol::DopTariff, tariff);
    f.ed.setCell(GridKind::Positions, 1, column, value);
    QCOMPARE(f.ed.positions().cell(1, PosCol::DopTariff), expected);
    // The whole-table pass applies the same rule to what the row holds now: a removed mark's "*"
    // goes at the next pass, everything else stays.
    f.ed.applyAutoDopTariff();
    // Worked case "no longer needed": the edit leaves "*", and the table pass then turns it into
    // "".
    QCOMPARE(f.ed.positions().cell(1, PosCol::DopTariff), expected == QStringLiteral("*") ? QString() : expected);
}

void TestEditor::listCodeChoice_data()
{
    // Three basis slots. "27-1" anywhere gives List1, "27-2" gives List2, and both give All.
    // Matching is on the whole text, so "27-11ГР" or "27-12" count as neither.
    QTest::addColumn<QStringList>("bases");
    QTest::addColumn<int>("choice");
    QTest::newRow("both") << QStringList{"27-2", "", "27-1"} << int(ListCodeChoice::All);
    QTest::newRow("list 1") << QStringList{"27-1", "27-ПД", ""} << int(ListCodeChoice::List1);
    QTest::newRow("list 2") << QStringList{"", "", "27-2"} << int(ListCodeChoice::List2);
    QTest::newRow("neither: free text") << QStringList{"27-ПД", "", ""} << int(ListCodeChoice::Free);
    QTest::newRow("a prefix is not the basis") << QStringList{"27-11ГР", "27-12", ""} << int(ListCodeChoice::Free);
}

void TestEditor::listCodeChoice()
{
    QFETCH(QStringList, bases);
    QFETCH(int, choice);
    // Checks the pure rule first, then the same bases typed into a row, so both paths must agree.
    QCOMPARE(int(TCellRules::listCodeChoice({bases[0], bases[1], bases[2]})), choice);
    Fixture f(1);
    for (int i = 0; i < 3; ++i)
        f.ed.setCell(GridKind::Positions, 1, PosCol::Basis1 + i, bases[i]);
    // The offered list codes follow the choice: the combined list for All, one list alone for
    // List1 or List2, and nothing for Free.
    const QStringList codes = f.ed.cells().listCodesFor(GridKind::Positions, 1);
    const auto &c = testClassifiers();
    switch (ListCodeChoice(choice)) {
    case ListCodeChoice::All: QCOMPARE(codes, c.list12); break;
    case ListCodeChoice::List1:
        QVERIFY(!codes.isEmpty());
        QCOMPARE(codes, c.list1only);
        break;
    case ListCodeChoice::List2:
        QVERIFY(!codes.isEmpty());
        QCOMPARE(codes, c.list2only);
        break;
    case ListCodeChoice::Free: QVERIFY(codes.isEmpty()); break;
    }
}

void TestEditor::classSelector()
{
    Fixture f(1, true);
    auto &pos = f.ed.positions();
    // Stored text: the five fixed flags, split at ";" and blanks.
    TDBData d;
    d.setSelectedUT(QStringLiteral("В3.1; О4"));
    // Worked example: "В3.1; О4" sets flags 0 and 4 of the five, leaving the three between false.
    QCOMPARE(d.SelectedUT, (QList<bool>{true, false, false, false, true}));

    // No tariff: the class cell cannot be edited.
    QVERIFY(!f.ed.cells().isCellEditable(GridKind::Positions, 1, PosCol::UtClass));
    f.ed.setCell(GridKind::Positions, 1, PosCol::Basis1, QStringLiteral("T1"));
    QCOMPARE(pos.cell(1, PosCol::DopTariff), QStringLiteral("ДТ*"));
    QVERIFY(f.ed.cells().isCellEditable(GridKind::Positions, 1, PosCol::UtClass));
    // The classes of the basis, flags in the selector's order.
    const QStringList items = f.ed.utClassChoices(1);
    QCOMPARE(items, (QStringList{"В3.1", "О4"}));
    // The flags pair with the offered items by index; the ticked items are stored joined by "; ".
    f.ed.setUtClassSelection(1, items, {true, true});
    QCOMPARE(pos.cell(1, PosCol::UtClass), QStringLiteral("В3.1; О4"));
    QCOMPARE(f.ed.utClassChoices(1), items);
    // The row's flags follow the two offered items, not the five of the parsed text above.
    QCOMPARE(pos.data(1)->SelectedUT, (QList<bool>{true, true}));
    // Emptying the cell clears the flags.
    f.ed.setCell(GridKind::Positions, 1, PosCol::UtClass, QString());
    QVERIFY(!pos.data(1)->SelectedUT.contains(true));

    // A basis with no classes of its own offers the whole classifier.
    Fixture g(1);
    g.ed.positions().setCell(1, PosCol::DopTariff, QStringLiteral("ДТ"));
    g.ed.setCell(GridKind::Positions, 1, PosCol::Basis1, QStringLiteral("T2"));
    QCOMPARE(g.ed.utClassChoices(1), testClassifiers().utClasses);
    // Without the tariff mark the selection is dropped.
    g.ed.positions().setCell(1, PosCol::DopTariff, QString());
    g.ed.setUtClassSelection(1, {"В3.1"}, {true});
    QCOMPARE(g.ed.positions().cell(1, PosCol::UtClass), QString());
}

void TestEditor::classCellValidity_data()
{
    // Parts are split at ";" with or without a following blank, and case is ignored. Each part
    // must be a known class, and a blank alone does not separate two parts.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("empty") << "" << true;
    QTest::newRow("one") << "О4" << true;
    QTest::newRow("joined with a blank") << "В3.1; В3.2" << true;
    QTest::newRow("joined without") << "В3.1;В3.4" << true;
    QTest::newRow("lower case") << "в3.3" << true;
    QTest::newRow("unknown part") << "В3.1; В9" << false;
    QTest::newRow("blank-separated only") << "В3.1 В3.2" << false;
}

void TestEditor::classCellValidity()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    Fixture f;
    QCOMPARE(f.ed.cells().utClassesValid(text), valid);
}

void TestEditor::boxes_data()
{
    // A click sequence on a table of 10 filled rows ("s" = with Shift) and the ticked rows after it.
    QTest::addColumn<QString>("clicks");
    // A plain click toggles a row and sets the anchor. Shift gives the range from anchor to row
    // the anchor's state, and rows dropped from the range return to their earlier state. Worked "1
    // s10 5 s7": rows 1 to 10 are ticked, 5 is unticked and becomes the anchor, and s7 unticks 5
    // to 7.
    QTest::addColumn<QString>("ticked");
    QTest::newRow("plain click") << "3"
                                 << "3";
    QTest::newRow("plain click twice") << "3 3"
                                       << "";
    QTest::newRow("Shift on a fresh opening is a plain click") << "s5"
                                                               << "5";
    QTest::newRow("range down") << "3 s6"
                                << "3 4 5 6";
    QTest::newRow("range up") << "6 s3"
                              << "3 4 5 6";
    QTest::newRow("range shrinks") << "3 s8 s5"
                                   << "3 4 5";
    QTest::newRow("range turns over the anchor") << "6 s9 s4"
                                                 << "4 5 6";
    QTest::newRow("range grows, rows beyond keep their state") << "10 3 s6 s8"
                                                               << "3 4 5 6 7 8 10";
    QTest::newRow("unticking range") << "1 s10 5 s7"
                                     << "1 2 3 4 8 9 10";
    QTest::newRow("plain click restarts the anchor") << "2 s4 8 s9"
                                                     << "2 3 4 8 9";
}

void TestEditor::boxes()
{
    QFETCH(QString, clicks);
    QFETCH(QString, ticked);
    Fixture f(10);
    for (const QString &c : clicks.split(QLatin1Char(' '))) {
        const bool shift = c.startsWith(QLatin1Char('s'));
        // The "s" prefix marks Shift and is stripped before the row number is read.
        f.ed.boxes().clickBox(TBoxType::btPosSelect, (shift ? c.mid(1) : c).toInt(), shift);
    }
    QCOMPARE(f.ed.boxes().tickedRows(GridKind::Positions), parseRows(ticked));
    // The trailing row (no number) has no box.
    f.ed.boxes().clickBox(TBoxType::btPosSelect, f.ed.positions().trailingRow(), false);
    QCOMPARE(f.ed.boxes().tickedRows(GridKind::Positions), parseRows(ticked));
}

void TestEditor::editFollowUps()
{
    Fixture f;
    auto &pos = f.ed.positions();
    // Data rows start at 1, so an empty table reports two rows, with row 1 as the entry row.
    QCOMPARE(pos.rowCount(), 2);
    // These options make a Fact edit also record the recalculation call that is checked below.
    f.ed.options().isOriginal = true;
    f.ed.options().isAutoFact = true;
    // Typing into the entry row makes it a data row and appends a new entry row.
    f.ed.setCell(GridKind::Positions, 1, PosCol::Proff, QStringLiteral("Сварщик"));
    QCOMPARE(pos.rowCount(), 3);
    QCOMPARE(pos.cell(1, PosCol::Num), QStringLiteral("1"));
    QCOMPARE(pos.cell(2, PosCol::Num), QString());
    QCOMPARE(pos.data(2)->id, -1);
    // One position check for the edited row; typing into the entry row does not check the new
    // entry row.
    QCOMPARE(f.checks.calls, QStringList{"pos 1"});
    f.checks.calls.clear();
    f.ed.setCell(GridKind::Positions, 1, PosCol::Fact, QStringLiteral("3"));
    QCOMPARE(f.checks.calls, (QStringList{"pos 1", "fact 1 recalc"}));
    // The same text again is no edit.
    f.checks.calls.clear();
    f.ed.setCell(GridKind::Positions, 1, PosCol::Fact, QStringLiteral("3"));
    QVERIFY(f.checks.calls.isEmpty());
    // Box and number columns are not cells a user writes.
    f.ed.setCell(GridKind::Positions, 1, PosCol::Num, QStringLiteral("9"));
    QCOMPARE(pos.cell(1, PosCol::Num), QStringLiteral("1"));
    // Adding below the first row renumbers.
    f.ed.setCell(GridKind::Positions, 2, PosCol::Proff, QStringLiteral("Токарь"));
    // Inserts an empty row below row 1, so the rows become Сварщик, empty, Токарь and the entry
    // row, giving five rows with index 0.
    f.ed.addPositionRow(1);
    QCOMPARE(pos.rowCount(), 5);
    QCOMPARE(pos.cell(2, PosCol::Proff), QString());
    QCOMPARE(pos.cell(3, PosCol::Proff), QStringLiteral("Токарь"));
    QCOMPARE(pos.cell(3, PosCol::Num), QStringLiteral("3"));
    const CardSummary s = f.ed.summary();
    // The summary counts only filled positions, so the inserted empty row and the entry row are
    // left out.
    QCOMPARE(s.positions, 2);
}

void TestEditor::keyFilter_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("utClass");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("key");
    // A returned character may differ from the key, as when a comma is returned as a point; only
    // "-" means the key was refused.
    QTest::addColumn<QString>("result"); // "-" refused
    QTest::newRow("staff: digit") << int(PosCol::Staff) << ""
                                  << "1"
                                  << "5"
                                  << "5";
    QTest::newRow("staff: comma becomes a point") << int(PosCol::Staff) << ""
                                                  << "1"
                                                  << ","
                                                  << ".";
    QTest::newRow("staff: second point refused") << int(PosCol::Staff) << ""
                                                 << "1.5"
                                                 << "."
                                                 << "-";
    QTest::newRow("staff: letter refused") << int(PosCol::Staff) << ""
                                           << ""
                                           << "a"
                                           << "-";
    QTest::newRow("staff: Backspace") << int(PosCol::Staff) << ""
                                      << "1"
                                      << "\b"
                                      << "\b";
    QTest::newRow("fact: point refused") << int(PosCol::Fact) << ""
                                         << "1"
                                         << "."
                                         << "-";
    QTest::newRow("fact: Enter") << int(PosCol::Fact) << ""
                                 << "1"
                                 << "\r"
                                 << "\r";
    QTest::newRow("classes: typing refused") << int(PosCol::UtClass) << "В3.1"
                                             << ""
                                             << "В"
                                             << "-";
    QTest::newRow("classes: Backspace") << int(PosCol::UtClass) << "В3.1"
                                        << ""
                                        << "\b"
                                        << "\b";
    QTest::newRow("special date without class") << int(PosCol::SpecDate) << ""
                                                << ""
                                                << "1"
                                                << "-";
    QTest::newRow("special date with class") << int(PosCol::SpecDate) << "О4"
                                             << ""
                                             << "1"
                                             << "1";
    QTest::newRow("profession: anything") << int(PosCol::Proff) << ""
                                          << ""
                                          << "\""
                                          << "\"";
}

void TestEditor::keyFilter()
{
    QFETCH(int, column);
    QFETCH(QString, utClass);
    QFETCH(QString, current);
    QFETCH(QString, key);
    QFETCH(QString, result);
    Fixture f(1);
    // The class cell is seeded because the class and special-date columns filter keys by whether
    // the row has a class.
    f.ed.positions().setCell(1, PosCol::UtClass, utClass);
    // filterKey returns an empty optional for a refused key, which becomes "-" here.
    const auto r = f.ed.cells().filterKey(GridKind::Positions, 1, column, key.at(0), current);
    QCOMPARE(r ? QString(*r) : QStringLiteral("-"), result);
}

void TestEditor::deleteTicked()
{
    Fixture f(4);
    f.ed.boxes().clickBox(TBoxType::btPosSelect, 2, false);
    f.ed.boxes().clickBox(TBoxType::btPosSelect, 4, false);
    // The first confirmation request is answered no.
    f.ui.confirmations = {false};
    // Ticked rows take precedence over the current row passed in: the question names the two
    // ticked rows, and row 1 is never removed.
    QVERIFY(!f.ed.deleteRows(GridKind::Positions, 1));
    QCOMPARE(f.ui.texts("okcancel"), QStringList{"Вы действительно хотите удалить выбранные строки (2 шт.)?"});
    QCOMPARE(f.professions(), (QStringList{"P1", "P2", "P3", "P4"}));
    QVERIFY(f.ed.saving().posDeleted.empty());

    // With the scripted answer used up, this request is confirmed.
    QVERIFY(f.ed.deleteRows(GridKind::Positions, 1));
    QCOMPARE(f.professions(), (QStringList{"P1", "P3"}));
    QCOMPARE(f.ed.positions().cell(1, PosCol::Num), QStringLiteral("1"));
    QCOMPARE(f.ed.positions().cell(2, PosCol::Num), QStringLiteral("2"));
    QCOMPARE(f.ed.positions().data(2)->id, 103);
    // Removed from the bottom up; their error entries go with them.
    QCOMPARE(f.checks.calls.filter(QStringLiteral("remove")), (QStringList{"pos-remove 4", "pos-remove 2"}));
    // posDeleted keeps the removal order, bottom row first: id 104, then 102.
    QCOMPARE(f.ed.saving().posDeleted.size(), size_t(2));
    QCOMPARE(f.ed.saving().posDeleted[0].id, 104);
    QCOMPARE(f.ed.saving().posDeleted[1].id, 102);
    // Ticks are cleared after a delete, so no box points at a row that has moved.
    QVERIFY(f.ed.boxes().tickedRows(GridKind::Positions).isEmpty());
}

void TestEditor::deleteCurrentRow()
{
    Fixture f(3);
    // With nothing ticked, only the given row is deleted, after the single-row question.
    QVERIFY(f.ed.deleteRows(GridKind::Positions, 2));
    QCOMPARE(f.ui.texts("okcancel"), QStringList{"Вы действительно хотите удалить эту строчку?"});
    QCOMPARE(f.professions(), (QStringList{"P1", "P3"}));
    // The entry row is not deleted, and nothing is asked for it.
    f.ui.messages.clear();
    // Returns false without asking anything, because the entry row holds no position.
    QVERIFY(!f.ed.deleteRows(GridKind::Positions, f.ed.positions().trailingRow()));
    QVERIFY(f.ui.messages.isEmpty());
}

void TestEditor::deleteOnlyRowKeepsItsRecord()
{
    // The last position is deleted: its record must reach the deleted array (or the stored row
    // would stay in the database), and what is typed there next is a new position.
    Fixture f(1);
    QVERIFY(f.ed.deleteRows(GridKind::Positions, 1));
    QCOMPARE(f.ed.saving().posDeleted.size(), size_t(1));
    QCOMPARE(f.ed.saving().posDeleted[0].id, 101);
    auto &pos = f.ed.positions();
    QCOMPARE(pos.rowCount(), 2);
    // The emptied row becomes the entry row with no stored id.
    QCOMPARE(pos.data(1)->id, -1);
    f.ed.setCell(GridKind::Positions, 1, PosCol::Proff, QStringLiteral("Новая"));
    // Typing keeps id -1, so the row is saved as new instead of overwriting the deleted record.
    QCOMPARE(pos.data(1)->id, -1);
    QCOMPARE(pos.cell(1, PosCol::Num), QStringLiteral("1"));
}

void TestEditor::cardDates_data()
{
    // Dates count only from 01.01.1950 to 31.12.2080 inclusive. A blank mask counts as no date,
    // while an impossible date such as 31.02 fails. When both are bad, only the attestation
    // message is shown. With checking off, neither date is tested.
    QTest::addColumn<bool>("checking");
    QTest::addColumn<QString>("attest");
    QTest::addColumn<QString>("assessment");
    QTest::addColumn<QString>("message");
    const QString att = QStringLiteral("Вы неверно заполнили дату аттестации рабочих мест!");
    const QString assessment = QStringLiteral("Вы неверно заполнили дату специальной оценки рабочих мест!");
    QTest::newRow("empty mask") << true << "  .  .    "
                                << ""
                                << "";
    QTest::newRow("1949 refused") << true << "31.12.1949"
                                  << "" << att;
    QTest::newRow("1950 accepted") << true << "01.01.1950"
                                   << ""
                                   << "";
    QTest::newRow("2080 accepted") << true << "31.12.2080"
                                   << "31.12.2080"
                                   << "";
    QTest::newRow("2081 refused") << true << ""
                                  << "01.01.2081" << assessment;
    QTest::newRow("no date") << true << "31.02.2020"
                             << "" << att;
    QTest::newRow("attestation first") << true << "1.1.1900"
                                       << "1.1.1900" << att;
    QTest::newRow("checking off: not tested") << false << "31.12.1949"
                                              << "01.01.2081"
                                              << "";
}

void TestEditor::cardDates()
{
    QFETCH(bool, checking);
    QFETCH(QString, attest);
    QFETCH(QString, assessment);
    QFETCH(QString, message);
    Fixture f;
    f.ed.options().checkBeforeSave = checking;
    f.ed.setCardField(CardField::Attest, attest);
    f.ed.setCardField(CardField::SpecialAssessment, assessment);
    // CheckFields returns 1 when a card date fails and 0 otherwise in these cases.
    QCOMPARE(f.ed.CheckFields(), message.isEmpty() ? 0 : 1);
    QCOMPARE(f.ui.texts("error"), message.isEmpty() ? QStringList() : QStringList{message});
}

void TestEditor::fullCheckOrder()
{
    Fixture f(2);
    f.ed.options().isOriginal = true;
    f.ed.options().isAutoFact = true;
    f.ed.nameList().setCell(1, NlCol::Fam, QStringLiteral("Иванов"));
    // A second name-list row is inserted, but only row 1 is filled.
    f.ed.nameList().insertRow(2);
    // With checking off, only navigation, the tariff pass, the date checks and the first card
    // check run.
    f.ed.options().checkBeforeSave = false;
    f.ed.CheckFields();
    QCOMPARE(f.checks.calls, (QStringList{"nav", "ot", "posdates 1", "posdates 2", "nldates 1", "card 0"}));
    f.checks.calls.clear();
    f.ed.options().checkBeforeSave = true;
    f.ed.CheckFields();
    QCOMPARE(f.checks.calls, (QStringList{"nav", "ot", "posdates 1", "posdates 2", "nldates 1", "card 0", "card 1",
                                          "filled", "pos 1", "posper 1", "pos 2", "posper 2", "empl 1", "nl 1 8",
                                          "staff 1 fail", "nlrate 1", "season", "fact 1 recalc", "fact 2 recalc"}));
    // A bad card date stops before the fact counts.
    f.checks.calls.clear();
    f.ed.setCardField(CardField::SpecialAssessment, QStringLiteral("01.01.1900"));
    // Clears the calls made by setCardField itself, so only the calls from CheckFields are
    // compared.
    f.checks.calls.clear();
    QCOMPARE(f.ed.CheckFields(), 1);
    QCOMPARE(f.checks.calls.last(), QStringLiteral("season"));
}

void TestEditor::missingClassifier_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("message");
    // Each type name in the schema pairs with the message prefix plus its readable name.
    const QString p = QStringLiteral("Схема данных не соответствует формату: не найден классификатор ");
    QTest::newRow("change types") << "КлассификаторТиповИзмененияПеречня" << p + "типов изменения перечня";
    QTest::newRow("classes") << "КлассификаторКлассУТ" << p + "классов УТ";
    QTest::newRow("bases") << "КлассификаторОснованийЛьготы" << p + "оснований льготы";
    QTest::newRow("service bases") << "КлассификаторОснованийИсчисленияСтажа" << p + "оснований исчисления стажа";
    QTest::newRow("territorial") << "КлассификаторТерриториальныхУсловий" << p + "территориальных условий";
    QTest::newRow("tariff") << "КлассификаторДополнительныйТариф" << p + "дополнительного тарифа";
    QTest::newRow("professions") << "КлассификаторПрофессий" << p + "профессий";
}

void TestEditor::missingClassifier()
{
    QFETCH(QString, type);
    QFETCH(QString, message);
    // Reads the schema shipped in the data directory; the renamed copy is written elsewhere, so
    // the original is not changed.
    QFile in(QStringLiteral(SOMRAT_DATA_DIR "/perech-vbzt.xsd"));
    QVERIFY(in.open(QIODevice::ReadOnly));
    QString xsd = QString::fromUtf8(in.readAll());
    const QString marker = QStringLiteral("name=\"") + type + QLatin1Char('"');
    // Confirms the name is present first, so the test cannot pass when the schema lacks it from
    // the start.
    QVERIFY(xsd.contains(marker));
    // Prefixing the name means the loader no longer finds the exact classifier name.
    xsd.replace(marker, QStringLiteral("name=\"Другой") + type + QLatin1Char('"'));
    QTemporaryDir dir;
    QFile out(dir.filePath(QStringLiteral("perech-vbzt.xsd")));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(xsd.toUtf8());
    // Closed before loading so the written bytes are on disk when the loader reads the file.
    out.close();
    EditorClassifiers c;
    try {
        // load must throw SomratError; reaching QFAIL means the broken schema was accepted.
        c.load(SchemaEnums(out.fileName()));
        QFAIL("a schema without the classifier was accepted");
    } catch (const SomratError &e) {
        QCOMPARE(e.message(), message);
    }
}

void TestEditor::periodChoices_data()
{
    // The period always ends 31.12.2022. "ПОЛЕ" is offered from a 2015 start, "СЕЛО" and "КВАЛИФ"
    // only before 2022, and territorial conditions only from 2022.
    QTest::addColumn<QString>("begin");
    QTest::addColumn<bool>("field");
    QTest::addColumn<bool>("rural");
    QTest::addColumn<bool>("terrConds");
    QTest::newRow("31.12.2014") << "31.12.2014" << false << true << false;
    QTest::newRow("01.01.2015") << "01.01.2015" << true << true << false;
    QTest::newRow("31.12.2021") << "31.12.2021" << true << true << false;
    QTest::newRow("01.01.2022") << "01.01.2022" << true << false << true;
}

void TestEditor::periodChoices()
{
    QFETCH(QString, begin);
    QFETCH(bool, field);
    QFETCH(bool, rural);
    QFETCH(bool, terrConds);
    Fixture f;
    // Opened twice in the run: the choices are made afresh, never appended to.
    for (int opening = 0; opening < 2; ++opening) {
        // Copies the current options so only the bound period differs between openings.
        EditorOptions options = f.ed.options();
        options.boundPeriod = TPeriod(begin, QStringLiteral("31.12.2022"));
        f.ed.open(f.ed.list(), options);
        QCOMPARE(f.ed.cells().stagItems().contains(QStringLiteral("ПОЛЕ")), field);
        // The count as well as the presence is checked, so a second opening that adds "ПОЛЕ" again
        // fails.
        QCOMPARE(f.ed.cells().stagItems().count(QStringLiteral("ПОЛЕ")), field ? 1 : 0);
        const QStringList bases = f.ed.cells().nameListBasisItems();
        QCOMPARE(bases.count(QStringLiteral("СЕЛО")), rural ? 1 : 0);
        QCOMPARE(bases.count(QStringLiteral("КВАЛИФ")), rural ? 1 : 0);
        QCOMPARE(f.ed.cells().terrCondItems(), terrConds ? testClassifiers().terrConds : QStringList());
    }
    // Guards the comparison above: with an empty classifier, both sides would be empty and
    // terrConds would prove nothing.
    QVERIFY(!testClassifiers().terrConds.isEmpty());
}

// The test class is declared in this .cpp with Q_OBJECT, so its moc output is included after it.
SOMRAT_TEST_GUILESS_MAIN(TestEditor)
#include "tst_editor.moc"
