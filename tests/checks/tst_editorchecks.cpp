/*
 * Exercises the subdivision editor's live checks and the whole-list check on a database filled
 * from check-list.json. initTestCase stores that list once and keeps its id and the ids of its
 * first subdivision, which the check passes, and its second, which has errors. Each editor test
 * loads the list again with loadWholeList, opens one subdivision in a TSubdivisionEditor with a
 * TTestChecks engine attached, and reads the engine's error list, which follows edits as they are
 * made. RecordingView stands in for the window, so goTo is judged by the calls it makes. The last
 * test changes a stored count and the saved settings, and turns the automatic count back off at
 * its end.
 */
#include "app/settings.h"
#include "checks/editorchecks.h"
#include "checks/xmltest.h"
#include "db/cardstore.h"
#include "db/database.h"
#include "db/liststore.h"
#include "editor/classifiers.h"
#include "editor/subdivisioneditor.h"
#include "model/basisrules.h"

#include "storedlists.h"
#include "testhome.h"
#include "testmain.h"

#include <QFile>
#include <QtTest>

#include <memory>

using namespace checks;

namespace {
// What the editor asked its window to show.
struct RecordingView : EditorView {
    // Each request from the editor becomes one text, so a test can compare the whole sequence with
    // a QStringList.
    QStringList calls;
    void showPage(int page) override { calls << QStringLiteral("page %1").arg(page); }
    void focusCardField(CardField f) override { calls << QStringLiteral("field %1").arg(int(f)); }
    void selectCell(GridKind t, int row, int column) override
    {
        // A grid cell is written as "pos" or "nl" followed by its row and column, for example "nl
        // 2 2".
        calls << QStringLiteral("%1 %2 %3").arg(t == GridKind::Positions ? "pos" : "nl").arg(row).arg(column);
    }
};

// Keeps the list's own order, so the comparisons in this file also check the order in which
// entries are listed.
QStringList captions(const ErrorList &l)
{
    QStringList r;
    for (int i = 0; i < l.size(); ++i)
        r << l.at(i).caption;
    return r;
}

// Returns the first entry whose caption contains part, or -1 when none does. The tests use the
// index both to test presence and to pass to goTo.
int indexOf(const ErrorList &l, const QString &part)
{
    for (int i = 0; i < l.size(); ++i)
        if (l.at(i).caption.contains(part))
            return i;
    return -1;
}
} // namespace

class TestEditorChecks : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void openingListsTheErrors();
    void editsAndDeletesKeepTheList();
    void choicesCheckedWithCheckingOff();
    void fixedFullCheckErrorLeavesAtOnce_data();
    void fixedFullCheckErrorLeavesAtOnce();
    void wholeListCheck();
    void equalNamesCheckedInStoredOrder();
    void automaticCount();
    void automaticCountIsSaved();

private:
    std::unique_ptr<TestHome> home;
    std::unique_ptr<TListDBModule> db;
    int listId = -1;
    int cleanId = -1, faultyId = -1;
};

void TestEditorChecks::initTestCase()
{
    home = std::make_unique<TestHome>();
    db = std::make_unique<TListDBModule>();
    loadBasisRules();
    TTheList org = fixtureList(QStringLiteral("check-list.json"));
    SilentProgress p;
    saveListToDB(org, QStringLiteral("Сохранение"), p);
    // The ids are taken from org after saveListToDB. subdiv[0] is the subdivision the check
    // passes, and subdiv[1] is the one with errors.
    listId = org.list_id;
    cleanId = org.subdiv[0].subdiv_id;
    faultyId = org.subdiv[1].subdiv_id;
}

void TestEditorChecks::cleanupTestCase()
{
    // The database module goes here while home still exists. home is destroyed only with the test
    // object.
    db.reset();
}

