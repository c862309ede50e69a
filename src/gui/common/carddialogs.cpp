/*
 * Builds the card's dialogs: an official's name, post and telephone; a frame that moves activity
 * types between two lists; a dialog around that frame; and the chooser of a stored list. Each
 * dialog is filled, run with exec() and read back only when accepted. TOfficialForm and TOrgSelect
 * override accept() so the dialog stays open while the input is refused. The activity frame keeps
 * its state in TActivityChoice and rebuilds both list widgets from it after every change, then
 * emits changed().
 */
#include "common/carddialogs.h"

#include "app/ui.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Connecting to &QDialog::accept still calls a dialog's own override, because the slot is virtual;
// TOfficialForm relies on this to check its fields.
QDialogButtonBox *okCancel(QDialog *dlg)
{
    auto *box = new QDialogButtonBox(dlg);
    box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    box->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    QObject::connect(box, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
    return box;
}
} // namespace

TOfficialForm::TOfficialForm(Ui &ui, QWidget *parent) : QDialog(parent), fUi(ui)
{
    setObjectName(QStringLiteral("TOfficialForm"));
    setWindowTitle(QStringLiteral("Должностное лицо"));
    auto *form = new QFormLayout;
    fFIO = new QLineEdit(this);
    fPost = new QLineEdit(this);
    fPhone = new QLineEdit(this);
    form->addRow(QStringLiteral("ФИО"), fFIO);
    form->addRow(QStringLiteral("Должность"), fPost);
    form->addRow(QStringLiteral("Телефон"), fPhone);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancel(this));
    setMinimumWidth(420);
}

// The fields are refilled each time the form opens, so one form can serve every official in turn;
// official is written back only when exec() ends accepted.
bool TOfficialForm::edit(const QString &caption, TOfficial &official)
{
    setWindowTitle(caption);
    fFIO->setText(official.fio);
    fPost->setText(official.post);
    fPhone->setText(official.phone);
    fFIO->setFocus();
    if (exec() != QDialog::Accepted)
        return false;
    official.fio = fFIO->text();
    official.post = fPost->text();
    official.phone = fPhone->text();
    return true;
}

void TOfficialForm::accept()
{
    // officialAcceptance returns an empty string when the three values may be stored, otherwise
    // the reason, which is shown while the dialog stays open for correction.
    const QString refusal = officialAcceptance(fFIO->text(), fPost->text(), fPhone->text());
    if (!refusal.isEmpty()) {
        fUi.error(refusal);
        return;
    }
    QDialog::accept();
}

TStage3_OrgAct::TStage3_OrgAct(Ui &ui, QWidget *parent) : QWidget(parent), fUi(ui)
{
    setObjectName(QStringLiteral("TStage3_OrgAct"));
    auto *layout = new QVBoxLayout(this);
    fHeader = new QWidget(this);
    auto *hl = new QVBoxLayout(fHeader);
    // The header is a widget of its own, so setAddInfoVisible can hide the title and the
    // explanation together.
    auto *h1 = fTitle = new QLabel(QStringLiteral("Этап 3. Сбор данных о видах деятельности предприятия"), fHeader);
    QFont bold = h1->font();
    bold.setBold(true);
    h1->setFont(bold);
    auto *h2 = fText = new QLabel(QStringLiteral("Используя кнопки \"Выбрать\" и \"Убрать\" сформируйте в правом поле список "
                                         "видов деятельности, характерных для Вашего предприятия"),
                          fHeader);
    h2->setWordWrap(true);
    hl->addWidget(h1);
    hl->addWidget(h2);
    layout->addWidget(fHeader);

    auto *lists = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Возможные виды деятельности"), this));
    lstAll = new QListWidget(this);
    lstAll->setToolTip(QStringLiteral("Виды деятельности по классификатору"));
    left->addWidget(lstAll);
    auto *buttons = new QVBoxLayout;
    bSelect = new QPushButton(QStringLiteral("Выбрать"), this);
    bRemove = new QPushButton(QStringLiteral("Убрать"), this);
    buttons->addStretch();
    buttons->addWidget(bSelect);
    buttons->addWidget(bRemove);
    buttons->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Выбранные виды деятельности"), this));
    lstSelect = new QListWidget(this);
    right->addWidget(lstSelect);
    lists->addLayout(left, 1);
    lists->addLayout(buttons);
    lists->addLayout(right, 1);
    layout->addLayout(lists, 1);

    // Buttons, double clicks and, through eventFilter, Enter all take the same two paths, so every
    // way of moving a type behaves alike.
    connect(bSelect, &QPushButton::clicked, this, &TStage3_OrgAct::chooseSelected);
    connect(bRemove, &QPushButton::clicked, this, &TStage3_OrgAct::removeSelected);
    connect(lstAll, &QListWidget::itemDoubleClicked, this, &TStage3_OrgAct::chooseSelected);
    connect(lstSelect, &QListWidget::itemDoubleClicked, this, &TStage3_OrgAct::removeSelected);
    lstAll->installEventFilter(this);
    lstSelect->installEventFilter(this);
}

