/*
 * Dialog that asks for a reporting year, a period of that year and whether totals run
 * progressively. Every edit runs refresh, which copies the fields into the public year, period and
 * isProgrTotal, shows their caption and enables Создать only for a four-digit year. showEvent
 * resets the fields before each showing. Создать accepts the dialog only when
 * reportingTargetRefusal returns an empty message, so callers read the public fields after exec
 * returns Accepted.
 */
#include "gui/main/periodselectform.h"

#include "app/ui.h"
#include "model/listcard.h"
#include "model/periods.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

TPeriodSelectForm::TPeriodSelectForm(Ui &ui, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), fUi(ui)
{
    setObjectName(QStringLiteral("TPeriodSelectForm"));
    setWindowTitle(QStringLiteral("Выбор нового отчетного периода"));
    // Wide enough for the whole caption in a bold title font, with room for the frame's buttons.
    QFont titleFont = font();
    titleFont.setBold(true);
    // Example: a caption 400 pixels wide gives 400 * 5 / 4 + 120 = 620 pixels as the minimum
    // width.
    setMinimumWidth(QFontMetrics(titleFont).horizontalAdvance(windowTitle()) * 5 / 4 + 120);
    auto *layout = new QVBoxLayout(this);
    auto *text = new QLabel(QStringLiteral("Укажите отчетный период, на который будет составлен новый Перечень"), this);
    text->setWordWrap(true);
    layout->addWidget(text);

    auto *grid = new QGridLayout;
    fYear = new QLineEdit(this);
    // Four digits, with blanks shown as spaces; refresh still checks the text itself, so a partly
    // typed year such as 20 is not taken.
    fYear->setInputMask(QStringLiteral("9999; "));
    fYear->setMaximumWidth(60);
    cbPeriod = new QComboBox(this);
    cbPeriod->addItems(
        {QStringLiteral("I квартал"), QStringLiteral("полугодие"), QStringLiteral("9 месяцев"), QStringLiteral("год")});
    // Index -1 leaves the box empty; refresh turns it into the period through PeriodCodeByIndex.
    cbPeriod->setCurrentIndex(-1);
    chbProgrTotal = new QCheckBox(QStringLiteral("Нарастающим итогом"), this);
    lPeriod = new QLabel(this);
    grid->addWidget(new QLabel(QStringLiteral("Отчетный год"), this), 0, 0);
    grid->addWidget(fYear, 0, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("Отчетный период"), this), 1, 0);
    grid->addWidget(cbPeriod, 1, 1);
    grid->addWidget(chbProgrTotal, 2, 1);
    layout->addLayout(grid);
    layout->addWidget(lPeriod);

    auto *buttons = new QHBoxLayout;
    bOK = new QPushButton(QStringLiteral("Создать"), this);
    bOK->setDefault(true);
    bCancel = new QPushButton(QStringLiteral("Отмена"), this);
    buttons->addStretch();
    buttons->addWidget(bOK);
    buttons->addWidget(bCancel);
    layout->addLayout(buttons);

    connect(fYear, &QLineEdit::textChanged, this, &TPeriodSelectForm::refresh);
    connect(cbPeriod, &QComboBox::currentIndexChanged, this, &TPeriodSelectForm::refresh);
    connect(chbProgrTotal, &QCheckBox::toggled, this, &TPeriodSelectForm::refresh);
    connect(bOK, &QPushButton::clicked, this, &TPeriodSelectForm::bOKClick);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Runs once so the fields and the button agree from the start: the year field is still empty
    // here, so Создать starts disabled.
    refresh();
}

void TPeriodSelectForm::showEvent(QShowEvent *event)
{
    // Every showing asks afresh: nothing of the previous choice is kept.
    fYear->setText(QString::number(QDate::currentDate().year()));
    cbPeriod->setCurrentIndex(-1);
    chbProgrTotal->setChecked(false);
    // Called directly because setCurrentIndex(-1) and setChecked(false) emit nothing when the
    // values are already so.
    refresh();
    fYear->setFocus();
    fYear->selectAll();
    if (parentWidget()) {
        const QRect owner = parentWidget()->window()->frameGeometry();
        // Puts the dialog's centre on the centre of the owner's top-level window frame.
        move(owner.center() - rect().center());
    }
    QDialog::showEvent(event);
}

void TPeriodSelectForm::refresh()
{
    static const QRegularExpression fourDigits(QStringLiteral("^\\d{4}$"));
    const QString y = fYear->text().trimmed();
    // The empty year is what disables Создать below and what the caption receives while the field
    // is incomplete.
    year = fourDigits.match(y).hasMatch() ? y : QString();
    period = PeriodCodeByIndex(cbPeriod->currentIndex());
    isProgrTotal = chbProgrTotal->isChecked();
    lPeriod->setText(ReportingPeriodCaption(year, period, isProgrTotal));
    bOK->setEnabled(!year.isEmpty());
}

void TPeriodSelectForm::bOKClick()
{
    // A list needs a plausible year and a period: without the period it could not be told from the
    // organisation's other lists of the same year.
    const QString refusal = reportingTargetRefusal(year, period);
    if (refusal.isEmpty()) {
        accept();
        return;
    }
    fUi.error(refusal);
    // The refusal text tells which field is at fault: the year message sends focus back to the
    // year, and any other message to the period box.
    if (refusal == badYearMessage()) {
        fYear->setFocus();
        fYear->selectAll();
    } else {
        cbPeriod->setFocus();
    }
}
