// The editor's services: copy and paste of positions and employees between subdivisions, the cell
// text clipboard, the context-menu states and the activity types of the card.

#include "editor/editorservices.h"
#include "editortesting.h"
#include "testmain.h"

#include <QtTest>

namespace {

// Builds a position whose only stored basis key is id*10, for example 110 for id 11. Copied keys
// are easy to spot, and tests require them reset to -1.
TListPosition position(const QString &proff, int id, const QString &basis1 = QString(), const QString &ut = QString())
{
    TListPosition p;
    p.position_id = id;
    p.proff = proff;
    p.total = QStringLiteral("2");
    p.basis = {basis1, QString(), QString()};
    p.basisID = {id * 10, -1, -1};
    p.list12 = QStringLiteral("1010100a-1753a");
    p.utClass = ut;
    // The position period has a begin date and no end date.
    p.period = TPeriod(QStringLiteral("01.01.2020"), QString());
    p.TerrCond = QStringLiteral("РКС");
    return p;
}

// Builds a work period whose basis key is id*10 and whose comment is прим. followed by the id. For
// example, period 33 carries прим.33, so a pasted row shows which period it came from.
TWorkPeriod period(const QString &beg, const QString &end, const QString &post, int id)
{
    TWorkPeriod w;
    w.period_id = id;
    w.period = TPeriod(beg, end);
    w.post = post;
    w.post_staff = post;
    w.basis = {QStringLiteral("27-1"), QString(), QString()};
    w.basisID = {id * 10, -1, -1};
    w.list12 = QStringLiteral("1010100a-1753a");
    w.stag = QStringLiteral("ВРЕДНО");
    w.rate = QStringLiteral("1");
    w.comment = QStringLiteral("прим.") + QString::number(id);
    return w;
}

// Builds an employee with fixed personal data, including an address with quotes. The period list
// is moved in, and fired defaults to 0.
TEmployee employee(const QString &snils, const QString &fam, int id, std::vector<TWorkPeriod> periods, int fired = 0)
{
    TEmployee e;
    e.empl_id = id;
    e.num = snils;
    e.fam = fam;
    e.nam = QStringLiteral("Иван");
    e.ot = QStringLiteral("Петрович");
    e.birthDate = QStringLiteral("01.02.1970");
    e.address = QStringLiteral("ул. 'Заводская'");
    e.fired = fired;
    e.workPeriod = std::move(periods);
    return e;
}

// Subdivision 7 (the source): positions Сварщик, Токарь, Слесарь; employees Петров (three periods,
// fired), Сидоров (one), Козлов (two). Subdivision 8 (the target): one position, one employee.
TTheList twoSubdivisions()
{
    // Keys do not overlap across kinds: positions 11–14, employees 21–24, periods 31–37. Any
    // copied key would be recognisable.
    TTheList l;
    l.list_id = 1;
    l.year = QStringLiteral("2023");
    l.period = 12;
    TSubdivision a;
    a.subdiv_id = 7;
    a.num = QStringLiteral("1");
    // Only Сварщик has a basis and a class text. The other positions have empty ones.
    a.pos = {position(QStringLiteral("Сварщик"), 11, QStringLiteral("27-1"), QStringLiteral("В3.1; О4")),
             position(QStringLiteral("Токарь"), 12), position(QStringLiteral("Слесарь"), 13)};
    // Name-list rows once loaded: 1 Петров, 2–3 his other periods, 4 Сидоров, 5 Козлов, 6 his
    // second period.
    a.empl = {
        employee(QStringLiteral("112-233-445 95"), QStringLiteral("Петров"), 21,
                 {period(QStringLiteral("01.01.2023"), QStringLiteral("31.03.2023"), QStringLiteral("Сварщик"), 31),
                  period(QStringLiteral("01.04.2023"), QStringLiteral("30.06.2023"), QStringLiteral("Токарь"), 32),
                  period(QStringLiteral("01.07.2023"), QStringLiteral("31.12.2023"), QStringLiteral("Сварщик"), 33)},
                 1),
        employee(QStringLiteral("112-233-446 96"), QStringLiteral("Сидоров"), 22,
                 {period(QStringLiteral("01.01.2023"), QStringLiteral("31.12.2023"), QStringLiteral("Слесарь"), 34)}),
        employee(QStringLiteral("112-233-447 97"), QStringLiteral("Козлов"), 23,
                 {period(QStringLiteral("01.01.2023"), QStringLiteral("30.06.2023"), QStringLiteral("Токарь"), 35),
                  period(QStringLiteral("01.07.2023"), QStringLiteral("31.12.2023"), QStringLiteral("Слесарь"), 36)})};
    TSubdivision b;
    b.subdiv_id = 8;
    b.num = QStringLiteral("2");
    b.pos = {position(QStringLiteral("Маляр"), 14)};
    b.empl = {
        employee(QStringLiteral("112-233-448 98"), QStringLiteral("Орлов"), 24,
                 {period(QStringLiteral("01.01.2023"), QStringLiteral("31.12.2023"), QStringLiteral("Маляр"), 37)})};
    l.subdiv = {a, b};
    return l;
}

// An editor opened on one subdivision of twoSubdivisions(), sharing the test's buffer.
struct Opened {
    // Each Opened holds its own editor and services. They share only the TBuffer passed in, which
    // lets a second Opened paste what the first copied.
    ScriptedUi ui;
    SilentProgress progress;
    RecordingChecks checks;
    TSubdivisionEditor ed{ui, progress, testClassifiers()};
    TEditorServices sv{ed};

