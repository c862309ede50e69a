/*
 * Maps the F1 key to the user manual. The event filter catches the key press and finds the widget
 * the user is in. anchorFor then works out which section describes that widget, and openManual
 * shows the manual there. anchorFor climbs the parent chain and takes the first match it finds: a
 * widget's own helpAnchor property, then a tab widget's current page, then a table of window
 * classes and their sections.
 */
#include "gui/help/helpkey.h"

#include "app/programfolder.h"
#include "gui/help/manual.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QTabWidget>
#include <QWidget>

namespace {
// The windows and the sections of the manual that describe them.
const QHash<QString, QString> &windowSections()
{
    // Built once, on first use. The key is the window's class name as its meta-object reports it,
    // so a window class missing from the table gets the section of a window further up, or none.
    static const QHash<QString, QString> sections{
        {QStringLiteral("TMainForm"), QStringLiteral("r0-3")},
        {QStringLiteral("TOrgSelect"), QStringLiteral("r0-1")},
        {QStringLiteral("TOfficialForm"), QStringLiteral("r1")},
        {QStringLiteral("TActivitySelectForm"), QStringLiteral("r1")},
        {QStringLiteral("TSubdivisionForm"), QStringLiteral("r3")},
        {QStringLiteral("TNameLoadProcess"), QStringLiteral("r4-3")},
        {QStringLiteral("TNameListLoadForm"), QStringLiteral("r6-1")},
        {QStringLiteral("TNLLoadFromOtherList"), QStringLiteral("r6-3")},
        {QStringLiteral("TReportPreviewForm"), QStringLiteral("r7")},
        {QStringLiteral("TFindEmplForm"), QStringLiteral("r8-1")},
        {QStringLiteral("TToPensForm"), QStringLiteral("r8-2")},
        {QStringLiteral("TPersonRightForm"), QStringLiteral("r8-3")},
        {QStringLiteral("TOrgMaster"), kManualWizardAnchor},
        {QStringLiteral("TPeriodForm"), kManualWizardAnchor},
        {QStringLiteral("TParamForm"), QStringLiteral("r10")},
        {QStringLiteral("TPeriodSelectForm"), QStringLiteral("r11")},
        {QStringLiteral("TErrorWithStackTraceForm"), QStringLiteral("r13-3")},
    };
    return sections;
}
} // namespace

THelpKey::THelpKey(Ui &ui, QObject *parent) : QObject(parent), fUi(ui) {}

QString THelpKey::anchorFor(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant own = w->property("helpAnchor");
        if (own.isValid())
            return own.toString();
        // The tabs of a page control: the page shown.
        if (const auto *tabs = qobject_cast<const QTabWidget *>(w); tabs && tabs->currentWidget()) {
            // This matters when the focus is on the tab bar itself. The tab bar is a child of the
            // tab widget rather than of the page, so the walk would never pass through the page.
            const QVariant page = tabs->currentWidget()->property("helpAnchor");
            if (page.isValid())
                return page.toString();
        }
        if (w->isWindow()) {
            const auto it = windowSections().constFind(QString::fromLatin1(w->metaObject()->className()));
            if (it != windowSections().constEnd())
                return it.value();
            // A window of its own over another (a message box): the one it belongs to.
        }
    }
    return QString();
}

bool THelpKey::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *ke = static_cast<QKeyEvent *>(event);
        // Only a bare F1 counts, with the keypad flag allowed. Repeats from a held key are
        // ignored, so one press opens the manual once.
        if (ke->key() == Qt::Key_F1 && !(ke->modifiers() & ~Qt::KeypadModifier) && !ke->isAutoRepeat()) {
            // Tries the focused widget first, then the watched object, then the active window, so
            // F1 still finds a section in a window where nothing has focus.
            QWidget *focus = QApplication::focusWidget();
            if (!focus)
                focus = qobject_cast<QWidget *>(watched);
            if (!focus)
                focus = QApplication::activeWindow();
            // F1 in the help window leaves it where the user is reading.
            if (!focus || focus->window()->objectName() != QLatin1String("THelpWindow"))
                openManual(fUi, anchorFor(focus));
            // The key is consumed even when the help window has it, so no other handler sees this
            // F1.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
