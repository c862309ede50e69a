/*
 * Drives the name-list import dialog through the main window, checking what it shows, what it asks
 * and what it stores. Each test stores a fixture list and writes an individual-information file.
 * It then arms a zero-delay timer whose lambda runs while openNameListImport waits on the modal
 * TNameListLoadForm, and the lambda types, selects and clicks as a user would. A scope guard
 * rejects the dialog if a check returns early, so the waiting call can still return. Afterwards
 * the test reads the ScriptedUi message log, the protocol window's lines and the database.
 */
#include "app/session.h"
#include "app/ui.h"
#include "db/database.h"
#include "db/liststore.h"
#include "formats/fundfiles/isfile.h"
#include "formats/fundfiles/isfixtures.h"
#include "gui/common/protocolform.h"
#include "gui/imports/namelistimport.h"
#include "gui/imports/namelistloadform.h"
#include "gui/main/application.h"
#include "gui/main/mainform.h"
#include "storedlists.h"
#include "testhome.h"
#include "windowcontrols.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

using namespace IsFixtures;

namespace {
// Clears any earlier selection, then selects rows top to top+count-1 across every column as one
// range, so bbAdd or bbDel act on exactly these rows; for example, top 1 and count 2 selects rows
// 1 and 2.
void selectRows(QTableView *t, int top, int count)
{
    t->clearSelection();
    const QModelIndex a = t->model()->index(top, 0);
    const QModelIndex b = t->model()->index(top + count - 1, t->model()->columnCount() - 1);
    t->selectionModel()->select(QItemSelection(a, b), QItemSelectionModel::Select);
}

// Collects the display text of one column row by row, so a whole table can be compared with a
// single QStringList.
QStringList column(QTableView *t, int col)
{
    QStringList r;
    for (int i = 0; i < t->model()->rowCount(); ++i)
        r << t->model()->index(i, col).data().toString();
    return r;
}

// Types text into a box as the keyboard would, Cyrillic included.
void typeText(QWidget *w, const QString &text)
{
    // Each character is sent as its own press and release, with Qt::Key_unknown as the key and the
    // character only as event text, so every letter reaches the box the same way whatever its
    // alphabet.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// The number is bound as a parameter; the count is of WorkPeriod rows joined to employees with
// that number, so 0 means nothing was stored for that person.
int periodsOf(const QString &num)
{
    return dbScalar(QStringLiteral("SELECT count(*) FROM WorkPeriod w JOIN Employee e ON e.empl_id = w.empl_id "
                                   "WHERE e.num = ?"),
                    {num})
        .toInt();
}
} // namespace

class TestNameListLoad : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void assignSearchAndLoad();
    void failedLoadKeepsTheDialogUsable();
    void refusalsAndListWithoutSubdivisions();

private:
    // Rebuilt in init and released in cleanup, so each test case runs in its own TestHome.
    std::unique_ptr<TestHome> home;
    ScriptedUi ui;
    // One temporary directory serves every test of the object and lives as long as the test object
    // does.
    QTemporaryDir dir;
};

void TestNameListLoad::init()
{
    home = std::make_unique<TestHome>();
    ui = ScriptedUi();
    // Resets the global current-list id, so a list chosen by an earlier test does not carry over
    // into this one.
    CurrentListId = -1;
}

void TestNameListLoad::cleanup()
{
    home.reset();
}