void TStage3_OrgAct::setAddInfoVisible(bool visible)
{
    fHeader->setVisible(visible);
}

void TStage3_OrgAct::setHeader(const QString &title, const QString &text)
{
    fTitle->setText(title);
    fText->setText(text);
}

// Each of these setters rebuilds both lists and emits changed(), so a caller that adds chosen
// types one by one gets one signal per type.
void TStage3_OrgAct::filllstAll(const QStringList &all)
{
    fChoice.filllstAll(all);
    refresh(nullptr, -1);
}

void TStage3_OrgAct::selectActivity(const QString &name)
{
    fChoice.selectActivity(name);
    refresh(nullptr, -1);
}

void TStage3_OrgAct::setNextButton(QPushButton *bNext)
{
    fNext = bNext;
    refresh(nullptr, -1);
}

void TStage3_OrgAct::chooseSelected()
{
    // The current row counts only while its item is also selected; otherwise -1 goes to fChoice,
    // which then decides what to report.
    const int row = lstAll->currentItem() && lstAll->currentItem()->isSelected() ? lstAll->currentRow() : -1;
    // A non-empty message means nothing moved; it is shown and the lists are left as they were.
    const QString msg = fChoice.choose(row);
    if (!msg.isEmpty()) {
        fUi.information(msg);
        return;
    }
    refresh(lstAll, row);
}

void TStage3_OrgAct::removeSelected()
{
    const int row = lstSelect->currentItem() && lstSelect->currentItem()->isSelected() ? lstSelect->currentRow() : -1;
    const QString msg = fChoice.remove(row);
    if (!msg.isEmpty()) {
        fUi.information(msg);
        return;
    }
    refresh(lstSelect, row);
}

// Both widgets are rebuilt from fChoice rather than patched, so after each change they show
// exactly its state.
void TStage3_OrgAct::refresh(QListWidget *keepSelection, int row)
{
    // Example of the row that is kept: removing the last of five chosen types, at row 4, leaves
    // four, and qMin(4, 3) selects the new last row. A row of -1 leaves no current row.
    lstAll->clear();
    lstAll->addItems(fChoice.lstAll());
    lstSelect->clear();
    lstSelect->addItems(fChoice.getlstSelected());
    // After a move the same index stays selected in the list that was used.
    if (keepSelection && keepSelection->count() > 0)
        keepSelection->setCurrentRow(qMin(row, keepSelection->count() - 1));
    // Without a next button, as in the stand-alone dialog, only changed() reports the new choice.
    if (fNext)
        fNext->setEnabled(!fChoice.getlstSelected().isEmpty());
    emit changed();
}

