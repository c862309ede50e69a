#pragma once

#include <QObject>
#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

// Small pieces shared by the wizard's windows.
namespace WizardWidgets {

// A caption whose colour tells whether its field is filled as required: red while it is not. The
// reason is the tooltip of the caption and of its field; with showHint it is also written in the
// hint line under the field (withHint), so the user sees at once why what he typed is refused.
void markLabel(QLabel *label, bool valid, const QString &reason = QString(), bool showHint = true);

// The field with a red hint line under it, hidden while there is nothing to say; markLabel finds the
// line through the caption's buddy. Returns the widget to put into the layout.
QWidget *withHint(QWidget *field);

// Enter in a single-line field moves the focus to the next control, as Tab does; past the last
// field of a page it puts the focus on the page's "next" button when that is enabled, without
// pressing it. In a multi-line field Enter starts a new line.
class EnterMovesFocus : public QObject {
public:
    explicit EnterMovesFocus(QObject *parent = nullptr) : QObject(parent) {}
    // Installs the filter on every line edit, combo box and check box under root.
    void watch(QWidget *root);
    QWidget *lastField = nullptr;
    QWidget *afterLast = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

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