void TestNameListLoad::assignSearchAndLoad()
{
    TListDBModule db;
    storeFixture();
    TMainForm w(ui);
    QVERIFY(w.firstShow());
    // The third person has no insurance number: assigning stops there and keeps it and the rest.
    const QString file =
        writeFile(dir.path(), pd2017Name(QStringLiteral("СЗВ-СТАЖ")),
                  pd2017(person(QStringLiteral("112-233-445 95"), QStringLiteral("Д'Артаньян"),
                                period(Privilege{.code = "27-1"}.xml())) +
                         person(QStringLiteral("600-000-000 06"), QStringLiteral("Ёлкина"),
                                period(Privilege{.code = "27-2"}.xml())) +
                         person(QString(), QStringLiteral("Безномерный"), period(Privilege{.code = "27-2"}.xml())) +
                         person(QStringLiteral("700-000-000 07"), QStringLiteral("Иванова"),
                                period(Privilege{.code = "27-3"}.xml()))));
    // No file is passed to openNameListImport below, so it asks through the open dialog; the
    // scripted ui answers with this path.
    ui.paths = {file};

    bool driven = false;
    // The zero-delay timer fires from the event loop that runs while openNameListImport waits on
    // the dialog, which is why the form is already visible inside the lambda.
    QTimer::singleShot(0, &w, [&] {
        auto *f = w.findChild<TNameListLoadForm *>();
        QVERIFY(f && f->isVisible());
        // A failed check must not leave the modal dialog open.
        const auto close = qScopeGuard([f] { f->isVisible() ? f->reject() : void(); });
        QCOMPARE(f->windowTitle(), QStringLiteral("Загрузка поименного списка из индивидуальных сведений"));
        // All four persons of the file start in the upper table, the one without an insurance
        // number included; nothing is assigned yet.
        QCOMPARE(f->lbFoundCount->text(), QStringLiteral("4"));
        // The fixture list's two subdivisions; item 1 is shown as "(number) name, section".
        QCOMPARE(f->cbSubs->count(), 2);
        QCOMPARE(f->cbSubs->itemText(1), QStringLiteral("(2) Литейный цех, Участок \"Б\""));

        // Searching: the surname box finds the first row beginning with the text, letter case counts.
        typeText(f->edtSearchSurname, QStringLiteral("Ива"));
        // "Ива" matches Иванова at row 3, and the current cell is put in the surname column.
        QCOMPARE(f->sgFound->currentIndex().row(), 3);
        QCOMPARE(f->sgFound->currentIndex().column(), 1);
        // Three backspaces erase the three typed letters before the same text is typed again in
        // lower case.
        QTest::keyClick(f->edtSearchSurname, Qt::Key_Backspace);
        QTest::keyClick(f->edtSearchSurname, Qt::Key_Backspace);
        QTest::keyClick(f->edtSearchSurname, Qt::Key_Backspace);
        typeText(f->edtSearchSurname, QStringLiteral("ива"));
        // With case counting, "ива" finds no row, and the box's text turns red to show the miss.
        QCOMPARE(f->edtSearchSurname->palette().color(QPalette::Text), QColor(Qt::red));
        f->edtSearchSurname->clear();
        // The insurance number takes its separators while typed.
        QTest::keyClicks(f->edtSearchInsNum, QStringLiteral("60000000006"));
        QCOMPARE(f->edtSearchInsNum->text(), QStringLiteral("600-000-000 06"));
        // Row 1 is Ёлкина, whose number is the one typed.
        QCOMPARE(f->sgFound->currentIndex().row(), 1);
        f->edtSearchInsNum->clear();

        selectRows(f->sgFound, 0, 4);
        f->bbAdd->click();
        // Rows 0 and 1 move down; the add stops at Безномерный in row 2, so it and Иванова after
        // it stay above, giving 2 and 2.
        QCOMPARE(f->lbFoundCount->text(), QStringLiteral("2"));
        QCOMPARE(f->lbLoadCount->text(), QStringLiteral("2"));
        QCOMPARE(column(f->sgFound, 1), (QStringList{"Безномерный", "Иванова"}));
        // Back and forth: "Убрать" returns the rows to the end of the upper table.
        selectRows(f->sgToLoad, 1, 1);
        f->bbDel->click();
        QCOMPARE(column(f->sgFound, 1), (QStringList{"Безномерный", "Иванова", "Ёлкина"}));
        QCOMPARE(column(f->sgToLoad, 1), (QStringList{"Д'Артаньян"}));
        // The lower table and lbLoadCount follow the chosen subdivision: subdivision 1 has nothing
        // assigned yet, so the count is 0.
        f->cbSubs->setCurrentIndex(1);
        QCOMPARE(f->lbLoadCount->text(), QStringLiteral("0"));
        // After "Убрать", the upper table's rows 1 and 2 are Иванова and Ёлкина, which now go to
        // subdivision 1.
        selectRows(f->sgFound, 1, 2);
        f->bbAdd->click();
        QCOMPARE(column(f->sgToLoad, 1), (QStringList{"Иванова", "Ёлкина"}));
        // The lower table shows the rows as they will be stored: a missing profession is a blank.
        QCOMPARE(column(f->sgToLoad, FoundCol::Profession), (QStringList{" ", " "}));
        // Returning to subdivision 0 shows that its own lower table kept Д'Артаньян alone.
        f->cbSubs->setCurrentIndex(0);
        QCOMPARE(column(f->sgToLoad, 1), (QStringList{"Д'Артаньян"}));

        QStringList asked;
        // Replaces the input dialog for the reporting period: records the title, prompt and
        // offered text, and answers "2023".
        f->askText = [&](const QString &title, const QString &prompt, const QString &text) -> std::optional<QString> {
            asked << title << prompt << text;
            return QStringLiteral("2023");
        };
        f->bLoad->click();
        QCOMPARE(asked.value(0), QStringLiteral("Отчетный период"));
        QCOMPARE(asked.value(1),
                 QStringLiteral("Укажите за какой отчетный период\n\rнужно загрузить поименный список"));
        // The list's reporting year is offered, not today's.
        QCOMPARE(asked.value(2), QStringLiteral("2024"));
        // Set last, so a failed check that returns early leaves it false and the QVERIFY after the
        // call fails.
        driven = true;
    });
    // Returns only once the dialog has closed; true here because the load went through.
    QVERIFY(openNameListImport(&w, {}));
    QVERIFY(driven);
    QCOMPARE(ui.texts(QStringLiteral("open")),
             QStringList{QStringLiteral("Выбор файла индивидуальных сведений для загрузки поименного списка")});
    // The protocol window stays open after the load, with its close button enabled.
    TNameLoadProcess *p = childWindow<TNameLoadProcess>(w);
    QVERIFY(p->isVisible());
    QVERIFY(p->bClose->isEnabled());
    QCOMPARE(p->lTitle->text(), QStringLiteral("Загрузка поименного списка"));
    // The protocol is grouped by subdivision in order, and within a subdivision the employees
    // follow the order of its lower table: Иванова before Ёлкина.
    QCOMPARE(p->model().lines(),
             (QStringList{"Подразделение (2) Литейный цех",
                          "Работник 112-233-445 95 Д'Артаньян, период работы 01.01.2023-31.03.2023 загружен",
                          // The stored employee of that number is "Д'Артаньян Шарль".
                          "- [Предупреждение] Страховой номер 112-233-445 95 в файле указан для \"Д'Артаньян "
                          "Иван Петрович\", а в подразделении он у работника \"Д'Артаньян Шарль\": период "
                          "отнесен к этому работнику, проверьте страховой номер",
                          "Подразделение (2) Литейный цех, Участок \"Б\"",
                          "Работник 700-000-000 07 Иванова, период работы 01.01.2023-31.03.2023 загружен",
                          "Работник 600-000-000 06 Ёлкина, период работы 01.01.2023-31.03.2023 загружен"}));
    // One period each for the two employees loaded into the section.
    QCOMPARE(periodsOf(QStringLiteral("600-000-000 06")), 1);
    QCOMPARE(periodsOf(QStringLiteral("700-000-000 07")), 1);
    // The subdivision table counts the new employees.
    QCOMPARE(control<QTableWidget>(w, "DgSubdiv")->item(1, 5)->text(), QStringLiteral("3"));
    p->bClose->click();
}

