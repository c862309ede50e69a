/*
 * Tests that drive the list wizard model (TOrgMasterModel) page by page and check, after each
 * step, which page is current, what the scripted user was asked, and which rows the database
 * holds; a second group drives the work period editor (TPeriodEditor) against a stored employee.
 * QTest runs each slot between init and cleanup, so every test starts with a new WizardFixture and
 * a reset ScriptedUi. The scripted UI answers questions from `confirmations` and hands back the
 * shown texts by kind through `texts()`, which lets each test assert both the answers it gave and
 * the messages it got. The helpers in the anonymous namespaces walk the stretch of pages most
 * tests share, so a test can start on the page it is about.
 */
#include "app/datetext.h"
#include "db/cardstore.h"
#include "db/liststore.h"
#include "db/rowversion.h"
#include "db/subdivstore.h"
#include "heldwrite.h"
#include "storedlists.h"
#include "testmain.h"
#include "wizardtesting.h"
#include "xml/xmldoc.h"

#include <QJsonDocument>
#include <QStringDecoder>
#include <QTemporaryDir>

using namespace WizardSteps;

namespace {

// Returns the first column of the first row as an int, or -1 when the query yields no row, so a
// missing row is told apart from a count of zero. Used both for `count(*)` checks and for single
// stored values such as a position's `fact`.
int rows(const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q = dbExec(sql, values);
    return dbNext(q) ? q.value(0).toInt() : -1;
}

// Collects the caption `text` of each page in `pageList` order (the name aside, no `kind` is
// read). wholeWalkStoresWhatWasTyped compares the result against the seven top-level captions.
QStringList kinds(const TOrgMasterModel &m)
{
    QStringList r;
    for (const TMPage *p : m.pageList)
        r << p->text;
    return r;
}

// Walks pages 1 to 3 and fills the first subdivision page.
void toFirstSubdivision(TOrgMasterModel &m, const QStringList &activities, int periodIndex = 3)
{
    // `true` as the second argument gives a first-time list ("ИСХОДНЫЙ"), as
    // changeTypeOnlyForCorrectiveList shows. `periodIndex` picks the reporting period;
    // reportingPeriodOfTheList maps 0 to the first quarter and 3 to the year.
    fillList(m, true, 1, periodIndex);
    // A QVERIFY that fails inside this void helper returns only from the helper. QTest still
    // records the failure, but the caller keeps running, so later checks in the test may report
    // follow-on failures.
    QVERIFY(m.next());
    fillOrg(m);
    QVERIFY(m.next());
    chooseActivities(m, activities);
    QVERIFY(m.next());
    // With at least one activity chosen, the page after the activities is the first subdivision
    // page. fillSubdiv below relies on that.
    QCOMPARE(m.current()->kind, PageKind::Subdiv);
    fillSubdiv(m, QStringLiteral("1"), QStringLiteral("Цех № 1"));
}

// One subdivision, a position with the additional tariff and one employee whose period keeps the
// editor's dates: a list the whole-list check passes without a message. Ends on the save page.
void walkToSavePage(TOrgMasterModel &m, ScriptedUi &ui, int periodIndex, const QString &fact = QStringLiteral("1"))
{
    // Leaving a single activity type means no subdivision activity page, so the two next() calls
    // below go subdivision → position introduction → position.
    toFirstSubdivision(m, {QStringLiteral("ХИМИЯ")}, periodIndex);
    QVERIFY(m.next());
    QVERIFY(m.next());
    fillPosition(m, QStringLiteral("Аппаратчик"), QStringLiteral("27-1"), QStringLiteral("1010100а"));
    // The default "1" matches the single employee entered below. saveOffersTheCountedFact passes
    // "4" to get a count that the name list does not bear out.
    m.current()->pos.fact = fact; // "1": the one employee of the name list
    // The basis 27-1 with code 1010100а must make the model fill the additional tariff for the
    // chosen period. Without it the list would not be the message-free one this helper promises.
    QVERIFY(!m.current()->pos.dopTariff.isEmpty());
    // Position → name-list question → employee page, the same order wholeWalkStoresWhatWasTyped
    // checks step by step.
    QVERIFY(m.next());
    QVERIFY(m.next());
    fillEmployee(m, QStringLiteral("11223344595"), QStringLiteral("Сидоров"));
    // An empty result from preparePeriodEditor is treated as success here and in every other test
    // that calls it.
    TPeriodEditor e(ui, m.options().choices.position, kToday);
    QVERIFY(m.preparePeriodEditor(e).isEmpty());
    // show() loads the fields. Only profession and post are set below, so the new period keeps the
    // begin and end dates the editor offers for the reporting period.
    e.show();
    e.setProfession(QStringLiteral("Аппаратчик"));
    e.setPost(QStringLiteral("Аппаратчик 4 разряда"));
    // Closing with a profession filled stores the new period. refreshPeriods then reloads the
    // page's periods; without a period the employee page's next stays disabled (see
    // wholeWalkStoresWhatWasTyped).
    QVERIFY(e.close());
    m.refreshPeriods(*m.current());
    ui.confirmations = {false}; // no further subdivision
    // Leaving the employee page asks about another subdivision; the scripted "no" leads to the
    // print page, and the next call reaches the save page.
    QVERIFY(m.next());
    QVERIFY(m.next());
    QCOMPARE(m.current()->kind, PageKind::Save);
}

} // namespace

// QTest runs the slots in declaration order. Each `_data` slot fills the rows for the slot of the
// same name, and that slot then runs once per row.
class TestWizard : public QObject {
    Q_OBJECT
private slots:
    // Called by QTest before every test function, and before each data row of a data-driven test.
    void init();
    // Called by QTest after every test function and data row.
    void cleanup();

    void wholeWalkStoresWhatWasTyped();
    void reportingPeriodOfTheList_data();
    void reportingPeriodOfTheList();
    void saveChecksTheListFirst_data();
    void saveChecksTheListFirst();
    void saveOffersTheCountedFact_data();
    void saveOffersTheCountedFact();
    void storedOrganisationIsOffered();
    void subdivisionAddedByMistakeIsRemoved();
    void leavingAnUnfinishedPageAsks_data();
    void leavingAnUnfinishedPageAsks();
    void emptiedActivitiesAreStored();
    void activityPages_data();
    void activityPages();
    void anotherSubdivisionQuestion_data();
    void anotherSubdivisionQuestion();
    void backThenForwardAsksNoSecondTime();
    void changeTypeOnlyForCorrectiveList();
    void registrationNumberDigits_data();
    void registrationNumberDigits();
    void cancelRemovesOnlyAnUnfinishedList_data();
    void cancelRemovesOnlyAnUnfinishedList();
    void positionRules_data();
    void positionRules();
    void employeeValidity_data();
    void employeeValidity();
    void duplicateSubdivisionRefusedOnItsPage();
    void deletingPagesAsksAndDeletesWhole();
    void unreachedPagesCannotBeChosen();
    void anotherOperatorsSubdivisionIsNotOverwritten();
    void anotherOperatorsCardIsNotOverwritten();
    void employeeDuringAnotherWriteIsRefused();

    void periodEditorNewEmployee();
    void periodListCodes_data();
    void periodListCodes();
    void periodRateAndKeys_data();
    void periodRateAndKeys();
    void periodProfessionCopiesBases();
    void periodDeleteLast();
    void periodUnfinishedAsksBeforeDropping_data();
    void periodUnfinishedAsksBeforeDropping();
    void periodDeleteIsWholeOrNothing();
    void periodEndBeforeStartRefused();

private:
    // Owned through unique_ptr so that cleanup, and changeTypeOnlyForCorrectiveList between its
    // passes, can destroy the fixture before a new one is built. `fx->choices` feeds every model
    // and editor.
    std::unique_ptr<WizardFixture> fx;
    // Held by value and replaced in init, so scripted answers and recorded texts never carry over
    // from one test to the next.
    ScriptedUi ui;
};

void TestWizard::init()
{
    // A new fixture per test and per data row, made before the scripted UI is reset.
    fx = std::make_unique<WizardFixture>();
    ui = ScriptedUi();
}

void TestWizard::cleanup()
{
    // Only the fixture is released here; the scripted UI keeps its texts until the next init
    // replaces it.
    fx.reset();
}