bool TStage3_OrgAct::eventFilter(QObject *watched, QEvent *event)
{
    // Enter on either list moves its current type, as the buttons do. Returning true stops the key
    // here, so neither the list nor the window around it acts on it as well.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == lstAll)
                chooseSelected();
            else if (watched == lstSelect)
                removeSelected();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

TActivitySelectForm::TActivitySelectForm(Ui &ui, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TActivitySelectForm"));
    setWindowTitle(QStringLiteral("Выбор видов деятельности"));
    auto *layout = new QVBoxLayout(this);
    frame = new TStage3_OrgAct(ui, this);
    frame->setAddInfoVisible(false);
    layout->addWidget(frame, 1);
    layout->addWidget(okCancel(this));
    resize(760, 460);
}

bool TActivitySelectForm::choose(const QStringList &all, QStringList &chosen, QString &chosenText)
{
    // The full list is loaded first. The previously chosen types are then selected into it one by
    // one, and each refresh emits changed().
    frame->filllstAll(all);
    for (const QString &c : chosen)
        frame->selectActivity(c);
    if (exec() != QDialog::Accepted)
        return false;
    chosen = frame->getlstSelected();
    chosenText = frame->getSelectedAsString();
    return true;
}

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
    rbName->setChecked(true);
    for (QRadioButton *rb : {rbRegNum, rbName, rbYear}) {
        header->addWidget(rb);
        // toggled fires for the button turned off as well as for the one turned on, so only the
        // one turned on reloads, once per switch.
        connect(rb, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                reload();
        });
    }
    header->addStretch();
    layout->addLayout(header);

    // Column 0 holds the list id and stays hidden. The visible columns are year, period,
    // registration number and name, filled in that order by reload().
    DBOrganization = new QTableWidget(this);
    DBOrganization->setColumnCount(5);
    DBOrganization->horizontalHeader()->hide();
    DBOrganization->verticalHeader()->hide();
    DBOrganization->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBOrganization->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBOrganization->setSelectionMode(QAbstractItemView::SingleSelection);
    DBOrganization->setColumnHidden(0, true);
    DBOrganization->horizontalHeader()->setStretchLastSection(true);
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
    // The checked radio button picks the order; when neither of the first two is checked it falls
    // back to ordering by name.
    const Queries::ListOrder order = rbRegNum->isChecked() ? Queries::ListOrder::ByRegnum
                                     : rbYear->isChecked() ? Queries::ListOrder::ByYear
                                                           : Queries::ListOrder::ByName;
    // fRows is kept so that accept() can map the table's current row back to its list_id; the
    // table rows are filled in the same order.
    fRows = Queries::lists(order);
    DBOrganization->clearContents();
    DBOrganization->setRowCount(int(fRows.size()));
    for (int i = 0; i < fRows.size(); ++i) {
        const auto &r = fRows[i];
        const QStringList cells{QString::number(r.list_id), QString::number(r.lstYear), r.periodText, r.regNum, r.name};
        for (int c = 0; c < cells.size(); ++c)
            DBOrganization->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    DBOrganization->setColumnHidden(0, true);
    DBOrganization->resizeColumnsToContents();
    // The first row is selected at once, so Выбрать works without a click. An empty table has
    // nothing selected, and accept() then refuses.
    if (!fRows.isEmpty())
        DBOrganization->selectRow(0);
}

void TOrgSelect::showEvent(QShowEvent *event)
{
    // Reset on each showing, so a dialog closed by Отмена reports -1 rather than an earlier
    // choice. The table is reloaded each time it is shown.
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
    // Refuses with a message and keeps the dialog open when no row is current and selected, or
    // when the row lies outside fRows.
    if (row < 0 || row >= fRows.size() || DBOrganization->selectedItems().isEmpty()) {
        fUi.information(QStringLiteral("Выберите предприятие для просмотра и редактирования!"));
        return;
    }
    list_id = fRows[row].list_id;
    QDialog::accept();
}
