/*
 * Implements the helpers that wizard pages use to build, fill and mark their fields. withHint
 * wraps a field with a hidden red label and records that label in a dynamic property of the field;
 * markLabel finds it through the caption's buddy, so a hint works only for a field wrapped by
 * withHint whose caption has it as buddy, as row sets up. Two event filters change how line edits
 * behave: MaskStartsAtFront moves the caret of an unfilled masked field to its start, and
 * NumberKeys filters the keys typed into number fields. The text setters skip writes of an equal
 * value, so then no change signal fires.
 */
#include "gui/wizard/wizardwidgets.h"

#include "gui/common/uppercasecombo.h"
#include "wizard/periodeditor.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace WizardWidgets {

namespace {
// Name of the dynamic property in which withHint stores the field's hint label.
const char *const kHintProperty = "somratHint";

QLabel *hintOf(const QWidget *field)
{
    // Gives null for a null field and for a field that withHint never wrapped, since the property
    // is then empty.
    return field ? qobject_cast<QLabel *>(field->property(kHintProperty).value<QObject *>()) : nullptr;
}
} // namespace

void markLabel(QLabel *label, bool valid, const QString &reason, bool showHint)
{
    if (!label)
        return;
    // Valid restores the application palette's text colour for a label rather than a saved one.
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText,
               valid ? QApplication::palette(label).color(QPalette::WindowText) : QColor(Qt::red));
    label->setPalette(p);
    // A valid label clears both tooltips and hides the hint, whatever reason is passed.
    const QString why = valid ? QString() : reason;
    label->setToolTip(why);
    QWidget *field = label->buddy();
    if (field)
        field->setToolTip(why);
    // A field without a hint line changes only its colour and tooltips.
    if (QLabel *hint = hintOf(field)) {
        hint->setText(why);
        // An invalid label with an empty reason turns red but opens no hint line.
        hint->setVisible(showHint && !why.isEmpty());
    }
}

QWidget *withHint(QWidget *field)
{
    // The field is re-parented into this box, so the caller must put the returned box into the
    // layout, not the field.
    auto *box = new QWidget(field->parentWidget());
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(1);
    field->setParent(box);
    v->addWidget(field);
    auto *hint = new QLabel(box);
    // For a field named "fNum" the hint is named "fNumHint".
    hint->setObjectName(field->objectName() + QStringLiteral("Hint"));
    hint->setWordWrap(true);
    QPalette p = hint->palette();
    p.setColor(QPalette::WindowText, QColor(Qt::red));
    hint->setPalette(p);
    QFont f = hint->font();
    // The hint is drawn at 90% of the field's font size.
    f.setPointSizeF(f.pointSizeF() * 0.9);
    hint->setFont(f);
    hint->hide();
    v->addWidget(hint);
    field->setProperty(kHintProperty, QVariant::fromValue<QObject *>(hint));
    return box;
}

void MaskStartsAtFront::watch(QWidget *root)
{
    // Only line edits that already exist under root and have a mask are watched; ones created
    // later are not.
    for (QLineEdit *e : root->findChildren<QLineEdit *>())
        if (!e->inputMask().isEmpty())
            e->installEventFilter(this);
}

bool MaskStartsAtFront::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn)
        if (auto *e = qobject_cast<QLineEdit *>(watched)) {
            bool typed = false;
            // Mask blanks and separators are not letters or digits, so an empty date field such as
            // ".." counts as nothing typed.
            for (QChar c : e->text())
                typed = typed || c.isLetterOrNumber();
            // The move is deferred to the next event loop turn, after the line edit has placed its
            // caret for the focus.
            if (!typed)
                QTimer::singleShot(0, e, [e] { e->setCursorPosition(0); });
        }
    // The event is never consumed; the line edit still gets its focus.
    return QObject::eventFilter(watched, event);
}