void TestWizard::wholeWalkStoresWhatWasTyped()
{
    // The model gets the fixture's choices and the fixed `kToday` for its dates; the third member
    // of the options is left empty.
    TOrgMasterModel m(ui, {fx->choices, kToday, {}});
    // Seven top-level pages in this order; subdivision pages are added at the fourth stage as the
    // walk goes on.
    QCOMPARE(kinds(m), (QStringList{"1. Перечень", "2. Предприятие", "3. Деятельность", "4. Подразделения",
                                    "5. Печать перечня", "6. Сохранение в xml", "Готово!"}));
    QCOMPARE(m.current()->list.years, (QList<int>{2025, 2026, 2027}));
    // Index 2 of the offered years {2025, 2026, 2027} is preselected, that is 2027, before
    // fillList changes it.
    QCOMPARE(m.current()->list.yearIndex, 2);
    m.current()->list.progressive = true; // the period below is the whole year
    // Uses the default period index 3, the year, so with `progressive` the period below runs from
    // 01.01.2026 to 31.12.2026.
    toFirstSubdivision(m, {QStringLiteral("ХИМИЯ")});
    // A section on the subdivision, so the stored walk also carries a section name with a quote in
    // it.
    m.current()->subdiv.sect = true;
    m.current()->subdiv.sectName = QStringLiteral("Участок 'А'");
    QVERIFY(m.next());
    QCOMPARE(m.current()->kind, PageKind::PosIntro); // one activity type: no activity page
    QVERIFY(m.next());
    fillPosition(m, QStringLiteral("Аппаратчик"), QStringLiteral("27-1"), QStringLiteral("1010100а"));
    m.current()->pos.fact = QStringLiteral("0"); // nobody of the name list
    // addProffesion stores the filled position and opens a new, empty position page, which
    // fillPosition fills next.
    QVERIFY(m.addProffesion());
    // A list code chosen while the classifier name is empty fills it.
    fillPosition(m, QStringLiteral("Слесарь"), QStringLiteral("27-2"), QStringLiteral("23200000-19756"));
    m.current()->pos.fact = QStringLiteral("1");
    // The expected name is looked up for 19756, the part of the list code after the dash.
    QCOMPARE(m.current()->pos.okpdtr, SubdivStore::okpdtrNames(QStringLiteral("19756")).value(0));
    // Guards the comparison above: if the lookup found nothing, both sides would be empty and the
    // comparison would pass without proving anything.
    QVERIFY(!m.current()->pos.okpdtr.isEmpty());
    QVERIFY(m.next());
    QCOMPARE(m.current()->kind, PageKind::NameListQuestion);
    QVERIFY(m.next());
    QCOMPARE(m.current()->kind, PageKind::Employee);
    fillEmployee(m, QStringLiteral("11223344595"), QStringLiteral("Сидоров"));
    QVERIFY(!m.nextEnabled()); // no period yet
    // The period uses Слесарь, the position whose fact is "1", and covers the whole reporting
    // year.
    addPeriod(m, ui, QStringLiteral("Слесарь"), QStringLiteral("01.01.2026"), QStringLiteral("31.12.2026"));
    QCOMPARE(m.current()->periods.size(), 1);
    ui.confirmations = {false}; // no further subdivision
    QVERIFY(m.next());
    // Exactly one yes/no question so far: the one about another subdivision that was just
    // answered.
    QCOMPARE(ui.texts(QStringLiteral("yesno")).size(), 1);
    QCOMPARE(m.current()->kind, PageKind::Print);
    QVERIFY(m.next());
    QCOMPARE(m.current()->kind, PageKind::Save);

    QTemporaryDir out;
    // `view` goes in as true and must come back false, because the one scripted answer below
    // declines the success box.
    bool view = true;
    ui.confirmations = {false};
    QStringList shown;
    // The protocol lines are captured so that a failed existence check prints them instead of just
    // failing.
    m.options().showProtocol = [&](const QStringList &lines) { shown = lines; };
    // Saves into a temporary folder that is removed when `out` goes out of scope, and returns the
    // path of the written file.
    const QString file = m.saveToFolder(out.path(), view);
    QVERIFY(!view);
    QVERIFY2(QFileInfo::exists(file), qPrintable(shown.join('\n')));
    // The success box is an ok/cancel box whose text starts with the saved notice and the "\n\r"
    // line break before the file name.
    QVERIFY(ui.texts(QStringLiteral("infookcancel")).value(0).startsWith(QStringLiteral("Перечень был успешно "
                                                                                       "сохранен в файл \n\r")));
    Xml::Schema schema;
    // Validates the written file against the schema shipped in the data directory and prints the
    // first error on failure.
    QVERIFY(schema.load(QStringLiteral(SOMRAT_DATA_DIR "/perech-vbzt.xsd")));
    const auto errors = schema.validateFile(file);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.value(0).text));

    // After saving, next reaches the last page, "Готово!", where close is shown and next is
    // disabled.
    QVERIFY(m.next());
    QVERIFY(m.closeVisible());
    QVERIFY(!m.nextEnabled());
    // finish() marks the run as completed through `isOk`, which cancelRemovesOnlyAnUnfinishedList
    // checks stays false after a cancel.
    m.finish();
    QVERIFY(m.isOk);

    QFile expected(QStringLiteral(SOMRAT_FIXTURES "/wizard-walk.json"));
    QVERIFY(expected.open(QIODevice::ReadOnly));
    // The whole stored list is read back as JSON and compared with a fixture file, so any field
    // the walk stores differently shows up here.
    const QJsonObject actual = storedList(m.org.list_id);
    if (actual != QJsonDocument::fromJson(expected.readAll()).object()) {
        // On a difference the actual JSON is printed in full so it can be compared against the
        // fixture by hand.
        qWarning().noquote() << QJsonDocument(actual).toJson();
        QFAIL("the stored list differs from what was typed");
    }
    // The whole walk, saving included, must show no error box.
    QVERIFY(ui.texts(QStringLiteral("error")).isEmpty());
}

void TestWizard::reportingPeriodOfTheList_data()
{
    // `periodIndex` picks the quarter the period ends with, and `progressive` moves its start to 1
    // January.
    QTest::addColumn<int>("periodIndex");
    QTest::addColumn<bool>("progressive");
    QTest::addColumn<QString>("beg");
    QTest::addColumn<QString>("end");
    // Index 3 without `progressive` is the fourth quarter only: 01.10–31.12.
    QTest::newRow("год") << 3 << false << "01.10.2026" << "31.12.2026";
    QTest::newRow("год нарастающим итогом") << 3 << true << "01.01.2026" << "31.12.2026";
    QTest::newRow("1 квартал") << 0 << false << "01.01.2026" << "31.03.2026";
    // Index 2 with `progressive` runs from 1 January to the end of the third quarter, 30.09.
    QTest::newRow("9 месяцев нарастающим итогом") << 2 << true << "01.01.2026" << "30.09.2026";
}

void TestWizard::reportingPeriodOfTheList()
{
    QFETCH(int, periodIndex);
    QFETCH(bool, progressive);
    QFETCH(QString, beg);
    QFETCH(QString, end);
    TOrgMasterModel m(ui, {fx->choices, kToday, {}});
    fillList(m, true, 1, periodIndex);
    // Set after fillList so that it overrides whatever fillList chose for the flag.
    m.current()->list.progressive = progressive;
    // Page 1 says which dates its choices mean.
    QCOMPARE(m.listPeriodCaption(*m.current()), QStringLiteral("Сведения за период с ") + beg + " по " + end);
    QVERIFY(m.next());
    // Leaving page 1 stores the flag in List.isProgrTotal as 1 or 0.
    QCOMPARE(rows(QStringLiteral("select isProgrTotal from List where list_id=?"), {m.org.list_id}),
             progressive ? 1 : 0);
    fillOrg(m);
    QVERIFY(m.next());
    chooseActivities(m, {QStringLiteral("ХИМИЯ")});
    QVERIFY(m.next());
    fillSubdiv(m, QStringLiteral("1"), QStringLiteral("Цех № 1"));
    QVERIFY(m.next());
    QVERIFY(m.next());
    fillPosition(m, QStringLiteral("Аппаратчик"), QStringLiteral("27-1"), QStringLiteral("1010100а"));
    QVERIFY(m.next());
    QVERIFY(m.next());
    fillEmployee(m, QStringLiteral("11223344595"), QStringLiteral("Сидоров"));
    // A new period covers the list's reporting period.
    TPeriodEditor e(ui, m.options().choices.position, kToday);
    QVERIFY(m.preparePeriodEditor(e).isEmpty());
    e.show();
    // The editor's default dates are the list's reporting period as captioned on page 1, so both
    // checks use the same row values.
    QCOMPARE(e.fields().begDate, beg);
    QCOMPARE(e.fields().endDate, end);
}

void TestWizard::saveChecksTheListFirst_data()
{
    QTest::addColumn<int>("periodIndex");
    QTest::addColumn<QString>("damage"); // a statement that spoils the stored list, or nothing
    QTest::addColumn<QString>("protocol"); // what the protocol says, empty when it is not shown
    // Two clean rows cover a year list and a quarter list, so the check passes for a period other
    // than the whole year.
    QTest::newRow("year list") << 3 << "" << "";
    QTest::newRow("quarter list") << 0 << "" << "";
    // The stored number's check digits are wrong: employeeValidity accepts 11223344595 and refuses
    // 11223344596, and this changes the last digit the same way in the stored, separated form.
    QTest::newRow("wrong insurance number") << 3 << "update Employee set num='112-233-445 96'"
                                            << "не является верным страховым номером";
}

void TestWizard::saveChecksTheListFirst()
{
    QFETCH(int, periodIndex);
    QFETCH(QString, damage);
    QFETCH(QString, protocol);
    TOrgMasterModel m(ui, {fx->choices, kToday, {}});
    QStringList shown;
    m.options().showProtocol = [&](const QStringList &lines) { shown = lines; };
    // The protocol hook is set before the walk so that anything shown during the walk is captured
    // as well.
    walkToSavePage(m, ui, periodIndex);
    // The damage goes straight into the database after the walk, past every page check, so only
    // the check run by saveToFolder can catch it.
    if (!damage.isEmpty())
        dbExec(damage);
    QTemporaryDir out;
    bool view = true;
    // The one answer is for the success box; in the error row no box asks, so it stays unused.
    ui.confirmations = {false};
    const QString file = m.saveToFolder(out.path(), view);
    QVERIFY(!view);
    if (protocol.isEmpty()) {
        // Nothing to say: no protocol, the file written and marked as checked.
        QVERIFY2(shown.isEmpty(), qPrintable(shown.join('\n')));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file is read as windows-1251 so the Cyrillic attribute name can be searched for.
        const QString text = QStringDecoder("windows-1251").decode(f.readAll());
        // The written list carries the attribute that says it was checked on export.
        QVERIFY(text.contains(QStringLiteral("ПровереноПриВыгрузке=\"true\"")));
        Xml::Schema schema;
        QVERIFY(schema.load(QStringLiteral(SOMRAT_DATA_DIR "/perech-vbzt.xsd")));
        const auto errors = schema.validateFile(file);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.value(0).text));
        // Exactly one success box, so saving did not go through a second time.
        QCOMPARE(ui.texts(QStringLiteral("infookcancel")).size(), 1);
    } else {
        // Errors: the protocol shows them and nothing is written.
        QVERIFY(file.isEmpty());
        QVERIFY2(shown.join('\n').contains(protocol), qPrintable(shown.join('\n')));
        // Hidden files are listed too, so not even a partly written or temporary file may remain
        // in the folder.
        QVERIFY(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        QVERIFY(ui.texts(QStringLiteral("infookcancel")).isEmpty());
        // The refusal names the page of the first error and opens it: the employee's.
        QCOMPARE(m.current()->kind, PageKind::Employee);
        const QStringList said = ui.texts(QStringLiteral("error"));
        QCOMPARE(said.size(), 1);
        // The refusal names the page path, the subdivision "4.1 Цех № 1" and then the employee
        // page.
        QVERIFY2(said[0].contains(protocol) && said[0].contains(QStringLiteral("Открыта страница «4.1 Цех № 1» → «")),
                 qPrintable(said[0]));
        // Returns early because the final check would fail: this row expects one error box.
        return;
    }
    QVERIFY(ui.texts(QStringLiteral("error")).isEmpty());
}

