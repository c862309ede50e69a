/*
 * Drives the organisation wizard through its widgets. Helpers find a field by object name on the
 * current page, type into it, and press "Дальше" only after checking it is enabled. One test walks
 * the wizard from the list's period to a saved list with one subdivision, one position and one
 * employee, then reads that list back from the database. The others check that help opens the
 * program's own manual at the wizard section, and that the main window asks about unsaved card
 * edits before opening the wizard.
 */
#include "app/programfolder.h"
#include "app/session.h"
#include "db/cardstore.h"
#include "db/liststore.h"
#include "gui/common/activityframe.h"
#include "gui/help/helpwindow.h"
#include "gui/main/mainform.h"
#include "gui/wizard/masterframe.h"
#include "gui/wizard/orgmaster.h"
#include "gui/wizard/periodform.h"
#include "testmain.h"
#include "urlcatcher.h"
#include "windowcontrols.h"
#include "wizard/wizardtesting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>

namespace {
// Searches only the page now shown, so the name must be on that page. A missing field stops the
// whole run with qFatal.
template <class T> T *field(TOrgMaster &w, const char *name)
{
    T *f = w.currentFrame()->findChild<T *>(QLatin1String(name));
    if (!f)
        qFatal("no field %s on the page", name);
    return f;
}

void type(TOrgMaster &w, const char *name, const QString &text)
{
    auto *e = field<QLineEdit>(w, name);
    e->setFocus();
    // Typing always starts at the beginning of the field.
    e->setCursorPosition(0);
    // The test's key events carry Latin-1 only: Russian text is put in as a paste would.
    bool latin = true;
    // Any character of code 128 or above sends the whole text through insert() instead of key
    // clicks.
    for (QChar c : text)
        latin = latin && c.unicode() < 128;
    if (latin)
        QTest::keyClicks(e, text);
    else
        e->insert(text);
}

void next(TOrgMaster &w)
{
    // Checks the button first, so a disabled "Дальше" fails the test instead of being clicked to
    // no effect.
    QVERIFY(w.bNext->isEnabled());
    QTest::mouseClick(w.bNext, Qt::LeftButton);
}
} // namespace

class TestOrgMaster : public QObject {
    Q_OBJECT
private slots:
    void oneSubdivisionOnePositionOneEmployee();
    void mainWindowOpensTheWizard();
    void helpOpensTheManualAtTheWizard();
};

void TestOrgMaster::helpOpensTheManualAtTheWizard()
{
    WizardFixture fx;
    ScriptedUi ui;
    UrlCatcher opened;
    // kToday is passed as the wizard's current date, so the dates it derives do not depend on the
    // clock.
    TOrgMaster w(ui, fx.choices, nullptr, kToday);
    QTest::mouseClick(w.bHelp, Qt::LeftButton);
    QVERIFY(ui.texts(QStringLiteral("error")).isEmpty());
    // The program's own help window, at the wizard's section; nothing is handed to the system.
    QVERIFY(opened.urls.isEmpty());
    THelpWindow *help = nullptr;
    // Looks for a visible help window among the top-level widgets.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *h = qobject_cast<THelpWindow *>(top); h && h->isVisible())
            help = h;
    QVERIFY(help);
    // Closes the help window however the checks below end.
    const auto close = qScopeGuard([help] { help->close(); });
    QCOMPARE(help->browser()->source().toLocalFile(), dataFile(kManualFile));
    QCOMPARE(help->browser()->source().fragment(), kManualWizardAnchor);
}

