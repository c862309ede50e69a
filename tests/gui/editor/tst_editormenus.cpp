// The context menus of the subdivision editor window: positions and an employee copied from one
// stored subdivision, pasted into another and saved; the source stays as it was. The activity types
// of the card chosen, saved, one removed and saved again.

#include "app/ui.h"
#include "db/database.h"
#include "db/liststore.h"
#include "gui/editor/editormenus.h"
#include "gui/editor/subdivisionform.h"
#include "storedlists.h"
#include "testhome.h"
#include "testmain.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

TListPosition position(const char *proff, const char *basis)
{
    TListPosition p;
    p.proff = QString::fromUtf8(proff);
    p.total = QStringLiteral("3");
    p.basis = {QString::fromUtf8(basis), QString(), QString()};
    p.list12 = QStringLiteral("2150000а-13392");
    p.period = TPeriod(QStringLiteral("01.01.2020"), QString());
    p.docs = QStringLiteral("Приказ 5");
    return p;
}

TWorkPeriod period(const char *beg, const char *end, const char *post)
{
    TWorkPeriod w;
    w.period = TPeriod(QString::fromUtf8(beg), QString::fromUtf8(end));
    w.post = QString::fromUtf8(post);
    w.post_staff = QString::fromUtf8(post);
    w.basis = {QStringLiteral("27-2"), QStringLiteral("ЗП12Б"), QString()};
    w.list12 = QStringLiteral("2150000а-13392");
    w.rate = QStringLiteral("1");
    return w;
}

// Subdivision 1: three positions, Петров with three periods (dismissed next period), Сидоров.
// Subdivision 2: one position, nobody.
TTheList storedList()
{
    TTheList org = foundryCard();
    org.actTypes = {QStringLiteral("Литье"), QStringLiteral("Горные работы"), QStringLiteral("Сварка")};
    TSubdivision a;
    a.num = QStringLiteral("1");
    a.name = QStringLiteral("Литейный цех");
    a.pos = {position("Литейщик", "27-2"), position("Формовщик", "27-2"), position("Стерженщик", "27-1")};
    TEmployee e;
    e.num = QStringLiteral("112-233-445 95");
    e.fam = QStringLiteral("Петров");
    e.nam = QStringLiteral("Иван");
    e.birthDate = QStringLiteral("01.02.1970");
    e.fired = 1;
    e.workPeriod = {period("01.01.2024", "31.03.2024", "Литейщик"), period("01.04.2024", "30.09.2024", "Формовщик"),
                    period("01.10.2024", "31.12.2024", "Литейщик")};
    TEmployee s;
    s.num = QStringLiteral("112-233-446 96");
    s.fam = QStringLiteral("Сидоров");
    s.nam = QStringLiteral("Петр");
    s.workPeriod = {period("01.01.2024", "31.12.2024", "Формовщик")};
    a.empl = {e, s};
    TSubdivision b;
    b.num = QStringLiteral("2");
    b.name = QStringLiteral("Механический цех");
    b.pos = {position("Токарь", "27-2")};
    org.subdiv = {a, b};
    return org;
}

const TSubdivision &stored(int listId, int subdivId, TTheList &holder)
{
    SilentProgress quiet;
    holder = TTheList();
    loadSubdivision(listId, subdivId, holder, quiet);
    for (const TSubdivision &s : holder.subdiv)
        if (s.subdiv_id == subdivId)
            return s;
    qFatal("subdivision not stored");
}

// Opens the table's menu over a grid cell and runs one of its entries; returns the entry as shown.
QString runEntry(TSubdivisionForm &form, GridKind table, int row, int column, QAction *TEditorMenus::*entry)
{
    TEditorMenus *m = form.menus();
    QTableView *view = table == GridKind::Positions ? form.tPosition : form.tNameList;
    const QRect cell = view->visualRect(view->model()->index(row - 1, column));
    m->openMenu(table, cell.center(), false);
    QAction *a = m->*entry;
    const QString shown = (a->isEnabled() ? QStringLiteral("+") : QStringLiteral("-")) + a->text();
    (table == GridKind::Positions ? m->ppmPosTable : m->ppmNameListTable)->hide();
    if (a->isEnabled())
        a->trigger();
    return shown;
}

} // namespace

class TestEditorMenus : public QObject {
    Q_OBJECT
private slots:
    void copyBetweenSubdivisions();
    void activityTypesSaved();
    void personRightEntry();
};