// A position's actual count that the name list does not bear out is offered to be set from it before
// the check; declined, the check's refusal opens the position's page.
void TestWizard::saveOffersTheCountedFact_data()
{
    // `accept` is the answer to the question that offers to set the count from the name list.
    QTest::addColumn<bool>("accept");
    QTest::newRow("set from the name list") << true;
    QTest::newRow("kept") << false;
}

void TestWizard::saveOffersTheCountedFact()
{
    QFETCH(bool, accept);
    TOrgMasterModel m(ui, {fx->choices, kToday, {}});
    QStringList shown;
    m.options().showProtocol = [&](const QStringList &lines) { shown = lines; };
    // A fact of 4 while the name list holds one employee, so the save finds a difference of 3.
    walkToSavePage(m, ui, 3, QStringLiteral("4"));
    TMPage *position = m.pageOf(PageKind::Position);
    TMPage *employee = m.pageOf(PageKind::Employee);
    // The employee pages show what is entered so far against the count.
    QCOMPARE(m.positionCounts(*employee), QStringList{"Аппаратчик: введено 1 из 4"});

    QTemporaryDir out;
    bool view = true;
    // The first answer goes to the fact question and the second declines the success box. The
    // question is read at index 1 because index 0 is the subdivision question from the walk.
    ui.confirmations = {accept, false};
    const QString file = m.saveToFolder(out.path(), view);
    const QString question = ui.texts(QStringLiteral("yesno")).value(1);
    QVERIFY2(question.contains(QStringLiteral("Аппаратчик: указано 4, по поименному списку 1")), qPrintable(question));
    if (accept) {
        QVERIFY2(QFileInfo::exists(file), qPrintable(shown.join('\n')));
        // Accepted, the new count is stored in ListPos and shown on the page as "1".
        QCOMPARE(rows(QStringLiteral("select fact from ListPos where position_id=?"), {position->posRec.position_id}), 1);
        QCOMPARE(position->pos.fact, QStringLiteral("1"));
        QVERIFY(ui.texts(QStringLiteral("error")).isEmpty());
    } else {
        QVERIFY(file.isEmpty());
        // Declined, the check refuses the list, and the protocol names the kept count of 4.
        QVERIFY(shown.join('\n').contains(QStringLiteral("Фактическая численность (4 чел.)")));
        // The refusal opens the position's page, not the employee's as in saveChecksTheListFirst.
        QCOMPARE(m.current(), position);
        const QString said = ui.texts(QStringLiteral("error")).value(0);
        QVERIFY2(said.contains(QStringLiteral("Открыта страница «4.1 Цех № 1» → «Аппаратчик»")), qPrintable(said));
        // Nothing was stored: the count stays 4 in the database.
        QCOMPARE(rows(QStringLiteral("select fact from ListPos where position_id=?"), {position->posRec.position_id}), 4);
    }
}

// A second run for an organisation stored before offers its card instead of typing it again.
void TestWizard::storedOrganisationIsOffered()
{
    {
        TOrgMasterModel first(ui, {fx->choices, kToday, {}});
        toFirstSubdivision(first, {QStringLiteral("ХИМИЯ")});
    }
    TOrgMasterModel m(ui, {fx->choices, kToday, {}});
    fillList(m, true, 2, 0); // another period: a list of its own
    QVERIFY(m.next());
    TMPage &page = *m.current();
    QCOMPARE(page.kind, PageKind::Org);
    // Typed without separators; the question below shows it grouped as 000-000-065754.
    page.org.regNum = QStringLiteral("000000065754");
    // The yes loads the stored card into the page.
    ui.confirmations = {true};
    QVERIFY(m.offerStoredOrganisation(page));
    QVERIFY2(ui.texts(QStringLiteral("yesno")).last().startsWith(QStringLiteral("Организация 000-000-065754 "
                                                                                "«ООО \"Ромашка\" & сыновья» уже есть")),
             qPrintable(ui.texts(QStringLiteral("yesno")).last()));
    QCOMPARE(page.org.name, QStringLiteral("ООО \"Ромашка\" & сыновья"));
    QCOMPARE(page.org.orgType, QStringLiteral("ЧАСТНОЕ"));
    QCOMPARE(page.org.dir.fio, QStringLiteral("Иванов Иван Иванович"));
    QCOMPARE(page.org.bossOK.phone, QStringLiteral("222-22-22"));
    // The stored activities come along as well and are selected on the activity page.
    QCOMPARE(m.pageOf(PageKind::OrgAct)->act.getlstSelected(), QStringList{QStringLiteral("ХИМИЯ")});
    // Asked once: the page stays as the user then makes it.
    const qsizetype asked = ui.texts(QStringLiteral("yesno")).size();
    page.org.name.clear();
    // Returns false and asks nothing, though the name was just cleared: the offer is made once per
    // page.
    QVERIFY(!m.offerStoredOrganisation(page));
    QCOMPARE(ui.texts(QStringLiteral("yesno")).size(), asked);
    // A number nobody stored is not asked about.
    page.org = {};
    page.org.regNum = QStringLiteral("000000099999");
    // No question and nothing loaded for a number that has no stored organisation.
    QVERIFY(!m.offerStoredOrganisation(page));
    QCOMPARE(ui.texts(QStringLiteral("yesno")).size(), asked);
}

void TestWizard::subdivisionAddedByMistakeIsRemoved()
{
    TOrgMasterModel m(ui, {fx->choices, kToday, {}});
    toFirstSubdivision(m, {QStringLiteral("ХИМИЯ")});
    QVERIFY(!m.delSubdivEnabled()); // the only subdivision stays
    QVERIFY(m.next());
    QVERIFY(m.next());
    fillPosition(m, QStringLiteral("Аппаратчик"), QStringLiteral("27-1"), QStringLiteral("1010100а"));
    QVERIFY(m.next());
    // Skipping the name list sends next straight to the question about another subdivision.
    m.current()->fillNameList = false;
    QVERIFY(m.next()); // "Да": subdivision 2
    QCOMPARE(m.current()->text, QStringLiteral("4.2 Новое подразделение"));
    // The new subdivision page starts empty, so it cannot be left forward.
    QVERIFY(!m.nextEnabled());
    // A page never stored goes at once, and the wizard goes on to printing.
    QVERIFY(m.delSubdivEnabled());
    QVERIFY(m.delSubdiv());
    // No ok/cancel question for a page that was never stored.
    QVERIFY(ui.texts(QStringLiteral("okcancel")).isEmpty());
    QCOMPARE(m.current()->kind, PageKind::Print);
    QVERIFY(m.nextEnabled());
    // Back to the seven top-level pages: the removed subdivision left no root behind.
    QCOMPARE(m.roots().size(), size_t(7));
    // A stored one asks first, and goes from the database with everything in it.
    QVERIFY(m.back());
    QVERIFY(m.next()); // "Да" again
    fillSubdiv(m, QStringLiteral("2"), QStringLiteral("Цех № 2"));
    QVERIFY(m.next());
    QVERIFY(m.next());
    fillPosition(m, QStringLiteral("Слесарь"), QStringLiteral("27-2"), QStringLiteral("2010100а"));
    QVERIFY(m.next());
    // Both subdivisions are stored once the second one's position has been left.
    QCOMPARE(rows(QStringLiteral("select count(*) from Subdivision")), 2);
    // Root 3 is the first subdivision and root 4 the second, as anotherSubdivisionQuestion checks.
    TMPage *second = m.roots()[4];
    QVERIFY(m.select(second));
    ui.confirmations = {false};
    // Declined: the subdivision and both positions stay.
    QVERIFY(!m.delSubdiv());
    QCOMPARE(rows(QStringLiteral("select count(*) from ListPos")), 2);
    ui.confirmations = {true};
    QVERIFY(m.delSubdiv());
    QCOMPARE(m.current()->kind, PageKind::Print);
    // Accepted: one row stays in each table, so the second subdivision's position and its basis
    // were deleted with it.
    QCOMPARE(rows(QStringLiteral("select count(*) from Subdivision")), 1);
    QCOMPARE(rows(QStringLiteral("select count(*) from ListPos")), 1);
    QCOMPARE(rows(QStringLiteral("select count(*) from PrivilegeBasis")), 1);
}

void TestWizard::leavingAnUnfinishedPageAsks_data()
{
    QTest::addColumn<bool>("typed");
    QTest::addColumn<bool>("answer");
    // With nothing typed there is no question, so the scripted answer stays unused.
    QTest::newRow("nothing typed: no question") << false << true;
    QTest::newRow("typed, stay") << true << false;
    QTest::newRow("typed, leave") << true << true;
}