// Parented to the field, so it is deleted together with it.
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
    // The selection's length is taken from selectedText because the key will replace it.
    if (fField->hasSelectedText())
        rest.remove(fField->selectionStart(), fField->selectedText().size());
    // The helper gives the character to insert, a different one to insert instead, or nothing to
    // refuse the key.
    const std::optional<QChar> c = fDigitsOnly ? digitKey(text[0]) : decimalKey(rest, text[0]);
    if (!c)
        return true;
    // A replaced character, such as a comma turned into a point, is inserted by hand and the typed
    // key is swallowed.
    if (*c != text[0]) {
        fField->insert(QString(*c));
        return true;
    }
    // An accepted key goes on to the line edit unchanged.
    return false;
}

QLineEdit *lineEdit(QWidget *parent, const char *name, const QString &mask)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    // An empty mask leaves the field unmasked.
    if (!mask.isEmpty())
        e->setInputMask(mask);
    return e;
}

QPlainTextEdit *memo(QWidget *parent, const char *name, int lines)
{
    auto *e = new QPlainTextEdit(parent);
    e->setObjectName(QLatin1String(name));
    // Tab moves the focus on instead of inserting a tab character.
    e->setTabChangesFocus(true);
    // The height is lines times the line spacing plus 12 px: two lines at a spacing of 16 px give
    // 44 px.
    e->setFixedHeight(e->fontMetrics().lineSpacing() * lines + 12);
    // A fixed height alone still lets the box around it take the page's spare height.
    e->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return e;
}

QComboBox *choiceBox(QWidget *parent, const char *name, bool editable, bool upper)
{
    auto *cb = new QComboBox(parent);
    cb->setObjectName(QLatin1String(name));
    cb->setEditable(editable);
    // The typed text stays as the edit text without being added to the choices.
    if (editable)
        cb->setInsertPolicy(QComboBox::NoInsert);
    if (upper)
        keepUpperCase(cb);
    return cb;
}

void setBoxText(QComboBox *cb, const QString &text)
{
    // findText gives -1 for a text not among the choices, which clears the selection; a
    // non-editable box then shows nothing.
    cb->setCurrentIndex(cb->findText(text));
    if (cb->isEditable())
        cb->setEditText(text);
}

void setBoxItems(QComboBox *cb, const QStringList &items)
{
    QStringList current;
    // The current choices are collected to compare with the new list.
    for (int i = 0; i < cb->count(); ++i)
        current << cb->itemText(i);
    // Equal lists leave the box alone, keeping its index and firing no signals.
    if (current == items)
        return;
    // The text is kept across clear and set again; a text missing from the new choices leaves a
    // non-editable box empty.
    const QString text = cb->currentText();
    cb->clear();
    cb->addItems(items);
    setBoxText(cb, text);
}

void setLine(QLineEdit *e, const QString &text)
{
    // Skipping an equal text keeps the caret and selection and fires no textChanged.
    if (e->text() != text)
        e->setText(text);
}

void setMemo(QPlainTextEdit *e, const QString &text)
{
    if (e->toPlainText() != text)
        e->setPlainText(text);
}

// A caption beside its field: as tall as the field's line and centred on it, so that it stays level
// with the field when a hint line opens under the field.
QLabel *fieldCaption(const QString &text, QWidget *field)
{
    auto *l = new QLabel(text, field->parentWidget());
    l->setBuddy(field);
    // A multi-line field keeps its caption at the default height and alignment.
    if (!qobject_cast<QPlainTextEdit *>(field)) {
        l->setMinimumHeight(field->sizeHint().height());
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return l;
}

// A caption and its field in a grid row; returns the caption.
QLabel *row(QGridLayout *g, int r, const QString &text, QWidget *field, int span)
{
    QLabel *l = fieldCaption(text, field);
    // Aligned to the top so the caption stays level with the field's first line when the hint
    // opens below.
    g->addWidget(l, r, 0, Qt::AlignLeft | Qt::AlignTop);
    // The field goes in wrapped with its hint line, spanning span columns from column 1.
    g->addWidget(withHint(field), r, 1, 1, span);
    return l;
}

QString digits(const QString &s)
{
    QString d;
    // Any other character is dropped: "12.05.2024" gives "12052024".
    for (QChar c : s)
        if (c.isDigit())
            d += c;
    return d;
}

} // namespace WizardWidgets
