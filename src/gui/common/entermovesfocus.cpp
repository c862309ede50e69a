/*
 * Turns Enter into a move to the next control for the fields watch() found. The filter either lets
 * the key through, moves the focus to afterLast, or sends the field a Tab press so the usual focus
 * chain picks the next control. watch() only filters children that exist when it is called, so it
 * must run after the page's fields are built.
 */
#include "gui/common/entermovesfocus.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

void EnterMovesFocus::watch(QWidget *root)
{
    for (QWidget *w : root->findChildren<QWidget *>())
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QCheckBox *>(w) ||
            qobject_cast<QPlainTextEdit *>(w))
            w->installEventFilter(this);
}

bool EnterMovesFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto *ke = static_cast<QKeyEvent *>(event);
    if ((ke->key() != Qt::Key_Return && ke->key() != Qt::Key_Enter) ||
        (shiftEnterPasses && (ke->modifiers() & Qt::ShiftModifier)))
        return QObject::eventFilter(watched, event);
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || qobject_cast<QPlainTextEdit *>(w))
        return false; // a multi-line field takes Enter as a new line
    // An open drop-down takes its Enter first.
    if (auto *cb = qobject_cast<QComboBox *>(w); cb && cb->view() && cb->view()->isVisible())
        return false;
    // A disabled afterLast still swallows the Enter, so the key never presses a button of the
    // window.
    if (w == lastField && afterLast) {
        if (afterLast->isEnabled())
            afterLast->setFocus(Qt::TabFocusReason);
        return true;
    }
    // The Tab goes straight to the field, and returning true keeps the original Enter from
    // reaching the window.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &tab);
    return true;
}
