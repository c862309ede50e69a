#include "wizard/wizardwidgets.h"

#include "wizard/periodeditor.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace WizardWidgets {

namespace {
const char *const kHintProperty = "somratHint";

QLabel *hintOf(const QWidget *field)
{
    return field ? qobject_cast<QLabel *>(field->property(kHintProperty).value<QObject *>()) : nullptr;
}
} // namespace

void markLabel(QLabel *label, bool valid, const QString &reason, bool showHint)
{
    if (!label)
        return;
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText,
               valid ? QApplication::palette(label).color(QPalette::WindowText) : QColor(Qt::red));
    label->setPalette(p);
    const QString why = valid ? QString() : reason;
    label->setToolTip(why);
    QWidget *field = label->buddy();
    if (field)
        field->setToolTip(why);
    if (QLabel *hint = hintOf(field)) {
        hint->setText(why);
        hint->setVisible(showHint && !why.isEmpty());
    }
}

QWidget *withHint(QWidget *field)
{
    auto *box = new QWidget(field->parentWidget());
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(1);
    field->setParent(box);
    v->addWidget(field);
    auto *hint = new QLabel(box);
    hint->setObjectName(field->objectName() + QStringLiteral("Hint"));
    hint->setWordWrap(true);
    QPalette p = hint->palette();
    p.setColor(QPalette::WindowText, QColor(Qt::red));
    hint->setPalette(p);
    QFont f = hint->font();
    f.setPointSizeF(f.pointSizeF() * 0.9);
    hint->setFont(f);
    hint->hide();
    v->addWidget(hint);
    field->setProperty(kHintProperty, QVariant::fromValue<QObject *>(hint));
    return box;
}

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
    if ((ke->key() != Qt::Key_Return && ke->key() != Qt::Key_Enter) || ke->modifiers() & Qt::ShiftModifier)
        return QObject::eventFilter(watched, event);
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || qobject_cast<QPlainTextEdit *>(w))
        return false; // a multi-line field takes Enter as a new line
    // An open drop-down takes its Enter first.
    if (auto *cb = qobject_cast<QComboBox *>(w); cb && cb->view() && cb->view()->isVisible())
        return false;
    if (w == lastField && afterLast) {
        // The user reads the page once more before going on: "next" takes the focus, not the click.
        if (afterLast->isEnabled())
            afterLast->setFocus(Qt::TabFocusReason);
        return true;
    }
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &tab);
    return true;
}

void MaskStartsAtFront::watch(QWidget *root)
{
    for (QLineEdit *e : root->findChildren<QLineEdit *>())
        if (!e->inputMask().isEmpty())
            e->installEventFilter(this);
}

bool MaskStartsAtFront::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn)
        if (auto *e = qobject_cast<QLineEdit *>(watched)) {
            bool typed = false;
            for (QChar c : e->text())
                typed = typed || c.isLetterOrNumber();
            if (!typed)
                QTimer::singleShot(0, e, [e] { e->setCursorPosition(0); });
        }
    return QObject::eventFilter(watched, event);
}

NumberKeys::NumberKeys(QLineEdit *field, bool digitsOnly) : QObject(field), fField(field), fDigitsOnly(digitsOnly)
{
    field->installEventFilter(this);
}

bool NumberKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto *ke = static_cast<QKeyEvent *>(event);
    const QString text = ke->text();
    // Navigation and editing keys without a character (arrows, Delete, Tab) pass.
    if (text.size() != 1 || !text[0].isPrint() || (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    // The selection is replaced by the key: a point typed over the selected "0.5" is the only one.
    QString rest = fField->text();
    if (fField->hasSelectedText())
        rest.remove(fField->selectionStart(), fField->selectedText().size());
    const std::optional<QChar> c = fDigitsOnly ? digitKey(text[0]) : decimalKey(rest, text[0]);
    if (!c)
        return true;
    if (*c != text[0]) {
        fField->insert(QString(*c));
        return true;
    }
    return false;
}

} // namespace WizardWidgets
