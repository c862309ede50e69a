#pragma once

#include <QObject>

class QWidget;

// Enter in a field moves the focus on to the next control, as Tab does (labels and hidden or
// disabled controls are passed over), instead of pressing a button of the window. A multi-line field
// takes Enter as a new line, and an open drop-down list takes its own Enter. With lastField and
// afterLast set, Enter in the last field puts the focus on afterLast when that is enabled, without
// pressing it: the user reads the page once more before going on.
class EnterMovesFocus : public QObject {
public:
    explicit EnterMovesFocus(QObject *parent = nullptr) : QObject(parent) {}
    // Installs the filter on every line edit, combo box, check box and multi-line field under root.
    void watch(QWidget *root);
    QWidget *lastField = nullptr;
    QWidget *afterLast = nullptr;
    // Shift+Enter is left to the field and the window (the wizard's pages).
    bool shiftEnterPasses = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