void TestWizard::leavingAnUnfinishedPageAsks()
{
    QFETCH(bool, typed);
    QFETCH(bool, answer);
    TOrgMasterModel m(ui, {fx->choices, kToday, {}});
    toFirstSubdivision(m, {QStringLiteral("ХИМИЯ")});
    QVERIFY(m.next());
    QVERIFY(m.next());
    fillPosition(m, QStringLiteral("Аппаратчик"), QStringLiteral("27-1"), QStringLiteral("1010100а"));
    TMPage *position = m.current();
    QVERIFY(m.next());
    QVERIFY(m.next());
    fillEmployee(m, QStringLiteral("11223344595"), QStringLiteral("Сидоров"));
    TMPage *employee = m.current();
    // One more position, left unfinished for the employee's page in the tree.
    QVERIFY(m.select(position));
    QVERIFY(m.addProffesion());
    TMPage *unfinished = m.current();
    // Only the "typed" rows put a profession in, which makes the page count as started.
    if (typed)
        unfinished->pos.proff = QStringLiteral("Слесарь");
    ui.confirmations = {answer};
    // select returns whether the page was left, that is, the answer given or true when nothing was
    // asked.
    QCOMPARE(m.select(employee), answer);
    QCOMPARE(ui.texts(QStringLiteral("yesno")),
             typed ? QStringList{QStringLiteral("Данные этой страницы не полны и не будут сохранены. Продолжить?")}
                   : QStringList{});
    // Declined, the unfinished page stays current.
    QCOMPARE(m.current(), answer ? employee : unfinished);
    if (!answer) {
        // A second try with yes reaches the employee page, so both rows end on it for the check
        // below.
        ui.confirmations = {true};
        QVERIFY(m.select(employee));
    }
    // The period editor offers the professions of stored positions only.
    TPeriodEditor e(ui, m.options().choices.position, kToday);
    QVERIFY(m.preparePeriodEditor(e).isEmpty());
    // Even after Слесарь was typed in the "stay" row, only the stored position's profession is
    // offered.
    QCOMPARE(e.professions(), QStringList{QStringLiteral("Аппаратчик")});
}

void TestWizard::emptiedActivitiesAreStored()
{
    TOrgMasterModel m(ui, {fx->choices, kToday, {}});
    toFirstSubdivision(m, {QStringLiteral("ХИМИЯ"), QStringLiteral("МЕТАЛЛУРГИЯ")});
    // Two activity rows are stored for the organisation.
    QCOMPARE(rows(QStringLiteral("select count(*) from Org_ActType")), 2);
    QVERIFY(m.select(m.pageOf(PageKind::OrgAct)));
    // remove(0) returns an empty result when the removal passes; the loop ends once no activity is
    // selected.
    while (!m.current()->act.getlstSelected().isEmpty())
        QVERIFY(m.current()->act.remove(0).isEmpty());
    // Leaving the page backwards stores the emptied selection, so no rows stay.
    QVERIFY(m.back());
    QCOMPARE(rows(QStringLiteral("select count(*) from Org_ActType")), 0);
}

void TestWizard::activityPages_data()
{
    QTest::addColumn<QStringList>("activities");
    QTest::addColumn<bool>("activityPage");
    QTest::addColumn<QStringList>("subdivTypes"); // stored for the subdivision on leaving its page
    // With one type there is no activity page, and the type is stored for the subdivision when its
    // page is left.
    QTest::newRow("one type") << QStringList{"ХИМИЯ"} << false << QStringList{"ХИМИЯ"};
    // With two types nothing is stored for the subdivision until one is chosen on its activity
    // page.
    QTest::newRow("two types") << QStringList{"ХИМИЯ", "МЕТАЛЛУРГИЯ"} << true << QStringList{};
}

void TestWizard::activityPages()
{
    QFETCH(QStringList, activities);
    QFETCH(bool, activityPage);
    QFETCH(QStringList, subdivTypes);
    TOrgMasterModel m(ui, {fx->choices, kToday, {}});
    toFirstSubdivision(m, activities);
    TMPage *subdiv = m.current();
    QVERIFY(m.next());
    // Leaving the page turns its caption into the number and name, "4.1" plus "Цех № 1".
    QCOMPARE(subdiv->text, QStringLiteral("4.1 Цех № 1"));
    QStringList stored;
    // Sorted by name, so the comparison does not depend on insertion order.
    QSqlQuery q = dbExec(QStringLiteral("select name from Subdiv_ActType where subdiv_id=? order by name"),
                         {subdiv->subdivRec.subdiv_id});
    while (dbNext(q))
        stored << q.value(0).toString();
    QCOMPARE(stored, subdivTypes);
    QCOMPARE(m.current()->kind, activityPage ? PageKind::SubdivAct : PageKind::PosIntro);
    if (!activityPage)
        return;
    QCOMPARE(m.current()->text, QStringLiteral("Деятельность"));
    QCOMPARE(m.current()->act.lstAll(), activities);
    // The activity page offers every organisation activity but starts with none selected, so next
    // is disabled.
    QVERIFY(!m.nextEnabled());
    m.current()->act.selectActivity(QStringLiteral("МЕТАЛЛУРГИЯ"));
    QVERIFY(m.next());
    QCOMPARE(m.current()->kind, PageKind::PosIntro);
    // Choosing МЕТАЛЛУРГИЯ stores exactly that one row for the subdivision.
    QCOMPARE(rows(QStringLiteral("select count(*) from Subdiv_ActType where subdiv_id=? and name='МЕТАЛЛУРГИЯ'"),
                  {subdiv->subdivRec.subdiv_id}),
             1);
}

void TestWizard::anotherSubdivisionQuestion_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("OK adds subdivision 2") << true;
    QTest::newRow("Cancel goes to printing") << false;
}

void TestWizard::anotherSubdivisionQuestion()
{
    QFETCH(bool, answer);
    TOrgMasterModel m(ui, {fx->choices, kToday, {}});
    toFirstSubdivision(m, {QStringLiteral("ХИМИЯ")});
    QVERIFY(m.next());
    QVERIFY(m.next());
    fillPosition(m, QStringLiteral("Аппаратчик"), QStringLiteral("27-1"), QStringLiteral("1010100а"));
    QVERIFY(m.next());
    // Skipping the name list brings the question about another subdivision right after the
    // name-list question.
    m.current()->fillNameList = false;
    ui.confirmations = {answer};
    QVERIFY(m.next());
    // The exact question text, its "\n\r" line break included, and it was asked only once.
    QCOMPARE(ui.texts(QStringLiteral("yesno")),
             QStringList{QStringLiteral("Теперь Вы можете вводить данные о следующем подразделении.\n\rДобавить в "
                                        "перечень еще одно подразделение?")});
    if (!answer) {
        QCOMPARE(m.current()->kind, PageKind::Print);
        return;
    }
    QCOMPARE(m.current()->kind, PageKind::Subdiv);
    QCOMPARE(m.current()->text, QStringLiteral("4.2 Новое подразделение"));
    // The new page can be chosen in the tree at once.
    QVERIFY(m.current()->enabled);
    // The new subdivision follows the first one among the stages, before printing.
    const auto r = m.roots();
    QCOMPARE(r[3]->text, QStringLiteral("4.1 Цех № 1"));
    QCOMPARE(r[4], m.current());
    QCOMPARE(r[5]->kind, PageKind::Print);
    // The first subdivision keeps its introduction, position and question pages under it.
    QCOMPARE(m.children(r[3]).size(), size_t(3)); // introduction, position, question
}

void TestWizard::backThenForwardAsksNoSecondTime()
{
    TOrgMasterModel m(ui, {fx->choices, kToday, {}});
    toFirstSubdivision(m, {QStringLiteral("ХИМИЯ")});
    QVERIFY(m.next());
    QVERIFY(m.next());
    fillPosition(m, QStringLiteral("Аппаратчик"), QStringLiteral("27-1"), QStringLiteral("1010100а"));
    QVERIFY(m.next());
    m.current()->fillNameList = false;
    QVERIFY(m.next()); // OK: subdivision 2
    TMPage *second = m.current();
    // Back from the new subdivision returns to the name-list question.
    QVERIFY(m.back());
    QCOMPARE(m.current()->kind, PageKind::NameListQuestion);
    QVERIFY(m.next());
    // Forward again reaches the same page object, and no second question is asked (still one
    // yes/no text).
    QCOMPARE(m.current(), second);
    QCOMPARE(ui.texts(QStringLiteral("yesno")).size(), 1);
}

void TestWizard::changeTypeOnlyForCorrectiveList()
{
    for (bool firstTime : {true, false}) {
        // The old fixture is destroyed before the new one is made, so the two never exist at once,
        // and each pass starts from a new fixture.
        fx.reset();
        fx = std::make_unique<WizardFixture>();
        TOrgMasterModel m(ui, {fx->choices, kToday, {}});
        fillList(m, firstTime);
        QVERIFY(m.next());
        // The change-type control is visible only when the list is not a first-time list.
        QCOMPARE(m.changeTypeVisible(), !firstTime);
        QCOMPARE(m.org.listType, firstTime ? QStringLiteral("ИСХОДНЫЙ") : QStringLiteral("КОРРЕКТИРУЮЩИЙ"));
    }
}

void TestWizard::registrationNumberDigits_data()
{
    QTest::addColumn<QString>("regNum");
    QTest::addColumn<bool>("next");
    // Eleven digits are refused; twelve digits are accepted with or without separators.
    QTest::newRow("11 digits") << "00000006575" << false;
    QTest::newRow("12 digits") << "000000065754" << true;
    QTest::newRow("12 with separators") << "000-000-065754" << true;
}

