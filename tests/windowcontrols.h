#pragma once

#include <QMenu>
#include <QObject>
#include <QString>
#include <QWidget>
#include <QtGlobal>

// Whether a control belongs to the window itself, not to a dialog or another window that the window
// owns (a name may be used in both). The drop-down menus count as the window's.
inline bool ownControl(const QObject *window, const QObject *control)
{
    for (const QObject *o = control->parent(); o; o = o->parent()) {
        if (o == window)
            return true;
        const auto *w = qobject_cast<const QWidget *>(o);
        if (w && w->isWindow() && !qobject_cast<const QMenu *>(w))
            return false;
    }
    return false;
}

// The control of a window with this object name and type. The test stops at once, saying which
// control, when the window has none or more than one (a renamed control), instead of failing on a
// null pointer.
template <class T>
T *control(const QObject &window, const char *name)
{
    T *found = nullptr;
    int count = 0;
    for (T *c : window.findChildren<T *>(QLatin1String(name)))
        if (ownControl(&window, c)) {
            found = c;
            ++count;
        }
    if (count != 1)
        qFatal("%d controls %s named %s", count, T::staticMetaObject.className(), name);
    return found;
}

// The window of this class that the window made as its own child, null while there is none (a
// window made on first use).
template <class T>
T *childWindow(const QObject &window)
{
    return window.findChild<T *>(QString(), Qt::FindDirectChildrenOnly);
}
