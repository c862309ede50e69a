// The employee search and the retirement list from the main window: search, choose a row, and the
// subdivision editor opens on that employee.

#include "app/session.h"
#include "app/ui.h"
#include "db/database.h"
#include "db/liststore.h"
#include "editor/columns.h"
#include "gui/common/datefield.h"
#include "gui/editor/subdivisionform.h"
#include "gui/main/mainform.h"
#include "gui/reports/reportpreview.h"
#include "gui/search/findemplform.h"
#include "gui/search/topensform.h"
#include "storedlists.h"
#include "testhome.h"
#include "testmain.h"
#include "windowcontrols.h"

#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleHints>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace {

// Builds an employee with a fixed given name and patronymic and one open-ended period per (post,
// begin) pair. Each period has an empty end, uses the post as both post and post_staff, and
// carries the same list code and basis "27-2". The search test checks that the basis box offers
// that basis.
TEmployee employee(const QString &num, const QString &fam, const QString &pension,
                   const QList<std::pair<QString, QString>> &periods) // post, begin
{
    TEmployee e;
    e.num = num;
    e.fam = fam;
    e.nam = QStringLiteral("Иван");
    e.ot = QStringLiteral("Петрович");
    e.pensionDate = pension;
    for (const auto &[post, beg] : periods) {
        TWorkPeriod w;
        w.period = TPeriod(beg, QString());
        w.post = post;
        w.post_staff = post;
        w.list12 = QStringLiteral("2150000а-13392");
        w.basis = {QStringLiteral("27-2"), QString(), QString()};
        e.workPeriod.push_back(w);
    }
    return e;
}

// Two subdivisions; Петров works in two professions in the second one, below two other employees.
TTheList storedList()
{
    // Each new subdivision is numbered one past the count at the moment it is pushed, so a card
    // without subdivisions gives "1" and "2".
    TTheList org = foundryCard();
    for (const char *name : {"Кузнечный цех", "Литейный цех"}) {
        TSubdivision sd;
        sd.num = QString::number(org.subdiv.size() + 1);
        sd.name = QString::fromUtf8(name);
        org.subdiv.push_back(sd);
    }
    // Only Кузнецов and Петров have pension dates, which is why the retirement list finds exactly
    // two people.
    org.subdiv[0].empl.push_back(employee(QStringLiteral("111-111-111 11"), QStringLiteral("Кузнецов"),
                                          QStringLiteral("15.03.2030"), {{QStringLiteral("Кузнец"), "01.01.2024"}}));
    // The reference is taken only after both subdivisions have been pushed, so no later push can
    // move the element under it.
    TSubdivision &foundry = org.subdiv[1];
    foundry.empl.push_back(employee(QStringLiteral("222-222-222 22"), QStringLiteral("Алексеев"), QString(),
                                    {{QStringLiteral("Литейщик"), "01.01.2024"}}));
    foundry.empl.push_back(employee(QStringLiteral("333-333-333 33"), QStringLiteral("Борисов"), QString(),
                                    {{QStringLiteral("Литейщик"), "01.01.2024"}}));
    // Петров's two periods give him two rows in the employee search and a single row in the
    // retirement list.
    foundry.empl.push_back(employee(QStringLiteral("444-444-444 44"), QStringLiteral("Петров"),
                                    QStringLiteral("31.12.2030"),
                                    {{QStringLiteral("Литейщик"), "01.01.2024"}, {QStringLiteral("Формовщик"), "01.07.2024"}}));
    return org;
}

// Runs the steps in turn, each once the window it waits for is up.
class Script : public QObject {
public:
    // ready is polled on every tick; act runs once, on the first tick where ready returns true.
    struct Step {
        std::function<bool()> ready;
        std::function<void()> act;
    };
    // Every 10 ms the current step is checked and, if ready, run. Steps run strictly in order.
    // fDone is incremented before act is called, so ticks that fire inside act's nested event
    // loops (QTRY_VERIFY, or a window opened by act) already look at the next step. The timer
    // keeps running during the blocking menu calls of the tests, which is how the steps reach the
    // windows those calls open.
    explicit Script(QList<Step> steps) : fSteps(std::move(steps))
    {
        connect(&fTimer, &QTimer::timeout, this, [this] {
            if (fDone < fSteps.size() && fSteps[fDone].ready())
                fSteps[fDone++].act();
        });
        fTimer.start(10);
    }
    // The count of steps whose act has started; tests compare it with the number of steps to prove
    // each one was reached.
    qsizetype done() const { return fDone; }

private:
    QList<Step> fSteps;
    qsizetype fDone = 0;
    QTimer fTimer;
};

