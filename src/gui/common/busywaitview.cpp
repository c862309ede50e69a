#include "gui/common/busywaitview.h"

#include "gui/common/processform.h"

#include <QTimer>

namespace {
// The waiting calls come several times a second; a pause this long means the statement went on
// (the timer only runs once the program is back in its event loop).
constexpr int kHideAfterMs = 400;
} // namespace

TBusyWaitView::TBusyWaitView() : fForm(std::make_unique<TProcessForm>()), fHide(new QTimer(this))
{
    fForm->setObjectName(QStringLiteral("BusyWaitForm"));
    fHide->setSingleShot(true);
    fHide->setInterval(kHideAfterMs);
    connect(fHide, &QTimer::timeout, this, [this] { fForm->hide(); });
    BusyWait::setWatcher(this);
}

TBusyWaitView::~TBusyWaitView()
{
    BusyWait::setWatcher(nullptr);
}

void TBusyWaitView::waiting(int waitedMs, int waitMs)
{
    if (!fForm->isVisible()) {
        fForm->setMaximum(waitMs / 100);
        fForm->setText(QStringLiteral("В базу данных записывает другая программа. Ожидание окончания записи "
                                      "(не более %1 с)...")
                           .arg(waitMs / 1000));
        fForm->show();
    }
    fForm->setPosition(waitedMs / 100);
    fHide->start();
}