void TestEditorMenus::copyBetweenSubdivisions()
{
    TestHome home;
    TListDBModule db;
    TTheList org = storedList();
    SilentProgress progress;
    saveListToDB(org, QStringLiteral("Сохранение"), progress);
    const int src = org.subdiv[0].subdiv_id, dst = org.subdiv[1].subdiv_id;
    TTheList before;
    const QByteArray sourceBefore = [&] {
        const TSubdivision &s = stored(org.list_id, src, before);
        QStringList rows;
        for (const TListPosition &p : s.pos)
            rows << QString::number(p.position_id) + p.proff + p.basis[0] + QString::number(p.basisID[0]);
        for (const TEmployee &e : s.empl)
            for (const TWorkPeriod &w : e.workPeriod)
                rows << QString::number(e.empl_id) + e.fam + QString::number(w.period_id) + w.period.fBeg +
                            QString::number(w.basisID[0]) + QString::number(w.basisID[1]);
        return rows.join(QLatin1Char('|')).toUtf8();
    }();

    ScriptedUi ui;
    TBuffer buffer; // the main window's, kept between openings
    TSubdivisionForm form(ui, nullptr);
    TSubdivisionEditor &ed = form.editor();
    // The fixture is about carrying rows, not about the rules: nothing is checked.
    ed.setChecks(nullptr);
    auto open = [&](int subdiv) {
        EditorOptions options = EditorOptions::forList(org, subdiv);
        options.ClipBoard = &buffer;
        options.autoDT = false;
        ed.open(org, options);
    };
    open(src);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // Positions 1 and 3 (shown by profession: Литейщик, Стерженщик, Формовщик) ticked: the copy entry says so; the name
    // list's period row copies nothing.
    ed.boxes().setBoxState(TBoxType::btPosSelect, 1, 1);
    ed.boxes().setBoxState(TBoxType::btPosSelect, 3, 1);
    QCOMPARE(runEntry(form, GridKind::Positions, 2, PosCol::Proff, &TEditorMenus::miPosPaste),
             QStringLiteral("-Вставить строки"));
    QCOMPARE(runEntry(form, GridKind::Positions, 2, PosCol::Proff, &TEditorMenus::miPosCopy),
             QStringLiteral("+Копировать выбранные позиции"));
    QCOMPARE(buffer.positions.size(), size_t(2));
    QCOMPARE(runEntry(form, GridKind::NameList, 2, NlCol::Fam, &TEditorMenus::miNLCopy),
             QStringLiteral("-Копировать запись о работнике"));
    QVERIFY(buffer.empls.empty());
    // The employee by his first row: all three periods come along.
    QCOMPARE(runEntry(form, GridKind::NameList, 1, NlCol::Fam, &TEditorMenus::miNLCopy),
             QStringLiteral("+Копировать запись о работнике"));
    QCOMPARE(buffer.empls.size(), size_t(1));
    QCOMPARE(buffer.empls[0].workPeriod.size(), size_t(3));
    // A cell's text goes to the system clipboard as well.
    runEntry(form, GridKind::Positions, 2, PosCol::Docs, &TEditorMenus::miCopyTxt);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Приказ 5"));
    form.hide();

    // The other subdivision in the same window: the buffer is still there.
    open(dst);
    form.show();
    QCOMPARE(runEntry(form, GridKind::Positions, 2, PosCol::Proff, &TEditorMenus::miPosPaste),
             QStringLiteral("+Вставить позиции штатного расписания"));
    QCOMPARE(ed.positions().trailingRow(), 4);
    QCOMPARE(form.tPosition->currentIndex().row(), 1);
    QCOMPARE(runEntry(form, GridKind::NameList, 1, NlCol::Fam, &TEditorMenus::miNLPaste),
             QStringLiteral("+Вставить запись о работнике"));
    QCOMPARE(ed.nameList().trailingRow(), 4);
    QCOMPARE(form.lEmplCount->text(), QStringLiteral("1"));
    // The copied cell text into the pasted position's documents.
    QCOMPARE(runEntry(form, GridKind::Positions, 3, PosCol::Docs, &TEditorMenus::miPasteTxt),
             QStringLiteral("+Вставить текст в ячейку"));
    QCOMPARE(ed.positions().cell(3, PosCol::Docs), QStringLiteral("Приказ 5"));
    QVERIFY(ed.saving().save());

    TTheList after;
    const TSubdivision &t = stored(org.list_id, dst, after);
    QStringList proffs;
    for (const TListPosition &p : t.pos)
        proffs << p.proff + QLatin1Char('/') + p.basis[0];
    proffs.sort();
    QCOMPARE(proffs, (QStringList{"Литейщик/27-2", "Токарь/27-2", "Формовщик/27-2"}));
    QCOMPARE(t.empl.size(), size_t(1));
    const TEmployee &e = t.empl[0];
    QCOMPARE(e.fam, QStringLiteral("Петров"));
    QCOMPARE(e.fired, 1);
    QCOMPARE(e.birthDate, QStringLiteral("01.02.1970"));
    QCOMPARE(e.workPeriod.size(), size_t(3));
    QCOMPARE(e.workPeriod[1].post, QStringLiteral("Формовщик"));
    QCOMPARE(e.workPeriod[2].period.fEnd, QStringLiteral("31.12.2024"));
    QCOMPARE(e.workPeriod[2].basis[1], QStringLiteral("ЗП12Б"));

    // The source: the same rows under the same keys, basis records included.
    TTheList source;
    const TSubdivision &s = stored(org.list_id, src, source);
    QStringList rows;
    for (const TListPosition &p : s.pos)
        rows << QString::number(p.position_id) + p.proff + p.basis[0] + QString::number(p.basisID[0]);
    for (const TEmployee &x : s.empl)
        for (const TWorkPeriod &w : x.workPeriod)
            rows << QString::number(x.empl_id) + x.fam + QString::number(w.period_id) + w.period.fBeg +
                        QString::number(w.basisID[0]) + QString::number(w.basisID[1]);
    QCOMPARE(rows.join(QLatin1Char('|')).toUtf8(), sourceBefore);
}