void TestWizard::registrationNumberDigits()
{
    QFETCH(QString, regNum);
    QFETCH(bool, next);
    TOrgMasterModel m(ui, {fx->choices, kToday, {}});
    fillList(m);
    QVERIFY(m.next());
    fillOrg(m, regNum);
    QCOMPARE(m.nextEnabled(), next);
    // The refused field is named "regNum" among the invalid fields exactly when next is disabled.
    QCOMPARE(m.invalidFields(*m.current()).contains(QStringLiteral("regNum")), !next);
    if (next) {
        QVERIFY(m.next());
        // Both accepted rows end with the same number, grouped 3-3-6 with dashes.
        QCOMPARE(m.org.num, QStringLiteral("000-000-065754"));
    }
}

void TestWizard::cancelRemovesOnlyAnUnfinishedList_data()
{
    // `pagesLeft` is how many pages were left with next before the cancel.
    QTest::addColumn<int>("pagesLeft");
    QTest::addColumn<bool>("listStays");
    QTest::newRow("nothing stored") << 0 << false;
    // Leaving page 1 stores a list without an organisation, and cancel removes it.
    QTest::newRow("after page 1") << 1 << false;
    QTest::newRow("after page 2") << 2 << true;
}

void TestWizard::cancelRemovesOnlyAnUnfinishedList()
{
    QFETCH(int, pagesLeft);
    QFETCH(bool, listStays);
    TOrgMasterModel m(ui, {fx->choices, kToday, {}});
    fillList(m);
    if (pagesLeft >= 1)
        QVERIFY(m.next());
    if (pagesLeft >= 2) {
        fillOrg(m);
        QVERIFY(m.next());
    }
    // Read before cancel, because a removed list sets `list_id` back to -1.
    const int id = m.org.list_id;
    // cancel returns whether the list stays.
    QCOMPARE(m.cancel(), listStays);
    QVERIFY(!m.isOk);
    // A list that stays is said to stay: the main window opens it.
    QCOMPARE(ui.texts(QStringLiteral("information")).size(), listStays ? 1 : 0);
    // Kept only once page 2 was left with an organisation.
    QCOMPARE(countLists(), listStays ? 1 : 0);
    QCOMPARE(m.org.list_id, listStays ? id : -1);
    // In these rows page 2 stores three Official rows, and they go with the list.
    QCOMPARE(rows(QStringLiteral("select count(*) from Official")), listStays ? 3 : 0);
}

void TestWizard::positionRules_data()
{
    QTest::addColumn<QStringList>("bases");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("offered"); // 0 none, 1 list 1, 2 list 2, 12 all
    QTest::addColumn<bool>("valid");
    // Basis 27-1 needs a list 1 code, and only list 1 codes are offered.
    QTest::newRow("27-1 with a list 1 code") << QStringList{"27-1", "", ""} << "1010100а" << 1 << true;
    // A list 2 code with 27-1 alone is refused.
    QTest::newRow("27-1 with a list 2 code") << QStringList{"27-1", "", ""} << "2010100а" << 1 << false;
    QTest::newRow("27-1 without code") << QStringList{"27-1", "", ""} << "" << 1 << false;
    QTest::newRow("27-2 with a list 2 code") << QStringList{"", "27-2", ""} << "2010100а" << 2 << true;
    // 27-1 together with 27-2 offers both lists, and a list 2 code passes.
    QTest::newRow("27-1 and 27-2, list 2 code") << QStringList{"27-1", "", "27-2"} << "2010100а" << 12 << true;
    QTest::newRow("other basis, no code") << QStringList{"27-3", "", ""} << "" << 0 << true;
    // A basis outside 27-1 and 27-2 needs no code and accepts any text.
    QTest::newRow("other basis, any code") << QStringList{"27-3", "", ""} << "что угодно" << 0 << true;
    // A lower-case basis passes; the tariff checks below upper-case the bases first.
    QTest::newRow("lower case typed") << QStringList{"27-пд", "", ""} << "" << 0 << true;
    // A basis that is not in the list of bases makes the position invalid.
    QTest::newRow("no basis of the list") << QStringList{"27-НЕТ", "", ""} << "" << 0 << false;
}

void TestWizard::positionRules()
{
    QFETCH(QStringList, bases);
    QFETCH(QString, code);
    QFETCH(int, offered);
    QFETCH(bool, valid);
    TOrgMasterModel m(ui, {fx->choices, kToday, {}});
    toFirstSubdivision(m, {QStringLiteral("ХИМИЯ")});
    QVERIFY(m.next());
    QVERIFY(m.next());
    TMPage &p = *m.current();
    // Basis and code are left empty here and set one slot at a time below, so each row starts from
    // the same page.
    fillPosition(m, QStringLiteral("Аппаратчик"), QString(), QString());
    for (int i = 0; i < 3; ++i)
        m.positionPage().setBasis(p, i, bases[i]);
    m.positionPage().setList12(p, code);
    // Fills the class field when the rules ask for a tariff, so only basis and code decide
    // validity.
    fillClassIfTariff(m, p);
    const PositionChoices &c = fx->choices.position;
    // Maps the row's number to the choice list it names; 0 expects no codes offered.
    const QStringList expected = offered == 1 ? c.list1 : offered == 2 ? c.list2 : offered == 12 ? c.list12 : QStringList();
    QCOMPARE(m.positionPage().listCodes(p), expected);
    // Validity alone decides both next and add on the position page.
    QCOMPARE(m.pageValid(p), valid);
    QCOMPARE(m.nextEnabled(), valid);
    QCOMPARE(m.addEnabled(), valid);
    // The tariff box follows the rules of the bases for the reporting year; only an exempt code
    // lets the user change it.
    std::array<QString, 3> b{bases[0].toUpper(), bases[1].toUpper(), bases[2].toUpper()};
    // The tariff box is filled exactly when NeedsAT says so for the bases, the reporting period
    // and the code.
    QCOMPARE(!p.pos.dopTariff.isEmpty(), DopTariffLgots().NeedsAT(b, m.reportingPeriod(), code));
    QCOMPARE(m.positionPage().tariffEnabled(p), DopTariffLgots().Exclusion(b, code));
}

void TestWizard::employeeValidity_data()
{
    QTest::addColumn<QString>("num");
    QTest::addColumn<bool>("noOt");
    QTest::addColumn<QString>("ot");
    QTest::addColumn<QString>("pension");
    QTest::addColumn<QStringList>("invalid");
    QTest::newRow("valid") << "11223344595" << false << "Иванович" << "" << QStringList{};
    // Changing the last digit from 5 to 6 breaks the check digits.
    QTest::newRow("check digits wrong") << "11223344596" << false << "Иванович" << "" << QStringList{"num"};
    QTest::newRow("10 digits") << "1122334459" << false << "Иванович" << "" << QStringList{"num"};
    QTest::newRow("no patronymic") << "11223344595" << false << "" << "" << QStringList{"ot"};
    QTest::newRow("no patronymic ticked") << "11223344595" << true << "" << "" << QStringList{};
    // A date mask only half filled in is refused.
    QTest::newRow("pension date half typed") << "11223344595" << false << "Иванович" << "12.05.    "
                                             << QStringList{"pensionDate"};
}

void TestWizard::employeeValidity()
{
    QFETCH(QString, num);
    QFETCH(bool, noOt);
    QFETCH(QString, ot);
    QFETCH(QString, pension);
    QFETCH(QStringList, invalid);
    TOrgMasterModel m(ui, {fx->choices, kToday, {}});
    toFirstSubdivision(m, {QStringLiteral("ХИМИЯ")});
    QVERIFY(m.next());
    QVERIFY(m.next());
    fillPosition(m, QStringLiteral("Аппаратчик"), QStringLiteral("27-1"), QStringLiteral("1010100а"));
    QVERIFY(m.next());
    QVERIFY(m.next());
    TMPage &p = *m.current();
    fillEmployee(m, num, QStringLiteral("Сидоров"));
    p.empl.ot = ot;
    // Set after `ot`, so a ticked box makes the empty patronymic valid.
    m.setNoPatronymic(p, noOt);
    p.empl.pensionDate = pension;
    // The invalid field names are sorted so the comparison does not depend on their order.
    QStringList bad = m.invalidFields(p).values();
    bad.sort();
    QCOMPARE(bad, invalid);
    // Periods can be added only once every employee field is valid.
    QCOMPARE(m.periodsEnabled(), invalid.isEmpty());
    // Next stays disabled until a period is added, even with valid fields.
    QVERIFY(!m.nextEnabled());
    if (invalid.isEmpty()) {
        addPeriod(m, ui, QStringLiteral("Аппаратчик"), QStringLiteral("01.01.2026"), QStringLiteral("31.12.2026"));
        QVERIFY(m.nextEnabled());
        QVERIFY(m.addEnabled());
        // The eleven digits are stored in the grouped form '112-233-445 95'.
        QCOMPARE(rows(QStringLiteral("select count(*) from Employee where num='112-233-445 95'")), 1);
    }
}

void TestWizard::duplicateSubdivisionRefusedOnItsPage()
{
    TOrgMasterModel m(ui, {fx->choices, kToday, {}});
    toFirstSubdivision(m, {QStringLiteral("ХИМИЯ")});
    m.current()->subdiv.sect = true;
    m.current()->subdiv.sectName = QStringLiteral("Участок");
    QVERIFY(m.next());
    QVERIFY(m.next());
    fillPosition(m, QStringLiteral("Аппаратчик"), QStringLiteral("27-1"), QStringLiteral("1010100а"));
    QVERIFY(m.next());
    m.current()->fillNameList = false;
    QVERIFY(m.next());
    TMPage *second = m.current();
    // Same number as the first subdivision and the section in other letter case, which is refused
    // as the same section.
    fillSubdiv(m, QStringLiteral("1"), QStringLiteral("Цех второй"), QStringLiteral("УЧАСТОК"));
    // Next is refused and the new page stays current with one error box.
    QVERIFY(!m.next());
    QCOMPARE(m.current(), second);
    QCOMPARE(ui.texts(QStringLiteral("error")),
             QStringList{QStringLiteral("Запись о подразделении с таким номером и таким участком уже существует!")});
    // A stored subdivision changed to the number of another is refused the same way.
    second->subdiv.num = QStringLiteral("2");
    // With number 2 the new subdivision is stored.
    QVERIFY(m.next());
    // `pageList[3]` is the first subdivision page.
    QVERIFY(m.select(m.pageList[3]));
    m.current()->subdiv.num = QStringLiteral("2");
    m.current()->subdiv.sectName = QStringLiteral("Участок");
    // The first subdivision changed to number 2 and the same section as the second is refused when
    // leaving backwards.
    QVERIFY(!m.back());
    QCOMPARE(ui.texts(QStringLiteral("error")).size(), 2);
    // The refused change was not written: number 1 is still stored.
    QCOMPARE(rows(QStringLiteral("select count(*) from Subdivision where num='1'")), 1);
}

