/*
 * Builds the wizard frame that asks whether a subdivision's name list will be filled now. It has
 * one check box tied to the page's fillNameList flag. The check box writes the flag and reports
 * the change at once, except while load() sets it from the page.
 */
#include "gui/wizard/masterframe.h"
#include "gui/wizard/orgmaster.h"
#include "gui/wizard/wizardwidgets.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

using namespace WizardWidgets;

namespace {

class NameListFrame : public TMasterFrame {
public:
    NameListFrame(TOrgMaster *m, TMPage *p) : TMasterFrame(m, p)
    {
        // The title names the subdivision from the parent page and is read when the frame is made.
        addTitle(kStage4, QStringLiteral("Подразделение (цех) ") + p->parent->subdivRec.getName());
        auto *text = new QLabel(QStringLiteral("Поименный список содержит работников подразделения (цеха), занятых на "
                                               "льготных профессиях, с их периодами работы. Если поименный список "
                                               "сейчас не заполняется, снимите отметку: его можно будет заполнить "
                                               "позже в основном окне программы."),
                                this);
        text->setWordWrap(true);
        fLayout->addWidget(text);
        chFill = new QCheckBox(QStringLiteral("Для данного подразделения будет заполнен поименный список работников"),
                               this);
        chFill->setObjectName(QStringLiteral("chFillNameList"));
        fLayout->addWidget(chFill);
        fLayout->addStretch();
        // The flag is tested here as well as in changed(), so that load() does not write the
        // page's own value back into the page.
        connect(chFill, &QCheckBox::toggled, this, [this](bool on) {
            if (fLoading)
                return;
            fPage->fillNameList = on;
            changed();
        });
        finishControls();
    }
    void load() override
    {
        fLoading = true;
        chFill->setChecked(fPage->fillNameList);
        fLoading = false;
    }
    // The check box is the page's only field, so finishControls() also makes it the last one, and
    // Enter on it moves to "Дальше".
    QWidget *firstField() const override { return chFill; }
    QCheckBox *chFill;
};

} // namespace

TMasterFrame *newNameListFrame(TOrgMaster *m, TMPage *p)
{
    return new NameListFrame(m, p);
}