    Opened(int subdivId, TBuffer &buffer)
    {
        ed.setChecks(&checks);
        EditorOptions options;
        // ClipBoard points at the caller's buffer, so the buffer must outlive this object.
        options.ClipBoard = &buffer;
        options.currSubdiv_id = subdivId;
        ed.load(twoSubdivisions(), options);
        // Check calls made while loading are dropped, so a test sees only those its own actions
        // caused.
        checks.calls.clear();
    }
    // Cells of one column from row 1 to the last row, including the empty trailing row and
    // excluding the header.
    QStringList column(GridKind kind, int col) const
    {
        QStringList out;
        const TGrid &g = ed.grid(kind);
        for (int r = 1; r < g.rowCount(); ++r)
            out << g.cell(r, col);
        return out;
    }
    // "1:Петров 2:Петров ..." with the row type.
    QString nameRows() const
    {
        QStringList out;
        const TGrid &g = ed.grid(GridKind::NameList);
        for (int r = 1; r < g.trailingRow(); ++r)
            out << QString::number(g.data(r)->rowType) + QLatin1Char(':') + g.cell(r, NlCol::Fam);
        return out.join(QLatin1Char(' '));
    }
};

} // namespace

class TestEditorServices : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testClassifiers(); }
    void menuState_data();
    void menuState();
    void menuOverTable();
    void pastePositions_data();
    void pastePositions();
    void copyPositionsKeepsEmployees();
    void copyEmployees_data();
    void copyEmployees();
    void pasteEmployees_data();
    void pasteEmployees();
    void cellText_data();
    void cellText();
    void cellTextRunsFollowUps();
    void activityTypes();
    void refilledRowsStartEmpty();
};

void TestEditorServices::menuState_data()
{
    // Each row describes where the menu opens and what is buffered. copy and paste give the
    // expected caption, prefixed with + if enabled or - if disabled.
    QTest::addColumn<bool>("positions");
    QTest::addColumn<int>("rowType");
    QTest::addColumn<bool>("hasData");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<int>("buffered");
    QTest::addColumn<QString>("copy"); // "+caption" enabled, "-caption" disabled
    QTest::addColumn<QString>("paste");

    // An empty buffer gives the generic paste caption, disabled.
    QTest::newRow("positions: row, empty buffer") << true << 1 << true << false << 0 << "+Копировать позицию"
                                                  << "-Вставить строки";
    // One buffered position gives the singular paste caption, several give the plural.
    QTest::newRow("positions: one buffered") << true << 1 << true << false << 1 << "+Копировать позицию"
                                             << "+Вставить позицию штатного расписания";
    // Ticks switch the copy caption to the selected-rows form.
    QTest::newRow("positions: several buffered, ticks")
        << true << 1 << true << true << 3 << "+Копировать выбранные позиции"
        << "+Вставить позиции штатного расписания";
    // The trailing row has no data, so without ticks it cannot be copied, but pasting there is
    // allowed.
    QTest::newRow("positions: trailing row copies nothing") << true << 1 << false << false << 2 << "-Копировать позицию"
                                                            << "+Вставить позиции штатного расписания";
    // With ticks, copying is enabled even from the trailing row.
    QTest::newRow("positions: trailing row with ticks")
        << true << 1 << false << true << 0 << "+Копировать выбранные позиции"
        << "-Вставить строки";
    QTest::newRow("names: employee row") << false << 1 << true << false << 1 << "+Копировать запись о работнике"
                                         << "+Вставить запись о работнике";
    QTest::newRow("names: several buffered") << false << 1 << true << false << 2 << "+Копировать запись о работнике"
                                             << "+Вставить записи о работнике";
    // A period row without ticks allows neither copy nor paste, even with employees buffered.
    QTest::newRow("names: period row without ticks")
        << false << 2 << true << false << 2 << "-Копировать запись о работнике"
        << "-Вставить записи о работнике";
    // With a tick, the same period row allows both.
    QTest::newRow("names: period row with ticks") << false << 2 << true << true << 1 << "+Копировать выбранные записи"
                                                  << "+Вставить запись о работнике";
    QTest::newRow("names: empty buffer") << false << 1 << true << true << 0 << "+Копировать выбранные записи"
                                         << "-Вставить строки";
}

