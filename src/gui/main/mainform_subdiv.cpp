// The main window's commands that open the subdivision editor: a new subdivision, the chosen one
// (button, tool bar, double click, Enter in the table).

#include "gui/main/mainform.h"

#include "app/error.h"
#include "app/session.h"
#include "app/ui.h"
#include "gui/common/qtui.h"
#include "gui/editor/subdivisionform.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

namespace {

// Enter in the subdivision table opens the current subdivision.
class EnterOpens : public QObject {
public:
    // Parented to the main window, so the filter is deleted with it.
    EnterOpens(TMainForm *form) : QObject(form), fForm(form) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // Both the main Return key and the keypad Enter open the subdivision. The event is
            // consumed so the table does not also act on it; every other event passes on.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                fForm->bEditSubdivClick();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TMainForm *fForm;
};

} // namespace

void TMainForm::connectSubdivisionEditor()
{
    connect(bNewSubdiv, &QPushButton::clicked, this, &TMainForm::bNewSubdivClick);
    connect(bEditSubdiv, &QPushButton::clicked, this, &TMainForm::bEditSubdivClick);
    // The row and column of the double click are dropped; bEditSubdivClick reads the table's
    // current row itself.
    connect(DgSubdiv, &QTableWidget::cellDoubleClicked, this, [this] { bEditSubdivClick(); });
    DgSubdiv->installEventFilter(new EnterOpens(this));
}

bool TMainForm::prepareSubdivToOpen(int subdiv_id, int selectedEmpl_id, int selectedPeriod_id)
{
    // The editor is created on first use. When construction throws, subdivisionForm stays null, so
    // the next call tries again.
    if (!subdivisionForm) {
        try {
            subdivisionForm = new TSubdivisionForm(fUi, activityForm, this);
        } catch (const SomratError &e) {
            // The schema lacks a classifier the editor offers: the editor cannot work without it.
            fUi.error(e.message());
            return false;
        }
    }
    // Built from the controls, with the id from CurrentListId, so the editor sees the card as it
    // is shown, including unsaved edits.
    TTheList org = cardFromControls().getOrg();
    org.list_id = CurrentListId;
    EditorOptions options = EditorOptions::forList(org, subdiv_id, selectedEmpl_id, selectedPeriod_id);
    options.activityTypes = activityTypes;
    options.ClipBoard = &ClipBoard;
    options.defaultActivityText = fActivityType->text();
    subdivisionForm->prepare(std::move(org), options);
    return true;
}

void TMainForm::runSubdivisionEditor()
{
    // The current row is noted before the editor runs, so it can be restored if the saved
    // subdivision is not found.
    const int row = DgSubdiv->currentRow();
    int result = QDialog::Rejected;
    try {
        result = subdivisionForm->openModal();
    } catch (const SomratError &e) {
        fUi.error(e.message());
        return;
    }
    if (result == QDialog::Accepted) {
        refreshSubdivisions();
        // The saved subdivision stays chosen, a new one as well as one whose sort place changed.
        const int saved = subdivisionForm->editor().options().currSubdiv_id;
        int at = -1;
        // Looks up the saved subdivision's id in the rows refreshed just above; the first match
        // wins.
        for (int i = 0; i < fSubdivRows.size() && at < 0; ++i)
            if (fSubdivRows[i].subdiv_id == saved)
                at = i;
        // Otherwise the old row is clamped into range; for example, row 5 in a table of 3 rows
        // becomes row 2.
        if (at < 0 && DgSubdiv->rowCount() > 0)
            at = qBound(0, row, DgSubdiv->rowCount() - 1);
        if (at >= 0)
            DgSubdiv->setCurrentCell(at, 1);
    }
}

void TMainForm::bNewSubdivClick()
{
    // A new subdivision needs a stored list id, so the card is saved first once the user agrees.
    if (CurrentListId == -1) {
        if (!fUi.confirmOkCancel(QStringLiteral(
                "Перед добавлением первой записи о подразделении требуется выполнить сохранение. Сохранить?")))
            return;
        if (!saveCard())
            return;
    }
    // Switches to the second tab, where the subdivision table is.
    PcMain->setCurrentIndex(1);
    if (!prepareSubdivToOpen(-1, -1, -1))
        return;
    runSubdivisionEditor();
}

void TMainForm::bEditSubdivClick()
{
    if (!fUi.confirmYesNo(
            QStringLiteral("Вы уверены в корректности общих данных перечня, в частности выставленного отчетного "
                           "периода?"))) {
        // Answering No sends the user to the first tab to check the card, and nothing is opened.
        PcMain->setCurrentIndex(0);
        return;
    }
    const int row = DgSubdiv->currentRow();
    // Without a current row inside fSubdivRows nothing is opened.
    if (row < 0 || row >= fSubdivRows.size())
        return;
    if (!prepareSubdivToOpen(fSubdivRows[row].subdiv_id, -1, -1))
        return;
    runSubdivisionEditor();
}