void TestEditorChecks::openingListsTheErrors()
{
    ScriptedUi ui;
    SilentProgress progress;
    TSubdivisionEditor editor(ui, progress);
    TTestChecks engine;
    RecordingView view;
    editor.setChecks(&engine);
    editor.setView(&view);
    TTheList org;
    loadWholeList(listId, org, progress);
    // forList builds options for one subdivision of org. checkBeforeSave is set on, so opening the
    // subdivision lists what the checks find.
    EditorOptions options = EditorOptions::forList(org, cleanId);
    options.checkBeforeSave = true;
    editor.open(org, options);
    // The clean subdivision opens with nothing listed.
    QCOMPARE(captions(engine.errorList()), QStringList());

    options = EditorOptions::forList(org, faultyId);
    options.checkBeforeSave = true;
    editor.open(org, options);
    // The faulty subdivision lists four entries. Only the first carries "[Предупреждение]", which
    // is why the counts below are 3 errors and 1 warning.
    QCOMPARE(captions(engine.errorList()),
             QStringList({"Позиции шт. расписания, строка 1: [Предупреждение] Поле \"Подтверждающий документ\" "
                          "рекомендовано к заполнению",
                          "Поименный список, строка 2: Значение \"112-233-445 96\" не является верным страховым "
                          "номером",
                          "Поименный список, строка 2: Не указано имя работника",
                          "Поименный список, строка 2: Период работы 01.12.2022-31.03.2023 выходит за пределы "
                          "отчетного периода (01.01.2023-31.03.2023), указанного для Перечня"}));
    QCOMPARE(engine.errorCount(), 3);
    QCOMPARE(engine.warningCount(), 1);

    // A click takes the user to the cell.
    view.calls.clear();
    // goTo gets the index of the invalid insurance number entry. It switches to page 1, then
    // selects name-list row 2, column 2.
    engine.goTo(indexOf(engine.errorList(), QStringLiteral("страховым номером")));
    QCOMPARE(view.calls, QStringList({"page 1", "nl 2 2"}));
    // Without checking only the date pairs and the number are judged.
    options = EditorOptions::forList(org, faultyId);
    options.checkBeforeSave = false;
    editor.open(org, options);
    // Reopened with checkBeforeSave off, the faulty subdivision lists nothing.
    QCOMPARE(captions(engine.errorList()), QStringList());
}

void TestEditorChecks::editsAndDeletesKeepTheList()
{
    ScriptedUi ui;
    SilentProgress progress;
    TSubdivisionEditor editor(ui, progress);
    TTestChecks engine;
    RecordingView view;
    editor.setChecks(&engine);
    editor.setView(&view);
    TTheList org;
    loadWholeList(listId, org, progress);
    EditorOptions options = EditorOptions::forList(org, faultyId);
    options.checkBeforeSave = true;
    editor.open(org, options);
    // l is a reference, so each lookup below sees entries the editor has just added or removed.
    ErrorList &l = engine.errorList();

    // Filling the document field on position row 1 takes its warning away at once.
    editor.setCell(GridKind::Positions, 1, PosCol::Docs, QStringLiteral("Приказ 5"));
    QCOMPARE(indexOf(l, QStringLiteral("Подтверждающий документ")), -1);
    // A new position without profession below the first one, then the first one goes: the entry of
    // the new row follows it to row 1.
    editor.addPositionRow(1);
    editor.setCell(GridKind::Positions, 2, PosCol::Staff, QStringLiteral("1"));
    const int i = indexOf(l, QStringLiteral("Не указано наименование профессии"));
    QVERIFY(i >= 0);
    // The row added below row 1 becomes row 2, and its absent profession is reported under that
    // number.
    QCOMPARE(l.at(i).caption, QStringLiteral("Позиции шт. расписания, строка 2: Не указано наименование профессии"));
    QVERIFY(editor.deleteRows(GridKind::Positions, 1));
    const int j = indexOf(l, QStringLiteral("Не указано наименование профессии"));
    // Deleting row 1 moves the entry up with its row, so it now names row 1.
    QCOMPARE(l.at(j).caption, QStringLiteral("Позиции шт. расписания, строка 1: Не указано наименование профессии"));
    view.calls.clear();
    engine.goTo(j);
    // goTo lands on the renumbered row.
    QCOMPARE(view.calls, QStringList({"page 1", "pos 1 2"}));
    // A card field.
    editor.setCardField(CardField::Num, QString());
    const int k = indexOf(l, QStringLiteral("Номер подразделения"));
    QCOMPARE(l.at(k).caption, QStringLiteral("Не заполнено поле \"Номер подразделения\""));
    view.calls.clear();
    engine.goTo(k);
    // For a card field, goTo shows page 0 and focuses that field.
    QCOMPARE(view.calls, QStringList({"page 0", QStringLiteral("field %1").arg(int(CardField::Num))}));
    editor.setCardField(CardField::Num, QStringLiteral("2"));
    // Filling the number in again removes the entry.
    QCOMPARE(indexOf(l, QStringLiteral("Номер подразделения")), -1);
}