void TestEditorServices::menuState()
{
    QFETCH(bool, positions);
    QFETCH(int, rowType);
    QFETCH(bool, hasData);
    QFETCH(bool, ticked);
    QFETCH(int, buffered);
    QFETCH(QString, copy);
    QFETCH(QString, paste);
    ContextMenuInput in;
    in.table = positions ? GridKind::Positions : GridKind::NameList;
    in.overCell = true;
    in.rowType = rowType;
    in.rowHasData = hasData;
    in.anyTicked = ticked;
    in.buffered = buffered;
    // contextMenuState works from the input alone, with no editor behind it.
    const ContextMenuState s = contextMenuState(in);
    auto shown = [](const MenuEntry &e) { return (e.enabled ? QLatin1Char('+') : QLatin1Char('-')) + e.caption; };
    QCOMPARE(shown(s.copy), copy);
    QCOMPARE(shown(s.paste), paste);
    // Adding a row is always allowed over a cell.
    QVERIFY(s.addRow.enabled);
    // Deleting needs ticked rows or data in the clicked row.
    QCOMPARE(s.deleteRows.enabled, ticked || hasData);
    // A period can be added only in the name list, and only on a row with data.
    QCOMPARE(s.addPeriod.enabled, !positions && hasData);
}

void TestEditorServices::menuOverTable()
{
    // The services build the menu from real grid positions and the editor's state.
    TBuffer buffer;
    Opened src(7, buffer);
    // One empty position is buffered so that paste could otherwise be enabled.
    buffer.positions.push_back(TListPosition());
    // Header row and box column: every entry disabled, the default captions.
    for (const auto &[row, col] : {std::pair{0, 3}, std::pair{2, 0}, std::pair{99, 3}}) {
        const ContextMenuState s = src.sv.menuState(GridKind::Positions, row, col);
        QVERIFY(!s.copy.enabled && !s.paste.enabled && !s.addRow.enabled && !s.deleteRows.enabled);
        QVERIFY(!s.copyText.enabled && !s.pasteText.enabled);
        QCOMPARE(s.copy.caption, QStringLiteral("Копировать строку"));
        QCOMPARE(s.paste.caption, QStringLiteral("Вставить строки"));
    }
    // The name list takes the row type and the buffer of employees from the editor.
    ContextMenuState s = src.sv.menuState(GridKind::NameList, 2, 3);
    QVERIFY(!s.copy.enabled);
    QVERIFY(!s.paste.enabled);
    // Row 1 is Петров's employee row, which can be copied.
    QVERIFY(src.sv.menuState(GridKind::NameList, 1, 3).copy.enabled);
    // The cell text can be pasted once something was copied, into a cell the user may edit.
    QVERIFY(!src.sv.menuState(GridKind::Positions, 1, PosCol::Proff).pasteText.enabled);
    QVERIFY(src.sv.copyCellText(GridKind::Positions, 1, PosCol::Proff));
    QVERIFY(src.sv.menuState(GridKind::Positions, 1, PosCol::Proff).pasteText.enabled);
    // The surname cell of a period row is not editable, so pasting there stays disabled. The post
    // cell of the same row is editable.
    QVERIFY(!src.sv.menuState(GridKind::NameList, 2, NlCol::Fam).pasteText.enabled);
    QVERIFY(src.sv.menuState(GridKind::NameList, 2, NlCol::Post).pasteText.enabled);
    // A tick on row 2 makes the menu on row 3 use the selected-rows caption. The single buffered
    // position gives the singular paste caption.
    src.ed.boxes().setBoxState(TBoxType::btPosSelect, 2, 1);
    s = src.sv.menuState(GridKind::Positions, 3, 2);
    QCOMPARE(s.copy.caption, QStringLiteral("Копировать выбранные позиции"));
    QCOMPARE(s.paste.caption, QStringLiteral("Вставить позицию штатного расписания"));
}