// A single click first makes the row current, then a double click at the same point in column 3.
void doubleClickRow(QTableView *t, int row)
{
    const QRect r = t->visualRect(t->model()->index(row, 3));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, r.center());
}

// The name-list row current in the editor: surname and the profession of its period.
QString currentNameListRow(TSubdivisionForm *f)
{
    // Reads the surname and staff profession of the editor's current name-list row, joined by "/",
    // e.g. "Петров/Формовщик".
    const QModelIndex i = f->tNameList->currentIndex();
    const auto *m = f->tNameList->model();
    return m->index(i.row(), NlCol::Fam).data().toString() + QLatin1Char('/') +
           m->index(i.row(), NlCol::PostStaff).data().toString();
}

} // namespace

class TestSearchForms : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void searchOpensTheEditorOnTheFoundPeriod();
    void retirementListOpensTheEditorOnTheEmployee();

private:
    // Both are created in init() and released in cleanup(), so each test starts from a freshly
    // stored list.
    std::unique_ptr<TestHome> fHome;
    std::unique_ptr<TListDBModule> fDb;
};

void TestSearchForms::init()
{
    // Stores the two-subdivision list under the name "Сохранение" and resets CurrentListId to -1
    // before any main window is built.
    fHome = std::make_unique<TestHome>();
    fDb = std::make_unique<TListDBModule>();
    TTheList org = storedList();
    SilentProgress progress;
    saveListToDB(org, QStringLiteral("Сохранение"), progress);
    CurrentListId = -1;
}

void TestSearchForms::cleanup()
{
    // Released in the reverse order of their creation in init().
    fDb.reset();
    fHome.reset();
}

