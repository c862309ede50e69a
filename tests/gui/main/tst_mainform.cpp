/*
 * Qt Test cases for the main window TMainForm. They cover the choice of list at start, card checks
 * and saving, deleting, layout with very long names, Enter moving the focus, questions about
 * unsaved edits, toolbar icons, and the manual in its own window or in the system viewer. Helpers
 * store cards through saveCard, insert subdivisions with SQL, and answer modal dialogs from a 100
 * ms single-shot timer that fires inside the dialog's own event loop. FakeDesktop puts a temporary
 * folder of shell scripts on PATH in place of the system opener and restores PATH and BROWSER on
 * destruction. init gives each test a fresh home, database, ScriptedUi and CurrentListId of -1.
 */
#include "app/logger.h"
#include "app/session.h"
#include "app/ui.h"
#include "db/cardstore.h"
#include "db/database.h"
#include "gui/common/activityframe.h"
#include "gui/common/activityselectform.h"
#include "gui/common/elidedlabel.h"
#include "gui/common/fileviewer.h"
#include "gui/help/helpkey.h"
#include "gui/help/helpwindow.h"
#include "gui/help/manual.h"
#include "gui/main/application.h"
#include "gui/main/mainform.h"
#include "gui/main/officialform.h"
#include "testhome.h"
#include "urlcatcher.h"
#include "windowcontrols.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>
#include <QTreeWidget>
#include <QtTest>