// A basis or territorial condition chosen in a cell is checked even with checking off.
void TestEditorChecks::choicesCheckedWithCheckingOff()
{
    ScriptedUi ui;
    SilentProgress progress;
    TSubdivisionEditor editor(ui, progress);
    TTestChecks engine;
    editor.setChecks(&engine);
    TTheList org;
    loadWholeList(listId, org, progress);
    EditorOptions options = EditorOptions::forList(org, cleanId);
    options.checkBeforeSave = false;
    editor.open(org, options);
    const ErrorList &l = engine.errorList();
    QCOMPARE(captions(l), QStringList());
    // 28-ПД in Basis2 gives one warning: in 2023 the basis 27-ПД must be used instead. QVERIFY2
    // prints the caption if the text differs.
    editor.setCell(GridKind::Positions, 1, PosCol::Basis2, QStringLiteral("28-ПД"));
    QCOMPARE(l.size(), 1);
    QVERIFY2(l.at(0).caption.startsWith(QStringLiteral("Позиции шт. расписания, строка 1: [Предупреждение] Вместо "
                                                       "основания льготы 28-ПД в 2023 году должно быть использовано "
                                                       "27-ПД")),
             qPrintable(l.at(0).caption));
    // Clearing the cell takes the warning away again.
    editor.setCell(GridKind::Positions, 1, PosCol::Basis2, QString());
    QCOMPARE(captions(l), QStringList());
    // The name list's Basis3 follows the same rule and gets the same warning.
    editor.setCell(GridKind::NameList, 1, NlCol::Basis3, QStringLiteral("28-ПД"));
    QCOMPARE(l.size(), 1);
    QVERIFY(l.at(0).caption.startsWith(QStringLiteral("Поименный список, строка 1: [Предупреждение] Вместо")));
    editor.setCell(GridKind::NameList, 1, NlCol::Basis3, QString());
    // Moving the period start to 01.12.2021 is what makes СЕЛО wrong, because that condition is
    // allowed only for periods starting on or after 01.01.2022.
    editor.setCell(GridKind::NameList, 1, NlCol::BegDate, QStringLiteral("01.12.2021"));
    editor.setCell(GridKind::NameList, 1, NlCol::TerrCond, QStringLiteral("СЕЛО"));
    QCOMPARE(l.size(), 1);
    QVERIFY2(l.at(0).caption.contains(QStringLiteral("Основание \"СЕЛО\" может быть указано только для периодов "
                                                     "начиная с 01.01.2022")),
             qPrintable(l.at(0).caption));
    editor.setCell(GridKind::NameList, 1, NlCol::TerrCond, QString());
    QCOMPARE(captions(l), QStringList());
    // A date left half typed (the cell editor lets it go) is named, with checking off too.
    editor.setCell(GridKind::NameList, 1, NlCol::BegDate, QStringLiteral("01.1.."));
    // Only at least one entry and one error are required, whatever their wording.
    QVERIFY(l.size() >= 1);
    QVERIFY(engine.errorCount() >= 1);
}