void TestOrgMaster::oneSubdivisionOnePositionOneEmployee()
{
    WizardFixture fx;
    ScriptedUi ui;
    QTemporaryDir out;
    TOrgMaster w(ui, fx.choices, nullptr, kToday);
    w.saveFolder = out.path();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), QStringLiteral("Ввод данных с помощью мастера"));
    QVERIFY(!w.bBack->isEnabled());
    QVERIFY(!w.bClose->isVisible());

    // This choice asks for a date, so "Дальше" stays disabled until one is typed.
    field<QRadioButton>(w, "rbOther")->click();
    QVERIFY(!w.bNext->isEnabled()); // no date yet
    type(w, "fDate", QStringLiteral("01122026"));
    field<QRadioButton>(w, "rbYear1")->click();
    field<QRadioButton>(w, "rbPeriod3")->click();
    next(w);

    // Only 11 digits, so the hint below is expected; 12 digits are typed later and stored as
    // "000-000-065754".
    type(w, "fRegNum", QStringLiteral("00000006575"));
    type(w, "eName", QStringLiteral("ООО Ромашка"));
    field<QComboBox>(w, "cbOrgType")->setCurrentIndex(2);
    type(w, "fBoss", QStringLiteral("Иванов И.И."));
    QVERIFY(!w.bNext->isEnabled()); // the director's phone is asked for
    // The page has two fields named fPhone. The first is taken here for the director; the other is
    // found inside the group box of fBossOK.
    w.currentFrame()->findChildren<QLineEdit *>(QStringLiteral("fPhone")).first()->setText(QStringLiteral("11-11"));
    QWidget *bossOKBox = field<QLineEdit>(w, "fBossOK");
    // Walks up from fBossOK to the group box that holds it, in order to reach that group's own
    // phone field.
    while (!qobject_cast<QGroupBox *>(bossOKBox))
        bossOKBox = bossOKBox->parentWidget();
    type(w, "fBossOK", QStringLiteral("Петрова А.С."));
    bossOKBox->findChild<QLineEdit *>(QStringLiteral("fPhone"))->setText(QStringLiteral("22-22"));
    QVERIFY(!w.bNext->isEnabled()); // 11 digits of 12
    // The red caption says why, under the field and as its tooltip.
    auto *regHint = field<QLabel>(w, "fRegNumHint");
    QVERIFY(regHint->isVisible());
    QCOMPARE(regHint->text(), QStringLiteral("Регистрационный номер должен содержать 12 цифр"));
    QCOMPARE(field<QLineEdit>(w, "fRegNum")->toolTip(), regHint->text());
    type(w, "fRegNum", QStringLiteral("000000065754"));
    QVERIFY(!regHint->isVisible());
    // Enter in the last field hands the focus to "Дальше" without pressing it.
    QList<QLineEdit *> phones = w.currentFrame()->findChildren<QLineEdit *>(QStringLiteral("fPhone"));
    phones.last()->setFocus();
    QTest::keyClick(phones.last(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w.bNext);
    QCOMPARE(w.model().current()->kind, PageKind::Org);
    next(w);

    // The first activity is current, but "Дальше" stays disabled until it is selected with
    // bSelect.
    auto *act = w.currentFrame()->findChild<TStage3_OrgAct *>();
    QCOMPARE(act->lstAll->currentRow(), 0);
    QVERIFY(!w.bNext->isEnabled());
    act->bSelect->click();
    next(w);

    type(w, "fNum", QStringLiteral("1"));
    type(w, "fName", QStringLiteral("Цех"));
    next(w);
    next(w); // the introduction to the positions
    type(w, "fProff", QStringLiteral("Аппаратчик"));
    // The comma is turned into a dot, and in fFact the letter is dropped.
    type(w, "fTotal", QStringLiteral("1,5"));
    QCOMPARE(field<QLineEdit>(w, "fTotal")->text(), QStringLiteral("1.5"));
    type(w, "fFact", QStringLiteral("1x"));
    QCOMPARE(field<QLineEdit>(w, "fFact")->text(), QStringLiteral("1"));
    type(w, "fBegDate", QStringLiteral("01012020"));
    auto *basis = field<QComboBox>(w, "cbBasis1");
    basis->setFocus();
    // Typed into the combo box; the period form later shows this basis, and the stored position
    // keeps it as basis[0].
    QTest::keyClicks(basis, QStringLiteral("27-1"));
    auto *code = field<QComboBox>(w, "cbList12");
    // The code box offers exactly the fixture's list1 entries.
    QCOMPARE(code->count(), fx.choices.position.list1.size());
    code->setCurrentIndex(0);
    // With the additional tariff the class and the special assessment date are asked for.
    QVERIFY(field<QCheckBox>(w, "chDopTariff")->isChecked());
    QVERIFY(!w.bNext->isEnabled());
    // Filling the class and the assessment date is what enables "Дальше".
    field<QComboBox>(w, "cbUtClass")->setCurrentIndex(1);
    type(w, "fSpecDate", QStringLiteral("15032024"));
    field<QPlainTextEdit>(w, "fDocs")->setPlainText(QStringLiteral("Штатное расписание"));
    next(w);
    // Filling the name list is on by default, so "Дальше" leads to the employee page.
    QVERIFY(field<QCheckBox>(w, "chFillNameList")->isChecked());
    next(w);

    // The SNILS is stored formatted as "112-233-445 95".
    type(w, "fSnils", QStringLiteral("11223344595"));
    type(w, "fFam", QStringLiteral("Сидоров"));
    type(w, "fNam", QStringLiteral("Петр"));
    // With no patronymic the stored ot stays empty.
    field<QCheckBox>(w, "chNoOt")->click();
    QVERIFY(!w.bNext->isEnabled()); // no period yet
    // The period form is modal and opened by bPeriods, so this runs inside its loop. Choosing the
    // profession must fill the basis from the position and enable adding; the form is then closed,
    // and the page must hold one period.
    QTimer::singleShot(0, [&] {
        auto *form = qobject_cast<TPeriodForm *>(QApplication::activeModalWidget());
        QVERIFY(form);
        QVERIFY(!form->bAddPeriod->isEnabled());
        form->cbProf->setCurrentIndex(0);
        QCOMPARE(form->cbPosBasis1->currentText(), QStringLiteral("27-1"));
        QVERIFY(form->bAddPeriod->isEnabled());
        QTest::mouseClick(form->bClose, Qt::LeftButton);
    });
    QTest::mouseClick(field<QPushButton>(w, "bPeriods"), Qt::LeftButton);
    QCOMPARE(w.model().current()->periods.size(), 1);
    // "No" to the question about another subdivision.
    ui.confirmations = {false}; // no second subdivision
    next(w);
    QCOMPARE(w.model().current()->kind, PageKind::Print);
    next(w);
    // Another "No" is queued for the next confirmation.
    ui.confirmations = {false};
    // The list is checked before it is written; this one has nothing to report, so no protocol
    // window may open (one that did is closed and fails the test).
    QString protocolShown;
    // Every 200 ms during the save, any modal dialog other than the wizard is recorded with the
    // items of its lists and then rejected.
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()); d && d != &w) {
            protocolShown = QLatin1String(d->metaObject()->className());
            for (QListWidget *l : d->findChildren<QListWidget *>())
                for (int i = 0; i < l->count(); ++i)
                    protocolShown += QLatin1Char('\n') + l->item(i)->text();
            d->reject();
        }
    });
    guard.start(200);
    QTest::mouseClick(field<QPushButton>(w, "bSave"), Qt::LeftButton);
    guard.stop();
    QVERIFY2(protocolShown.isEmpty(), qPrintable(protocolShown));
    QVERIFY2(ui.texts(QStringLiteral("error")).isEmpty(), qPrintable(ui.texts(QStringLiteral("error")).join('\n')));
    // Exactly one file is written to the save folder.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), 1);
    next(w);
    QVERIFY(w.bClose->isVisible());
    QVERIFY(!w.bNext->isEnabled());
    // The tree shows every reached stage; the current one in bold.
    QCOMPARE(w.tvStages->currentItem()->text(0), QStringLiteral("Готово!"));
    QVERIFY(w.tvStages->currentItem()->font(0).bold());
    QTest::mouseClick(w.bClose, Qt::LeftButton);
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QVERIFY(ui.texts(QStringLiteral("error")).isEmpty());

    SilentProgress progress;
    TTheList org;
    // Reads back what the wizard stored, by the id of the list it created.
    loadWholeList(w.listId(), org, progress);
    QCOMPARE(org.num, QStringLiteral("000-000-065754"));
    QCOMPARE(org.subdiv.size(), size_t(1));
    const TSubdivision &s = org.subdiv[0];
    QCOMPARE(s.pos.size(), size_t(1));
    QCOMPARE(s.pos[0].total, QStringLiteral("1.5"));
    QCOMPARE(s.pos[0].basis[0], QStringLiteral("27-1"));
    QCOMPARE(s.empl.size(), size_t(1));
    QCOMPARE(s.empl[0].num, QStringLiteral("112-233-445 95"));
    QVERIFY(s.empl[0].ot.isEmpty());
    QCOMPARE(s.empl[0].workPeriod.size(), size_t(1));
    QCOMPARE(s.empl[0].workPeriod[0].post_staff, QStringLiteral("Аппаратчик"));
    // The period took the list's reporting period (a year list: its fourth quarter) and the
    // position's class with the tariff.
    QCOMPARE(s.empl[0].workPeriod[0].period.fBeg, QStringLiteral("01.10.2026"));
    QCOMPARE(s.empl[0].workPeriod[0].utClass, s.pos[0].utClass);
    QCOMPARE(s.empl[0].workPeriod[0].dopTariff, QStringLiteral("ДТ"));
}

