// The main window's search commands: the employee search and the retirement list, and the editor
// opened on the employee chosen in either.

#include "gui/main/mainform.h"

#include "app/error.h"
#include "app/session.h"
#include "app/ui.h"
#include "editor/classifiers.h"
#include "gui/common/qtui.h"
#include "gui/reports/reportpreview.h"
#include "gui/search/findemplform.h"
#include "gui/search/topensform.h"
#include "model/periods.h"
#include "pension/pensionreport.h"

#include <QComboBox>
#include <QLineEdit>

namespace {
// The report reads a result table as the window's grid: its first row is the header.
QList<QStringList> withHeaderRow(QList<QStringList> rows)
{
    rows.prepend(QStringList());
    return rows;
}
} // namespace

bool TMainForm::showSearchForm(TSearchFormBase &form)
{
    form.list_id = CurrentListId;
    form.orgName = eName->text();
    form.orgNum = fRegNum->text();
    form.year = fYear->text();
    form.period = PeriodCodeByIndex(cbPeriod->currentIndex());
    return form.exec() == QDialog::Accepted;
}

void TMainForm::openEditorOnEmployee(int subdiv_id, int empl_id, int period_id)
{
    if (!prepareSubdivToOpen(subdiv_id, empl_id, period_id))
        return;
    runSubdivisionEditor();
}

void TMainForm::miFindEmplClick()
{
    if (!findEmplForm) {
        findEmplForm = new TFindEmplForm(fUi, this);
        // The choices are the codes the editor offers; without the classifiers the boxes stay free
        // text (the editor itself tells about a schema that lacks them).
        try {
            const EditorClassifiers &c = EditorClassifiers::shared();
            findEmplForm->setChoices(c.bases, c.list12);
        } catch (const SomratError &) {
        }
        findEmplForm->printReport = [this](TSearchFormBase &f) {
            auto &form = static_cast<TFindEmplForm &>(f);
            runReport(&form, fUi, [&form](TReportManager &r, Progress &p) {
                r.prepareFindEmplReport(form.orgName, form.orgNum, form.year, form.condition(),
                                        withHeaderRow(form.resultTable()), p);
            });
        };
    }
    if (showSearchForm(*findEmplForm))
        openEditorOnEmployee(findEmplForm->selectedSub, findEmplForm->selectedEmpl, findEmplForm->selectedPeriod);
}

void TMainForm::miToPensClick()
{
    if (!toPensForm) {
        toPensForm = new TToPensForm(fUi, this);
        toPensForm->printReport = [this](TSearchFormBase &f) {
            auto &form = static_cast<TToPensForm &>(f);
            runReport(&form, fUi, [&form](TReportManager &r, Progress &p) {
                // Found by the computed date: the report grouped by the point of the law.
                if (form.byComputed())
                    PensionReport::prepare(r, form.orgName, form.orgNum, form.year, form.from(), form.to(),
                                           form.forecast(), form.result(), p);
                else
                    r.prepareFindToPensReport(form.orgName, form.orgNum, form.year, form.condition(),
                                              withHeaderRow(form.resultTable()), p);
            });
        };
    }
    if (showSearchForm(*toPensForm))
        openEditorOnEmployee(toPensForm->selectedSub, toPensForm->selectedEmpl, -1);
}
