/*
 * Stores window sizes and splitter sizes in Settings as text, under keys the callers choose, and
 * reads them back. A size is kept as "WxH", or as "max" for a maximised window; a splitter is kept
 * as its pane sizes joined by commas. When reading, every part is checked, and the widget is left
 * unchanged if the stored value does not parse.
 */
#include "gui/common/windowmemory.h"

#include "app/settings.h"

#include <QScreen>
#include <QSplitter>
#include <QWidget>

namespace WindowMemory {

namespace {
const QString kMaximized = QStringLiteral("max");
} // namespace

void restoreSize(QWidget *window, const QString &key)
{
    const QString v = Settings::windowValue(key);
    if (v == kMaximized) {
        // Adds the maximised flag to the window's other state flags and leaves its normal size as
        // it is.
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
        return;
    }
    const QStringList parts = v.split(QLatin1Char('x'));
    if (parts.size() != 2)
        return;
    bool okW = false, okH = false;
    int w = parts[0].toInt(&okW), h = parts[1].toInt(&okH);
    if (!okW || !okH || w <= 0 || h <= 0)
        return;
    if (const QScreen *s = window->screen()) {
        // Clamped to the screen's free area, then raised to the window's minimum: "3000x200" on a
        // 1920x1040 area with a 420x260 minimum gives 1920x260.
        w = qMin(w, s->availableGeometry().width());
        h = qMin(h, s->availableGeometry().height());
    }
    window->resize(qMax(w, window->minimumWidth()), qMax(h, window->minimumHeight()));
}

void rememberSize(const QWidget *window, const QString &key)
{
    if (window->isMaximized())
        Settings::setWindowValue(key, kMaximized);
    else
        Settings::setWindowValue(key, QStringLiteral("%1x%2").arg(window->width()).arg(window->height()));
}

void restoreSplitter(QSplitter *splitter, const QString &key)
{
    QList<int> sizes;
    // SkipEmptyParts makes an empty value give no sizes at all, which then fails the count check.
    for (const QString &part : Settings::windowValue(key).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = part.toInt(&ok);
        if (!ok || n < 0)
            return;
        sizes << n;
    }
    // Applied only when the count matches the splitter's panes, so a value stored for a different
    // layout is ignored.
    if (sizes.size() == splitter->count())
        splitter->setSizes(sizes);
}

void rememberSplitter(const QSplitter *splitter, const QString &key)
{
    QStringList parts;
    for (int n : splitter->sizes())
        parts << QString::number(n);
    Settings::setWindowValue(key, parts.join(QLatin1Char(',')));
}

} // namespace WindowMemory