void TestWizard::deletingPagesAsksAndDeletesWhole()
{
    TOrgMasterModel m(ui, {fx->choices, kToday, {}});
    toFirstSubdivision(m, {QStringLiteral("ХИМИЯ")});
    QVERIFY(m.next());
    QVERIFY(m.next());
    fillPosition(m, QStringLiteral("Аппаратчик"), QStringLiteral("27-1"), QStringLiteral("1010100а"));
    QVERIFY(m.addProffesion());
    // A position never stored goes at once.
    QVERIFY(m.delProffesion());
    // No question at all for a position page that was never stored.
    QVERIFY(ui.messages.isEmpty());
    // The page left behind is the stored Аппаратчик position.
    QCOMPARE(m.current()->text, QStringLiteral("Аппаратчик"));
    QVERIFY(m.next());
    QVERIFY(m.next());
    fillEmployee(m, QStringLiteral("11223344595"), QStringLiteral("Сидоров"));
    addPeriod(m, ui, QStringLiteral("Аппаратчик"), QStringLiteral("01.01.2026"), QStringLiteral("31.12.2026"));
    // One basis row belongs to the position and one to the employee's period.
    QCOMPARE(rows(QStringLiteral("select count(*) from PrivilegeBasis")), 2);

    ui.confirmations = {false};
    // Declined: the employee stays.
    QVERIFY(!m.delEmpl());
    QCOMPARE(rows(QStringLiteral("select count(*) from Employee")), 1);
    ui.confirmations = {true};
    QVERIFY(m.delEmpl());
    QCOMPARE(ui.texts(QStringLiteral("okcancel")).last(),
             QStringLiteral("Вы действительно хотите удалить запись о работнике (Сидоров Петр Иванович)?"));
    QCOMPARE(rows(QStringLiteral("select count(*) from Employee")), 0);
    QCOMPARE(rows(QStringLiteral("select count(*) from WorkPeriod")), 0);
    // The employee's period and its basis go, and the position's basis stays.
    QCOMPARE(rows(QStringLiteral("select count(*) from PrivilegeBasis")), 1);
    // After the deletion the name-list question is current.
    QCOMPARE(m.current()->kind, PageKind::NameListQuestion);

    QVERIFY(m.back());
    QCOMPARE(m.current()->kind, PageKind::Position);
    ui.confirmations = {true};
    QVERIFY(m.delProffesion());
    QCOMPARE(ui.texts(QStringLiteral("okcancel")).last(),
             QStringLiteral("Вы действительно хотите удалить запись о професии Аппаратчик?"));
    // Deleting the position removes it and its last basis row.
    QCOMPARE(rows(QStringLiteral("select count(*) from ListPos")), 0);
    QCOMPARE(rows(QStringLiteral("select count(*) from PrivilegeBasis")), 0);
    // The wizard falls back to the position introduction page.
    QCOMPARE(m.current()->kind, PageKind::PosIntro);

    // A failure part-way leaves the employee whole.
    QVERIFY(m.next()); // a new position page: the old one is gone
    fillPosition(m, QStringLiteral("Слесарь"), QStringLiteral("27-2"), QStringLiteral("2010100а"));
    QVERIFY(m.next());
    QVERIFY(m.next());
    fillEmployee(m, QStringLiteral("11223344595"), QStringLiteral("Сидоров"));
    addPeriod(m, ui, QStringLiteral("Слесарь"), QStringLiteral("01.01.2026"), QStringLiteral("31.12.2026"));
    // From here on a DELETE on Employee fails, so the employee deletion stops partway.
    refuseWrites(QStringLiteral("keep"), QStringLiteral("DELETE"), QStringLiteral("Employee"), QStringLiteral("нет"));
    ui.confirmations = {true};
    // The deletion is refused and the employee page stays current.
    QVERIFY(!m.delEmpl());
    QCOMPARE(m.current()->kind, PageKind::Employee);
    // The period and its basis deleted before the refused statement are back, so the deletion is
    // whole or nothing.
    QCOMPARE(rows(QStringLiteral("select count(*) from WorkPeriod")), 1);
    QCOMPARE(rows(QStringLiteral("select count(*) from PrivilegeBasis where period_id is not null")), 1);
}

void TestWizard::unreachedPagesCannotBeChosen()
{
    TOrgMasterModel m(ui, {fx->choices, kToday, {}});
    // The save page has not been reached, so it cannot be chosen and page 1 stays current.
    QVERIFY(!m.select(m.pageOf(PageKind::Save)));
    QCOMPARE(m.currPageIndex, 0);
    // Page 1 with an unfinished date may not be left even through the tree.
    m.current()->list.otherDate = true;
    // The 31st of February is not a date, which keeps page 1 unfinished.
    m.current()->list.date = QStringLiteral("31.02.2026");
    QVERIFY(!m.nextEnabled());
    QVERIFY(!m.select(m.pageList[1]));
    QCOMPARE(m.currPageIndex, 0);
    // No list is stored while page 1 cannot be left.
    QCOMPARE(countLists(), 0);
    m.current()->list.date = QStringLiteral("28.02.2026");
    // With a real date, choosing page 2 stores the list and the date typed.
    QVERIFY(m.select(m.pageList[1]));
    QCOMPARE(m.org.date, QStringLiteral("28.02.2026"));
    QCOMPARE(countLists(), 1);
}

// Another operator opened the list the wizard is filling and saved a subdivision of it: each write
// of the wizard into that subdivision (its pages, its periods) is refused with nothing written,
// while the wizard's own writes before kept passing.
void TestWizard::anotherOperatorsSubdivisionIsNotOverwritten()
{
    TOrgMasterModel m(ui, {fx->choices, kToday, {}});
    toFirstSubdivision(m, {QStringLiteral("ХИМИЯ")});
    QVERIFY(m.next());
    QVERIFY(m.next());
    fillPosition(m, QStringLiteral("Аппаратчик"), QStringLiteral("27-1"), QStringLiteral("1010100а"));
    QVERIFY(m.next());
    QVERIFY(m.next());
    fillEmployee(m, QStringLiteral("11223344595"), QStringLiteral("Сидоров"));
    addPeriod(m, ui, QStringLiteral("Аппаратчик"), QStringLiteral("01.01.2026"), QStringLiteral("31.12.2026"));
    QCOMPARE(m.current()->periods.size(), 1);
    QVERIFY(ui.texts(QStringLiteral("error")).isEmpty());
    // The employee page's parent is the subdivision page, whose record carries the version the
    // wizard last read.
    TSubdivision &s = m.current()->parent->subdivRec;
    // Before the other operator's write, the wizard's version matches the stored one.
    QCOMPARE(s.version, RowVersion::subdivisionVersion(s.subdiv_id));

    // The period editor is open when the other operator saves: the new period is refused and stays
    // in the fields.
    TPeriodEditor e(ui, m.options().choices.position, kToday);
    QVERIFY(m.preparePeriodEditor(e).isEmpty());
    e.show();
    e.addPeriod();
    // Another operator's save of the subdivision: a new name and the version raised by one.
    dbExec(QStringLiteral("UPDATE Subdivision SET name='Цех другого оператора', version=version+1 WHERE subdiv_id=?"),
           {s.subdiv_id});
    e.setProfession(QStringLiteral("Аппаратчик"));
    e.setBegDate(QStringLiteral("01.01.2025"));
    e.setEndDate(QStringLiteral("31.12.2025"));
    // The new period is refused because the subdivision's stored version no longer matches.
    QVERIFY(!e.addPeriod());
    QCOMPARE(ui.texts(QStringLiteral("error")), QStringList{RowVersion::kSubdivisionChanged});
    // The typed fields stay so the period can still be finished.
    QCOMPARE(e.fields().begDate, QStringLiteral("01.01.2025"));
    // Only the period stored before the change remains.
    QCOMPARE(rows(QStringLiteral("select count(*) from WorkPeriod")), 1);
    // Leaving the employee page and deleting a position are refused the same way.
    m.current()->empl.fam = QStringLiteral("Петров");
    QVERIFY(!m.back());
    ui.confirmations = {true};
    QVERIFY(!m.delEmpl());
    // Leaving and deleting add one error each, three in all with the period's.
    QCOMPARE(ui.texts(QStringLiteral("error")).size(), 3);
    QCOMPARE(ui.texts(QStringLiteral("error")).last(), RowVersion::kSubdivisionChanged);
    // Neither the new name nor the deletion reached the database.
    QCOMPARE(rows(QStringLiteral("select count(*) from Employee where fam='Сидоров'")), 1);
    QCOMPARE(rows(QStringLiteral("select count(*) from Employee")), 1);
    // The other operator's name is kept.
    QCOMPARE(dbScalar(QStringLiteral("select name from Subdivision")).toString(),
             QStringLiteral("Цех другого оператора"));
}