namespace {
// Builds a complete card and stores it directly. qFatal ends the whole run if saveCard refuses it,
// because callers go on to use the returned card's list_id.
TListCard storedCard(const QString &regNum, const QString &name)
{
    TListCard c;
    c.listType = QStringLiteral("ИСХОДНЫЙ");
    c.coordIndex = 0;
    c.name = name;
    c.year = QStringLiteral("2024");
    // periodIndex 3 with year 2024 appears in oneListOpensOnSubdivisions as "год" in cbPeriod and
    // as the period 01.10.2024 to 31.12.2024.
    c.periodIndex = 3;
    c.regNum = regNum;
    c.orgType = QStringLiteral("ЧАСТНОЕ");
    c.selActivityType = {QStringLiteral("ХИМИЯ")};
    // The first member is off_id, set to -1 here. failedSwitchChangesNothing resets it to -1 in
    // the same way before saving a copy as a new list.
    c.dir = {-1, QStringLiteral("Иванов"), QString(), QStringLiteral("1")};
    c.bossOK = {-1, QStringLiteral("Петрова"), QString(), QStringLiteral("2")};
    const auto r = saveCard(c);
    if (!r.ok)
        qFatal("%s", qPrintable(r.message));
    return c;
}

void addSubdivision(int listId, const QString &num, const QString &name)
{
    // Writes straight into the table, bypassing the form. num is text, and callers insert "2"
    // before "1" to see how the grid orders rows.
    dbExec(QStringLiteral("insert into Subdivision (list_id, num, name) values (?,?,?)"), {listId, num, name});
}

// Answers the next modal dialog: accept picks the first row of the list choice.
void answerModal(bool accept)
{
    // Must be scheduled before the call that opens the dialog, since that call blocks in the
    // dialog's event loop until the timer closes it. If no modal QDialog is up when the timer
    // fires, nothing happens.
    QTimer::singleShot(100, [accept] {
        QWidget *w = QApplication::activeModalWidget();
        if (auto *d = qobject_cast<QDialog *>(w))
            accept ? d->accept() : d->reject();
    });
}
// Fills the rest of a valid card, the activity types and the officials' phones through their dialogs.
void fillCard(TMainForm &w)
{
    // Year 2024 with period index 1 gives the caption "01.04.2024 по 30.06.2024" that
    // halfTypedYearRefused checks.
    control<QLineEdit>(w, "fYear")->setText(QStringLiteral("2024"));
    control<QComboBox>(w, "cbPeriod")->setCurrentIndex(1);
    // Twelve digits go in bare, and the input mask adds the hyphens, as the next comparison shows.
    control<QLineEdit>(w, "fRegNum")->setText(QStringLiteral("000000065754"));
    QCOMPARE(control<QLineEdit>(w, "fRegNum")->text(), QStringLiteral("000-000-065754"));
    control<QComboBox>(w, "cbOrgType")->setCurrentIndex(0);
    control<QLineEdit>(w, "fBoss")->setText(QStringLiteral("Иванов"));
    control<QLineEdit>(w, "fBossOK")->setText(QStringLiteral("Петрова"));
    // Queued before the click because the click opens TActivitySelectForm modally. The timer takes
    // the first entry of the full list, moves it across and accepts.
    QTimer::singleShot(100, [&w] {
        auto *dlg = w.findChild<TActivitySelectForm *>();
        dlg->frame->lstAll->setCurrentRow(0);
        dlg->frame->chooseSelected();
        dlg->accept();
    });
    control<QPushButton>(w, "bActivity")->click();
    QVERIFY(!control<QLineEdit>(w, "fActivityType")->text().isEmpty());
    // Each official's settings dialog gets phone 123, which cardRefusedThenSaved later finds
    // stored in dir.phone.
    for (QPushButton *b : {control<QPushButton>(w, "bBossSettings"), control<QPushButton>(w, "bBossOKSettings")}) {
        QTimer::singleShot(100, [&w] {
            auto *dlg = w.findChild<TOfficialForm *>();
            dlg->fPhone->setText(QStringLiteral("123"));
            dlg->accept();
        });
        b->click();
    }
}
// The help window on the screen, if there is one.
THelpWindow *shownHelpWindow()
{
    // Returns the first visible THelpWindow among the top-level widgets, or nullptr when none is
    // showing.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *help = qobject_cast<THelpWindow *>(w); help && help->isVisible())
            return help;
    return nullptr;
}

// The freedesktop opener as the only programs on PATH: with a default program for every file type,
// or with none (as on a system without a web browser).
class FakeDesktop {
public:
    // xdg-open always exits 0. xdg-mime prints a desktop entry only when withDefault is set, which
    // is how a default program is made present or absent. PATH then holds only the temporary
    // folder, and BROWSER is removed.
    explicit FakeDesktop(bool withDefault)
    {
        script(QStringLiteral("xdg-open"), "#!/bin/sh\nexit 0\n");
        script(QStringLiteral("xdg-mime"), withDefault ? "#!/bin/sh\necho viewer.desktop\n" : "#!/bin/sh\nexit 0\n");
        qputenv("PATH", QFile::encodeName(fDir.path()));
        qunsetenv("BROWSER");
    }
    // BROWSER is put back only if it was set before. qgetenv gives a null array for an unset
    // variable, so an unset BROWSER stays unset.
    ~FakeDesktop()
    {
        qputenv("PATH", fPath);
        if (!fBrowser.isNull())
            qputenv("BROWSER", fBrowser);
    }

private:
    // Writes the script and makes it executable by its owner.
    void script(const QString &name, const char *text)
    {
        QFile f(fDir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The folder and the scripts in it go away when the object is destroyed.
    QTemporaryDir fDir;
    // Member initialisers run before the constructor body, so this captures PATH before it is
    // replaced.
    QByteArray fPath = qgetenv("PATH");
    QByteArray fBrowser = qgetenv("BROWSER");
};
} // namespace

class TestMainForm : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void noListGivesEmptyCard();
    void oneListOpensOnSubdivisions();
    void severalListsAskFirst();
    void cardRefusedThenSaved();
    void halfTypedYearRefused();
    void enterMovesToTheNextField();
    void deleteSubdivisionAndList();
    void longNameFitsTheScreen();
    void failedSwitchChangesNothing();
    void unsavedCardEditsAsk();
    void toolBarButtons();
    void helpOpensTheManual();
    void helpInTheBrowser_data();
    void helpInTheBrowser();
    void helpWithoutManual();
    void helpWindowAndF1();
    void schemaWithoutClassifierEndsProgram();

private:
    std::unique_ptr<TestHome> home;
    std::unique_ptr<TListDBModule> db;
    ScriptedUi ui;
};

void TestMainForm::init()
{
    home = std::make_unique<TestHome>();
    db = std::make_unique<TListDBModule>();
    ui = ScriptedUi();
    CurrentListId = -1;
}

void TestMainForm::cleanup()
{
    db.reset();
    home.reset();
}

void TestMainForm::noListGivesEmptyCard()
{
    TMainForm w(ui);
    QVERIFY(w.firstShow());
    // With an empty database no list becomes current and the card tab, index 0, is shown.
    QCOMPARE(CurrentListId, -1);
    QCOMPARE(control<QTabWidget>(w, "PcMain")->currentIndex(), 0);
    QVERIFY(control<QLineEdit>(w, "eName")->text().isEmpty());
    QCOMPARE(control<QComboBox>(w, "cbListType")->currentText(), QStringLiteral("ИСХОДНЫЙ"));
    QVERIFY(control<QComboBox>(w, "cbOrgType")->count() > 0);
    QCOMPARE(control<QTableWidget>(w, "DgSubdiv")->rowCount(), 0);
    // The empty database says how to begin.
    QVERIFY(!control<QLabel>(w, "lStartHint")->isHidden());
    QVERIFY(control<QLabel>(w, "lStartHint")->text().contains(QStringLiteral("загрузите Перечень из файла xml")));
}

void TestMainForm::oneListOpensOnSubdivisions()
{
    const TListCard c = storedCard(QStringLiteral("000-000-000001"), QStringLiteral("Завод"));
    // The subdivision numbered 2 is inserted before the one numbered 1.
    addSubdivision(c.list_id, QStringLiteral("2"), QStringLiteral("Литейный цех"));
    addSubdivision(c.list_id, QStringLiteral("1"), QStringLiteral("Кузнечный цех"));
    // Clears the log so that the entries checked below come only from this window's start.
    TLogger::instance().clearForTests();
    TMainForm w(ui);
    QVERIFY(w.firstShow());
    QCOMPARE(CurrentListId, c.list_id);
    // With exactly one list stored, the window opens on tab 1, the subdivisions, without asking
    // which list to use.
    QCOMPARE(control<QTabWidget>(w, "PcMain")->currentIndex(), 1);
    const QStringList log = TLogger::instance().entries();
    // The query's label is one entry, and the SQL text follows as the next entry, indented.
    const auto at = log.indexOf(QStringLiteral("Запрос на подразделения: "));
    QVERIFY(at >= 0 && at + 1 < log.size());
    QVERIFY(log[at + 1].startsWith(QStringLiteral("    SELECT")));
    QCOMPARE(log.last(), QStringLiteral("Загрузка данных перечня на форму завершена"));
    QCOMPARE(control<QTableWidget>(w, "DgSubdiv")->rowCount(), 2);
    // Row 0 holds the subdivision that was inserted second.
    QCOMPARE(control<QTableWidget>(w, "DgSubdiv")->item(0, 2)->text(), QStringLiteral("Кузнечный цех"));
    QCOMPARE(control<QLabel>(w, "lName")->text(), QStringLiteral("000-000-000001 Завод"));
    QCOMPARE(control<QLabel>(w, "lPeriod2")->text(), QStringLiteral("Сведения за период с 01.10.2024 по 31.12.2024"));
    QCOMPARE(control<QComboBox>(w, "cbPeriod")->currentText(), QStringLiteral("год"));
    // The activity text ends in a space after the single activity.
    QCOMPARE(control<QLineEdit>(w, "fActivityType")->text(), QStringLiteral("ХИМИЯ "));
    control<QRadioButton>(w, "rbSort1")->setChecked(true);
    QCOMPARE(control<QTableWidget>(w, "DgSubdiv")->item(0, 1)->text(), QStringLiteral("1"));
}

void TestMainForm::severalListsAskFirst()
{
    // Stored first but named Б, so it sorts second in the list choice.
    storedCard(QStringLiteral("000-000-000001"), QStringLiteral("Б-завод"));
    const TListCard a = storedCard(QStringLiteral("000-000-000002"), QStringLiteral("А-завод"));
    {
        // "Отмена" asks whether to quit: Yes quits, No opens the program without a list.
        TMainForm w(ui);
        // Rejecting the list choice leads to the quit question. Confirming it makes firstShow
        // return false.
        answerModal(false);
        ui.confirmations = {true};
        QVERIFY(!w.firstShow());
        QCOMPARE(ui.texts(QStringLiteral("yesno")), QStringList{"Выйти из программы?"});
    }
    {
        TMainForm w(ui);
        answerModal(false);
        ui.confirmations = {false};
        QVERIFY(w.firstShow());
        QCOMPARE(CurrentListId, -1);
        QCOMPARE(control<QLineEdit>(w, "eName")->text(), QString());
    }
    {
        TMainForm w(ui);
        answerModal(true);
        QVERIFY(w.firstShow());
        // Accepting takes the first row, which is А-завод because rows are ordered by name, not by
        // the order they were stored.
        QCOMPARE(CurrentListId, a.list_id); // first by name
        QCOMPARE(control<QLineEdit>(w, "eName")->text(), QStringLiteral("А-завод"));
    }
    // The keyboard works on the table at once: Down and Enter take the second list.
    TMainForm w(ui);
    bool tableHadFocus = false;
    QTimer::singleShot(100, [&tableHadFocus] {
        QWidget *focus = QApplication::focusWidget();
        tableHadFocus = qobject_cast<QTableWidget *>(focus) != nullptr;
        // If the table does not have the focus, rejecting the dialog lets firstShow return, so the
        // test fails on the check instead of hanging.
        if (!tableHadFocus) {
            qobject_cast<QDialog *>(QApplication::activeModalWidget())->reject();
            return;
        }
        QTest::keyClick(focus, Qt::Key_Down);
        QTest::keyClick(focus, Qt::Key_Return);
    });
    const bool goOn = w.firstShow();
    QVERIFY(tableHadFocus);
    QVERIFY(goOn);
    QCOMPARE(control<QLineEdit>(w, "eName")->text(), QStringLiteral("Б-завод"));
}

void TestMainForm::cardRefusedThenSaved()
{
    TMainForm w(ui);
    QVERIFY(w.firstShow());
    control<QLineEdit>(w, "eName")->setText(QStringLiteral("ООО 'Ромашка'"));
    control<QLineEdit>(w, "fYear")->clear();
    control<QPushButton>(w, "bSave")->click();
    // An empty year is the first problem reported, and nothing is stored.
    QCOMPARE(ui.texts(QStringLiteral("error")).value(0), QStringLiteral("Вы неверно заполнили поле отчетный год!"));
    QCOMPARE(countLists(), 0);

    fillCard(w);
    // Clears the messages so the check below sees only the second save.
    ui.messages.clear();
    control<QPushButton>(w, "bSave")->click();
    QVERIFY2(ui.texts(QStringLiteral("error")).isEmpty(), qPrintable(ui.texts(QStringLiteral("error")).join('\n')));
    QCOMPARE(countLists(), 1);
    QVERIFY(CurrentListId > 0);
    QCOMPARE(control<QLabel>(w, "StStatusBar")->text(), QStringLiteral("Данные сохранены"));
    QVERIFY(control<QLabel>(w, "lStartHint")->isHidden());
    TListCard stored;
    QVERIFY(loadCard(CurrentListId, stored));
    QCOMPARE(stored.name, QStringLiteral("ООО 'Ромашка'"));
    QCOMPARE(stored.dir.phone, QStringLiteral("123"));
    // Index 1 is the period that fillCard chose.
    QCOMPARE(stored.periodIndex, 1);

    // A second organisation with the same number, year and period is refused.
    control<QAction>(w, "miAddOrg")->trigger();
    QCOMPARE(CurrentListId, -1);
    // A new card beside a stored list needs no word on how to begin.
    QVERIFY(control<QLabel>(w, "lStartHint")->isHidden());
    control<QLineEdit>(w, "eName")->setText(QStringLiteral("Другая"));
    // fillCard types the same registration number, year and period as the stored list.
    fillCard(w);
    ui.messages.clear();
    control<QPushButton>(w, "bSave")->click();
    QVERIFY(!ui.texts(QStringLiteral("error")).isEmpty());
    QCOMPARE(countLists(), 1);
}

void TestMainForm::halfTypedYearRefused()
{
    TMainForm w(ui);
    QVERIFY(w.firstShow());
    control<QLineEdit>(w, "eName")->setText(QStringLiteral("Завод"));
    fillCard(w);
    const QString caption = control<QLabel>(w, "lPeriod")->text();
    QCOMPARE(caption, QStringLiteral("Сведения за период с 01.04.2024 по 30.06.2024"));
    // "20" leaves the year incomplete, and the caption keeps the last complete period.
    control<QLineEdit>(w, "fYear")->setText(QStringLiteral("20")); // the mask keeps two blanks behind
    QCOMPARE(control<QLabel>(w, "lPeriod")->text(), caption);
    control<QComboBox>(w, "cbPeriod")->setCurrentIndex(0);
    // With period index 0 and no valid year, the caption shows blanks instead of dates.
    QCOMPARE(control<QLabel>(w, "lPeriod")->text(), QStringLiteral("Сведения за период с _____"));
    ui.messages.clear();
    control<QPushButton>(w, "bSave")->click();
    // Exactly one error comes up, about the year.
    QCOMPARE(ui.texts(QStringLiteral("error")), QStringList{QStringLiteral("Вы неверно заполнили поле отчетный год!")});
    QCOMPARE(countLists(), 0);
}

void TestMainForm::enterMovesToTheNextField()
{
    TMainForm w(ui);
    QVERIFY(w.firstShow());
    // Keyboard focus only reaches widgets of an active window, so the window is shown and waited
    // for first.
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Each field hands the focus on to the control after it, the address included.
    const QList<QPair<QWidget *, QWidget *>> steps{
        {control<QComboBox>(w, "cbListType"), control<QComboBox>(w, "cbCoord")},  {control<QLineEdit>(w, "fYear"), control<QComboBox>(w, "cbPeriod")},          {control<QLineEdit>(w, "eName"), control<QLineEdit>(w, "fRegNum")},     {control<QLineEdit>(w, "fRegNum"), control<QComboBox>(w, "cbOrgType")},
        {control<QLineEdit>(w, "fBoss"), control<QPushButton>(w, "bBossSettings")}, {control<QLineEdit>(w, "eBossPK"), control<QPushButton>(w, "bBossPKSettings")}, {control<QLineEdit>(w, "fAddress"), control<QLineEdit>(w, "fNav1Beg")}, {control<QLineEdit>(w, "fNav1Beg"), control<QLineEdit>(w, "fNav1End")}};
    for (const auto &[from, to] : steps) {
        from->setFocus();
        QCOMPARE(QApplication::focusWidget(), from);
        QTest::keyClick(from, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), to);
    }
}

