/*
 * Builds the wizard frame for one employee of a subdivision: personal fields, a read-only table of
 * work periods with the staff profession of the selected period, a line with the counts entered
 * per position, and buttons to add or delete the employee. Typing in the text fields goes straight
 * into the page's empl record through store(). The patronymic check box, the period editor and the
 * add and delete buttons go through the wizard model, and the page is then reloaded or shown
 * again. mark() colours the captions from the model's problems and enables the periods and add
 * buttons as the model allows.
 */
#include "gui/wizard/masterframe.h"
#include "gui/wizard/orgmaster.h"
#include "gui/wizard/periodform.h"
#include "gui/wizard/wizardwidgets.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace WizardWidgets;

namespace {

class EmployeeFrame : public TMasterFrame {
public:
    EmployeeFrame(TOrgMaster *m, TMPage *p) : TMasterFrame(m, p)
    {
        addTitle(kStage4, QStringLiteral("Подразделение (цех) ") + p->parent->subdivRec.getName());
        auto *box = new QGroupBox(QStringLiteral("Работник подразделения (цеха)"), this);
        auto *g = new QGridLayout(box);
        // The insurance number has an input mask, and store() saves it through digits() rather
        // than as typed.
        fNum = lineEdit(box, "fSnils", QStringLiteral("000-000-000 00;_"));
        fNum->setMaximumWidth(140);
        fFam = lineEdit(box, "fFam");
        fNam = lineEdit(box, "fNam");
        fOt = lineEdit(box, "fOt");
        chNoOt = new QCheckBox(QStringLiteral("нет отчества"), box);
        chNoOt->setObjectName(QStringLiteral("chNoOt"));
        fPension = lineEdit(box, "fPensionDate", kDateMask);
        fPension->setMaximumWidth(110);
        lNum = row(g, 0, QStringLiteral("Страховой номер"), fNum);
        lFam = row(g, 1, QStringLiteral("Фамилия"), fFam, 2);
        lNam = row(g, 2, QStringLiteral("Имя"), fNam, 2);
        lOt = row(g, 3, QStringLiteral("Отчество"), fOt);
        g->addWidget(chNoOt, 3, 2, Qt::AlignTop);
        lPension = row(g, 4, QStringLiteral("Дата выхода на пенсию"), fPension);
        g->setColumnStretch(1, 1);
        fLayout->addWidget(box);

        auto *gPer = new QGroupBox(QStringLiteral("Периоды работы"), this);
        auto *hp = new QHBoxLayout(gPer);
        // The table only shows periods: it cannot be edited and takes no keyboard focus. Periods
        // change only in the editor opened by bPeriods.
        tPeriods = new QTableWidget(gPer);
        tPeriods->setObjectName(QStringLiteral("tPeriods"));
        tPeriods->setColumnCount(2);
        tPeriods->setHorizontalHeaderLabels({QStringLiteral("Дата начала"), QStringLiteral("Дата окончания")});
        tPeriods->verticalHeader()->hide();
        tPeriods->setEditTriggers(QAbstractItemView::NoEditTriggers);
        tPeriods->setSelectionBehavior(QAbstractItemView::SelectRows);
        tPeriods->setSelectionMode(QAbstractItemView::SingleSelection);
        tPeriods->setColumnWidth(0, 110);
        tPeriods->setColumnWidth(1, 120);
        tPeriods->setFixedWidth(250);
        tPeriods->setMinimumHeight(110);
        tPeriods->setFocusPolicy(Qt::NoFocus);
        hp->addWidget(tPeriods);
        auto *vp = new QVBoxLayout;
        vp->addWidget(new QLabel(QStringLiteral("Профессия по штатному расписанию"), gPer));
        lPeriodProf = new QLabel(gPer);
        lPeriodProf->setWordWrap(true);
        QFont bold = lPeriodProf->font();
        bold.setBold(true);
        lPeriodProf->setFont(bold);
        vp->addWidget(lPeriodProf);
        vp->addStretch();
        bPeriods = new QPushButton(QStringLiteral("Периоды работы..."), gPer);
        bPeriods->setObjectName(QStringLiteral("bPeriods"));
        vp->addWidget(bPeriods, 0, Qt::AlignLeft);
        hp->addLayout(vp, 1);
        fLayout->addWidget(gPer);

        // The employees entered so far against the actual counts of the positions: the check
        // before saving compares the two.
        lCounts = new QLabel(this);
        lCounts->setObjectName(QStringLiteral("lCounts"));
        lCounts->setWordWrap(true);
        fLayout->addWidget(lCounts);

        auto *buttons = new QHBoxLayout;
        bAdd = new QPushButton(QStringLiteral("Добавить еще одного работника"), this);
        bAdd->setObjectName(QStringLiteral("bAddEmpl"));
        bDel = new QPushButton(QStringLiteral("Удалить этого работника"), this);
        bDel->setObjectName(QStringLiteral("bDelEmpl"));
        buttons->addWidget(bAdd);
        buttons->addWidget(bDel);
        buttons->addStretch();
        fLayout->addLayout(buttons);
        fLayout->addStretch();

        // Any text edit writes all five fields back, not just the one that changed. store()
        // returns at once while load() fills them.
        for (QLineEdit *e : {fNum, fFam, fNam, fOt, fPension})
            connect(e, &QLineEdit::textChanged, this, [this] { store(); });
        // The toggle goes through the model rather than the record, and the reload then sets the
        // patronymic field's text and its enabled state from what the model stored.
        connect(chNoOt, &QCheckBox::toggled, this, [this](bool on) {
            if (fLoading)
                return;
            fModel.setNoPatronymic(*fPage, on);
            load();
            changed();
        });
        // currentCellChanged can give -1 when there is no current cell, so the row is checked
        // against the period count before it is used.
        connect(tPeriods, &QTableWidget::currentCellChanged, this, [this](int r) {
            lPeriodProf->setText(r >= 0 && r < fPage->periods.size() ? fPage->periods[r].post_staff : QString());
        });
        connect(bPeriods, &QPushButton::clicked, this, [this] { runPeriods(); });
        // addEmpl and delEmpl report whether the pages changed. Only then is the wizard shown
        // again, which also drops the frame of a deleted employee.
        connect(bAdd, &QPushButton::clicked, this, [this] {
            if (fModel.addEmpl())
                fMaster->showCurrent();
        });
        connect(bDel, &QPushButton::clicked, this, [this] {
            if (fModel.delEmpl())
                fMaster->showCurrent();
        });
        finishControls();
    }
    void load() override
    {
        fLoading = true;
        const auto &e = fPage->empl;
        setLine(fNum, e.num);
        setLine(fFam, e.fam);
        setLine(fNam, e.nam);
        setLine(fOt, e.ot);
        fOt->setEnabled(!e.noOt);
        chNoOt->setChecked(e.noOt);
        setLine(fPension, e.pensionDate);
        // The table is rebuilt from the page each time, and setRowCount cuts off rows the page no
        // longer has.
        tPeriods->setRowCount(int(fPage->periods.size()));
        for (int i = 0; i < fPage->periods.size(); ++i) {
            tPeriods->setItem(i, 0, new QTableWidgetItem(fPage->periods[i].period.fBeg));
            tPeriods->setItem(i, 1, new QTableWidgetItem(fPage->periods[i].period.fEnd));
        }
        // The first period is made current so that the profession label matches a selected row.
        if (!fPage->periods.isEmpty())
            tPeriods->setCurrentCell(0, 0);
        lPeriodProf->setText(fPage->periods.isEmpty() ? QString() : fPage->periods.first().post_staff);
        // With no counts the label stays empty instead of showing its heading alone.
        const QStringList counts = fModel.positionCounts(*fPage);
        lCounts->setText(counts.isEmpty() ? QString()
                                          : QStringLiteral("Работники подразделения по профессиям (введено из "
                                                           "фактической численности): ") +
                                                counts.join(QStringLiteral("; ")));
        fLoading = false;
    }
    void mark(const Problems &p) override
    {
        markField(p, lNum, "num");
        markField(p, lFam, "fam");
        markField(p, lNam, "nam");
        markField(p, lOt, "ot");
        markField(p, lPension, "pensionDate");
        // Button states are set here because mark() runs after every change through the window's
        // updateButtons(), while load() runs only when the page is shown.
        bPeriods->setEnabled(fModel.periodsEnabled());
        bAdd->setEnabled(fModel.addEnabled());
    }
    QWidget *firstField() const override { return fNum; }

private:
    // Opens the shared period editor for this employee. When preparePeriodEditor returns a
    // non-empty result, the editor is not opened. After the editor closes, the periods are read
    // back into the page and the whole wizard is shown again, so the table, the problems and the
    // buttons follow the new periods.
    void runPeriods()
    {
        TPeriodForm *form = fMaster->periodForm();
        if (!fModel.preparePeriodEditor(form->editor()).isEmpty())
            return;
        form->run(fModel.employeeCaption(*fPage));
        fModel.refreshPeriods(*fPage);
        fMaster->showCurrent();
        // With a period stored the user goes on: the focus waits on "Дальше".
        if (fMaster->bNext->isEnabled())
            fMaster->bNext->setFocus();
    }
    // Copies every text control into the page's empl record and does nothing while load() fills
    // them. The patronymic flag is not set here because its check box goes through the model.
    void store()
    {
        if (fLoading)
            return;
        auto &e = fPage->empl;
        e.num = digits(fNum->text());
        e.fam = fFam->text();
        e.nam = fNam->text();
        e.ot = fOt->text();
        e.pensionDate = fPension->text();
        changed();
    }
    QLineEdit *fNum, *fFam, *fNam, *fOt, *fPension;
    QCheckBox *chNoOt;
    QTableWidget *tPeriods;
    QLabel *lNum, *lFam, *lNam, *lOt, *lPension, *lPeriodProf, *lCounts;
    QPushButton *bPeriods, *bAdd, *bDel;
};

} // namespace

TMasterFrame *newEmployeeFrame(TOrgMaster *m, TMPage *p)
{
    return new EmployeeFrame(m, p);
}
