/*
 * Builds the shared OK and Отмена button box, parented to the dialog and wired to its accept() and
 * reject() slots, which a dialog may override.
 */
#include "gui/common/dialogbuttons.h"

#include <QDialog>
#include <QDialogButtonBox>

QDialogButtonBox *okCancelButtons(QDialog *dlg)
{
    auto *box = new QDialogButtonBox(dlg);
    box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    box->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    QObject::connect(box, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
    return box;
}
