/*
 * Wraps the activity frame, with its header hidden, in an OK/Отмена dialog. choose() loads the
 * offered and already chosen types, runs the dialog and hands back the new choice only on OK.
 */
#include "gui/common/activityselectform.h"

#include "gui/common/activityframe.h"
#include "gui/common/dialogbuttons.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

TActivitySelectForm::TActivitySelectForm(Ui &ui, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TActivitySelectForm"));
    setWindowTitle(QStringLiteral("Выбор видов деятельности"));
    auto *layout = new QVBoxLayout(this);
    frame = new TStage3_OrgAct(ui, this);
    frame->setAddInfoVisible(false);
    layout->addWidget(frame, 1);
    layout->addWidget(okCancelButtons(this));
    resize(760, 460);
}

bool TActivitySelectForm::choose(const QStringList &all, QStringList &chosen, QString &chosenText)
{
    frame->filllstAll(all);
    for (const QString &c : chosen)
        frame->selectActivity(c);
    // On Отмена the caller's chosen and chosenText stay exactly as they were passed in.
    if (exec() != QDialog::Accepted)
        return false;
    chosen = frame->getlstSelected();
    chosenText = frame->getSelectedAsString();
    return true;
}