void TestOrgMaster::mainWindowOpensTheWizard()
{
    WizardFixture fx;
    ScriptedUi ui;
    // CurrentListId is reset before the main window is built, and noListAtStart is expected.
    CurrentListId = -1;
    TMainForm w(ui);
    QVERIFY(w.noListAtStart());
    QVERIFY(control<QAction>(w, "tbMaster")->isEnabled());
    // Unsaved card edits are asked about first; Cancel keeps the card and opens nothing.
    control<QLineEdit>(w, "eName")->setText(QStringLiteral("ООО Ромашка"));
    ui.answers = {Ui::Answer::Cancel};
    control<QAction>(w, "tbMaster")->trigger();
    QCOMPARE(ui.texts(QStringLiteral("yesnocancel")).size(), 1);
    // "Нет" drops the edits; the wizard opens and is cancelled on its first page.
    ui.answers = {Ui::Answer::No};
    QString opened;
    // Records the object name of the modal window that opens, then rejects it.
    QTimer::singleShot(0, [&] {
        QWidget *m = QApplication::activeModalWidget();
        opened = m ? m->objectName() : QString();
        if (auto *d = qobject_cast<QDialog *>(m))
            d->reject();
    });
    control<QAction>(w, "tbMaster")->trigger();
    QCOMPARE(opened, QStringLiteral("TOrgMaster"));
    // After the cancel no list is current and none was stored.
    QCOMPARE(CurrentListId, -1);
    QCOMPARE(countLists(), 0);
}

SOMRAT_TEST_MAIN(TestOrgMaster)
#include "tst_orgmaster.moc"
