#include "app/settings.h"
#include "db/cardstore.h"
#include "gui/main/mainform.h"
#include "gui/reports/reportpreview.h"

#include <QApplication>

// Each print command builds the list from the card, prepares its report afresh and shows the
// preview; closing the preview frees everything, so the next command starts from the data as
// they are then.
namespace {
void printFromCard(QWidget *parent, Ui &ui, const TTheList &org,
                   const std::function<void(TReportManager &, const TTheList &, Progress &)> &prepare)
{
    runReport(parent, ui, [&](TReportManager &report, Progress &progress) { prepare(report, org, progress); });
}
} // namespace

void TMainForm::miPrintListClick()
{
    printFromCard(this, fUi, cardFromControls().getOrg(), [](TReportManager &r, const TTheList &org, Progress &p) {
        r.prepareListReport(org, Settings::getSubPrintListOrder(), p);
    });
}

void TMainForm::miPrintNameListClick()
{
    printFromCard(this, fUi, cardFromControls().getOrg(), [](TReportManager &r, const TTheList &org, Progress &p) {
        r.prepareNameListReport(org, Settings::getSubPrintListOrder(), Settings::getEmplPrintListOrder(), p);
    });
}

void TMainForm::miPrintReportClick()
{
    printFromCard(this, fUi, cardFromControls().getOrg(),
                  [](TReportManager &r, const TTheList &org, Progress &p) { r.prepareStatReport(org, p); });
}

void TMainForm::miPrintNameListReportClick()
{
    printFromCard(this, fUi, cardFromControls().getOrg(),
                  [](TReportManager &r, const TTheList &org, Progress &p) { r.prepareStatNameListReport(org, p); });
}

void TMainForm::printStoredList(int listId)
{
    TListCard card;
    if (!loadCard(listId, card))
        return;
    // Called from the wizard: the preview goes over the window the user is in.
    QWidget *parent = QApplication::activeWindow() ? QApplication::activeWindow() : this;
    printFromCard(parent, fUi, card.getOrg(), [](TReportManager &r, const TTheList &org, Progress &p) {
        r.prepareListReport(org, Settings::getSubPrintListOrder(), p);
    });
}