void TestMainForm::deleteSubdivisionAndList()
{
    const TListCard a = storedCard(QStringLiteral("000-000-000001"), QStringLiteral("Завод"));
    addSubdivision(a.list_id, QStringLiteral("1"), QStringLiteral("Цех 1"));
    addSubdivision(a.list_id, QStringLiteral("2"), QStringLiteral("Цех 2"));
    TMainForm w(ui);
    QVERIFY(w.firstShow());
    // Row 0 is Цех 1, as the confirmation text below shows.
    control<QTableWidget>(w, "DgSubdiv")->selectRow(0);
    // Each question is confirmed by its own queued answer.
    ui.confirmations = {true};
    control<QPushButton>(w, "bDelSubdiv")->click();
    QCOMPARE(ui.texts(QStringLiteral("okcancel")).value(0),
             QStringLiteral("Вы действительно хотите удалить информацию о подразделении Цех 1?"));
    QCOMPARE(control<QTableWidget>(w, "DgSubdiv")->rowCount(), 1);

    ui.confirmations = {true};
    control<QAction>(w, "miDelOrg")->trigger();
    QCOMPARE(countLists(), 0);
    QCOMPARE(ui.texts(QStringLiteral("information")).last(),
             QStringLiteral("Предприятие Завод удалено. Программа готова к вводу данных о новом предприятии"));
    QCOMPARE(CurrentListId, -1);
    QCOMPARE(control<QTabWidget>(w, "PcMain")->currentIndex(), 0);
    // Deleting the list also removed its remaining subdivision.
    QCOMPARE(dbScalar(QStringLiteral("select count(*) from Subdivision")).toInt(), 0);
}