void TestEditorChecks::fixedFullCheckErrorLeavesAtOnce_data()
{
    QTest::addColumn<bool>("positions");
    QTest::newRow("position") << true;
    QTest::newRow("work period") << false;
}

// The missing additional tariff is judged by the full check only; once the user enters it, the
// entry goes with the commit of the cell, not at the next save.
void TestEditorChecks::fixedFullCheckErrorLeavesAtOnce()
{
    // positions picks the grid: the position table or the name list, each with its own tariff
    // column.
    QFETCH(bool, positions);
    ScriptedUi ui;
    SilentProgress progress;
    TSubdivisionEditor editor(ui, progress);
    TTestChecks engine;
    editor.setChecks(&engine);
    TTheList org;
    loadWholeList(listId, org, progress);
    EditorOptions options = EditorOptions::forList(org, cleanId);
    options.checkBeforeSave = true;
    options.autoDT = false;
    editor.open(org, options);
    const ErrorList &l = engine.errorList();
    QCOMPARE(captions(l), QStringList());
    const GridKind kind = positions ? GridKind::Positions : GridKind::NameList;
    const int tariff = positions ? PosCol::DopTariff : NlCol::DopTariff;
    const QString needed = QStringLiteral("должен быть указан \"Дополнительный тариф\"");
    editor.setCell(kind, 1, tariff, QString());
    // Emptying the cell lists nothing new by itself: the rule is the full check's.
    QCOMPARE(indexOf(l, needed), -1);
    // CheckFields is the full check, run by hand here. Only after it does the entry about the
    // empty tariff appear.
    QCOMPARE(editor.CheckFields(), 0);
    QVERIFY2(indexOf(l, needed) >= 0, qPrintable(captions(l).join('\n')));
    // The class left without its tariff is named by the live check as well.
    QVERIFY(indexOf(l, QStringLiteral("необходимо указать дополнительноый тариф")) >= 0);
    // There are exactly two entries: the full check's rule and the live check's class without a
    // tariff.
    QCOMPARE(l.size(), 2);
    // A cell that fixes nothing keeps the entries.
    editor.setCell(kind, 1, positions ? PosCol::Docs : NlCol::Comment, QStringLiteral("Приказ 7"));
    QCOMPARE(l.size(), 2);
    // The tariff entered: both go at once.
    editor.setCell(kind, 1, tariff, QStringLiteral("ДТ"));
    QCOMPARE(captions(l), QStringList());
}

