/*
 * A dialog that chooses a stored list. Each time it is shown, list_id is reset to -1 and the rows
 * are read again in the order picked by the radio buttons. Accept takes the id from fRows for the
 * selected row and sets list_id. Callers read list_id after an Accepted result.
 */
#include "gui/main/orgselectform.h"

#include "app/ui.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

TOrgSelect::TOrgSelect(Ui &ui, QWidget *parent) : QDialog(parent), fUi(ui)
{
    setObjectName(QStringLiteral("TOrgSelect"));
    setWindowTitle(QStringLiteral("Выбор Перечня"));
    auto *layout = new QVBoxLayout(this);
    auto *header = new QHBoxLayout;
    header->addWidget(new QLabel(QStringLiteral("Сортировать по:"), this));
    rbRegNum = new QRadioButton(QStringLiteral("регистрационному номеру"), this);
    rbName = new QRadioButton(QStringLiteral("наименованию"), this);
    rbYear = new QRadioButton(QStringLiteral("отчетному году"), this);
    // Checked before the toggled handlers are connected, so construction does not read the lists.
    rbName->setChecked(true);
    for (QRadioButton *rb : {rbRegNum, rbName, rbYear}) {
        header->addWidget(rb);
        connect(rb, &QRadioButton::toggled, this, [this](bool on) {
            // Toggled fires both for the button losing its check and for the one gaining it;
            // reacting only to the gain reloads once per change.
            if (on)
                reload();
        });
    }
    header->addStretch();
    layout->addLayout(header);

    DBOrganization = new QTableWidget(this);
    // Five cells per row: id, year, period text, registration number and name. The id column is
    // hidden.
    DBOrganization->setColumnCount(5);
    DBOrganization->horizontalHeader()->hide();
    DBOrganization->verticalHeader()->hide();
    DBOrganization->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBOrganization->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBOrganization->setSelectionMode(QAbstractItemView::SingleSelection);
    DBOrganization->setColumnHidden(0, true);
    DBOrganization->horizontalHeader()->setStretchLastSection(true);
    // A double click goes through accept, so it gets the same selection check as the button.
    connect(DBOrganization, &QTableWidget::cellDoubleClicked, this, &TOrgSelect::accept);
    layout->addWidget(DBOrganization, 1);

    auto *box = new QDialogButtonBox(this);
    box->addButton(QStringLiteral("Выбрать"), QDialogButtonBox::AcceptRole);
    box->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    connect(box, &QDialogButtonBox::accepted, this, &TOrgSelect::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);
    resize(720, 420);
}

void TOrgSelect::reload()
{
    const Queries::ListOrder order = rbRegNum->isChecked() ? Queries::ListOrder::ByRegnum
                                     : rbYear->isChecked() ? Queries::ListOrder::ByYear
                                                           : Queries::ListOrder::ByName;
    fRows = Queries::lists(order);
    // The old items are cleared, and the row count is taken from the newly read fRows, so table
    // rows and fRows indexes match.
    DBOrganization->clearContents();
    DBOrganization->setRowCount(int(fRows.size()));
    for (int i = 0; i < fRows.size(); ++i) {
        const auto &r = fRows[i];
        const QStringList cells{QString::number(r.list_id), QString::number(r.lstYear), r.periodText, r.regNum, r.name};
        for (int c = 0; c < cells.size(); ++c)
            DBOrganization->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    // Hidden again after refilling, before the visible columns are sized to their contents.
    DBOrganization->setColumnHidden(0, true);
    DBOrganization->resizeColumnsToContents();
    // The first row is preselected, so Enter or the Choose button works at once.
    if (!fRows.isEmpty())
        DBOrganization->selectRow(0);
}

void TOrgSelect::showEvent(QShowEvent *event)
{
    // Reset on every show, so a cancelled dialog never leaves an earlier choice in list_id.
    list_id = -1;
    reload();
    QDialog::showEvent(event);
    // Centred on the screen: at start-up there is no main window to centre on yet.
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    // The arrows and Enter work on the lists at once.
    DBOrganization->setFocus();
}

void TOrgSelect::accept()
{
    const int row = DBOrganization->currentRow();
    // A current row alone is not enough; a row must also be selected.
    if (row < 0 || row >= fRows.size() || DBOrganization->selectedItems().isEmpty()) {
        fUi.information(QStringLiteral("Выберите предприятие для просмотра и редактирования!"));
        return;
    }
    list_id = fRows[row].list_id;
    QDialog::accept();
}