// A load that fails on one row stores nothing, keeps the dialog open, and loads once the faulty
// row is removed.
void TestNameListLoad::failedLoadKeepsTheDialogUsable()
{
    TListDBModule db;
    storeFixture();
    TMainForm w(ui);
    QVERIFY(w.firstShow());
    // The second person's privilege carries longService 27-ГД with rate "0,5"; the load rejects
    // it, as the error text checked below shows.
    const QString file = writeFile(dir.path(), pd2017Name(QStringLiteral("СЗВ-СТАЖ")),
                                   pd2017(person(QStringLiteral("800-000-000 08"), QStringLiteral("Первый"),
                                                 period(Privilege{.code = "27-1"}.xml())) +
                                          person(QStringLiteral("900-000-000 09"), QStringLiteral("Второй"),
                                                 period(Privilege{.longService = "27-ГД", .rate = "0,5"}.xml()))));
    bool driven = false;
    QTimer::singleShot(0, &w, [&] {
        auto *f = w.findChild<TNameListLoadForm *>();
        QVERIFY(f);
        const auto close = qScopeGuard([f] { f->isVisible() ? f->reject() : void(); });
        // Answers the reporting-period prompt with "2023" without recording it.
        f->askText = [](const QString &, const QString &, const QString &) { return std::optional<QString>("2023"); };
        // Nothing assigned yet.
        f->bLoad->click();
        QVERIFY(
            ui.texts(QStringLiteral("information")).last().startsWith(QStringLiteral("Для начала загрузки укажите")));
        // Enter in a search box assigns the selected rows and leaves the dialog open.
        f->bSelectAll->click();
        QTest::keyClick(f->edtSearchName, Qt::Key_Return);
        QVERIFY(f->isVisible());
        QCOMPARE(f->lbLoadCount->text(), QStringLiteral("2"));
        // This load fails on Второй; the dialog stays up and the error message names the rate.
        f->bLoad->click();
        QVERIFY(f->isVisible());
        QVERIFY2(ui.texts(QStringLiteral("error")).last().contains(QStringLiteral("Ставка: \"0,5\"")),
                 qPrintable(ui.texts(QStringLiteral("error")).join('\n')));
        // Первый, read before the faulty row, is not stored either: a failed load leaves the
        // database untouched.
        QCOMPARE(periodsOf(QStringLiteral("800-000-000 08")), 0);
        QVERIFY(childWindow<TNameLoadProcess>(w)->bClose->isEnabled());
        const QStringList lines = childWindow<TNameLoadProcess>(w)->model().lines();
        QVERIFY(lines.contains(QStringLiteral("Загрузка прервана")));
        // The lines shown are the lines of the protocol, its error lines in red.
        QListWidget *shown = childWindow<TNameLoadProcess>(w)->listTxt;
        QCOMPARE(shown->count(), lines.size());
        QCOMPARE(shown->item(lines.size() - 1)->text(), lines.last());
        QCOMPARE(shown->item(lines.size() - 1)->foreground().color(), QColor(Qt::red));
        // The faulty row is taken out and the rest loads.
        selectRows(f->sgToLoad, 1, 1);
        f->bbDel->click();
        f->bLoad->click();
        driven = true;
    });
    // The file is passed directly, so no open dialog is shown; the call returns true after the
    // second load.
    QVERIFY(openNameListImport(&w, {file}));
    QVERIFY(driven);
    QVERIFY(ui.texts(QStringLiteral("open")).isEmpty());
    QCOMPARE(periodsOf(QStringLiteral("800-000-000 08")), 1);
    QCOMPARE(periodsOf(QStringLiteral("900-000-000 09")), 0);
    childWindow<TNameLoadProcess>(w)->bClose->click();
}