void TestEditorChecks::wholeListCheck()
{
    SilentProgress progress;
    // XMLTest checks the stored list as a whole. With true it runs every check, and with false
    // only the reduced set shown below.
    const ListCheckResult r = XMLTest(listId, progress, true);
    QVERIFY(r.cardOk());
    // Lines come grouped: a heading for each subdivision that has entries, its entries prefixed
    // with "- ", and then the list-wide section. The clean subdivision lists nothing, so it gets
    // no heading.
    QCOMPARE(r.lines,
             QStringList({"Подразделение № 2 \"Механический цех\", Участок \"\":",
                          "- Позиции шт. расписания, строка 1: [Предупреждение] Поле \"Подтверждающий документ\" "
                          "рекомендовано к заполнению",
                          "- Поименный список, строка 2: Значение \"112-233-445 96\" не является верным страховым "
                          "номером",
                          "- Поименный список, строка 2: Не указано имя работника",
                          "- Поименный список, строка 2: Период работы 01.12.2022-31.03.2023 выходит за пределы "
                          "отчетного периода (01.01.2023-31.03.2023), указанного для Перечня",
                          "Перечень в целом:",
                          "- Для организации указан отопительный сезон, но соответствующей позиции штатного "
                          "расписания не найдено."}));
    QVERIFY(r.hasErrors());
    // With checking off only the date pairs, and nothing of the organisation's but its seasons.
    const ListCheckResult off = XMLTest(listId, progress, false);
    QCOMPARE(off.lines, QStringList({"Перечень в целом:",
                                     "- Для организации указан отопительный сезон, но соответствующей позиции "
                                     "штатного расписания не найдено."}));
    // The card the window holds is checked instead of the stored one.
    TListCard card;
    card.listTypes = {QStringLiteral("ИСХОДНЫЙ")};
    const ListCheckResult refused = XMLTest(listId, progress, true, &card);
    // The card is refused with a message asking the user to choose the list type, and no lines are
    // produced.
    QVERIFY(!refused.cardOk());
    QCOMPARE(refused.card.message, QStringLiteral("Выберите тип перечня!"));
    QVERIFY(refused.lines.isEmpty());

    // A card changed on screen and not stored: the work periods are checked against its reporting
    // period, not against the stored one.
    TListCard shown;
    shown.listTypes = {QStringLiteral("ИСХОДНЫЙ")};
    // loadCard fills the card from the database. orgTypes is then set from the loaded orgType, and
    // the year is changed to 2024.
    QVERIFY(loadCard(listId, shown));
    shown.orgTypes = {shown.orgType};
    shown.year = QStringLiteral("2024");
    const ListCheckResult moved = XMLTest(listId, progress, true, &shown);
    QVERIFY(moved.cardOk());
    const QString outside = QStringLiteral("выходит за пределы отчетного периода (01.01.2024-31.03.2024)");
    // At least two work periods now fall outside the 2024 quarter, and none is measured against
    // the 2023 one.
    QVERIFY2(moved.lines.filter(outside).size() >= 2, qPrintable(moved.lines.join('\n')));
    QVERIFY(moved.lines.filter(QStringLiteral("(01.01.2023-31.03.2023)")).isEmpty());
    // The stored card is untouched by the check.
    TListCard stored;
    stored.listTypes = shown.listTypes;
    QVERIFY(loadCard(listId, stored));
    // Checking with the shown card leaves the stored year at 2023.
    QCOMPARE(stored.year, QStringLiteral("2023"));
}

// Subdivisions of one name are checked in the order they were stored, on every engine: a server's
// sort leaves rows of equal keys in no particular order.
void TestEditorChecks::equalNamesCheckedInStoredOrder()
{
    TTheList org = fixtureList(QStringLiteral("check-list.json"));
    // Gives the copy a period other than the fixture's: 3 becomes 6, and any other value becomes
    // 3.
    org.period = org.period == 3 ? 6 : 3;
    const TSubdivision faulty = org.subdiv[1];
    org.subdiv.clear();
    // Makes twelve copies of the faulty subdivision, numbered 1 to 12 and named by i % 3. Numbers
    // 3, 6, 9 and 12 are "Цех 0", 1, 4, 7 and 10 are "Цех 1", and 2, 5, 8 and 11 are "Цех 2".
    for (int i = 1; i <= 12; ++i) {
        org.subdiv.push_back(faulty);
        org.subdiv.back().num = QString::number(i);
        org.subdiv.back().name = QStringLiteral("Цех %1").arg(i % 3);
    }
    SilentProgress progress;
    saveListToDB(org, QStringLiteral("Сохранение"), progress);
    const ListCheckResult r = XMLTest(org.list_id, progress, true);
    QVERIFY(r.cardOk());
    QStringList heads;
    for (const QString &line : r.lines)
        if (line.startsWith(QStringLiteral("Подразделение")))
            heads << line.section(QLatin1Char(' '), 0, 2);
    QStringList expected;
    // Headings are sorted by name and, within one name, kept in the order stored: the "Цех 0"
    // copies first, then "Цех 1", then "Цех 2".
    for (int i : {3, 6, 9, 12, 1, 4, 7, 10, 2, 5, 8, 11})
        expected << QStringLiteral("Подразделение № %1").arg(i);
    QCOMPARE(heads, expected);
    // The extra list is removed so it does not stay in the database for the tests after this one.
    deleteList(org.list_id);
}