void TestEditorMenus::activityTypesSaved()
{
    TestHome home;
    TListDBModule db;
    TTheList org = storedList();
    SilentProgress progress;
    saveListToDB(org, QStringLiteral("Сохранение"), progress);
    const int id = org.subdiv[1].subdiv_id;

    ScriptedUi ui;
    TSubdivisionForm form(ui, nullptr);
    TSubdivisionEditor &ed = form.editor();
    ed.setChecks(nullptr);
    EditorOptions options = EditorOptions::forList(org, id);
    ed.open(org, options);
    TEditorServices &sv = form.menus()->services();
    TActivityChoice c = sv.activityChoice();
    QVERIFY(c.getlstSelected().isEmpty());
    QVERIFY(c.choose(2).isEmpty()); // Сварка
    QVERIFY(c.choose(0).isEmpty()); // Литье
    sv.applyActivityChoice(c);
    QCOMPARE(ed.card().activityText(), QStringLiteral("Сварка Литье "));
    QVERIFY(ed.saving().save());
    TTheList a;
    QStringList types = stored(org.list_id, id, a).actTypes;
    types.sort();
    QCOMPARE(types, (QStringList{"Литье", "Сварка"}));

    // Opened again: the stored types are the chosen ones; Сварка removed.
    ed.open(org, options);
    c = sv.activityChoice();
    QCOMPARE(c.getlstSelected().size(), 2);
    QVERIFY(c.remove(int(c.getlstSelected().indexOf(QStringLiteral("Сварка")))).isEmpty());
    sv.applyActivityChoice(c);
    QVERIFY(ed.saving().save());
    TTheList b;
    QCOMPARE(stored(org.list_id, id, b).actTypes, QStringList{"Литье"});
}

// "Стаж и право на пенсию…" over any row of an employee with a number asks for that number's window;
// below the rows there is nobody to ask for.
void TestEditorMenus::personRightEntry()
{
    TestHome home;
    TListDBModule db;
    TTheList org = storedList();
    SilentProgress progress;
    saveListToDB(org, QStringLiteral("Сохранение"), progress);
    ScriptedUi ui;
    TSubdivisionForm form(ui, nullptr);
    TSubdivisionEditor &ed = form.editor();
    ed.setChecks(nullptr);
    EditorOptions options = EditorOptions::forList(org, org.subdiv[0].subdiv_id);
    options.autoDT = false;
    ed.open(org, options);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TEditorMenus *m = form.menus();
    QSignalSpy asked(m, &TEditorMenus::personRightRequested);
    auto entryOver = [&](int row) {
        const QRect cell = form.tNameList->visualRect(form.tNameList->model()->index(row - 1, NlCol::Fam));
        m->openMenu(GridKind::NameList, cell.center(), false);
        m->ppmNameListTable->hide();
        return m->miPersonRight->isEnabled();
    };
    // Row 3 is Петров's third period: the window is his.
    QVERIFY(entryOver(3));
    // The window opens modally: it is closed as soon as it shows.
    QTimer::singleShot(0, [] {
        if (QWidget *w = QApplication::activeModalWidget())
            w->close();
    });
    m->miPersonRight->trigger();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0][0].toString(), QStringLiteral("112-233-445 95"));
    QVERIFY(!entryOver(ed.nameList().trailingRow()));
}

SOMRAT_TEST_MAIN(TestEditorMenus)
#include "tst_editormenus.moc"
