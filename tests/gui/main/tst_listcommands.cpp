/*
 * Tests the list commands and their windows: the settings window with its explanations and its
 * default, cancel and apply buttons; a settings file that cannot be written; the protocol window's
 * layout, colours, warning filter, copying and saving; its lock while a run is active; the period
 * selection window; and the main window's new-period and basis-code commands. Dialog answers come
 * from ScriptedUi queues, and period answers from single-shot timers set before the command that
 * opens the window. init gives every test a fresh TestHome and no current list. The file has its
 * own main, which creates SomratApplication before the test object runs.
 */
#include "app/error.h"
#include "app/inifile.h"
#include "app/session.h"
#include "app/ui.h"
#include "db/cardstore.h"
#include "db/database.h"
#include "db/liststore.h"
#include "gui/common/protocolform.h"
#include "gui/main/application.h"
#include "gui/main/mainform.h"
#include "gui/main/periodselectform.h"
#include "gui/settings/settingsform.h"
#include "model/basisrules.h"
#include "storedlists.h"
#include "testhome.h"
#include "windowcontrols.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

namespace {
// The fixture list with the basis 28-ПД on its first position.
void withBasis28(TTheList &org)
{
    // Only the code part of the basis is filled; the "28-ПД" code is what fixCodesFromMainWindow
    // replaces.
    org.subdiv[0].pos[0].basis = {QStringLiteral("28-ПД"), QString(), QString()};
}

// Sends the focus event straight to the widget, so the explanation pane reacts even when the
// window is not active.
void sendFocus(QWidget *w, QEvent::Type type)
{
    QFocusEvent e(type, Qt::TabFocusReason);
    QApplication::sendEvent(w, &e);
}

// Chooses the period in the new-period window once it is shown; an empty year cancels.
void answerPeriod(TPeriodSelectForm *f, const QString &year, int index)
{
    // The 100 ms delay lets the command open the window before the answer is given; with f as
    // context, the answer is dropped if the window is destroyed.
    QTimer::singleShot(100, f, [f, year, index] {
        if (year.isEmpty()) {
            f->bCancel->click();
            return;
        }
        f->fYear->setText(year);
        f->cbPeriod->setCurrentIndex(index);
        // OK is enabled only once year and period make a valid choice.
        QVERIFY(f->bOK->isEnabled());
        f->bOK->click();
    });
}
} // namespace

class TestListCommands : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void settingsWindow();
    void settingsFileNotWritable();
    void protocolWindow();
    void protocolClosableAfterFailure();
    void periodWindow();
    void newPeriodFromMainWindow();
    void fixCodesFromMainWindow();

private:
    std::unique_ptr<TestHome> home;
    ScriptedUi ui;
};

void TestListCommands::init()
{
    home = std::make_unique<TestHome>();
    ui = ScriptedUi();
    CurrentListId = -1;
}

void TestListCommands::cleanup()
{
    home.reset();
}

