/*
 * Builds the wizard page of the printing stage: a title telling how to print from the main window
 * and, when the master's printList is set, a button that prints the organization's list. The page
 * holds no fields, so load has nothing to refresh.
 */
#include "gui/wizard/masterframe.h"
#include "gui/wizard/orgmaster.h"
#include "gui/wizard/wizardwidgets.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace WizardWidgets;

namespace {

class PrintFrame : public TMasterFrame {
public:
    PrintFrame(TOrgMaster *m, TMPage *p) : TMasterFrame(m, p)
    {
        addTitle(QStringLiteral("Этап 5. Печать Перечня"),
                 QStringLiteral("Введенный Перечень можно напечатать из основного окна программы: меню «Печать», "
                                "команда «Печатать Перечень» (Ctrl+P) или кнопка «Печатать Перечень» на панели "
                                "инструментов. Там же печатаются поименный список и отчеты."));
        // Without the master's printList the page shows only its text.
        if (m->printList) {
            auto *b = new QPushButton(QStringLiteral("Печатать Перечень"), this);
            b->setObjectName(QStringLiteral("bPrintList"));
            fLayout->addWidget(b, 0, Qt::AlignLeft);
            connect(b, &QPushButton::clicked, this, [this] {
                // A list_id of -1 is skipped, so the click then prints nothing.
                if (fModel.org.list_id != -1)
                    fMaster->printList(fModel.org.list_id);
            });
        }
        // The stretch keeps the title and button at the top of the page.
        fLayout->addStretch();
    }
    void load() override {}
};

} // namespace

TMasterFrame *newPrintFrame(TOrgMaster *m, TMPage *p)
{
    return new PrintFrame(m, p);
}