void TestEditorServices::pastePositions_data()
{
    // ticked lists the source rows to tick and clicked is the source row clicked. professions is
    // the target column afterwards, including the trailing empty cell, and first is the first
    // pasted row.
    QTest::addColumn<QString>("ticked");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<int>("target");
    QTest::addColumn<QStringList>("professions");
    QTest::addColumn<int>("first");

    // Ticks on rows 1 and 3 copy Сварщик and Слесарь. The clicked row 2 is then ignored.
    QTest::newRow("two ticked, on the trailing row")
        << "1 3" << 2 << 2 << QStringList{"Маляр", "Сварщик", "Слесарь", ""} << 2;
    // Pasting on the filled row 1 also places the copies after it, from row 2.
    QTest::newRow("two ticked, after a filled row")
        << "1 3" << 2 << 1 << QStringList{"Маляр", "Сварщик", "Слесарь", ""} << 2;
    // Without ticks, only the clicked row 2, Токарь, is copied.
    QTest::newRow("clicked row, no ticks") << "" << 2 << 2 << QStringList{"Маляр", "Токарь", ""} << 2;
}

void TestEditorServices::pastePositions()
{
    QFETCH(QString, ticked);
    QFETCH(int, clicked);
    QFETCH(int, target);
    QFETCH(QStringList, professions);
    QFETCH(int, first);
    TBuffer buffer;
    {
        Opened src(7, buffer);
        for (const QString &r : ticked.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            src.ed.boxes().setBoxState(TBoxType::btPosSelect, r.toInt(), 1);
        // Copies are the professions minus Маляр and the trailing cell. For example, 4 − 2 = 2.
        QCOMPARE(src.sv.copyPositions(clicked), int(professions.size()) - 2);
    }
    // The source editor is gone: the buffer holds its own copies.
    Opened dst(8, buffer);
    // pastePositions returns the first inserted row, row 2 in every case here.
    QCOMPARE(dst.sv.pastePositions(target), first);
    QCOMPARE(dst.column(GridKind::Positions, PosCol::Proff), professions);
    const TGrid &g = dst.ed.positions();
    QCOMPARE(g.trailingRow(), int(professions.size()));
    QStringList numbers, calls;
    for (int r = 1; r < g.trailingRow(); ++r)
        numbers << QString::number(r);
    numbers << QString();
    // Rows are renumbered 1 to n, and the trailing row gets no number.
    QCOMPARE(dst.column(GridKind::Positions, PosCol::Num), numbers);
    // The stored row keeps its key; the pasted ones are new rows with new basis records.
    QCOMPARE(g.data(1)->id, 14);
    for (int r = first; r < g.trailingRow(); ++r) {
        QCOMPARE(g.data(r)->id, -1);
        // Pasted rows have no basis keys, so saving them creates new basis records.
        QCOMPARE(g.data(r)->privbasis_id, (std::array<int, 3>{-1, -1, -1}));
        QCOMPARE(g.cell(r, PosCol::List12), QStringLiteral("1010100a-1753a"));
        QCOMPARE(g.cell(r, PosCol::BegDate), QStringLiteral("01.01.2020"));
        QCOMPARE(g.cell(r, PosCol::TerrCond), QStringLiteral("РКС"));
        QVERIFY(!g.hasDataInRow(g.trailingRow()));
        calls << QStringLiteral("pos ") + QString::number(r);
    }
    // The pasted rows are checked as typed rows are.
    QCOMPARE(dst.checks.calls.filter(QStringLiteral("pos ")), calls);
    // Applies only where Сварщик is the first pasted row, which is the case for the ticked rows.
    if (g.cell(first, PosCol::Proff) == QStringLiteral("Сварщик")) {
        QCOMPARE(g.cell(first, PosCol::Basis1), QStringLiteral("27-1"));
        QCOMPARE(g.cell(first, PosCol::UtClass), QStringLiteral("В3.1; О4"));
        // The class text is also turned into selector flags: five entries, with the first and last
        // set.
        QCOMPARE(g.data(first)->SelectedUT, (QList<bool>{true, false, false, false, true}));
    }
    // The buffer survives for another paste.
    QCOMPARE(dst.sv.pastePositions(g.trailingRow()), g.trailingRow());
    QCOMPARE(g.trailingRow(), 2 * int(professions.size()) - 2);
}

void TestEditorServices::copyPositionsKeepsEmployees()
{
    // Copying positions replaces the buffered positions and leaves the buffered employees alone.
    TBuffer buffer;
    Opened src(7, buffer);
    QCOMPARE(src.sv.copyEmployees(1), 1);
    QCOMPARE(src.sv.copyPositions(1), 1);
    // The second copy replaces the first. Only Токарь stays buffered.
    QCOMPARE(src.sv.copyPositions(2), 1);
    QCOMPARE(buffer.positions.size(), size_t(1));
    QCOMPARE(buffer.positions[0].proff, QStringLiteral("Токарь"));
    // The buffer keeps no key, so the pasted row is always new.
    QCOMPARE(buffer.positions[0].position_id, -1);
    QCOMPARE(buffer.positions[0].basisID, (std::array<int, 3>{-1, -1, -1}));
    QCOMPARE(buffer.empls.size(), size_t(1));
    // Copying the trailing row copies nothing and leaves the buffer as it was.
    QCOMPARE(src.sv.copyPositions(src.ed.positions().trailingRow()), 0);
    QCOMPARE(buffer.positions[0].proff, QStringLiteral("Токарь"));
    // Nothing buffered: nothing to paste.
    TBuffer none;
    // The clipboard pointer now refers to an empty buffer.
    src.ed.options().ClipBoard = &none;
    // Both pastes return -1 when nothing is buffered, and the grid is unchanged: trailing row 4
    // after three positions.
    QCOMPARE(src.sv.pastePositions(1), -1);
    QCOMPARE(src.sv.pasteEmployees(1), -1);
    QCOMPARE(src.ed.positions().trailingRow(), 4);
}

void TestEditorServices::copyEmployees_data()
{
    // Each buffered entry is a surname, a colon and the number of that employee's periods copied.
    // Rows follow the layout of twoSubdivisions.
    QTest::addColumn<QString>("ticked");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<QString>("buffered"); // fam:number of periods

    // Clicking an employee row copies him with all three periods.
    QTest::newRow("employee row with its periods") << "" << 1 << "Петров:3";
    QTest::newRow("one-period employee") << "" << 4 << "Сидоров:1";
    // A period row alone, without ticks, copies nothing. The earlier buffer content stays.
    QTest::newRow("a period row alone copies nothing") << "" << 2 << "";
    // Ticks on rows 3 and 5 copy only those rows, each under its own employee, and the clicked row
    // 1 is ignored.
    QTest::newRow("ticks across two employees") << "3 5" << 1 << "Петров:1 Козлов:1";
    QTest::newRow("two ticked rows of one employee") << "2 3" << 4 << "Петров:2";
    // Rows 1 and 2 give Петров two periods, row 4 Сидоров, and row 6 Козлов's second period.
    QTest::newRow("ticks over three employees") << "1 2 4 6" << 1 << "Петров:2 Сидоров:1 Козлов:1";
}

void TestEditorServices::copyEmployees()
{
    QFETCH(QString, ticked);
    QFETCH(int, clicked);
    QFETCH(QString, buffered);
    TBuffer buffer;
    // An employee already in the buffer, which is kept when nothing is copied.
    buffer.empls.push_back(employee(QStringLiteral("1"), QStringLiteral("Прежний"), -1, {}));
    Opened src(7, buffer);
    QCOMPARE(src.nameRows(), QStringLiteral("1:Петров 2:Петров 2:Петров 1:Сидоров 1:Козлов 2:Козлов"));
    for (const QString &r : ticked.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        src.ed.boxes().setBoxState(TBoxType::btNlSelect, r.toInt(), 1);
    src.sv.copyEmployees(clicked);
    QStringList got;
    for (const TEmployee &e : buffer.empls) {
        got << e.fam + QLatin1Char(':') + QString::number(e.workPeriod.size());
        QCOMPARE(e.empl_id, -1);
        for (const TWorkPeriod &w : e.workPeriod) {
            QCOMPARE(w.period_id, -1);
            QCOMPARE(w.basisID, (std::array<int, 3>{-1, -1, -1}));
        }
    }
    // An empty expectation means the buffer still holds only the earlier employee, with no
    // periods.
    QCOMPARE(got.join(QLatin1Char(' ')), buffered.isEmpty() ? QStringLiteral("Прежний:0") : buffered);
    if (buffered.startsWith(QStringLiteral("Петров"))) {
        const TEmployee &e = buffer.empls[0];
        // The fire flag is the employee's, also when only a period row of him was ticked.
        QCOMPARE(e.fired, 1);
        QCOMPARE(e.num, QStringLiteral("112-233-445 95"));
        QCOMPARE(e.birthDate, QStringLiteral("01.02.1970"));
        QCOMPARE(e.address, QStringLiteral("ул. 'Заводская'"));
    }
    if (buffered == QStringLiteral("Петров:3")) {
        const TWorkPeriod &w = buffer.empls[0].workPeriod.back();
        // The last of the three periods is the one from 01.07.2023, which ends 31.12.2023.
        QCOMPARE(w.period.fEnd, QStringLiteral("31.12.2023"));
        QCOMPARE(w.comment, QStringLiteral("прим.33"));
        QCOMPARE(w.basis[0], QStringLiteral("27-1"));
        QCOMPARE(w.stag, QStringLiteral("ВРЕДНО"));
    }
}

void TestEditorServices::pasteEmployees_data()
{
    // target is the row clicked in subdivision 8, and first is the expected first pasted row.
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("first");
    QTest::addColumn<QString>("rows");

    // Орлов is the only employee of the target; Петров comes with three periods.
    QTest::newRow("on the trailing row") << 2 << 2 << "1:Орлов 1:Петров 2:Петров 2:Петров";
    QTest::newRow("after a filled row") << 1 << 2 << "1:Орлов 1:Петров 2:Петров 2:Петров";
}

void TestEditorServices::pasteEmployees()
{
    QFETCH(int, target);
    QFETCH(int, first);
    QFETCH(QString, rows);
    TBuffer buffer;
    {
        Opened src(7, buffer);
        // Copies Петров with his three periods. The block destroys the source editor before the
        // paste.
        QCOMPARE(src.sv.copyEmployees(1), 1);
    }
    Opened dst(8, buffer);
    QCOMPARE(dst.sv.pasteEmployees(target), first);
    QCOMPARE(dst.nameRows(), rows);
    const TGrid &g = dst.ed.nameList();
    QVERIFY(!g.hasDataInRow(g.trailingRow()));
    // Each name-list row is numbered 1 to 4, and the trailing row has no number.
    QCOMPARE(dst.column(GridKind::NameList, NlCol::Num), (QStringList{"1", "2", "3", "4", ""}));
    // End dates in row order: Орлов's, then Петров's three.
    QCOMPARE(dst.column(GridKind::NameList, NlCol::EndDate),
             (QStringList{"31.12.2023", "31.03.2023", "30.06.2023", "31.12.2023", ""}));
    QCOMPARE(dst.column(GridKind::NameList, NlCol::Comment),
             (QStringList{"прим.37", "прим.31", "прим.32", "прим.33", ""}));
    // Орлов keeps his stored key 24.
    QCOMPARE(g.data(1)->id, 24);
    for (int r = 2; r <= 4; ++r) {
        QCOMPARE(g.data(r)->id, -1);
        QCOMPARE(g.data(r)->period_id, -1);
        QCOMPARE(g.data(r)->privbasis_id, (std::array<int, 3>{-1, -1, -1}));
        // Every pasted row, period rows included, carries the insurance number.
        QCOMPARE(g.cell(r, NlCol::Snils), QStringLiteral("112-233-445 95"));
    }
    // The pasted employee's first row gets a mark on its insurance-number cell. Орлов's row gets
    // none.
    QCOMPARE(g.mark(2, NlCol::Snils), 1);
    QCOMPARE(g.mark(1, NlCol::Snils), 0);
    QVERIFY(dst.checks.calls.contains(QStringLiteral("empl 2")));
    QVERIFY(dst.checks.calls.contains(QStringLiteral("nl 4 8")));

    // Pasted on a period row (with a tick, as the menu allows it): after the employee's last row.
    dst.ed.boxes().setBoxState(TBoxType::btNlSelect, 1, 1);
    // Clicking row 3 places the paste after Петров's last row, 4, so it starts at row 5.
    QCOMPARE(dst.sv.pasteEmployees(3), 5);
    QCOMPARE(dst.nameRows(), QStringLiteral("1:Орлов 1:Петров 2:Петров 2:Петров 1:Петров 2:Петров 2:Петров"));
}

void TestEditorServices::cellText_data()
{
    // "!" as the result means the paste is refused and the cell keeps its text.
    QTest::addColumn<bool>("positions");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result"); // "!" refused: the cell keeps its text

    QTest::newRow("profession") << true << 2 << int(PosCol::Proff) << "Электрик"
                                << "Электрик";
    // A comma in the staff count becomes a point.
    QTest::newRow("staff: a comma becomes a point") << true << 2 << int(PosCol::Staff) << "12,5"
                                                    << "12.5";
    QTest::newRow("staff: letters refused") << true << 2 << int(PosCol::Staff) << "12 шт"
                                            << "!";
    QTest::newRow("staff: two points refused") << true << 2 << int(PosCol::Staff) << "1.2.3"
                                               << "!";
    // The fact column takes digits only, so a point is refused.
    QTest::newRow("fact: digits only") << true << 2 << int(PosCol::Fact) << "1.5"
                                       << "!";
    // The class cell can only be filled through the selector.
    QTest::newRow("classes only through the selector") << true << 1 << int(PosCol::UtClass) << "В3.2"
                                                       << "!";
    QTest::newRow("date that fits the mask") << true << 2 << int(PosCol::EndDate) << "31.12.2023"
                                             << "31.12.2023";
    // The date must fill the mask exactly: one-digit day and month do not.
    QTest::newRow("date that does not fit") << true << 2 << int(PosCol::EndDate) << "1.1.2023"
                                            << "!";
    // The number and box columns never accept pasted text.
    QTest::newRow("number column") << true << 2 << int(PosCol::Num) << "5"
                                   << "!";
    QTest::newRow("box column") << true << 2 << int(PosCol::Select) << "5"
                                << "!";
    // A line break in the text refuses the paste.
    QTest::newRow("line break") << true << 2 << int(PosCol::Proff) << "a\nb"
                                << "!";
    QTest::newRow("surname of an employee row") << false << 1 << int(NlCol::Fam) << "Смирнов"
                                                << "Смирнов";
    // On a period row, the surname and insurance number are refused but the post is accepted.
    QTest::newRow("surname of a period row") << false << 2 << int(NlCol::Fam) << "Смирнов"
                                             << "!";
    QTest::newRow("insurance number of a period row") << false << 3 << int(NlCol::Snils) << "112-233-445 95"
                                                      << "!";
    QTest::newRow("post of a period row") << false << 2 << int(NlCol::Post) << "Токарь"
                                          << "Токарь";
    // An insurance number without its separators is refused.
    QTest::newRow("insurance number, malformed") << false << 1 << int(NlCol::Snils) << "11223344595"
                                                 << "!";
    QTest::newRow("fire box") << false << 1 << int(NlCol::Fire) << "1"
                              << "!";
}

void TestEditorServices::cellText()
{
    QFETCH(bool, positions);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QString, result);
    TBuffer buffer;
    Opened o(7, buffer);
    const GridKind kind = positions ? GridKind::Positions : GridKind::NameList;
    const QString before = o.ed.grid(kind).cell(row, column);
    // Nothing has been copied yet, so paste fails.
    QVERIFY(!o.sv.pasteCellText(kind, row, column)); // nothing copied yet
    // The text clipboard is set directly, without copying from a cell.
    o.sv.setStrClipBoard(text);
    QCOMPARE(o.sv.pasteCellText(kind, row, column), result != QStringLiteral("!"));
    // A refused paste leaves the cell's earlier text.
    QCOMPARE(o.ed.grid(kind).cell(row, column), result == QStringLiteral("!") ? before : result);
}

void TestEditorServices::cellTextRunsFollowUps()
{
    TBuffer buffer;
    Opened o(7, buffer);
    // Copy from one cell, paste into the trailing row: the row becomes a data row, a new trailing
    // row follows, the row's checks run.
    QVERIFY(o.sv.copyCellText(GridKind::Positions, 2, PosCol::Proff));
    QCOMPARE(o.sv.strClipBoard(), QStringLiteral("Токарь"));
    // Row 4 is the trailing row after three positions.
    QVERIFY(o.sv.pasteCellText(GridKind::Positions, 4, PosCol::Proff));
    QCOMPARE(o.ed.positions().trailingRow(), 5);
    QCOMPARE(o.ed.positions().cell(4, PosCol::Num), QStringLiteral("4"));
    // The only check recorded is the one for the new row 4.
    QCOMPARE(o.checks.calls, QStringList{"pos 4"});
    // An empty cell copied empties the target (as deleting its text by hand would).
    QVERIFY(o.sv.copyCellText(GridKind::Positions, 1, PosCol::Docs));
    QVERIFY(o.sv.pasteCellText(GridKind::Positions, 4, PosCol::Proff));
    QCOMPARE(o.ed.positions().cell(4, PosCol::Proff), QString());
    // Into the surname of an employee's first row: his period rows follow it.
    o.sv.setStrClipBoard(QStringLiteral("Смирнов"));
    // Row 1 is Петров's employee row. Rows 2 and 3 are his periods and take the new surname, while
    // row 4, Сидоров, keeps his.
    QVERIFY(o.sv.pasteCellText(GridKind::NameList, 1, NlCol::Fam));
    QCOMPARE(o.column(GridKind::NameList, NlCol::Fam).mid(0, 4),
             (QStringList{"Смирнов", "Смирнов", "Смирнов", "Сидоров"}));
    // Into the surname of an employee's first row: his period rows follow it.
    o.sv.setStrClipBoard(QStringLiteral("Смирнов"));
    // Pasting the same surname again gives the same rows.
    QVERIFY(o.sv.pasteCellText(GridKind::NameList, 1, NlCol::Fam));
    QCOMPARE(o.column(GridKind::NameList, NlCol::Fam).mid(0, 4),
             (QStringList{"Смирнов", "Смирнов", "Смирнов", "Сидоров"}));
    // Over the header nothing is copied.
    QVERIFY(!o.sv.copyCellText(GridKind::Positions, 0, PosCol::Proff));
}

void TestEditorServices::activityTypes()
{
    TBuffer buffer;
    Opened o(7, buffer);
    // The types the list offers.
    o.ed.options().activityTypes = {QStringLiteral("Литье"), QStringLiteral("Горные работы"), QStringLiteral("Сварка")};
    // The selection holds one offered type and one the list does not offer.
    o.ed.setSelActivity({QStringLiteral("Сварка"), QStringLiteral("Снятый вид")});
    TActivityChoice c = o.sv.activityChoice();
    // A type the list no longer offers is not shown.
    QCOMPARE(c.getlstSelected(), QStringList{"Сварка"});
    // lstAll holds the offered types not yet selected.
    QCOMPARE(c.lstAll(), (QStringList{"Литье", "Горные работы"}));
    // choose(1) picks Горные работы, index 1 of lstAll, and returns empty text here.
    QVERIFY(c.choose(1).isEmpty());
    o.sv.applyActivityChoice(c);
    // Kept types come first, then the chosen one. The card text joins them with a space after
    // each.
    QCOMPARE(o.ed.card().selActivityType(), (QStringList{"Сварка", "Горные работы"}));
    QCOMPARE(o.ed.card().activityText(), QStringLiteral("Сварка Горные работы "));
    QCOMPARE(o.ed.card().text(CardField::ActivityType), QStringLiteral("Сварка Горные работы "));
}

SOMRAT_TEST_GUILESS_MAIN(TestEditorServices)
void TestEditorServices::refilledRowsStartEmpty()
{
    // The whole-list check refills one editor's rows subdivision after subdivision: nothing of the
    // subdivision before (cells, marks, keys, row identities) may stay in the rows of the next.
    TTheList org = twoSubdivisions();
    // Subdivision 8 gets an employee with no periods and no insurance number, and its position
    // loses its class. Leftovers from subdivision 7 would show in exactly these empty parts.
    org.subdiv[1].empl.push_back(employee(QString(), QStringLiteral("Без периодов"), 25, {}));
    org.subdiv[1].pos.front().utClass.clear();
    ScriptedUi ui;
    SilentProgress progress;
    RecordingChecks checks, freshChecks;
    TSubdivisionEditor reused(ui, progress, testClassifiers()), fresh(ui, progress, testClassifiers());
    reused.setChecks(&checks);
    fresh.setChecks(&freshChecks);
    EditorOptions options;
    // The reused editor loads in light mode. The fresh editor loads normal mode once and serves as
    // the reference.
    options.lightMode = true;
    options.currSubdiv_id = 7;
    reused.load(org, options);
    // Row identities from the first load. None of them may appear after the refill.
    QSet<int> before;
    for (GridKind kind : {GridKind::Positions, GridKind::NameList})
        for (int r = 1; r < reused.grid(kind).rowCount(); ++r)
            before.insert(reused.grid(kind).data(r)->rowId);
    options.currSubdiv_id = 8;
    reused.load(org, options);
    options.lightMode = false;
    // The fresh editor has loaded only subdivision 8, so any difference between the two editors
    // comes from reuse.
    fresh.load(org, options);
    for (GridKind kind : {GridKind::Positions, GridKind::NameList}) {
        const TGrid &a = reused.grid(kind), &b = fresh.grid(kind);
        QCOMPARE(a.rowCount(), b.rowCount());
        for (int r = 1; r < a.rowCount(); ++r) {
            // Cells, marks, keys, row types, class flags and fired must all equal the fresh
            // editor's.
            QCOMPARE(a.rowCells(r), b.rowCells(r));
            for (int c = 0; c < a.columnCount(); ++c)
                QCOMPARE(a.mark(r, c), b.mark(r, c));
            const TDBData &x = *a.data(r), &y = *b.data(r);
            QCOMPARE(x.id, y.id);
            QCOMPARE(x.period_id, y.period_id);
            QCOMPARE(x.rowType, y.rowType);
            QCOMPARE(x.privbasis_id, y.privbasis_id);
            QCOMPARE(x.SelectedUT, y.SelectedUT);
            QCOMPARE(x.fired, y.fired);
            // Every row after the refill has a new identity.
            QVERIFY(!before.contains(x.rowId));
        }
    }
}

#include "tst_editorservices.moc"
