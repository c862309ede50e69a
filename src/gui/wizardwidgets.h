#pragma once

#include <QObject>
#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

// Small pieces shared by the wizard's windows.
namespace WizardWidgets {

// A caption whose colour tells whether its field is filled as required: red while it is not.
void markLabel(QLabel *label, bool valid);

// Enter in a field moves the focus to the next control, as Tab does; past the last field of a
// page it goes to the page's "next" button when that is enabled.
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
