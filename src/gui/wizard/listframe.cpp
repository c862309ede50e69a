/*
 * Builds the wizard frame for the first stage: whether the list is sent for the first time, the
 * date of the list, the reporting year and period, and whether the data is cumulative. Each
 * control change runs store(), which copies all the controls into the page's list record and
 * refreshes the bold caption of the covered dates from the model. load() does the reverse, with
 * store() held off by fLoading. mark() shows only the date problem.
 */
#include "app/datetext.h"
#include "gui/wizard/masterframe.h"
#include "gui/wizard/orgmaster.h"
#include "gui/wizard/wizardwidgets.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace WizardWidgets;

namespace {

class ListFrame : public TMasterFrame {
public:
    ListFrame(TOrgMaster *m, TMPage *p) : TMasterFrame(m, p)
    {
        addTitle(QStringLiteral("Этап 1. Сбор данных о заполняемом Перечне"));
        auto *gFirst = new QGroupBox(QStringLiteral("Ваша организация представляет Перечень впервые?"), this);
        auto *v1 = new QVBoxLayout(gFirst);
        rbFirst = new QRadioButton(QStringLiteral("Да (Перечень будет заполнен в полном объеме)"), gFirst);
        rbChanges = new QRadioButton(QStringLiteral("Нет (Будут предоставлены только изменения в Перечне)"), gFirst);
        rbFirst->setObjectName(QStringLiteral("rbFirst"));
        rbChanges->setObjectName(QStringLiteral("rbChanges"));
        v1->addWidget(rbFirst);
        v1->addWidget(rbChanges);
        fLayout->addWidget(gFirst);

        auto *gDate = new QGroupBox(QStringLiteral("Укажите дату составления Перечня"), this);
        auto *h = new QHBoxLayout(gDate);
        // The caption of the today choice carries the date as it is when the frame is made.
        rbToday = new QRadioButton(QStringLiteral("текущую дату (") + DateText::format(QDate::currentDate()) +
                                       QLatin1Char(')'),
                                   gDate);
        rbToday->setObjectName(QStringLiteral("rbToday"));
        rbOther = new QRadioButton(QStringLiteral("другую:"), gDate);
        rbOther->setObjectName(QStringLiteral("rbOther"));
        fDate = lineEdit(gDate, "fDate", kDateMask);
        fDate->setMaximumWidth(110);
        h->addWidget(rbToday);
        h->addSpacing(20);
        h->addWidget(rbOther);
        h->addWidget(fDate);
        h->addStretch();
        fLayout->addWidget(gDate);

        auto *gYear = new QGroupBox(QStringLiteral("Отчетный год"), this);
        auto *hy = new QHBoxLayout(gYear);
        // The three year buttons are labelled here from the page's years by index, and load() does
        // not relabel them.
        for (int i = 0; i < 3; ++i) {
            rbYear[i] = new QRadioButton(QString::number(p->list.years.value(i)), gYear);
            rbYear[i]->setObjectName(QStringLiteral("rbYear") + QString::number(i));
            hy->addWidget(rbYear[i]);
            // Each button's id in the group is its index, which store() saves as yearIndex.
            // checkedId() gives -1 when no button is checked.
            years.addButton(rbYear[i], i);
        }
        hy->addStretch();
        fLayout->addWidget(gYear);

        auto *gPeriod = new QGroupBox(QStringLiteral("Отчетный период"), this);
        auto *hp = new QHBoxLayout(gPeriod);
        const QStringList names{QStringLiteral("1 квартал"), QStringLiteral("полугодие"),
                                QStringLiteral("9 месяцев"), QStringLiteral("год")};
        for (int i = 0; i < 4; ++i) {
            rbPeriod[i] = new QRadioButton(names[i], gPeriod);
            rbPeriod[i]->setObjectName(QStringLiteral("rbPeriod") + QString::number(i));
            hp->addWidget(rbPeriod[i]);
            // Ids 0 to 3 follow the names above, from the first quarter to the whole year.
            periods.addButton(rbPeriod[i], i);
        }
        chbProgrTotal = new QCheckBox(QStringLiteral("Нарастающим итогом"), gPeriod);
        chbProgrTotal->setObjectName(QStringLiteral("chbProgrTotal"));
        chbProgrTotal->setToolTip(QStringLiteral("Данные будут внесены за период с начала года.\nУточняйте в своем "
                                                 "территориальном управлении ГВН о необходимости\nпредоставления "
                                                 "сведений нарастающим итогом"));
        hp->addSpacing(20);
        hp->addWidget(chbProgrTotal);
        hp->addStretch();
        fLayout->addWidget(gPeriod);
        // What the choices above mean: the dates the list covers.
        lPeriod = new QLabel(this);
        lPeriod->setObjectName(QStringLiteral("lPeriod"));
        QFont bold = lPeriod->font();
        bold.setBold(true);
        lPeriod->setFont(bold);
        fLayout->addWidget(lPeriod);
        fLayout->addStretch();

        // A switch within a pair toggles both buttons, so store() runs for each of them. It copies
        // every control each time, so the page ends the same either way.
        for (QRadioButton *rb : {rbFirst, rbChanges, rbToday, rbOther})
            connect(rb, &QRadioButton::toggled, this, [this] { store(); });
        // idToggled fires both for the button that is unchecked and for the one that is checked.
        connect(&years, &QButtonGroup::idToggled, this, [this] { store(); });
        connect(&periods, &QButtonGroup::idToggled, this, [this] { store(); });
        connect(fDate, &QLineEdit::textChanged, this, [this] { store(); });
        connect(chbProgrTotal, &QCheckBox::toggled, this, [this] { store(); });
        finishControls();
    }
    void load() override
    {
        fLoading = true;
        const auto &l = fPage->list;
        (l.firstTime ? rbFirst : rbChanges)->setChecked(true);
        (l.otherDate ? rbOther : rbToday)->setChecked(true);
        setLine(fDate, l.date);
        fDate->setEnabled(l.otherDate);
        // An index out of range, such as the -1 saved when nothing was checked, leaves the buttons
        // as they were.
        if (l.yearIndex >= 0 && l.yearIndex < 3)
            rbYear[l.yearIndex]->setChecked(true);
        if (l.periodIndex >= 0 && l.periodIndex < 4)
            rbPeriod[l.periodIndex]->setChecked(true);
        chbProgrTotal->setChecked(l.progressive);
        lPeriod->setText(fModel.listPeriodCaption(*fPage));
        fLoading = false;
    }
    void mark(const Problems &problems) override
    {
        // Only the date can have a problem on this page. The other-date choice turns red, and both
        // it and the date field get the reason as a tooltip. Without a problem the text colour
        // goes back to the application's colour for the button.
        const bool bad = problems.contains(QStringLiteral("date"));
        QPalette pal = rbOther->palette();
        pal.setColor(QPalette::WindowText,
                     bad ? QColor(Qt::red) : QApplication::palette(rbOther).color(QPalette::WindowText));
        rbOther->setPalette(pal);
        const QString why = bad ? problems.value(QStringLiteral("date")).reason : QString();
        rbOther->setToolTip(why);
        fDate->setToolTip(why);
    }
    QWidget *firstField() const override { return fPage->list.firstTime ? rbFirst : rbChanges; }

private:
    void store()
    {
        if (fLoading)
            return;
        auto &l = fPage->list;
        l.firstTime = rbFirst->isChecked();
        l.otherDate = rbOther->isChecked();
        l.date = fDate->text();
        // The date field is editable only while the other-date choice is checked, and it is kept
        // in step both here and in load().
        fDate->setEnabled(l.otherDate);
        l.yearIndex = years.checkedId();
        l.periodIndex = periods.checkedId();
        l.progressive = chbProgrTotal->isChecked();
        // The covered dates are recomputed from the stored choices, so the caption follows every
        // change of year, period or cumulative mode.
        lPeriod->setText(fModel.listPeriodCaption(*fPage));
        changed();
    }
    QRadioButton *rbFirst, *rbChanges, *rbToday, *rbOther, *rbYear[3], *rbPeriod[4];
    QCheckBox *chbProgrTotal;
    QLabel *lPeriod;
    QLineEdit *fDate;
    QButtonGroup years, periods;
};

} // namespace

TMasterFrame *newListFrame(TOrgMaster *m, TMPage *p)
{
    return new ListFrame(m, p);
}
