#pragma once

#include <QObject>
#include <QString>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

// Small pieces shared by the wizard's windows.
namespace WizardWidgets {

inline const QString kDateMask = QStringLiteral("00.00.0000;_");
// The title of the pages of the fourth stage.
inline const QString kStage4 = QStringLiteral("Этап 4. Сбор сведений о подразделениях");

// The fields of the pages, named for the tests and the manual's tour.
QLineEdit *lineEdit(QWidget *parent, const char *name, const QString &mask = QString());
// A multi-line field of a fixed number of lines; Tab leaves it.
QPlainTextEdit *memo(QWidget *parent, const char *name, int lines = 2);
// A combo box; an editable one adds nothing typed to its choices, and with upper turns what is typed
// to capitals.
QComboBox *choiceBox(QWidget *parent, const char *name, bool editable, bool upper = false);
// The text of a combo box: the choice of that text, or (editable) the text typed.
void setBoxText(QComboBox *cb, const QString &text);
// New choices for a combo box that keep its text; nothing is done while they are the same.
void setBoxItems(QComboBox *cb, const QStringList &items);
// The text of a field, left alone (caret and selection too) when it is already there.
void setLine(QLineEdit *e, const QString &text);
void setMemo(QPlainTextEdit *e, const QString &text);
// A caption beside its field: as tall as the field's line and centred on it, so that it stays level
// with the field when a hint line opens under the field.
QLabel *fieldCaption(const QString &text, QWidget *field);
// A caption and its field (with its hint line) in a grid row; returns the caption.
QLabel *row(QGridLayout *g, int r, const QString &text, QWidget *field, int span = 1);
// The digits of a text, in order.
QString digits(const QString &s);

// A caption whose colour tells whether its field is filled as required: red while it is not. The
// reason is the tooltip of the caption and of its field; with showHint it is also written in the
// hint line under the field (withHint), so the user sees at once why what he typed is refused.
void markLabel(QLabel *label, bool valid, const QString &reason = QString(), bool showHint = true);

// The field with a red hint line under it, hidden while there is nothing to say; markLabel finds the
// line through the caption's buddy. Returns the widget to put into the layout.
QWidget *withHint(QWidget *field);

// A masked field that gets the focus while nothing is typed in it puts the caret at its start, so
// that typing fills it from the first position (the focus coming from the program or from Tab left
// it after the mask).
class MaskStartsAtFront : public QObject {
public:
    explicit MaskStartsAtFront(QObject *parent = nullptr) : QObject(parent) {}
    // Installs itself on every masked line edit under root.
    void watch(QWidget *root);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The rate and hours rule: digits, one point (a comma becomes one), Backspace and Enter; or, with
// digitsOnly, digits, Backspace and Enter.
class NumberKeys : public QObject {
public:
    NumberKeys(QLineEdit *field, bool digitsOnly);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *fField;
    bool fDigitsOnly;
};

} // namespace WizardWidgets
