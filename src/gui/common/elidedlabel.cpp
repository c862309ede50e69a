#include "gui/common/elidedlabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace {
// The widest a label asks for by itself; the layout may give it more.
constexpr int kPreferredChars = 60;
} // namespace

TElidedLabel::TElidedLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize TElidedLabel::minimumSizeHint() const
{
    const QSize base = QLabel::minimumSizeHint();
    const QMargins m = contentsMargins();
    const int w = fontMetrics().horizontalAdvance(QStringLiteral("Ww…")) + m.left() + m.right();
    return {qMin(base.width(), w), base.height()};
}

QSize TElidedLabel::sizeHint() const
{
    const QSize base = QLabel::sizeHint();
    const int w = fontMetrics().averageCharWidth() * kPreferredChars;
    return {qMin(base.width(), w), base.height()};
}

QString TElidedLabel::shownText() const
{
    // Line breaks of the data would make a one-line label two lines tall.
    QString t = text();
    t.replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
    const QString shown = fontMetrics().elidedText(t, Qt::ElideRight, contentsRect().width());
    return shown == t ? text() : shown;
}

void TElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    drawFrame(&p);
    QString shown = shownText();
    shown.replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
    style()->drawItemText(&p, contentsRect(), int(alignment()), palette(), isEnabled(), shown, foregroundRole());
}

bool TElidedLabel::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        auto *help = static_cast<QHelpEvent *>(event);
        if (isElided())
            // Rich text makes the tip wrap instead of running off the screen.
            QToolTip::showText(help->globalPos(),
                               QStringLiteral("<p>") + text().toHtmlEscaped() + QStringLiteral("</p>"), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QLabel::event(event);
}
