/*
 * Holds what every wizard page frame shares: the vertical layout each frame fills, a bold title,
 * red captions for invalid fields, the change notice to the wizard window, and the Enter key
 * handling set up once the controls exist. A frame is made as a child of the window's page stack
 * and keeps the window, its model and its page.
 */
#include "gui/wizard/masterframe.h"

#include "gui/common/entermovesfocus.h"
#include "gui/wizard/orgmaster.h"
#include "gui/wizard/wizardwidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace WizardWidgets;

TMasterFrame::TMasterFrame(TOrgMaster *master, TMPage *page)
    : QWidget(master->pcPages), fMaster(master), fModel(master->model()), fPage(page)
{
    fLayout = new QVBoxLayout(this);
}

QLabel *TMasterFrame::addTitle(const QString &title, const QString &text)
{
    auto *t = new QLabel(title, this);
    QFont f = t->font();
    f.setBold(true);
    // The title is 15% larger than the label's default font.
    f.setPointSizeF(f.pointSizeF() * 1.15);
    t->setFont(f);
    fLayout->addWidget(t);
    if (!text.isEmpty()) {
        auto *l = new QLabel(text, this);
        l->setWordWrap(true);
        fLayout->addWidget(l);
    }
    return t;
}

// A field absent from the problems gets a normal caption. A field among them passes its reason,
// and the last argument is true when the problem is something other than a missing value.
void TMasterFrame::markField(const Problems &problems, QLabel *label, const char *field)
{
    const auto it = problems.constFind(QLatin1String(field));
    if (it == problems.cend())
        markLabel(label, true);
    else
        markLabel(label, false, it->reason, !it->missing);
}

void TMasterFrame::changed()
{
    // Signals raised while load() fills the controls stop here, so only the user's edits make the
    // window check the page again.
    if (!fLoading)
        fMaster->pageChanged();
}

// Must run after all the controls exist, because the last field is searched among the children
// present at this call. A line edit whose parent is a combo box is skipped, and the combo box
// itself is counted instead.
void TMasterFrame::finishControls()
{
    auto *enter = new EnterMovesFocus(this);
    enter->shiftEnterPasses = true;
    enter->watch(this);
    (new MaskStartsAtFront(this))->watch(this);
    // The last control that takes the keyboard focus hands Enter on to "Дальше".
    QWidget *last = nullptr;
    for (QWidget *w : findChildren<QWidget *>())
        if ((qobject_cast<QLineEdit *>(w) && !qobject_cast<QComboBox *>(w->parentWidget())) ||
            qobject_cast<QComboBox *>(w) || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QCheckBox *>(w))
            last = w;
    enter->lastField = last;
    enter->afterLast = fMaster->bNext;
}
