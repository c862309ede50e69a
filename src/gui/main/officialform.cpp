/*
 * A modal dialog for the name, post and telephone of one official. edit loads the three fields,
 * runs the dialog and writes the values back only when it was accepted. accept keeps the dialog
 * open, and shows the reason, as long as officialAcceptance returns a non-empty refusal.
 */
#include "gui/main/officialform.h"

#include "app/ui.h"
#include "gui/common/dialogbuttons.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

TOfficialForm::TOfficialForm(Ui &ui, QWidget *parent) : QDialog(parent), fUi(ui)
{
    setObjectName(QStringLiteral("TOfficialForm"));
    setWindowTitle(QStringLiteral("Должностное лицо"));
    auto *form = new QFormLayout;
    fFIO = new QLineEdit(this);
    fPost = new QLineEdit(this);
    fPhone = new QLineEdit(this);
    form->addRow(QStringLiteral("ФИО"), fFIO);
    form->addRow(QStringLiteral("Должность"), fPost);
    form->addRow(QStringLiteral("Телефон"), fPhone);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancelButtons(this));
    setMinimumWidth(420);
}

bool TOfficialForm::edit(const QString &caption, TOfficial &official)
{
    setWindowTitle(caption);
    fFIO->setText(official.fio);
    fPost->setText(official.post);
    fPhone->setText(official.phone);
    // Focus starts on the name, so typing goes there at once.
    fFIO->setFocus();
    if (exec() != QDialog::Accepted)
        return false;
    // Written back only after accept passed the check, so a cancelled dialog leaves official
    // untouched.
    official.fio = fFIO->text();
    official.post = fPost->text();
    official.phone = fPhone->text();
    return true;
}

void TOfficialForm::accept()
{
    // All three fields are judged together; an empty result means acceptable.
    const QString refusal = officialAcceptance(fFIO->text(), fPost->text(), fPhone->text());
    if (!refusal.isEmpty()) {
        fUi.error(refusal);
        return;
    }
    QDialog::accept();
}