void TestWizard::anotherOperatorsCardIsNotOverwritten()
{
    TOrgMasterModel m(ui, {fx->choices, kToday, {}});
    toFirstSubdivision(m, {QStringLiteral("ХИМИЯ")});
    QVERIFY(m.select(m.pageList[1]));
    QCOMPARE(m.current()->kind, PageKind::Org);
    // Before the other write, the model holds the list's stored version.
    QCOMPARE(m.org.version, RowVersion::listVersion(m.org.list_id));
    // Another operator saves the list's card and raises its version.
    dbExec(QStringLiteral("UPDATE List SET name='Другое имя', version=version+1 WHERE list_id=?"), {m.org.list_id});
    m.current()->org.name = QStringLiteral("Имя из мастера");
    // Leaving the organisation page is refused with the card-changed message.
    QVERIFY(!m.next());
    QCOMPARE(ui.texts(QStringLiteral("error")), QStringList{RowVersion::kCardChanged});
    // The name stored by the other operator stays.
    QCOMPARE(dbScalar(QStringLiteral("select name from List")).toString(), QStringLiteral("Другое имя"));
}

// Another program is storing an employee into the subdivision when the wizard leaves its employee
// page: the wizard's write waits for it and is then refused, and the employee stays stored once.
void TestWizard::employeeDuringAnotherWriteIsRefused()
{
    TOrgMasterModel m(ui, {fx->choices, kToday, {}});
    toFirstSubdivision(m, {QStringLiteral("ХИМИЯ")});
    QVERIFY(m.next());
    QVERIFY(m.next());
    fillPosition(m, QStringLiteral("Аппаратчик"), QStringLiteral("27-1"), QStringLiteral("1010100а"));
    QVERIFY(m.next());
    QVERIFY(m.next());
    fillEmployee(m, QStringLiteral("12345678964"), QStringLiteral("Мастеров"));
    const int subdivId = m.current()->parent->subdivRec.subdiv_id;
    // The subdivision must be stored for the other program's statements to aim at it.
    QVERIFY(subdivId != -1);
    // Runs the other program's two statements, which raise the subdivision's version and add an
    // employee, and holds them until finish().
    HeldWrite other({{QStringLiteral("UPDATE Subdivision SET version = version + 1 WHERE subdiv_id = ?"), {subdivId}},
                     {QStringLiteral("INSERT INTO Employee (subdiv_id, num, fam, nam) VALUES (?, '123-456-789 64', "
                                     "'Загрузкин', 'Петр')"),
                      {subdivId}}});
    // The held write must have started without error, or the test proves nothing.
    QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));
    // Leaving the page writes the employee, which is refused.
    QVERIFY(!m.back());
    // The other program's write then completes.
    QVERIFY(other.finish());
    QCOMPARE(ui.texts(QStringLiteral("error")), QStringList{RowVersion::kSubdivisionChanged});
    // One employee in the subdivision, and it is the other program's, so Мастеров was not stored.
    QCOMPARE(rows(QStringLiteral("select count(*) from Employee where subdiv_id=?"), {subdivId}), 1);
    QCOMPARE(rows(QStringLiteral("select count(*) from Employee where fam='Загрузкин'")), 1);
}

// ---- the work period editor ----------------------------------------------------------------------

namespace {
// A stored employee of a stored subdivision with two positions.
struct PeriodEditorFixture {
    // Stored in the constructor; the editor gets this copy, its number in the grouped form.
    TEmployee empl;
    // Kept only in memory and handed to the editor; no position row is stored.
    std::vector<TListPosition> positions;

    PeriodEditorFixture()
    {
        TTheList org;
        org.year = QStringLiteral("2026");
        org.period = 12;
        org.listType = QStringLiteral("ИСХОДНЫЙ");
        // The list must be stored first, since the subdivision and employee refer to it.
        saveListData(org);
        TSubdivision s;
        s.num = QStringLiteral("1");
        s.name = QStringLiteral("Цех");
        // Sets `s.subdiv_id`, which saveEmpl uses below.
        saveSubdiv(org, s);
        TListPosition a;
        a.proff = QStringLiteral("Аппаратчик");
        a.basis = {QStringLiteral("27-1"), QString(), QString()};
        a.list12 = QStringLiteral("1010100а");
        TListPosition b;
        b.proff = QStringLiteral("Слесарь");
        // Two bases, so this profession offers the codes of both lists (see
        // periodProfessionCopiesBases).
        b.basis = {QStringLiteral("27-2"), QStringLiteral("27-1"), QString()};
        b.list12 = QStringLiteral("2010100а");
        positions = {a, b};
        empl.num = QStringLiteral("112-233-445 95");
        empl.fam = QStringLiteral("Сидоров");
        saveEmpl(s.subdiv_id, empl);
    }
    // Fills the editor's inputs directly, in place of preparePeriodEditor: the employee, the
    // positions and the reporting year. `currPeriod_id` -1 means no stored period is open. show()
    // comes last so the fields take these values.
    void prepare(TPeriodEditor &e) const
    {
        e.empl = empl;
        e.positions = positions;
        e.reportingPeriod = TPeriod(QStringLiteral("01.01.2026"), QStringLiteral("31.12.2026"));
        e.currPeriod_id = -1;
        e.show();
    }
};
} // namespace

void TestWizard::periodEditorNewEmployee()
{
    PeriodEditorFixture f;
    TPeriodEditor e(ui, fx->choices.position, kToday);
    f.prepare(e);
    QCOMPARE(e.currPeriod_id, -1);
    // A new period starts with the reporting period's dates.
    QCOMPARE(e.fields().begDate, QStringLiteral("01.01.2026"));
    QCOMPARE(e.fields().endDate, QStringLiteral("31.12.2026"));
    QVERIFY(e.fields().prof.isEmpty());
    // The editor offers the professions of the positions, in their order.
    QCOMPARE(e.professions(), (QStringList{"Аппаратчик", "Слесарь"}));
    auto v = e.isPeriodValid();
    // Only profession and basis are missing at first; the dates and the empty list code pass.
    QVERIFY(!v.prof && !v.basis && v.begDate && v.endDate && v.list12);
    QVERIFY(!e.addEnabled());
    e.setProfession(QStringLiteral("Токарь")); // no profession of the list
    QVERIFY(!e.isPeriodValid().prof);
    e.setProfession(QStringLiteral("Аппаратчик"));
    // A profession of the list fills the rest, and adding becomes possible.
    QVERIFY(e.addEnabled());
    QVERIFY(e.addPeriod());
    QCOMPARE(e.periods().size(), 1);
    // After adding, the fields are cleared for the next new period and no stored period is open.
    QCOMPARE(e.currPeriod_id, -1);
    QVERIFY(e.fields().prof.isEmpty());
    // Closing on the fresh new period asks nothing and stores nothing more.
    QVERIFY(e.close());
    QVERIFY(ui.messages.isEmpty());
    QCOMPARE(rows(QStringLiteral("select count(*) from WorkPeriod")), 1);
    // The stored period has one basis row, that of Аппаратчик's single basis.
    QCOMPARE(rows(QStringLiteral("select count(*) from PrivilegeBasis where period_id is not null")), 1);
}

void TestWizard::periodListCodes_data()
{
    QTest::addColumn<QStringList>("bases");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("valid");
    // 27-1 and 27-2 together accept a list 2 code.
    QTest::newRow("27-1 and 27-2, list 2 code") << QStringList{"27-1", "27-2", ""} << "2010100а" << true;
    QTest::newRow("27-1 and 27-2, no code") << QStringList{"27-1", "27-2", ""} << "" << false;
    // The basis may stand in any of the three slots.
    QTest::newRow("27-1 alone, list 1 code") << QStringList{"", "", "27-1"} << "1010100а" << true;
    QTest::newRow("27-1 alone, list 2 code") << QStringList{"27-1", "", ""} << "2010100а" << false;
    // 27-2 alone refuses a list 1 code.
    QTest::newRow("27-2 alone, list 1 code") << QStringList{"27-2", "", ""} << "1010100а" << false;
    QTest::newRow("other basis, no code") << QStringList{"27-ПД", "", ""} << "" << true;
    // Other bases accept any code text.
    QTest::newRow("other basis, any code") << QStringList{"27-ПД", "", ""} << "abc" << true;
}

void TestWizard::periodListCodes()
{
    QFETCH(QStringList, bases);
    QFETCH(QString, code);
    QFETCH(bool, valid);
    PeriodEditorFixture f;
    TPeriodEditor e(ui, fx->choices.position, kToday);
    f.prepare(e);
    e.setProfession(QStringLiteral("Аппаратчик"));
    for (int i = 0; i < 3; ++i)
        e.setBasis(i, bases[i]);
    e.setList12(code);
    QCOMPARE(e.isPeriodValid().list12, valid);
    QCOMPARE(e.addEnabled(), valid);
    // Codes are offered exactly when basesNeedListCode says the bases need a code.
    QCOMPARE(e.listCodeItems().isEmpty(), !basesNeedListCode({bases[0], bases[1], bases[2]}));
}

void TestWizard::periodRateAndKeys_data()
{
    QTest::addColumn<QString>("rate");
    QTest::addColumn<bool>("valid");
    // The rate may be empty, or from 0.5 up to 2.
    QTest::newRow("empty") << "" << true;
    QTest::newRow("2") << "2" << true;
    QTest::newRow("0.5") << "0.5" << true;
    // Anything above 2, even by 0.01, is refused.
    QTest::newRow("2.01") << "2.01" << false;
    QTest::newRow("3") << "3" << false;
    // A point with no digits is refused.
    QTest::newRow("a lone point") << "." << false;
}

