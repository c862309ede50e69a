/*
 * Builds the wizard frame for an activity page, of the organisation or of a subdivision, around a
 * TStage3_OrgAct widget. load() copies the page's lists of activities into the widget, and each
 * change in the widget copies them back, so the page and the widget hold the same lists. The
 * fLoading flag stops the widget's change signals during load() from writing half-filled lists
 * back to the page.
 */
#include "gui/common/activityframe.h"
#include "gui/wizard/masterframe.h"
#include "gui/wizard/orgmaster.h"
#include "gui/wizard/wizardwidgets.h"

#include <QLayout>
#include <QListWidget>
#include <QVBoxLayout>

using namespace WizardWidgets;

namespace {

class ActFrame : public TMasterFrame {
public:
    ActFrame(TOrgMaster *m, TMPage *p) : TMasterFrame(m, p)
    {
        frame = new TStage3_OrgAct(m->ui(), this);
        frame->layout()->setContentsMargins(0, 0, 0, 0);
        // Only a subdivision's page gets this header, which names the subdivision from the parent
        // page.
        if (p->kind == PageKind::SubdivAct)
            frame->setHeader(kStage4,
                             QStringLiteral("Используя кнопки \"Выбрать\" и \"Убрать\" сформируйте в правом поле "
                                            "список видов деятельности, характерных для подразделения (цеха) ") +
                                 p->parent->subdivRec.name);
        fLayout->addWidget(frame, 1);
        // On each change the page's full list is refilled with the chosen items first and the
        // unchosen after them, and then each chosen item is selected again, so the page ends with
        // the same chosen items as the widget.
        connect(frame, &TStage3_OrgAct::changed, this, [this] {
            if (fLoading)
                return;
            QStringList all, chosen;
            for (int i = 0; i < frame->lstAll->count(); ++i)
                all << frame->lstAll->item(i)->text();
            chosen = frame->getlstSelected();
            fPage->act.filllstAll(chosen + all);
            for (const QString &c : chosen)
                fPage->act.selectActivity(c);
            changed();
        });
    }
    void load() override
    {
        fLoading = true;
        // Both lists go in together and the chosen ones are selected afterwards, the same order
        // the change handler uses in the other direction.
        frame->filllstAll(fPage->act.lstAll() + fPage->act.getlstSelected());
        for (const QString &c : fPage->act.getlstSelected())
            frame->selectActivity(c);
        fLoading = false;
    }
    QWidget *firstField() const override
    {
        // The left list takes the focus with its first item chosen.
        if (frame->lstAll->count() > 0)
            frame->lstAll->setCurrentRow(0);
        return frame->lstAll;
    }
    TStage3_OrgAct *frame;
};

} // namespace

TMasterFrame *newActFrame(TOrgMaster *m, TMPage *p)
{
    return new ActFrame(m, p);
}
