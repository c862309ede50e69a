/*
 * Makes an editable combo box rewrite every edit in capitals while keeping the caret position.
 */
#include "gui/common/uppercasecombo.h"

#include <QComboBox>
#include <QLineEdit>

void keepUpperCase(QComboBox *box)
{
    QObject::connect(box, &QComboBox::editTextChanged, box, [box](const QString &t) {
        // The rewrite fires the signal again, but by then the text already equals its upper case,
        // so the recursion stops.
        if (t != t.toUpper()) {
            const int pos = box->lineEdit()->cursorPosition();
            box->setEditText(t.toUpper());
            box->lineEdit()->setCursorPosition(pos);
        }
    });
}