// Covers refused and skipped files and a list with no subdivisions; in each case
// openNameListImport returns false.
void TestNameListLoad::refusalsAndListWithoutSubdivisions()
{
    TListDBModule db;
    storeFixture();
    TMainForm w(ui);
    QVERIFY(w.firstShow());
    const QString refused = writeFile(dir.path(), pd2017Name(QStringLiteral("СЗВ-КОРР")),
                                      pd2017(person("1", "Х", period(Privilege{.code = "27-1"}.xml())), 2, "1"));
    // An unsupported form type is refused with an error, followed by the notice that there are no
    // privileged persons.
    QVERIFY(!openNameListImport(&w, {refused}));
    QCOMPARE(ui.texts(QStringLiteral("error")), QStringList{QStringLiteral("Тип формы документа не поддерживается")});
    QCOMPARE(ui.texts(QStringLiteral("information")), QStringList{kNoPrivilegedPersons});
    // The form exists as a child of the window but is not left visible, since nothing could be
    // loaded.
    QVERIFY(!w.findChild<TNameListLoadForm *>()->isVisible());

    // A monthly staff report holds no work periods: it is named as passed over, not refused.
    ui = ScriptedUi();
    const QString szvm = writeFile(dir.path(), exchangeName("ПФР", "087001000123", "СЗВ-М"),
                                   QByteArray("<?xml version=\"1.0\"?>\n<ЭДПФР xmlns=\"http://пф.рф/СЗВ-М/"
                                              "2017-01-01\"><СЗВ-М/></ЭДПФР>\n"));
    // A skipped file gives no error, only its skipped-file line and then the same no-persons
    // notice.
    QVERIFY(!openNameListImport(&w, {szvm}));
    QCOMPARE(ui.texts(QStringLiteral("error")), QStringList());
    QCOMPARE(ui.texts(QStringLiteral("information")),
             (QStringList{skippedFileLine(szvm, QStringLiteral("СЗВ-М")), kNoPrivilegedPersons}));

    // A list without subdivisions: the question, and no file is asked for.
    ui = ScriptedUi();
    // The one scripted confirmation answers no to the question about creating a subdivision.
    ui.confirmations = {false};
    // Removes every subdivision of the stored list, the case the question is asked for.
    dbExec(QStringLiteral("DELETE FROM Subdivision"));
    QVERIFY(!openNameListImport(&w, {}));
    QCOMPARE(
        ui.texts(QStringLiteral("okcancel")),
        QStringList{QStringLiteral("Чтобы загрузить поименный список нужно, чтобы в\n\rПеречне было не менее одного "
                                   "подразделения.\n\rОткрыть форму для создания подразделения?")});
    QVERIFY(ui.texts(QStringLiteral("open")).isEmpty());
}

int main(int argc, char **argv)
{
    // The application object is created before the test object, so the widgets the tests build
    // have an application to belong to.
    SomratApplication app(argc, argv);
    TestNameListLoad t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_namelistload.moc"