void TestEditorChecks::automaticCount()
{
    ScriptedUi ui;
    SilentProgress progress;
    TSubdivisionEditor editor(ui, progress);
    TTestChecks engine;
    editor.setChecks(&engine);
    TTheList org;
    loadWholeList(listId, org, progress);
    EditorOptions options = EditorOptions::forList(org, faultyId);
    options.checkBeforeSave = true;
    options.isAutoFact = true;
    // The test relies on the fixture list opening as an original.
    QVERIFY(options.isOriginal);
    editor.open(org, options);
    // With the automatic count on, opening sets position 1's fact count from the name list, here
    // 2.
    QCOMPARE(editor.positions().cell(1, PosCol::Fact), QStringLiteral("2"));
    // A count typed over is put back to what the name list gives, and the position is checked again.
    editor.setCell(GridKind::Positions, 1, PosCol::Fact, QStringLiteral("7"));
    // The typed 7 is put back to 2, and no count mismatch is listed.
    QCOMPARE(editor.positions().cell(1, PosCol::Fact), QStringLiteral("2"));
    QCOMPARE(indexOf(engine.errorList(), QStringLiteral("Фактическая численность")), -1);
    // Without the automatic count the difference is reported instead.
    editor.options().isAutoFact = false;
    editor.setCell(GridKind::Positions, 1, PosCol::Fact, QStringLiteral("7"));
    QCOMPARE(editor.positions().cell(1, PosCol::Fact), QStringLiteral("7"));
    const int i = indexOf(engine.errorList(), QStringLiteral("Фактическая численность (7 чел.)"));
    QVERIFY(i >= 0);
    // The caption names the expected 2 first, then the typed 7 against the 2 counted from the name
    // list.
    QCOMPARE(engine.errorList().at(i).caption,
             QStringLiteral("Позиции шт. расписания, строка 1: Ожидалось 2. Фактическая численность (7 чел.) не "
                            "совпадает с численностью, рассчитанной по поименному списку (2 чел.) (фактическая "
                            "численность должна соответствовать поименному списку)"));
}

// With the automatic count on in the settings, opening an original list's subdivision and saving
// it stores the counts the name list gives, over the stale ones the database held.
void TestEditorChecks::automaticCountIsSaved()
{
    // Reads the stored fact count of the clean subdivision's Токарь position.
    const auto staleFact = [this] {
        return dbScalar(QStringLiteral("select fact from ListPos where subdiv_id = ? and profession = ?"),
                        {cleanId, QStringLiteral("Токарь")})
            .toString();
    };
    // The stored value is set to 5 so it can be told apart from the count the name list gives.
    dbExec(QStringLiteral("update ListPos set fact = 5 where subdiv_id = ? and profession = ?"),
           {cleanId, QStringLiteral("Токарь")});
    QCOMPARE(staleFact(), QStringLiteral("5"));
    Settings::UserSettings settings = Settings::load();
    settings.autoFact = true;
    // The setting is saved, and forList reads it when the options are built below.
    QVERIFY(Settings::save(settings));

    ScriptedUi ui;
    SilentProgress progress;
    TSubdivisionEditor editor(ui, progress);
    TTestChecks engine;
    editor.setChecks(&engine);
    TTheList org;
    loadWholeList(listId, org, progress);
    EditorOptions options = EditorOptions::forList(org, cleanId);
    // The options take the saved autoFact, the list is an original, and checking is on. All three
    // must hold for this case.
    QVERIFY(options.isAutoFact && options.isOriginal && options.checkBeforeSave);
    editor.open(org, options);
    // Saving writes the subdivision back, and the stored 5 becomes the 1 the name list gives.
    QVERIFY(editor.saving().save());
    QCOMPARE(staleFact(), QStringLiteral("1"));

    // The automatic count is switched back off so the saved settings do not carry it past this
    // test.
    settings.autoFact = false;
    QVERIFY(Settings::save(settings));
}

SOMRAT_TEST_GUILESS_MAIN(TestEditorChecks)
#include "tst_editorchecks.moc"
