// The subdivision editor window on a stored subdivision, driven as a user drives it.

#include "app/session.h"
#include "app/ui.h"
#include "db/database.h"
#include "db/liststore.h"
#include "editor/classifiers.h"
#include "gui/common/editordelegate.h"
#include "gui/common/gridtablemodel.h"
#include "gui/editor/subdivisionform.h"
#include "gui/help/helpkey.h"
#include "gui/main/mainform.h"
#include "storedlists.h"
#include "testhome.h"
#include "testmain.h"
#include "windowcontrols.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

namespace {

TTheList storedList()
{
    TTheList org = foundryCard();
    TSubdivision sd;
    sd.num = QStringLiteral("7");
    sd.name = QStringLiteral("Литейный цех");
    sd.sectName = QStringLiteral("Участок 'А'");
    sd.attDate = QStringLiteral("01.02.2020");
    for (const char *p : {"Литейщик", "Формовщик"}) {
        TListPosition pos;
        pos.proff = QString::fromUtf8(p);
        pos.total = QStringLiteral("4");
        pos.fact = QStringLiteral("2");
        pos.basis = {QStringLiteral("27-2"), QString(), QString()};
        pos.list12 = QStringLiteral("2150000а-13392");
        pos.period = TPeriod(QStringLiteral("01.01.2020"), QString());
        sd.pos.push_back(pos);
    }
    TEmployee e;
    e.num = QStringLiteral("112-233-445 95");
    e.fam = QStringLiteral("Петров");
    e.nam = QStringLiteral("Иван");
    for (int i = 0; i < 2; ++i) {
        TWorkPeriod w;
        w.period = TPeriod(i ? QStringLiteral("01.07.2024") : QStringLiteral("01.01.2024"),
                           i ? QStringLiteral("31.12.2024") : QStringLiteral("30.06.2024"));
        w.post_staff = QStringLiteral("Литейщик");
        w.basis = {QStringLiteral("27-2"), QString(), QString()};
        e.workPeriod.push_back(w);
    }
    sd.empl.push_back(e);
    org.subdiv.push_back(sd);
    return org;
}

// Types text key by key (the test library's own typing takes Latin letters only).
void typeText(QWidget *w, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Types text key by key into whatever has the keyboard focus (the first key may open a cell editor,
// which then takes the rest).
void typeKeys(const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(c), Qt::NoModifier);
}

} // namespace

class TestSubdivisionForm : public QObject {
    Q_OBJECT
private slots:
    void editsThroughTheDelegates();
    void captionsWrapAndDatesFit();
    void savedSubdivisionStaysChosen();
    void escapeKeepsTheWindowAndClosingReportsTheSave();
    void keyboardAsAUserTypes();
    void newRowTakesTypingAndListsOpenByKey();
    void overlapShownAsTheUserTypes();
};

void TestSubdivisionForm::editsThroughTheDelegates()
{
    TestHome home;
    TListDBModule db;
    TTheList org = storedList();
    SilentProgress progress;
    saveListToDB(org, QStringLiteral("Сохранение"), progress);

    ScriptedUi ui;
    TSubdivisionForm form(ui, nullptr);
    TSubdivisionEditor &ed = form.editor();
    EditorOptions options = EditorOptions::forList(org, org.subdiv[0].subdiv_id);
    options.autoDT = false;
    ed.open(org, options);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // Loaded as stored: the card, both positions, the employee with his second period below.
    QCOMPARE(form.fNum->text(), QStringLiteral("7"));
    QCOMPARE(form.fSectionName->text(), QStringLiteral("Участок 'А'"));
    QCOMPARE(form.tPosition->model()->rowCount(), 3);
    QCOMPARE(form.tPosition->model()->headerData(PosCol::Proff, Qt::Horizontal).toString(),
             QStringLiteral("Профессия"));
    QCOMPARE(form.tPosition->model()->index(1, PosCol::Proff).data().toString(), QStringLiteral("Формовщик"));
    QCOMPARE(form.tNameList->model()->rowCount(), 3);
    QCOMPARE(form.tNameList->model()->index(1, NlCol::Fam).data().toString(), QStringLiteral("Петров"));
    QCOMPARE(form.tNameList->model()->index(1, NlCol::BegDate).data().toString(), QStringLiteral("01.07.2024"));

    // A text cell: typed through the key filter (a comma in the staff count becomes a point).
    QTableView *t = form.tPosition;
    const QModelIndex staff = t->model()->index(0, PosCol::Staff);
    t->setCurrentIndex(staff);
    t->edit(staff);
    auto *le = t->viewport()->findChild<QLineEdit *>();
    QVERIFY(le);
    le->selectAll();
    QTest::keyClicks(le, QStringLiteral("2,5x"));
    QTest::keyClick(le, Qt::Key_Return);
    QTRY_COMPARE(ed.positions().cell(1, PosCol::Staff), QStringLiteral("2.5"));

    // A basis through its combo box: upper case, and the list-code cell then offers list 2 codes.
    ed.options().autoDT = true;
    const QModelIndex basis = t->model()->index(1, PosCol::Basis2);
    t->setCurrentIndex(basis);
    t->edit(basis);
    auto *cb = t->viewport()->findChild<QComboBox *>();
    QVERIFY(cb);
    QVERIFY(cb->findText(QStringLiteral("27-1")) >= 0);
    cb->setEditText(QStringLiteral("27-1"));
    QTest::keyClick(cb, Qt::Key_Return);
    QTRY_COMPARE(ed.positions().cell(2, PosCol::Basis2), QStringLiteral("27-1"));
    QCOMPARE(t->model()->index(1, PosCol::Basis2).data().toString(), QStringLiteral("27-1"));
    QCOMPARE(ed.cells().listCodesFor(GridKind::Positions, 2), ed.classifiers().list12);

    // Typing into the entry row adds a row.
    const QModelIndex entry = t->model()->index(2, PosCol::Proff);
    t->setCurrentIndex(entry);
    t->edit(entry);
    // The editor of this cell (closed editors of other cells may wait to be deleted).
    le = qobject_cast<QLineEdit *>(t->indexWidget(entry));
    QVERIFY(le);
    le->setText(QStringLiteral("Стерженщик"));
    QTest::keyClick(le, Qt::Key_Return);
    QTRY_COMPARE(t->model()->rowCount(), 4);
    QCOMPARE(t->model()->index(2, PosCol::Num).data().toString(), QStringLiteral("3"));
    QCOMPARE(form.lPosCount->text(), QStringLiteral("3"));

    // Typing over a filled choice cell replaces its value instead of extending it.
    QTableView *nl = form.tNameList;
    const QModelIndex post = nl->model()->index(0, NlCol::PostStaff);
    QCOMPARE(post.data().toString(), QStringLiteral("Литейщик"));
    nl->setCurrentIndex(post);
    nl->setFocus();
    typeText(nl, QStringLiteral("Ф"));
    cb = nl->viewport()->findChild<QComboBox *>();
    QVERIFY(cb);
    typeText(cb->lineEdit(), QStringLiteral("ормовщик"));
    QTest::keyClick(cb->lineEdit(), Qt::Key_Return);
    QTRY_COMPARE(ed.nameList().cell(1, NlCol::PostStaff), QStringLiteral("Формовщик"));

    // A cell too narrow for its text shows the whole text as a hint; one that fits shows none.
    ed.setCell(GridKind::NameList, 1, NlCol::Fam, QStringLiteral("Верхнеднепровская-Оглоблина"));
    auto hint = [&form](int column) {
        QTableView *v = form.tNameList;
        const QModelIndex i = v->model()->index(0, column);
        QStyleOptionViewItem opt;
        opt.initFrom(v);
        opt.rect = v->visualRect(i);
        QHelpEvent e(QEvent::ToolTip, opt.rect.center(), v->viewport()->mapToGlobal(opt.rect.center()));
        const bool shown = v->itemDelegate()->helpEvent(&e, v, opt, i);
        return shown && QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    form.pcMain->setCurrentIndex(1);
    form.tNameList->scrollTo(form.tNameList->model()->index(0, NlCol::Fam));
    QCOMPARE(hint(NlCol::Fam), QStringLiteral("Верхнеднепровская-Оглоблина"));
    QCOMPARE(hint(NlCol::Num), QString());

    // Enter on an entry of the error list goes to its place, as a click does.
    QAbstractItemModel *errors = form.lErrors->model();
    QVERIFY(errors->rowCount() > 0);
    form.pcMain->setCurrentIndex(0);
    form.lErrors->setCurrentIndex(errors->index(0, 0));
    QTest::keyClick(form.lErrors, Qt::Key_Return);
    QCOMPARE(form.pcMain->currentIndex(), 1);

    // The fire box is ticked from the keyboard as well as by a click.
    nl->setCurrentIndex(nl->model()->index(0, NlCol::Fire));
    QVERIFY(!ed.boxes().boxState(TBoxType::btNlFire, 1));
    QTest::keyClick(nl, Qt::Key_Space);
    QVERIFY(ed.boxes().boxState(TBoxType::btNlFire, 1));
}

// Every caption of both tables shows in full: its words fit the column, the header is tall enough
// for the caption wrapped at the column width, and a date column shows a whole date.
void TestSubdivisionForm::captionsWrapAndDatesFit()
{
    TestHome home;
    TListDBModule db;
    ScriptedUi ui;
    TSubdivisionForm form(ui, nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The actual-time columns, hidden until the bases call for them, fit as well once shown.
    emit form.editor().factColumnsChanged(true);

    for (QTableView *t : {form.tPosition, form.tNameList}) {
        const QHeaderView *h = t->horizontalHeader();
        const auto align = Qt::Alignment(h->model()->headerData(2, Qt::Horizontal, Qt::TextAlignmentRole).toInt());
        QVERIFY(align & Qt::TextWordWrap);
        const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
        // The current cell's column has its caption in bold.
        QFont bold = h->font();
        bold.setBold(true);
        const QFontMetrics hm(bold);
        const QFontMetrics cm(t->font());
        const auto kind = t == form.tPosition ? GridKind::Positions : GridKind::NameList;
        for (int c = 1; c < h->count(); ++c) {
            QVERIFY2(!h->isSectionHidden(c), qPrintable(QString::number(c)));
            const QString caption = h->model()->headerData(c, Qt::Horizontal).toString();
            const int inner = h->sectionSize(c) - 2 * margin;
            for (const QString &word : caption.split(QLatin1Char(' ')))
                QVERIFY2(hm.horizontalAdvance(word) <= inner, qPrintable(caption));
            const QRect wrapped = hm.boundingRect(QRect(0, 0, inner, 1000), Qt::TextWordWrap, caption);
            QVERIFY2(wrapped.height() + 2 * margin <= h->height(), qPrintable(caption));
            if (TEditorDelegate::isDateColumn(kind, c))
                QVERIFY2(cm.horizontalAdvance(QStringLiteral("31.12.2023")) + 8 <= t->columnWidth(c),
                         qPrintable(caption));
        }
        // A five-digit row number and a common profession are shown whole.
        QVERIFY(cm.horizontalAdvance(QStringLiteral("12345")) + 8 <= t->columnWidth(1));
        const int profession = t == form.tPosition ? int(PosCol::Proff) : int(NlCol::PostStaff);
        QVERIFY(cm.horizontalAdvance(QStringLiteral("Электрогазосварщик")) + 8 <= t->columnWidth(profession));
    }
}

// A subdivision added from the main window is the chosen row of its table once saved, wherever
// the sorting puts it.
void TestSubdivisionForm::savedSubdivisionStaysChosen()
{
    TestHome home;
    TListDBModule db;
    TTheList org = storedList();
    SilentProgress progress;
    saveListToDB(org, QStringLiteral("Сохранение"), progress);
    CurrentListId = -1;
    ScriptedUi ui;
    TMainForm w(ui);
    QVERIFY(w.firstShow());
    QCOMPARE(control<QTableWidget>(w, "DgSubdiv")->rowCount(), 1);
    control<QTableWidget>(w, "DgSubdiv")->setCurrentCell(0, 1);
    QTimer::singleShot(0, &w, [&w] {
        TSubdivisionEditor &ed = childWindow<TSubdivisionForm>(w)->editor();
        ed.options().checkBeforeSave = false;
        ed.setCardField(CardField::Num, QStringLiteral("8"));
        ed.setCardField(CardField::Name, QStringLiteral("Электроцех"));
        childWindow<TSubdivisionForm>(w)->bSave->click();
    });
    control<QPushButton>(w, "bNewSubdiv")->click();
    QCOMPARE(control<QTableWidget>(w, "DgSubdiv")->rowCount(), 2);
    QCOMPARE(control<QTableWidget>(w, "DgSubdiv")->currentRow(), 1);
    QCOMPARE(control<QTableWidget>(w, "DgSubdiv")->item(1, 2)->text(), QStringLiteral("Электроцех"));
}

// Escape does not close the editor with its unsaved entries; closing it by its title bar after a
// save tells the main window that a save happened, as "Закрыть" does.
void TestSubdivisionForm::escapeKeepsTheWindowAndClosingReportsTheSave()
{
    TestHome home;
    TListDBModule db;
    TTheList org = storedList();
    SilentProgress progress;
    saveListToDB(org, QStringLiteral("Сохранение"), progress);
    ScriptedUi ui;
    TSubdivisionForm form(ui, nullptr);
    TSubdivisionEditor &ed = form.editor();
    form.prepare(org, EditorOptions::forList(org, org.subdiv[0].subdiv_id));
    bool openAfterEscape = false;
    // Opening may spin the event loop while it loads: act once the window is up.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &form, [&] {
        if (!form.isVisible())
            return;
        poll.stop();
        ed.options().checkBeforeSave = false;
        ed.setCardField(CardField::Name, QStringLiteral("Литейный цех № 2"));
        form.bSaveOnly->click();
        QTest::keyClick(&form, Qt::Key_Escape);
        openAfterEscape = form.isVisible();
        form.close();
    });
    poll.start();
    QCOMPARE(form.openModal(), int(QDialog::Accepted));
    QVERIFY(openAfterEscape);
    QCOMPARE(dbScalar(QStringLiteral("select name from Subdivision where subdiv_id = ?"), {org.subdiv[0].subdiv_id})
                 .toString(),
             QStringLiteral("Литейный цех № 2"));
}

// The tables and the card driven by the keyboard: an empty date left with Tab, typing into a chosen
// cell, one Enter that commits and moves on, a date cleared, Enter in the card, the error list
// giving the table the keyboard, and closing with unsaved changes.
void TestSubdivisionForm::keyboardAsAUserTypes()
{
    TestHome home;
    TListDBModule db;
    TTheList org = storedList();
    SilentProgress progress;
    saveListToDB(org, QStringLiteral("Сохранение"), progress);

    ScriptedUi ui;
    TSubdivisionForm form(ui, nullptr);
    TSubdivisionEditor &ed = form.editor();
    EditorOptions options = EditorOptions::forList(org, org.subdiv[0].subdiv_id);
    options.autoDT = false;
    options.checkBeforeSave = true;
    ed.open(org, options);
    form.show();
    // The progress window of the opening may take the activation away once more as it goes.
    QTest::qWait(100);
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QVERIFY(!ed.isModified());
    form.pcMain->setCurrentIndex(1);
    QTableView *nl = form.tNameList;
    QAbstractItemModel *m = nl->model();
    auto editor = [nl] { return qobject_cast<QLineEdit *>(nl->indexWidget(nl->currentIndex())); };

    // Typing opens the cell; Tab goes on into the empty pension date, and Tab leaves it empty.
    nl->setFocus();
    nl->setCurrentIndex(m->index(0, NlCol::Ot));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(nl));
    typeKeys(QStringLiteral("И"));
    QVERIFY(editor());
    QCOMPARE(editor()->text(), QStringLiteral("И"));
    typeKeys(QStringLiteral("ванович"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_COMPARE(nl->currentIndex().column(), int(NlCol::PensionDate));
    QVERIFY(editor());
    QCOMPARE(editor()->displayText(), QStringLiteral("__.__.____"));
    QTest::keyClick(editor(), Qt::Key_Tab);
    QTRY_COMPARE(nl->currentIndex().column(), int(NlCol::BirthDate));
    QCOMPARE(ed.nameList().cell(1, NlCol::Ot), QStringLiteral("Иванович"));
    QCOMPARE(ed.nameList().cell(1, NlCol::PensionDate), QString());
    // The next column takes what is typed, from the first position of its mask; one Enter commits
    // and moves on.
    QVERIFY(editor());
    typeKeys(QStringLiteral("01101980"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(ed.nameList().cell(1, NlCol::BirthDate), QStringLiteral("01.10.1980"));
    QCOMPARE(nl->currentIndex().column(), int(NlCol::BegDate));
    QVERIFY(!editor());

    // A filled date cleared: all selected, erased, Enter.
    QCOMPARE(nl->currentIndex().data().toString(), QStringLiteral("01.01.2024"));
    QTest::keyClick(nl, Qt::Key_F2);
    QVERIFY(editor());
    QTest::keyClick(editor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor(), Qt::Key_Backspace);
    QTest::keyClick(editor(), Qt::Key_Return);
    QTRY_COMPARE(ed.nameList().cell(1, NlCol::BegDate), QString());
    QCOMPARE(nl->currentIndex().column(), int(NlCol::EndDate));

    // A click on the chosen cell opens nothing, not even after a pause; typing replaces its text.
    const QModelIndex name = m->index(0, NlCol::Nam);
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(nl->viewport(), Qt::LeftButton, {}, nl->visualRect(name).center());
        QTest::qWait(QApplication::doubleClickInterval() + 50);
    }
    QCOMPARE(nl->currentIndex(), name);
    QVERIFY(!editor());
    typeKeys(QStringLiteral("Пётр"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(ed.nameList().cell(1, NlCol::Nam), QStringLiteral("Пётр"));
    QCOMPARE(nl->currentIndex().column(), int(NlCol::Ot));

    // Enter in a card field moves to the next field, typing goes on there.
    form.fNum->setFocus();
    QTest::keyClick(form.fNum, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(form.fName));
    QCOMPARE(form.fNum->text(), QStringLiteral("7"));

    // The emptied period begin is listed; a click on its entry puts the keyboard into the table.
    QAbstractItemModel *errors = form.lErrors->model();
    int entry = -1;
    int errorCount = 0;
    for (int i = 0; i < errors->rowCount(); ++i) {
        const QString caption = errors->index(i, 0).data().toString();
        if (!caption.contains(QStringLiteral("Предупреждение")))
            ++errorCount;
        if (entry < 0 && caption.startsWith(QStringLiteral("Поименный список")))
            entry = i;
    }
    QVERIFY(entry >= 0);
    form.pcMain->setCurrentIndex(0);
    QCOMPARE(form.lErrCount->text(), QString::number(errorCount));
    QTest::mouseClick(form.lErrors->viewport(), Qt::LeftButton, {},
                      form.lErrors->visualRect(errors->index(entry, 0)).center());
    QCOMPARE(form.pcMain->currentIndex(), 1);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(nl));

    // Closing with unsaved changes asks; Cancel keeps the window, No drops the changes.
    QVERIFY(ed.isModified());
    ui.answers = {Ui::Answer::Cancel};
    form.bCancel->click();
    QCOMPARE(ui.texts(QStringLiteral("yesnocancel")), QStringList{"Сохранить изменения?"});
    QVERIFY(form.isVisible());
    ui.answers = {Ui::Answer::No};
    form.bCancel->click();
    QVERIFY(!form.isVisible());
    QCOMPARE(dbScalar(QStringLiteral("SELECT nam FROM Employee")).toString(), QStringLiteral("Иван"));

    // The next opening starts with the search panel hidden, and unchanged it closes without a word.
    form.bEmplFind->click();
    QVERIFY(!form.pFind->isHidden());
    ui.messages.clear();
    bool hidden = false;
    // Opening may spin the event loop while it loads: act once the window is up.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &form, [&] {
        if (!form.isVisible())
            return;
        poll.stop();
        hidden = form.pFind->isHidden() && form.bEmplFind->text() == QStringLiteral("Найти работника");
        form.bCancel->click();
    });
    poll.start();
    form.prepare(org, EditorOptions::forList(org, org.subdiv[0].subdiv_id));
    QCOMPARE(form.openModal(), int(QDialog::Rejected));
    QVERIFY(hidden);
    QCOMPARE(ui.texts(QStringLiteral("yesnocancel")), QStringList());
}

// The second work period typed over the first one: the error list of the window shows the overlap
// as soon as the date is committed, and takes it away when the date is put right.
void TestSubdivisionForm::overlapShownAsTheUserTypes()
{
    TestHome home;
    TListDBModule db;
    TTheList org = storedList();
    SilentProgress progress;
    saveListToDB(org, QStringLiteral("Сохранение"), progress);

    ScriptedUi ui;
    TSubdivisionForm form(ui, nullptr);
    TSubdivisionEditor &ed = form.editor();
    EditorOptions options = EditorOptions::forList(org, org.subdiv[0].subdiv_id);
    options.checkBeforeSave = true;
    ed.open(org, options);
    form.show();
    QTest::qWait(100);
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.pcMain->setCurrentIndex(1);
    QTableView *nl = form.tNameList;
    QAbstractItemModel *errors = form.lErrors->model();
    auto overlaps = [errors] {
        QStringList r;
        for (int i = 0; i < errors->rowCount(); ++i)
            if (const QString c = errors->index(i, 0).data().toString(); c.contains(QStringLiteral("пересекается")))
                r << c;
        return r;
    };
    QCOMPARE(overlaps(), QStringList());

    auto typeDate = [&](const QString &digits) {
        nl->setFocus();
        nl->setCurrentIndex(nl->model()->index(1, NlCol::BegDate));
        QTest::keyClick(nl, Qt::Key_F2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        typeKeys(digits);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    };
    typeDate(QStringLiteral("01062024"));
    QTRY_COMPARE(ed.nameList().cell(2, NlCol::BegDate), QStringLiteral("01.06.2024"));
    QCOMPARE(overlaps(), QStringList{QStringLiteral("Поименный список, строка 2: Период работы 01.06.2024-31.12.2024 "
                                                    "пересекается с периодом в строке 1")});
    typeDate(QStringLiteral("01072024"));
    QTRY_COMPARE(ed.nameList().cell(2, NlCol::BegDate), QStringLiteral("01.07.2024"));
    QCOMPARE(overlaps(), QStringList());
    ui.answers = {Ui::Answer::No};
    form.close();
}

// "+" leaves the keyboard in the new row, so typing goes there at once; a choice cell opens its list
// with Alt+Down or F4, Escape closes it with the cell as it was, and the first letters choose.
void TestSubdivisionForm::newRowTakesTypingAndListsOpenByKey()
{
    TestHome home;
    TListDBModule db;
    TTheList org = storedList();
    SilentProgress progress;
    saveListToDB(org, QStringLiteral("Сохранение"), progress);

    ScriptedUi ui;
    TSubdivisionForm form(ui, nullptr);
    TSubdivisionEditor &ed = form.editor();
    EditorOptions options = EditorOptions::forList(org, org.subdiv[0].subdiv_id);
    options.autoDT = false;
    ed.open(org, options);
    form.show();
    QTest::qWait(100);
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.pcMain->setCurrentIndex(1);
    QTableView *nl = form.tNameList;
    QTableView *pos = form.tPosition;

    // A new employee below the current one: the keyboard is in his insurance number.
    nl->setCurrentIndex(nl->model()->index(1, NlCol::Fam));
    QTest::mouseClick(form.bNamAddEmpl, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(nl));
    QCOMPARE(nl->currentIndex().row(), 2);
    QCOMPARE(nl->currentIndex().column(), int(NlCol::Snils));
    typeKeys(QStringLiteral("10000000001"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(ed.nameList().cell(3, NlCol::Snils), QStringLiteral("100-000-000 01"));
    QCOMPARE(nl->currentIndex().column(), int(NlCol::Fam));
    typeKeys(QStringLiteral("Сидоров"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(ed.nameList().cell(3, NlCol::Fam), QStringLiteral("Сидоров"));
    // The same for a position.
    pos->setCurrentIndex(pos->model()->index(0, PosCol::Staff));
    QTest::mouseClick(form.bPosAddString, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(pos));
    QCOMPARE(pos->currentIndex(), pos->model()->index(1, PosCol::Proff));
    typeKeys(QStringLiteral("Стерженщик"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(ed.positions().cell(2, PosCol::Proff), QStringLiteral("Стерженщик"));

    // Alt+Down opens the list of a choice cell; Escape closes it and leaves the cell as it was.
    auto combo = [nl] { return qobject_cast<QComboBox *>(nl->indexWidget(nl->currentIndex())); };
    const QModelIndex post = nl->model()->index(2, NlCol::PostStaff);
    nl->setCurrentIndex(post);
    nl->setFocus();
    QTest::keyClick(nl, Qt::Key_Down, Qt::AltModifier);
    QVERIFY(combo());
    QTRY_VERIFY(combo()->view()->isVisible());
    QCOMPARE(nl->currentIndex(), post);
    QTest::keyClick(combo()->view(), Qt::Key_Down);
    QTest::keyClick(combo()->view(), Qt::Key_Escape);
    QTRY_VERIFY(!combo());
    QCOMPARE(ed.nameList().cell(3, NlCol::PostStaff), QString());
    // The table has the keyboard again (the window's own focus: the closed list may leave the
    // window inactive on a test display).
    QTRY_COMPARE(form.focusWidget(), static_cast<QWidget *>(nl));
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // F4 as well; Enter in the list takes the entry.
    QTest::keyClick(nl, Qt::Key_F4);
    QVERIFY(combo());
    QTRY_VERIFY(combo()->view()->isVisible());
    QTest::keyClick(combo()->view(), Qt::Key_Return);
    QTRY_VERIFY(!combo()->view()->isVisible());
    QTest::keyClick(combo(), Qt::Key_Return);
    QTRY_COMPARE(ed.nameList().cell(3, NlCol::PostStaff), QStringLiteral("Литейщик"));
    // On a cell without a list Alt+Down moves down as Down does.
    nl->setCurrentIndex(nl->model()->index(0, NlCol::Fam));
    QTest::keyClick(nl, Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(nl->currentIndex(), nl->model()->index(1, NlCol::Fam));
    QVERIFY(!nl->indexWidget(nl->currentIndex()));

    // The first letters typed choose the entry they begin.
    nl->setCurrentIndex(post);
    typeKeys(QStringLiteral("Фо"));
    QVERIFY(combo());
    QCOMPARE(combo()->currentText(), QStringLiteral("Формовщик"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(ed.nameList().cell(3, NlCol::PostStaff), QStringLiteral("Формовщик"));

    // The additional tariff is chosen from a list: nothing or the mark.
    const QModelIndex tariff = nl->model()->index(2, NlCol::DopTariff);
    nl->setCurrentIndex(tariff);
    QTest::keyClick(nl, Qt::Key_F4);
    QVERIFY(combo());
    QVERIFY(!combo()->isEditable());
    QCOMPARE(combo()->count(), 2);
    QCOMPARE(combo()->itemText(1), QStringLiteral("ДТ"));
    QTest::keyClick(combo()->view(), Qt::Key_Escape);
    QTRY_VERIFY(!combo());
    QTRY_COMPARE(form.focusWidget(), static_cast<QWidget *>(nl));
    typeText(nl, QStringLiteral("Д"));
    QVERIFY(combo());
    QCOMPARE(combo()->currentText(), QStringLiteral("ДТ"));
    QTest::keyClick(combo(), Qt::Key_Return);
    QTRY_COMPARE(ed.nameList().cell(3, NlCol::DopTariff), QStringLiteral("ДТ"));

    // F1 names the section of the part of the window that has the keyboard.
    QCOMPARE(THelpKey::anchorFor(nl), QStringLiteral("r3-3"));
    QCOMPARE(THelpKey::anchorFor(pos), QStringLiteral("r3-2"));
    QCOMPARE(THelpKey::anchorFor(form.fNum), QStringLiteral("r3"));
    QCOMPARE(THelpKey::anchorFor(form.fAddress), QStringLiteral("r3-1"));
    QCOMPARE(THelpKey::anchorFor(form.lErrors), QStringLiteral("r4-1"));
}

SOMRAT_TEST_MAIN(TestSubdivisionForm)
#include "tst_subdivisionform.moc"
