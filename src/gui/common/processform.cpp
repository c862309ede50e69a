/*
 * A small progress window that stays on top, with a label above a progress bar, updated by an
 * operation that holds control until it ends. Each update can force a repaint and run pending
 * events other than user input, so the window stays current without a return to the event loop.
 * The Progress interface drives it: show, then setText, setMaximum and setPosition. show centres
 * it on its owner's frame, or on the primary screen when it has no owner.
 */
#include "gui/common/processform.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

TProcessForm::TProcessForm(QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TProcessForm"));
    setFixedSize(968, 67);
    auto *layout = new QVBoxLayout(this);
    lInfo = new QLabel(QStringLiteral("Ожидайте. Идет чтение данных о подразделении...."), this);
    lInfo->setAlignment(Qt::AlignCenter);
    progressBar = new QProgressBar(this);
    progressBar->setTextVisible(false);
    layout->addWidget(lInfo);
    layout->addWidget(progressBar);
    setStyleSheet(QStringLiteral("TProcessForm { border: 1px solid palette(dark); background: palette(window); }"));
}

void TProcessForm::setText(const QString &text)
{
    lInfo->setText(text);
    repaintNow();
}

QString TProcessForm::text() const
{
    return lInfo->text();
}

void TProcessForm::setPosition(int position)
{
    // Example: with a maximum of 1000, only positions 0, 50, 100 and so on repaint, and the others
    // just store the value. With a maximum under 200, every step repaints.
    progressBar->setValue(position);
    // Repainting on every step would make long loads slower than the work itself.
    if (progressBar->maximum() < 200 || position % 50 == 0)
        repaintNow();
}

int TProcessForm::position() const
{
    return progressBar->value();
}

void TProcessForm::setMaximum(int maximum)
{
    // A maximum of zero or less becomes 1, so the bar never gets an empty range, which would show
    // a busy indicator instead of progress.
    progressBar->setMaximum(qMax(1, maximum));
}

void TProcessForm::show()
{
    QWidget *owner = parentWidget();
    const QRect area = owner ? owner->frameGeometry()
                             : (QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry()
                                                              : QRect(0, 0, 1024, 768));
    // rect() is in local coordinates, so its centre is half the fixed size; moving by the
    // difference puts the window's centre on the area's centre.
    move(area.center() - rect().center());
    QWidget::show();
    repaintNow();
}

void TProcessForm::hide()
{
    QWidget::hide();
}

void TProcessForm::repaintNow()
{
    // While the window is hidden, nothing is painted or pumped. User input stays excluded, so
    // clicks and keys wait until the operation gives control back.
    if (isVisible()) {
        repaint();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}