// The search window is opened by the blocking menu call, and the Script drives it. The results
// gathered inside the steps are compared only after the call returns.
void TestSearchForms::searchOpensTheEditorOnTheFoundPeriod()
{
    ScriptedUi ui;
    TMainForm w(ui);
    QVERIFY(w.firstShow());
    // Filled in by the steps and checked after miFindEmplClick returns.
    QString editorRow, notFound, notFoundStyle, found, printed;
    // Starts at -1 so the check against 1 fails if the third step never reached the clear.
    int rowsAfterClear = -1;
    Script script({
        {[&] { return childWindow<TFindEmplForm>(w) && childWindow<TFindEmplForm>(w)->isVisible(); },
         [&] {
             TFindEmplForm *f = childWindow<TFindEmplForm>(w);
             // The basis box must offer "27-2", the basis stored on every period.
             QVERIFY(f->cbBasis->findText(QStringLiteral("27-2")) >= 0);
             // Nothing found: the red line, no way to the editor.
             f->fFam->setText(QStringLiteral("Сидоров"));
             QTest::keyClick(f->fFam, Qt::Key_Return);
             // The search runs aside; the window says so meanwhile.
             QTRY_VERIFY(!f->searching());
             notFound = f->lResult->text();
             notFoundStyle = f->lResult->styleSheet();
             // With nothing found the button to the editor stays disabled.
             QVERIFY(!f->bToSubdiv->isEnabled());
             // Enter in the surname box searches; the surname in small letters finds Петров.
             f->fFam->setText(QStringLiteral("петр*"));
             QTest::keyClick(f->fFam, Qt::Key_Return);
             // Read before the event loop runs again, so the in-progress text is still shown.
             QCOMPARE(f->lResult->text(), QStringLiteral("Идет поиск..."));
             QTRY_VERIFY(!f->searching());
             found = f->lResult->text();
             QCOMPARE(f->tResult->model()->rowCount(), 2);
             // Row 1, column 6 holds the profession of Петров's second period.
             QCOMPARE(f->tResult->model()->index(1, 6).data().toString(), QStringLiteral("Формовщик"));
             QVERIFY(f->bToSubdiv->isEnabled());
             // "Печать" shows the found rows under the search condition in the report preview.
             QVERIFY(f->bPrint->isEnabled());
             // Set only around the click, so it sees the preview that click raises. It exports the
             // preview to HTML in a temporary folder and keeps the text in printed. On an empty
             // preview or a failed export printed stays empty, and the check on "фамилия=петр*"
             // fails, showing its first 400 characters.
             reportPreviewHook = [&](TReportPreviewForm &preview) {
                 QTemporaryDir dir;
                 const QString file = dir.filePath(QStringLiteral("found.html"));
                 if (preview.pageCount() > 0 && preview.exportTo(file)) {
                     QFile html(file);
                     if (html.open(QIODevice::ReadOnly))
                         printed = QString::fromUtf8(html.readAll());
                 }
             };
             f->bPrint->click();
             reportPreviewHook = nullptr;
             // Opening the second row must put the editor on the Формовщик period, not on Петров's
             // first one.
             doubleClickRow(f->tResult, 1);
         }},
        {[&] { return childWindow<TSubdivisionForm>(w) && childWindow<TSubdivisionForm>(w)->isVisible(); },
         [&] {
             // Read before closing, because closing the editor is what lets the search window come
             // back.
             editorRow = currentNameListRow(childWindow<TSubdivisionForm>(w));
             childWindow<TSubdivisionForm>(w)->close();
         }},
        // Shown again after the editor: the criteria and the results kept (the search runs again), the
        // opened row chosen; the clear button empties them.
        {[&] { return childWindow<TFindEmplForm>(w)->isVisible(); },
         [&] {
             TFindEmplForm *f = childWindow<TFindEmplForm>(w);
             // The search runs again when the window is shown, so its end is awaited before the
             // rows are read.
             QTRY_VERIFY(!f->searching());
             QCOMPARE(f->lResult->text(), QStringLiteral("Найдено 2 записи"));
             // The row that was opened in the editor is current again.
             QCOMPARE(f->tResult->currentIndex().row(), 1);
             QCOMPARE(f->fFam->text(), QStringLiteral("петр*"));
             f->bClear->click();
             QVERIFY(f->fFam->text().isEmpty());
             // After the clear one empty row is left, which the comparison with 1 below expects.
             rowsAfterClear = f->tResult->model()->rowCount();
             // An empty row chosen opens nothing.
             doubleClickRow(f->tResult, 0);
             QVERIFY(f->isVisible());
             // Closing the window ends the second miFindEmplClick.
             f->bClose->click();
         }},
    });
    // Steps one and two run before this call returns, so the values compared below are already
    // filled in.
    w.miFindEmplClick();
    QCOMPARE(notFound, QStringLiteral("По заданным условиям поиска не найдено ни одного работника"));
    QVERIFY(notFoundStyle.contains(QStringLiteral("red")));
    QCOMPARE(found, QStringLiteral("Найдено 2 записи"));
    QCOMPARE(editorRow, QStringLiteral("Петров/Формовщик"));
    QVERIFY2(printed.contains(QStringLiteral("фамилия=петр*")), qPrintable(printed.left(400)));
    QVERIFY(printed.contains(QStringLiteral("Формовщик")));
    // Shows the kept search window again, which is what makes the third step ready.
    w.miFindEmplClick();
    // Three means every step ran, including the one after the editor was closed.
    QCOMPARE(script.done(), 3);
    QCOMPARE(rowsAfterClear, 1);
}