void TestListCommands::settingsWindow()
{
    // With "doc" stored as the print format, the window opens with the PDF button checked.
    programIni().setValue(QStringLiteral("print"), QStringLiteral("format"), QStringLiteral("doc"));
    TParamForm f(ui);
    f.show();
    // Default values, from checking before save down to sorting by name.
    QVERIFY(f.cbCheckBeforeSave->isChecked());
    QVERIFY(!f.cbAutoFact->isChecked() && !f.cbUseLastPosition->isChecked() && !f.ChkAutoDT->isChecked());
    QVERIFY(f.rbPrintListName->isChecked());
    QVERIFY(f.rbPrintNameStaff->isChecked());
    QVERIFY(f.rbPDF->isChecked());
    QCOMPARE(f.cbSortNameList->currentText(), QStringLiteral("по ФИО"));
    QVERIFY(f.lDBPath->text().startsWith(QStringLiteral("Путь к базе: ")));
    QVERIFY(f.lDBPath->text().endsWith(QStringLiteral("source.db")));

    // Coming to the page "Печать" explains the chosen order, not the page's first button.
    QApplication::setActiveWindow(&f);
    f.cbAutoFact->setFocus();
    f.pages->setCurrentIndex(1);
    // QTRY because focus moves after the page change is processed.
    QTRY_VERIFY(f.rbPrintListName->hasFocus());
    QVERIFY(f.lExplain->text().contains(QStringLiteral("по наименованию подразделения")));
    f.pages->setCurrentIndex(0);

    // A click on a setting's text explains it and leaves it as it was; a click on its box switches it.
    const QPoint text(f.cbAutoFact->width() - 10, f.cbAutoFact->height() / 2);
    QTest::mouseClick(f.cbAutoFact, Qt::LeftButton, {}, text);
    QVERIFY(!f.cbAutoFact->isChecked());
    QVERIFY(f.lExplain->text().contains(QStringLiteral("Фактическая численность")));
    QStyleOptionButton opt;
    opt.initFrom(f.cbAutoFact);
    // The indicator rectangle comes from the style, so the click hits the box under any style.
    const QRect box = f.cbAutoFact->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, f.cbAutoFact);
    QTest::mouseClick(f.cbAutoFact, Qt::LeftButton, {}, box.center());
    QVERIFY(f.cbAutoFact->isChecked());
    // Restored so the later stages see the default again.
    f.cbAutoFact->setChecked(false);
    f.pages->setCurrentIndex(1);
    // A click on the text of another order button explains it but keeps the chosen order.
    QTest::mouseClick(f.rbPrintListNum, Qt::LeftButton, {}, QPoint(f.rbPrintListNum->width() - 5, 5));
    QVERIFY(f.rbPrintListName->isChecked());
    QVERIFY(f.lExplain->text().contains(QStringLiteral("c наименьшим номером")));
    f.pages->setCurrentIndex(0);

    sendFocus(f.cbUseLastPosition, QEvent::FocusIn);
    QVERIFY(f.lExplain->text().startsWith(QStringLiteral("При создании перечня за новый отчётный период")));
    sendFocus(f.cbUseLastPosition, QEvent::FocusOut);
    // Losing focus clears the explanation.
    QCOMPARE(f.lExplain->text(), QString());

    // "По умолчанию" and "Отмена" write nothing.
    const QByteArray before = [] {
        QFile file(programIni().path());
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    f.cbCheckBeforeSave->setChecked(false);
    f.rbPrintNameSNILS->setChecked(true);
    // The defaults button resets the controls in the window and reports it, without writing.
    f.Button1->click();
    QCOMPARE(ui.texts(QStringLiteral("information")), QStringList{"Установлены настройки программы по умолчанию"});
    QVERIFY(f.cbCheckBeforeSave->isChecked());
    QVERIFY(f.rbPrintNameStaff->isChecked());
    f.bCancel->click();
    {
        // Closed again before the window writes the file: Windows replaces no file that is open.
        QFile file(programIni().path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    // Shown again after cancelling to apply real changes.
    f.show();
    f.cbUseLastPosition->setChecked(true);
    f.rbPrintListSection->setChecked(true);
    f.rbPDF->setChecked(true);
    f.cbSortNameList->setCurrentText(QStringLiteral("по СНИЛСу"));
    f.bApplay->click();
    // If the window stays open, the collected error messages are printed.
    QVERIFY2(!f.isVisible(), qPrintable(ui.texts(QStringLiteral("error")).join(QLatin1Char('\n'))));
    QCOMPARE(f.result(), int(QDialog::Accepted));
    const Settings::UserSettings s = Settings::load();
    QVERIFY(s.useLastPosition && s.checkBeforeSave);
    // Values are read back from disk: the section order is stored as "sectionName", the PDF button
    // as "pdf" and "по СНИЛСу" as "num".
    QCOMPARE(s.sortListBy, QStringLiteral("sectionName"));
    QCOMPARE(s.format, QStringLiteral("pdf"));
    QCOMPARE(s.sortSubNameListBy, QStringLiteral("num"));
    f.show();
    QVERIFY(f.rbPrintListSection->isChecked() && f.rbPDF->isChecked());
    QCOMPARE(f.cbSortNameList->currentText(), QStringLiteral("по СНИЛСу"));
}

void TestListCommands::settingsFileNotWritable()
{
    // A folder under the ini file's name makes the write fail.
    QVERIFY(QDir(home->path()).mkdir(QStringLiteral("list.ini")));
    TParamForm f(ui);
    f.show();
    f.cbAutoFact->setChecked(true);
    f.bApplay->click();
    QCOMPARE(ui.texts(QStringLiteral("error")).size(), 1);
    QVERIFY(ui.texts(QStringLiteral("error")).first().startsWith(QStringLiteral("Не удалось сохранить настройки")));
    // After the failure the window stays open with the change kept.
    QVERIFY(f.isVisible());
    QVERIFY(f.cbAutoFact->isChecked());
}

void TestListCommands::protocolWindow()
{
    {
        // It may be resized and maximised, but only "Закрыть" leaves it; the size is kept.
        TNameLoadProcess first(ui);
        QVERIFY(first.windowFlags() & Qt::WindowMaximizeButtonHint);
        // No title bar close button, so only the Закрыть button closes it.
        QVERIFY(!(first.windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(first.minimumSize() != first.maximumSize());
        first.show();
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        first.resize(700, 430);
        // QTRY because the resize reaches the window asynchronously.
        QTRY_COMPARE(first.size(), QSize(700, 430));
        first.bClose->click();
    }
    TNameLoadProcess w(ui);
    // The new window opens at the size the closed one had.
    QCOMPARE(w.size(), QSize(700, 430));
    w.setWarningsButtonVisible(true);
    const QString longLine = QStringLiteral("- ") + QString(300, QLatin1Char('x')) + QStringLiteral(" (конец)");
    for (const QString &l :
         {QStringLiteral("Цех 1"), QStringLiteral("- [Предупреждение] нет даты"), QStringLiteral("Цех 2"), longLine})
        w.addLine(l);
    QCOMPARE(w.listTxt->count(), 4);
    // A long line is shown whole (scrolled to) and as its hint.
    QCOMPARE(w.listTxt->textElideMode(), Qt::ElideNone);
    // The tooltip carries the whole long line.
    QCOMPARE(w.listTxt->item(3)->toolTip(), longLine);
    // Lines are selected and copied as text, in the order shown.
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.listTxt->setFocus();
    // Selected in reverse order to show that copying follows display order.
    w.listTxt->item(3)->setSelected(true);
    w.listTxt->item(0)->setSelected(true);
    QTest::keyClick(w.listTxt, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Цех 1\n") + longLine);
    // Warning details are blue, other details red, and headings keep the default brush.
    QCOMPARE(w.listTxt->item(1)->foreground().color(), QColor(Qt::blue));
    QCOMPARE(w.listTxt->item(3)->foreground().color(), QColor(Qt::red));
    QCOMPARE(w.listTxt->item(0)->foreground().style(), Qt::NoBrush);

    // Hiding warnings also drops "Цех 1", whose only detail was a warning, leaving two lines.
    w.Button1->click();
    QCOMPARE(w.Button1->text(), QStringLiteral("Показать предупреждения"));
    QCOMPARE(w.listTxt->count(), 2);
    QCOMPARE(w.listTxt->item(0)->text(), QStringLiteral("Цех 2"));
    w.Button1->click();
    QCOMPARE(w.Button1->text(), QStringLiteral("Скрыть предупреждения"));
    QCOMPARE(w.listTxt->count(), 4);

    // The first path is in a missing folder and fails; the second has no extension, and the saved
    // file gets ".txt".
    ui.paths = {home->file(QStringLiteral("нет/папки/протокол.txt")), home->file(QStringLiteral("протокол"))};
    // Declines the offer that follows a successful save.
    ui.confirmations = {false};
    w.bSave->click();
    QCOMPARE(ui.texts(QStringLiteral("error")).size(), 1);
    QVERIFY(ui.texts(QStringLiteral("error")).first().startsWith(QStringLiteral("Не удалось сохранить протокол")));
    w.bSave->click();
    QVERIFY(QFile::exists(home->file(QStringLiteral("протокол.txt"))));
    QVERIFY(
        ui.texts(QStringLiteral("infookcancel")).first().startsWith(QStringLiteral("Сохранено успешно в файл \n\r")));
}

void TestListCommands::protocolClosableAfterFailure()
{
    TNameLoadProcess w(ui);
    w.show();
    try {
        // ProtocolRun locks the window while it lives; it is destroyed while the exception
        // unwinds, so close and save come back even after a failure.
        ProtocolRun run(w);
        QVERIFY(!w.bClose->isEnabled());
        // Escape does not leave the window in the middle of a run either.
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(w.isVisible());
        w.addLine(QStringLiteral("Цех"));
        // Thrown while the window is locked to show that unwinding unlocks it.
        throw SomratError(QStringLiteral("отказ"));
    } catch (const SomratError &) {
    }
    QVERIFY(w.bClose->isEnabled());
    QVERIFY(w.bSave->isEnabled());
    w.bClose->click();
    QVERIFY(!w.isVisible());
}

void TestListCommands::periodWindow()
{
    TPeriodSelectForm f(ui);
    f.show();
    // The year starts at the current year, with focus on the year field.
    QCOMPARE(f.fYear->text(), QString::number(QDate::currentDate().year()));
    QCOMPARE(f.focusWidget(), f.fYear);
    f.fYear->setText(QStringLiteral("2025"));
    f.cbPeriod->setCurrentIndex(0);
    f.chbProgrTotal->setChecked(true);
    QCOMPARE(f.year, QStringLiteral("2025"));
    // The first period entry sets period to 3 and the first quarter dates in the label.
    QCOMPARE(f.period, 3);
    QVERIFY(f.isProgrTotal);
    QCOMPARE(f.lPeriod->text(), QStringLiteral("Сведения за период с 01.01.2025 по 31.03.2025"));
    // A two-digit year clears the stored year and disables OK.
    f.fYear->setText(QStringLiteral("20"));
    QVERIFY(f.year.isEmpty());
    QVERIFY(!f.bOK->isEnabled());

    // An implausible year and a missing period are refused; the window stays open for a correction.
    f.fYear->setText(QStringLiteral("0000"));
    f.bOK->click();
    f.cbPeriod->setCurrentIndex(-1);
    f.fYear->setText(QStringLiteral("2025"));
    f.bOK->click();
    QCOMPARE(ui.texts(QStringLiteral("error")),
             (QStringList{"Вы неверно заполнили поле отчетный год!", "Выберите отчетный период!"}));
    QVERIFY(f.isVisible());
    QCOMPARE(f.result(), int(QDialog::Rejected));
    f.cbPeriod->setCurrentIndex(1);
    f.bOK->click();
    // Only a valid year and period close the window as accepted.
    QCOMPARE(f.result(), int(QDialog::Accepted));

    // Shown again, it asks afresh: the year of today, no period, focus on the year.
    f.show();
    QCOMPARE(f.cbPeriod->currentIndex(), -1);
    QVERIFY(!f.chbProgrTotal->isChecked());
    QCOMPARE(f.focusWidget(), f.fYear);
}

void TestListCommands::newPeriodFromMainWindow()
{
    // The database module lives for the whole test, covering every command run.
    TListDBModule db;
    const int source = storeFixture(withBasis28);
    TMainForm w(ui);
    QVERIFY(w.firstShow());
    QCOMPARE(CurrentListId, source);

    // The answer is queued before the trigger, because the command waits in the window; an empty
    // year cancels, so no list is added.
    answerPeriod(childWindow<TPeriodSelectForm>(w), QString(), 0);
    control<QAction>(w, "miNewYear")->trigger();
    QCOMPARE(countLists(), 1);

    // First quarter of 2025 makes a second list, which becomes current and is shown in the main
    // window.
    answerPeriod(childWindow<TPeriodSelectForm>(w), QStringLiteral("2025"), 0);
    control<QAction>(w, "miNewYear")->trigger();
    QVERIFY2(ui.texts(QStringLiteral("error")).isEmpty(), qPrintable(ui.texts(QStringLiteral("error")).join('\n')));
    QCOMPARE(ui.texts(QStringLiteral("information")).last(),
             QStringLiteral("Перечень для нового отчетного года подготовлен. Периоды работы в поименном списке "
                            "обновлены"));
    QCOMPARE(countLists(), 2);
    QVERIFY(CurrentListId != source);
    QCOMPARE(control<QLineEdit>(w, "fYear")->text(), QStringLiteral("2025"));
    QCOMPARE(control<QComboBox>(w, "cbPeriod")->currentText(), QStringLiteral("I квартал"));
    // The fixture's two subdivisions are carried into the new list.
    QCOMPARE(control<QTableWidget>(w, "DgSubdiv")->rowCount(), 2);

    answerPeriod(childWindow<TPeriodSelectForm>(w), QStringLiteral("2025"), 0);
    control<QAction>(w, "miNewYear")->trigger();
    // The same year and period again are refused with a warning, and no list is added.
    QCOMPARE(ui.texts(QStringLiteral("warning")), QStringList{"Перечень за 2025 отчетный год (I квартал) уже есть"});
    QCOMPARE(countLists(), 2);
}

void TestListCommands::fixCodesFromMainWindow()
{
    TListDBModule db;
    storeFixture(withBasis28);
    // 28-ПД valid to the end of 2008 is followed by 27-ПД from 2009, so the command replaces the
    // old code.
    TSameLgot group;
    group.lgots = {TLgot(QStringLiteral("28-ПД"), QStringLiteral("01.01.2002"), QStringLiteral("31.12.2008")),
                   TLgot(QStringLiteral("27-ПД"), QStringLiteral("01.01.2009"))};
    // The groups are shared by everything in the process; they are emptied at the end so later
    // tests do not see them.
    SameLgotGroups().group = {group};
    TMainForm w(ui);
    QVERIFY(w.firstShow());

    // The first confirmation is declined, so no protocol window opens.
    ui.confirmations = {false};
    control<QAction>(w, "miRepairBasis")->trigger();
    QVERIFY(!childWindow<TNameLoadProcess>(w)->isVisible());

    // With the queued answers used up, the second run goes on and shows the protocol.
    control<QAction>(w, "miRepairBasis")->trigger();
    QVERIFY(ui.texts(QStringLiteral("okcancel")).last().contains(QStringLiteral("\n\rПродолжить?")));
    TNameLoadProcess *p = childWindow<TNameLoadProcess>(w);
    QVERIFY(p->isVisible());
    QVERIFY(p->bClose->isEnabled());
    QCOMPARE(p->lTitle->text(), QStringLiteral("Обновление кодов оснований льгот"));
    QCOMPARE(p->bSave->text(), QStringLiteral("Сохранить протокол обновления..."));
    // One subdivision gets its code replaced; the other needs no change.
    QCOMPARE(p->model().lines(),
             (QStringList{"Обработка подразделения (2) Литейный цех", "   Вальцовщик, код 28-ПД заменен на 27-ПД",
                          "Обработка подразделения (2) Литейный цех, Участок \"Б\"",
                          "  Нет необходимости обновления кодов оснований льгот"}));
    p->bClose->click();
    QVERIFY(!p->isVisible());
    SameLgotGroups() = TSameLgotGroup();
}

int main(int argc, char **argv)
{
    // The application object is created before the test object and runs the tests.
    SomratApplication app(argc, argv);
    TestListCommands t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_listcommands.moc"