void TestWizard::periodRateAndKeys()
{
    QFETCH(QString, rate);
    QFETCH(bool, valid);
    PeriodEditorFixture f;
    TPeriodEditor e(ui, fx->choices.position, kToday);
    f.prepare(e);
    e.setProfession(QStringLiteral("Аппаратчик"));
    e.setRate(rate);
    QCOMPARE(e.isPeriodValid().rate, valid);
    QCOMPARE(e.addEnabled(), valid);
    if (valid) {
        QVERIFY(e.addPeriod());
        // The stored period is opened again and shows the rate as typed.
        QVERIFY(e.selectPeriod(0));
        QCOMPARE(e.fields().rate, rate);
    }
    // The keys of the rate and hours fields.
    QCOMPARE(decimalKey(QStringLiteral("0"), QLatin1Char(',')), std::optional<QChar>(QLatin1Char('.')));
    // A second separator is refused, whether comma or point.
    QCOMPARE(decimalKey(QStringLiteral("0.5"), QLatin1Char(',')), std::nullopt);
    QCOMPARE(decimalKey(QStringLiteral("0.5"), QLatin1Char('.')), std::nullopt);
    // A digit passes into an empty field; a letter or a minus does not.
    QCOMPARE(decimalKey(QString(), QLatin1Char('7')), std::optional<QChar>(QLatin1Char('7')));
    QCOMPARE(decimalKey(QString(), QLatin1Char('a')), std::nullopt);
    QCOMPARE(decimalKey(QString(), QLatin1Char('-')), std::nullopt);
    // Backspace always passes.
    QCOMPARE(decimalKey(QStringLiteral("1"), QLatin1Char('\b')), std::optional<QChar>(QLatin1Char('\b')));
    // digitKey takes digits only; the point is refused.
    QCOMPARE(digitKey(QLatin1Char('.')), std::nullopt);
    QCOMPARE(digitKey(QLatin1Char('3')), std::optional<QChar>(QLatin1Char('3')));
}

void TestWizard::periodProfessionCopiesBases()
{
    PeriodEditorFixture f;
    TPeriodEditor e(ui, fx->choices.position, kToday);
    f.prepare(e);
    e.setProfession(QStringLiteral("Слесарь"));
    // Choosing Слесарь copies its two bases and list code, and the offered codes are those for
    // both lists.
    QCOMPARE(e.fields().basis, (std::array<QString, 3>{"27-2", "27-1", ""}));
    QCOMPARE(e.fields().list12, QStringLiteral("2010100а"));
    QCOMPARE(e.listCodeItems(), fx->choices.position.list12);
    e.setProfession(QStringLiteral("Аппаратчик"));
    QCOMPARE(e.fields().basis, (std::array<QString, 3>{"27-1", "", ""}));
    // Switching to Аппаратчик replaces the bases and narrows the codes to list 1.
    QCOMPARE(e.listCodeItems(), fx->choices.position.list1);
    // A name that is only the start of a profession matches nothing and clears the bases and code.
    e.setProfession(QStringLiteral("Аппарат"));
    QCOMPARE(e.fields().basis, (std::array<QString, 3>{"", "", ""}));
    QVERIFY(e.fields().list12.isEmpty());
}

void TestWizard::periodDeleteLast()
{
    PeriodEditorFixture f;
    TPeriodEditor e(ui, fx->choices.position, kToday);
    f.prepare(e);
    e.setProfession(QStringLiteral("Аппаратчик"));
    // A rate is set so that emptying it later has something to clear.
    e.setRate(QStringLiteral("1.5"));
    QVERIFY(e.addPeriod());
    QVERIFY(!e.deletePeriod()); // nothing stored in the fields
    // Opens the stored period so its rate can be changed.
    QVERIFY(e.selectPeriod(0));
    // A stored rate emptied is emptied in the database as well.
    e.setRate(QString());
    QVERIFY(e.close());
    // The emptied rate is stored as NULL.
    QCOMPARE(rows(QStringLiteral("select count(*) from WorkPeriod where rate is null")), 1);
    // show() opens the stored period, so `currPeriod_id` is set.
    e.show();
    QVERIFY(e.currPeriod_id != -1);
    ui.confirmations = {false};
    // Declined: the period stays.
    QVERIFY(!e.deletePeriod());
    QCOMPARE(e.periods().size(), 1);
    ui.confirmations = {true};
    QVERIFY(e.deletePeriod());
    // The question names the period by its dates.
    QCOMPARE(ui.texts(QStringLiteral("okcancel")).last(),
             QStringLiteral("Вы действительно хотите удалить период 01.01.2026 - 31.12.2026?"));
    // After the deletion the editor is back on a new period with the default dates.
    QCOMPARE(e.currPeriod_id, -1);
    QVERIFY(e.periods().isEmpty());
    QVERIFY(e.fields().prof.isEmpty());
    QCOMPARE(e.fields().begDate, QStringLiteral("01.01.2026"));
    QCOMPARE(rows(QStringLiteral("select count(*) from WorkPeriod")), 0);
    // The period's basis row went with it.
    QCOMPARE(rows(QStringLiteral("select count(*) from PrivilegeBasis")), 0);
}

void TestWizard::periodUnfinishedAsksBeforeDropping_data()
{
    QTest::addColumn<bool>("storedPeriod"); // a stored period edited, or a new one typed
    QTest::addColumn<bool>("drop");
    QTest::newRow("new period, drop") << false << true;
    QTest::newRow("new period, keep editing") << false << false;
    QTest::newRow("stored period, drop") << true << true;
    QTest::newRow("stored period, keep editing") << true << false;
}

void TestWizard::periodUnfinishedAsksBeforeDropping()
{
    QFETCH(bool, storedPeriod);
    QFETCH(bool, drop);
    PeriodEditorFixture f;
    TPeriodEditor e(ui, fx->choices.position, kToday);
    f.prepare(e);
    // Stores a period by closing with a profession, then show() reopens it.
    if (storedPeriod) {
        e.setProfession(QStringLiteral("Аппаратчик"));
        QVERIFY(e.close());
        e.show();
        QCOMPARE(e.fields().prof, QStringLiteral("Аппаратчик"));
    }
    e.setBegDate(QStringLiteral("01.13.2026")); // no date
    // A change that must survive whichever answer is given.
    e.setPost(QStringLiteral("Аппаратчик 5 разряда"));
    ui.confirmations = {drop};
    // The bad date makes close ask; close returns the answer.
    QCOMPARE(e.close(), drop);
    QCOMPARE(ui.texts(QStringLiteral("yesno")).size(), 1);
    QCOMPARE(e.fields().post, QStringLiteral("Аппаратчик 5 разряда")); // still there to finish
    // Nothing of the unfinished edit is stored: a stored period keeps its old begin date, and a
    // new one stays unstored.
    QCOMPARE(rows(QStringLiteral("select count(*) from WorkPeriod")), storedPeriod ? 1 : 0);
    QCOMPARE(rows(QStringLiteral("select count(*) from WorkPeriod where begDate='01.01.2026'")), storedPeriod ? 1 : 0);
    if (!drop) {
        // A valid date lets close store the stored period's edits; a new period still lacks its
        // profession.
        e.setBegDate(QStringLiteral("01.02.2026"));
        QVERIFY(e.close());
        QCOMPARE(rows(QStringLiteral("select count(*) from WorkPeriod where begDate='01.02.2026' and post=?"),
                      {QStringLiteral("Аппаратчик 5 разряда")}),
                 storedPeriod ? 1 : 0); // a new period without profession stays unfinished
    }
}

void TestWizard::periodDeleteIsWholeOrNothing()
{
    PeriodEditorFixture f;
    TPeriodEditor e(ui, fx->choices.position, kToday);
    f.prepare(e);
    // Слесарь has two bases, so the stored period gets two basis rows.
    e.setProfession(QStringLiteral("Слесарь"));
    QVERIFY(e.close());
    e.show();
    // From here on a DELETE on WorkPeriod fails.
    refuseWrites(QStringLiteral("keep"), QStringLiteral("DELETE"), QStringLiteral("WorkPeriod"), QStringLiteral("нет"));
    // The deletion is refused with one error box.
    QVERIFY(!e.deletePeriod());
    QCOMPARE(ui.texts(QStringLiteral("error")).size(), 1);
    QCOMPARE(e.periods().size(), 1);
    // Both basis rows stay, so nothing of the period was deleted.
    QCOMPARE(rows(QStringLiteral("select count(*) from PrivilegeBasis where period_id is not null")), 2);
}

void TestWizard::periodEndBeforeStartRefused()
{
    PeriodEditorFixture f;
    TPeriodEditor e(ui, fx->choices.position, kToday);
    f.prepare(e);
    e.setProfession(QStringLiteral("Аппаратчик"));
    e.setBegDate(QStringLiteral("01.07.2026"));
    e.setEndDate(QStringLiteral("30.06.2026"));
    const auto v = e.isPeriodValid();
    // Both dates are flagged invalid when the end comes before the start.
    QVERIFY(!v.begDate && !v.endDate);
    // The reason is kept under the "endDate" key.
    QCOMPARE(v.reasons.value(QStringLiteral("endDate")),
             QStringLiteral("Дата окончания периода работы раньше даты начала"));
    QVERIFY(!e.addPeriod());
    ui.confirmations = {true}; // drop it
    QVERIFY(e.close());
    // The dropped period was never stored.
    QCOMPARE(rows(QStringLiteral("select count(*) from WorkPeriod")), 0);
    // One day is a period.
    e.setProfession(QStringLiteral("Аппаратчик"));
    // The same day as start and end is valid.
    e.setBegDate(QStringLiteral("30.06.2026"));
    e.setEndDate(QStringLiteral("30.06.2026"));
    QVERIFY(e.addEnabled());
}

// Entry point from testmain.h that runs the TestWizard slots.
SOMRAT_TEST_GUILESS_MAIN(TestWizard)
#include "tst_wizard.moc"