void TestMainForm::longNameFitsTheScreen()
{
    // Real names of schools and hospitals run to hundreds of characters.
    QString name = QStringLiteral("Государственное бюджетное учреждение здравоохранения");
    // The loop appends until the name has at least 270 characters. Truncating to 269 and appending
    // "я" then gives exactly 270 characters ending in я.
    while (name.size() < 270)
        name += QStringLiteral(" областная клиническая больница");
    name.truncate(269);
    name += QStringLiteral("я");
    const TListCard shortOne = storedCard(QStringLiteral("000-000-000001"), QStringLiteral("Завод"));
    // Measured in a first window that shows the short name, for comparison with the same window
    // showing the long name.
    int shortWidth = 0;
    {
        TMainForm w(ui);
        QVERIFY(w.firstShow());
        w.show();
        shortWidth = w.minimumSizeHint().width();
    }
    // The name is changed in the database directly, so the second window reads the long name at
    // start.
    dbExec(QStringLiteral("update List set name=? where list_id=?"), {name, shortOne.list_id});
    TMainForm w(ui);
    QVERIFY(w.firstShow());
    w.resize(1366, 768);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The window's minimum width does not depend on the data, and the window fits the screen.
    QCOMPARE(w.minimumSizeHint().width(), shortWidth);
    QVERIFY(w.minimumSizeHint().width() < 1366);
    QVERIFY(w.width() <= 1366);
    // The labels keep the whole name, show as much as fits and offer the rest in a tool tip.
    auto *label = qobject_cast<TElidedLabel *>(control<QLabel>(w, "lName"));
    QVERIFY(label);
    QCOMPARE(control<QLabel>(w, "lName")->text(), QStringLiteral("000-000-000001 ") + name);
    QVERIFY(label->isElided());
    // The shown text ends in U+2026, the horizontal ellipsis.
    QVERIFY(label->shownText().endsWith(QChar(0x2026)));
    QVERIFY(control<QLabel>(w, "StStatusBar")->text().endsWith(name));
    // A tool tip event at point (5,5) of the label, sent synchronously.
    QHelpEvent tip(QEvent::ToolTip, QPoint(5, 5), label->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(label, &tip);
    QVERIFY(QToolTip::text().contains(name));

    // Deleting the list leaves nothing of it on screen.
    ui.confirmations = {true};
    control<QAction>(w, "miDelOrg")->trigger();
    QCOMPARE(countLists(), 0);
    QCOMPARE(control<QLabel>(w, "StStatusBar")->text(), QString());
    // Once the list is gone, the minimum width matches the short-name window again.
    QCOMPARE(w.minimumSizeHint().width(), shortWidth);
    // An empty card shows no hyphens of the number mask as the organisation.
    control<QTabWidget>(w, "PcMain")->setCurrentIndex(1);
    QCOMPARE(control<QLabel>(w, "lName")->text(), QString());
}

void TestMainForm::failedSwitchChangesNothing()
{
    const TListCard older = storedCard(QStringLiteral("000-000-000001"), QStringLiteral("Завод"));
    TListCard newer = older;
    // list_id and every off_id of -1 make saveCard insert a new list and new officials. Year 2025
    // keeps the copy from being refused as a duplicate.
    newer.list_id = -1;
    newer.year = QStringLiteral("2025");
    newer.dir.off_id = newer.bossOK.off_id = newer.bossPK.off_id = -1;
    QVERIFY(saveCard(newer).ok);
    TMainForm w(ui);
    // Two lists are stored, so the start asks which one to open.
    answerModal(true); // the list choice: the first row
    QVERIFY(w.firstShow());
    const int current = CurrentListId;
    // Either list may be current, so the other one is worked out from the current one.
    const int other = current == older.list_id ? newer.list_id : older.list_id;
    const QString year = control<QLineEdit>(w, "fYear")->text();

    // Another program deletes the other list; the submenu still offers it.
    dbExec(QStringLiteral("delete from List where list_id=?"), {other});
    // Submenu entries are named "mi" followed by the list id.
    QAction *entry = control<QMenu>(w, "miSelectList")->findChild<QAction *>(QStringLiteral("mi") + QString::number(other));
    QVERIFY(entry);
    entry->trigger();
    QCOMPARE(ui.texts(QStringLiteral("error")).size(), 1);
    QVERIFY(ui.texts(QStringLiteral("error")).first().startsWith(QStringLiteral("Выбранный Перечень не найден")));
    QCOMPARE(CurrentListId, current);
    QCOMPARE(control<QLineEdit>(w, "fYear")->text(), year);
    QVERIFY(!entry->isChecked());
    int ticked = 0;
    for (QAction *a : control<QMenu>(w, "miSelectList")->actions())
        if (a->isChecked()) {
            ++ticked;
            // The one ticked entry has an empty object name.
            QVERIFY(a->objectName().isEmpty()); // the current list's entry
        }
    QCOMPARE(ticked, 1);

    // The card on screen is still its own list: saving it is no duplicate of anything.
    control<QTabWidget>(w, "PcMain")->setCurrentIndex(0);
    control<QAction>(w, "miSaveToDB")->trigger();
    // Still only the single error from the failed switch, so the save added no new error.
    QCOMPARE(ui.texts(QStringLiteral("error")).size(), 1);
    QCOMPARE(control<QLabel>(w, "StStatusBar")->text(), QStringLiteral("Данные сохранены"));
    QCOMPARE(countLists(), 1);
}

void TestMainForm::unsavedCardEditsAsk()
{
    const TListCard a = storedCard(QStringLiteral("000-000-000001"), QStringLiteral("Завод"));
    TMainForm w(ui);
    QVERIFY(w.firstShow());
    w.show();
    // Nothing changed: no question.
    control<QAction>(w, "miAddOrg")->trigger();
    QVERIFY(ui.texts(QStringLiteral("yesnocancel")).isEmpty());
    QCOMPARE(CurrentListId, -1);

    // Makes the stored list current again.
    QVERIFY(w.makeCurrent(a.list_id));
    control<QLineEdit>(w, "eName")->setText(QStringLiteral("Завод имени Кирова"));
    // Cancel: the command does nothing, the edit stays.
    ui.answers = {Ui::Answer::Cancel};
    control<QAction>(w, "miAddOrg")->trigger();
    QCOMPARE(ui.texts(QStringLiteral("yesnocancel")), QStringList{QStringLiteral("Сохранить изменения?")});
    QCOMPARE(CurrentListId, a.list_id);
    QCOMPARE(control<QLineEdit>(w, "eName")->text(), QStringLiteral("Завод имени Кирова"));
    // Cancel on closing keeps the window open.
    ui.answers = {Ui::Answer::Cancel};
    w.close();
    QVERIFY(w.isVisible());

    // Yes: the card is saved, then left.
    ui.answers = {Ui::Answer::Yes};
    // Yes saves the edited card first, and the stored name below shows the save happened.
    control<QAction>(w, "miAddOrg")->trigger();
    QCOMPARE(CurrentListId, -1);
    TListCard stored;
    QVERIFY(loadCard(a.list_id, stored));
    QCOMPARE(stored.name, QStringLiteral("Завод имени Кирова"));

    // A new card that the user began to fill counts as changed too; No drops it.
    control<QLineEdit>(w, "eName")->setText(QStringLiteral("Фабрика"));
    ui.answers = {Ui::Answer::No};
    // No on closing drops the new card and lets the window close.
    w.close();
    QVERIFY(!w.isVisible());
    // There were four questions in all: Cancel and Yes on miAddOrg, then Cancel and No on close.
    QCOMPARE(ui.texts(QStringLiteral("yesnocancel")).size(), 4);
    QCOMPARE(countLists(), 1);
}

void TestMainForm::toolBarButtons()
{
    TMainForm w(ui);
    QVERIFY(w.firstShow());
    auto *tb = w.findChild<QToolBar *>(QStringLiteral("ToolBar"));
    QVERIFY(tb);
    QList<QImage> icons;
    for (QAction *a : tb->actions()) {
        if (a->isSeparator())
            continue;
        QVERIFY2(!a->icon().isNull(), qPrintable(a->text()));
        // Each icon is drawn at 24x24 and compared with the icons before it, so no two buttons
        // share an image.
        const QImage normal = a->icon().pixmap(24, 24).toImage();
        for (const QImage &other : icons)
            QVERIFY2(other != normal, qPrintable(a->text() + QStringLiteral(": icon shared")));
        icons << normal;
        // A command that cannot run is greyed and says so.
        QCOMPARE(a->toolTip().contains(QStringLiteral("станет доступна")), !a->isEnabled());
        if (!a->isEnabled())
            QVERIFY(a->icon().pixmap(24, 24, QIcon::Disabled).toImage() != normal);
    }
    // Twelve non-separator buttons are expected.
    QCOMPARE(icons.size(), 12);
}

// The manual opens in the program's own window whatever the system has installed: nothing is handed
// to the system.
void TestMainForm::helpOpensTheManual()
{
    // UrlCatcher records the URLs the program hands to the system, and none are expected here.
    UrlCatcher opened;
    TMainForm w(ui);
    control<QAction>(w, "miHelp")->trigger();
    THelpWindow *help = shownHelpWindow();
    QVERIFY(help);
    // The guard closes the help window even when a check fails and returns early.
    const auto close = qScopeGuard([help] { help->close(); });
    QCOMPARE(help->browser()->source().toLocalFile(), home->file(kManualFile));
    QVERIFY(opened.urls.isEmpty());
    QVERIFY(ui.texts(QStringLiteral("error")).isEmpty());
}

// "В браузере" hands the place read to the system's program for web pages when one is installed, and
// says where the manual is when none is.
void TestMainForm::helpInTheBrowser_data()
{
    QTest::addColumn<bool>("installed");
    QTest::newRow("a program for web pages") << true;
    QTest::newRow("none") << false;
}

void TestMainForm::helpInTheBrowser()
{
    QFETCH(bool, installed);
    // The tests below control the system opener only through PATH and BROWSER, which Windows does
    // not use.
    if (QSysInfo::productType() == QLatin1String("windows"))
        QSKIP("Windows tells the registered programs by their file types, which a test cannot take away");
    // Created before the window so that the fake PATH is in force when the program looks for a
    // viewer.
    FakeDesktop desktop(installed);
    UrlCatcher opened;
    TMainForm w(ui);
    // Opens the manual at section r10.
    openManual(ui, QStringLiteral("r10"));
    THelpWindow *help = shownHelpWindow();
    QVERIFY(help);
    // Sends the help window's messages to the scripted ui. The guard clears that link before
    // closing the window.
    help->setUi(&ui);
    const auto close = qScopeGuard([help] { help->setUi(nullptr); help->close(); });
    control<QToolButton>(*help, "bOpenInBrowser")->click();
    if (installed) {
        QCOMPARE(opened.urls.size(), 1);
        QVERIFY2(opened.urls[0].toLocalFile().endsWith(QStringLiteral("manual-r10.html")),
                 qPrintable(opened.urls[0].toString()));
        QVERIFY(ui.texts(QStringLiteral("information")).isEmpty());
    } else {
        QVERIFY(opened.urls.isEmpty());
        const QString said = ui.texts(QStringLiteral("information")).value(0);
        QVERIFY2(said.startsWith(QStringLiteral("Не найдена программа для просмотра веб-страниц")), qPrintable(said));
        QVERIFY(said.contains(QDir::toNativeSeparators(home->file(kManualFile))));
    }
    // A file the program wrote goes the same way: handed over, or its folder is named.
    const QFileInfo written(home->file(QStringLiteral("list.ini")));
    const qsizetype saidBefore = ui.texts(QStringLiteral("information")).size();
    // showWithSystemViewer reports true when the file was handed to the system, which matches
    // whether a default program exists.
    QCOMPARE(showWithSystemViewer(ui, written.filePath()), installed);
    if (installed) {
        QCOMPARE(opened.urls.size(), 2);
        QCOMPARE(opened.urls[1].toLocalFile(), written.absoluteFilePath());
    } else {
        QCOMPARE(ui.texts(QStringLiteral("information")).size(), saidBefore + 1);
        // With no viewer, the message names the file's folder in native separators.
        QVERIFY(ui.texts(QStringLiteral("information")).last().contains(QDir::toNativeSeparators(written.absolutePath())));
    }
}

void TestMainForm::helpWithoutManual()
{
    QVERIFY(QFile::exists(home->file(kManualFile)));
    // Removes the manual from the test home so that the help command cannot find it.
    QFile::remove(home->file(kManualFile));
    TMainForm w(ui);
    control<QAction>(w, "miHelp")->trigger();
    QVERIFY(ui.texts(QStringLiteral("error"))
                .value(0)
                .startsWith(QStringLiteral("Не найден файл руководства пользователя ")));
}

// Where nothing opens web pages the manual is shown by the program itself: its pictures, its
// contents, back and forward. F1 opens the manual at the section of the page in use.
void TestMainForm::helpWindowAndF1()
{
    // The manual beside the built program, with its pictures.
    const QString manual = QDir(QStringLiteral(SOMRAT_BIN_DIR)).filePath(kManualFile);
    // Opens the built manual at section r3-3 without a main window.
    THelpWindow *help = THelpWindow::showManual(manual, QStringLiteral("r3-3"));
    // F1 below hands the window to the main window, which takes it along when it goes.
    const auto close = qScopeGuard([watched = QPointer<THelpWindow>(help)] {
        if (watched)
            watched->close();
    });
    QVERIFY(help->isVisible());
    QTextBrowser *b = help->browser();
    QCOMPARE(b->source().fragment(), QStringLiteral("r3-3"));
    QVERIFY(b->toPlainText().contains(QStringLiteral("Поименный список и периоды работы")));
    const QVariant picture =
        b->document()->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("manual/main-card.png")));
    QVERIFY(picture.isValid());
    // The picture resource may come back as an image or as raw bytes, and either counts as loaded.
    QVERIFY(!qvariant_cast<QImage>(picture).isNull() || !picture.toByteArray().isEmpty());
    // The contents: every section by its title, the current one chosen.
    QTreeWidgetItem *current = help->contents()->currentItem();
    QVERIFY(current);
    QCOMPARE(current->text(0), QStringLiteral("3.3. Поименный список и периоды работы"));
    QCOMPARE(current->parent()->text(0), QStringLiteral("3. Окно подразделения"));
    QTreeWidgetItem *settings = help->contents()->findItems(QStringLiteral("10. Параметры"), Qt::MatchExactly).value(0);
    QVERIFY(settings);
    // Emitting the click signal directly moves the browser to section r10.
    help->contents()->itemClicked(settings, 0);
    QCOMPARE(b->source().fragment(), QStringLiteral("r10"));
    QVERIFY(b->isBackwardAvailable());
    b->backward();
    QCOMPARE(b->source().fragment(), QStringLiteral("r3-3"));
    b->forward();
    QCOMPARE(b->source().fragment(), QStringLiteral("r10"));
    // After back and forward, the contents tree again selects the section on show.
    QCOMPARE(help->contents()->currentItem(), settings);

    // F1 on the list card: the help window goes to that section.
    UrlCatcher opened;
    THelpKey key(ui);
    // The key handler filters events for the whole application, so F1 reaches it from any widget.
    qApp->installEventFilter(&key);
    TMainForm w(ui);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    control<QLineEdit>(w, "eName")->setFocus();
    QTest::keyClick(control<QLineEdit>(w, "eName"), Qt::Key_F1);
    QVERIFY(opened.urls.isEmpty());
    QCOMPARE(shownHelpWindow(), help);
    // F1 reused the same help window and moved it to section r1, the one for the list card.
    QCOMPARE(b->source().fragment(), QStringLiteral("r1"));
}

void TestMainForm::schemaWithoutClassifierEndsProgram()
{
    QFile f(home->file(QStringLiteral("perech-vbzt.xsd")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray xsd = f.readAll();
    f.close();
    // Renames the enterprise-type classifier in the test home's copy of the schema, so the form
    // cannot find it at start.
    xsd.replace("name=\"КлассификаторТиповПредприятий\"", "name=\"ДругоеИмя\"");
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(xsd);
    f.close();
    TMainForm w(ui);
    // The start fails with this single error and returns false.
    QVERIFY(!w.firstShow());
    QCOMPARE(ui.texts(QStringLiteral("error")),
             QStringList{
                 QStringLiteral("Схема данных не соответствует формату: не найден классификатор типов предприятия")});
}

int main(int argc, char **argv)
{
    // The application object is created before any widget the tests construct.
    SomratApplication app(argc, argv);
    TestMainForm t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_mainform.moc"