// The retirement list is driven the same way, from miToPensClick.
void TestSearchForms::retirementListOpensTheEditorOnTheEmployee()
{
    ScriptedUi ui;
    TMainForm w(ui);
    QVERIFY(w.firstShow());
    QString editorRow, found, editorTitle;
    Script script({
        {[&] { return childWindow<TToPensForm>(w) && childWindow<TToPensForm>(w)->isVisible(); },
         [&] {
             TToPensForm *f = childWindow<TToPensForm>(w);
             // Created with today and the end of this year.
             QCOMPARE(f->fFormDate->date(), QDate::currentDate());
             QCOMPARE(f->fToDate->date(), QDate(QDate::currentDate().year(), 12, 31));
             // The dates are typed as in every other date field: over a selection with the dots, and
             // from Home with digits only.
             f->fFormDate->setFocus();
             // Ctrl+A selects the whole field, so the text typed with dots replaces it.
             QTest::keyClick(f->fFormDate, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(f->fFormDate, QStringLiteral("01.01.2024"));
             QCOMPARE(f->fFormDate->date(), QDate(2024, 1, 1));
             // From Home, the digits alone are entered: "15032030" becomes 15 March 2030.
             QTest::keyClick(f->fFormDate, Qt::Key_Home);
             QTest::keyClicks(f->fFormDate, QStringLiteral("15032030"));
             QCOMPARE(f->fFormDate->date(), QDate(2030, 3, 15));
             // The range 15.03.2030–31.12.2030 holds Кузнецов (15.03.2030, on the lower bound) and
             // Петров (31.12.2030, on the upper), so two are found. The two with no pension date
             // are left out.
             f->fToDate->setDate(QDate(2030, 12, 31));
             f->bFind->click();
             QTRY_VERIFY(!f->searching());
             found = f->lResult->text();
             // Every header shows its words whole: a long one goes onto a second line.
             {
                 // For each column, every word of the title must be narrower than its section, and
                 // the header must be tall enough for the title wrapped to the section width.
                 QHeaderView *hv = f->tResult->horizontalHeader();
                 const QFontMetrics fm(hv->font());
                 for (int c = 0; c < hv->count(); ++c) {
                     const QString title = f->tResult->model()->headerData(c, Qt::Horizontal).toString();
                     for (const QString &word : title.split(QLatin1Char(' ')))
                         QVERIFY2(hv->sectionSize(c) > fm.horizontalAdvance(word), qPrintable(title));
                     QVERIFY2(hv->height() >= fm.boundingRect(QRect(0, 0, hv->sectionSize(c), 1000),
                                                              Qt::TextWordWrap, title).height(),
                              qPrintable(title));
                 }
             }
             QAbstractItemModel *m = f->tResult->model();
             // Before any sort, Петров is in row 1. Column 6 holds the pension date and column 9
             // the professions of all his periods joined by "; ".
             QCOMPARE(m->index(1, 3).data().toString(), QStringLiteral("Петров"));
             QCOMPARE(m->index(1, 6).data().toString(), QStringLiteral("31.12.2030"));
             // One row per person: the professions of both periods.
             QCOMPARE(m->index(1, 9).data().toString(), QStringLiteral("Литейщик; Формовщик"));
             // A click on the date's header sorts by it, another one the other way round.
             QHeaderView *h = f->tResult->horizontalHeader();
             // Clicks far enough apart not to make a double click.
             const auto clickHeader = [h](int c) {
                 // The delay of the double-click interval plus 50 ms keeps two calls in a row from
                 // being taken as one double click.
                 QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                                   QPoint(h->sectionViewportPosition(c) + h->sectionSize(c) / 2, h->height() / 2),
                                   QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
             };
             // The first click sorts ascending (Кузнецов, 15.03.2030, first); the second
             // descending (Петров first).
             clickHeader(6);
             QCOMPARE(m->index(0, 3).data().toString(), QStringLiteral("Кузнецов"));
             clickHeader(6);
             QCOMPARE(m->index(0, 3).data().toString(), QStringLiteral("Петров"));
             // Ctrl+C copies the selected rows under the header as tab-separated lines.
             f->tResult->setFocus();
             // Everything is selected, so the copy must give the header line plus one line per
             // row, three in all.
             f->tResult->selectAll();
             QTest::keyClick(f->tResult, Qt::Key_C, Qt::ControlModifier);
             const QStringList lines =
                 QGuiApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
             QCOMPARE(lines.size(), 3);
             QCOMPARE(lines[0].split(QLatin1Char('\t')), SearchTexts::pensionHeaders());
             // After the descending sort Петров comes first. His line starts with the subdivision,
             // an empty second column, the SNILS and the surname.
             QVERIFY2(lines[1].startsWith(QStringLiteral("Литейный цех\t\t444-444-444 44\tПетров\t")),
                      qPrintable(lines[1]));
             // Row 0 is Петров after the sort, so the editor must open on his subdivision.
             f->tResult->selectRow(0);
             f->bToSubdiv->click();
         }},
        {[&] { return childWindow<TSubdivisionForm>(w) && childWindow<TSubdivisionForm>(w)->isVisible(); },
         [&] {
             editorRow = currentNameListRow(childWindow<TSubdivisionForm>(w));
             // The editor's name field shows the subdivision's name, checked below as its title.
             editorTitle = childWindow<TSubdivisionForm>(w)->fName->text();
             childWindow<TSubdivisionForm>(w)->close();
         }},
    });
    // Both steps run before this call returns.
    w.miToPensClick();
    QCOMPARE(found, QStringLiteral("Найдено 2 записи"));
    QCOMPARE(editorTitle, QStringLiteral("Литейный цех"));
    // The employee's first row.
    QCOMPARE(editorRow, QStringLiteral("Петров/Литейщик"));
    // Two means the editor step also ran.
    QCOMPARE(script.done(), 2);
}

SOMRAT_TEST_MAIN(TestSearchForms)
#include "tst_searchforms.moc"
