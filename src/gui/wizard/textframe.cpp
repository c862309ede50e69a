/*
 * Builds a wizard page that shows only a given title and text, with a stretch below them. It holds
 * no fields, so load does nothing.
 */
#include "gui/wizard/masterframe.h"
#include "gui/wizard/orgmaster.h"
#include "gui/wizard/wizardwidgets.h"

#include <QVBoxLayout>

using namespace WizardWidgets;

namespace {

class TextFrame : public TMasterFrame {
public:
    TextFrame(TOrgMaster *m, TMPage *p, const QString &title, const QString &text) : TMasterFrame(m, p)
    {
        addTitle(title, text);
        fLayout->addStretch();
    }
    void load() override {}
};

} // namespace

TMasterFrame *newTextFrame(TOrgMaster *m, TMPage *p, const QString &title, const QString &text)
{
    return new TextFrame(m, p, title, text);
}
