/*
 * Builds the frameless, always-on-top splash window with a title, two caption lines, an empty
 * version label for the caller to fill, and a status line; setStatus replaces the status and
 * paints it at once.
 */
#include "gui/main/gateform.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

TGateForm::TGateForm(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TGateForm"));
    setFixedSize(431, 162);
    setStyleSheet(QStringLiteral("TGateForm { background: #f4f6fa; border: 1px solid #7a8aa8; }"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Сомрат"), this);
    QFont tf = title->font();
    tf.setPointSizeF(tf.pointSizeF() * 1.8);
    tf.setBold(true);
    title->setFont(tf);
    title->setStyleSheet(QStringLiteral("color: #2c4a7c;"));
    auto *l1 = new QLabel(QStringLiteral("Программа для заполнения"), this);
    auto *l2 = new QLabel(QStringLiteral("Перечня льготных профессий организации"), this);
    lVersion = new QLabel(this);
    lStatus = new QLabel(QStringLiteral("Идет загрузка..."), this);
    for (QLabel *l : {title, l1, l2, lVersion, lStatus})
        l->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    layout->addWidget(l1);
    layout->addWidget(l2);
    layout->addStretch();
    layout->addWidget(lVersion);
    layout->addWidget(lStatus);
    // With a 1920×1040 free area, its centre (959,519) minus the window's (215,80) moves the
    // window to (744,439); with no screen it stays where it is.
    if (const QScreen *s = QApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

void TGateForm::setStatus(const QString &text)
{
    lStatus->setText(text);
    if (isVisible()) {
        repaint();
        // Handles pending paint and timer events but no user input, so the new status shows while
        // start-up work keeps the main thread busy.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}
