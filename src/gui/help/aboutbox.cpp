/*
 * Builds the about dialog: a bold, enlarged title, a version line and a word-wrapped description,
 * stacked above an OK button that accepts and closes it. The version and description labels are
 * kept as public members so that callers can reach them.
 */
#include "gui/help/aboutbox.h"

#include "app/version.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

TAboutBox::TAboutBox(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TAboutBox"));
    setWindowTitle(QStringLiteral("О программе"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Сомрат"), this);
    QFont f = title->font();
    // Scales whatever size the style gives the label by 1.6, so a 9-point default becomes 14.4
    // points.
    f.setPointSizeF(f.pointSizeF() * 1.6);
    f.setBold(true);
    title->setFont(f);
    lVersion = new QLabel(QStringLiteral("Сомрат версия ") + FullVersion(), this);
    lDiscription = new QLabel(this);
    // Word wrap lets the long description flow to the dialog's width instead of widening the
    // dialog.
    lDiscription->setWordWrap(true);
    lDiscription->setText(
        QStringLiteral("     Предназначено для подготовки страхователями Перечня рабочих мест, профессий, должностей, "
                       "занятость на которых дает право застрахованным лицам на досрочное пенсионное обеспечение в "
                       "соответствии со статьями 30-33 Федерального закона от 28.12.2013 № 400–ФЗ «О "
                       "страховых пенсиях»") +
        QStringLiteral("\n") +
        QStringLiteral("     Предполагается к использованию на рабочих местах специалистов кадровых служб, "
                       "ответственных за ведение персонального учета на предприятии"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(title);
    layout->addWidget(lVersion);
    layout->addWidget(lDiscription);
    layout->addWidget(buttons);
    setMinimumWidth(520);
}
