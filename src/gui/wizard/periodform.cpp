/*
 * Window for the work periods of one employee: a grid of the stored periods, the fields of the
 * period being edited, and buttons to add, delete and close. Each edit in a control goes through
 * fieldChanged into TPeriodEditor, which holds the fields and the period list. showModel then
 * writes the editor's whole state back into the controls, with fShowing set so that the change
 * signals this fires are ignored. setControlEnabled follows every showModel and colours the
 * captions from the editor's validity. The caller fills the editor, then run() loads the
 * professions, calls the editor's show() and execs the window; done() asks the editor to close
 * first.
 */
#include "gui/wizard/periodform.h"

#include "gui/common/datefield.h"
#include "gui/common/entermovesfocus.h"
#include "gui/common/uppercasecombo.h"
#include "gui/wizard/wizardwidgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace WizardWidgets;

namespace {
// An editable box whose typed text is never added to its list; with upper set, keepUpperCase is
// applied to it.
QComboBox *choice(QWidget *parent, bool upper)
{
    auto *cb = new QComboBox(parent);
    cb->setEditable(true);
    cb->setInsertPolicy(QComboBox::NoInsert);
    if (upper)
        keepUpperCase(cb);
    return cb;
}

// Refills the box only when its list differs from items, so the same list on each showModel is not
// cleared and added again.
void setItems(QComboBox *cb, const QStringList &items)
{
    const QString text = cb->currentText();
    QStringList current;
    for (int i = 0; i < cb->count(); ++i)
        current << cb->itemText(i);
    if (current != items) {
        cb->clear();
        cb->addItems(items);
    }
    // The index goes to the item matching the old text, or -1 when no item matches; setEditText
    // then puts the text back, because a -1 index on an editable box would leave its edit empty.
    cb->setCurrentIndex(cb->findText(text));
    cb->setEditText(text);
}

} // namespace

TPeriodForm::TPeriodForm(Ui &ui, const PositionChoices &choices, QWidget *parent)
    : QDialog(parent), fEditor(ui, choices)
{
    setObjectName(QStringLiteral("TPeriodForm"));
    setWindowTitle(QStringLiteral("Периоды работы"));
    auto *layout = new QVBoxLayout(this);

    lEmpl = new QLabel(QStringLiteral("Данные о сотруднике"), this);
    QFont bold = lEmpl->font();
    bold.setBold(true);
    lEmpl->setFont(bold);
    layout->addWidget(lEmpl);

    auto *top = new QHBoxLayout;
    DBPeriodGrid = new QTableWidget(this);
    DBPeriodGrid->setColumnCount(3);
    DBPeriodGrid->setHorizontalHeaderLabels(
        {QStringLiteral("period_id"), QStringLiteral("Дата начала"), QStringLiteral("Дата окончания")});
    // Column 0 holds period_id but stays hidden; a click is handled by row number alone.
    DBPeriodGrid->setColumnHidden(0, true);
    DBPeriodGrid->setColumnWidth(1, 100);
    DBPeriodGrid->setColumnWidth(2, 110);
    DBPeriodGrid->verticalHeader()->hide();
    // The grid is read-only: a period's dates are changed through the fields below it.
    DBPeriodGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBPeriodGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBPeriodGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    DBPeriodGrid->setFixedWidth(240);
    DBPeriodGrid->setMinimumHeight(120);
    top->addWidget(DBPeriodGrid);
    auto *memoBox = new QVBoxLayout;
    memoBox->addWidget(new QLabel(QStringLiteral("Профессия по штатному расписанию"), this));
    DBMemo1 = new QPlainTextEdit(this);
    DBMemo1->setReadOnly(true);
    DBMemo1->setFocusPolicy(Qt::NoFocus);
    memoBox->addWidget(DBMemo1);
    top->addLayout(memoBox, 1);
    layout->addLayout(top);

    auto *g = new QGridLayout;
    int row = 0;
    // Adds a caption and its field to the next row of g; the caption takes the field's height, so
    // single-line captions line up with their fields.
    auto field = [&](QLabel *&label, const QString &text, QWidget *w) {
        label = new QLabel(text, this);
        label->setBuddy(w);
        label->setMinimumHeight(w->sizeHint().height());
        g->addWidget(label, row, 0, Qt::AlignTop);
        g->addWidget(withHint(w), row, 1);
        ++row;
    };
    fBegDate = new TDateField(this);
    field(lBegDate, QStringLiteral("Дата начала периода работы"), fBegDate);
    fEndDate = new TDateField(this);
    field(lEndDate, QStringLiteral("Дата окончания периода работы"), fEndDate);
    cbProf = choice(this, false);
    field(lProff, QStringLiteral("Профессия по штатному расписанию"), cbProf);
    fPost = new QLineEdit(this);
    // The post caption goes to a local, so setControlEnabled never marks it.
    QLabel *lPost = nullptr;
    field(lPost, QStringLiteral("Должность по трудовой книжке"), fPost);
    layout->addLayout(g);

    auto *gBasis = new QGroupBox(QStringLiteral("Основания льготы"), this);
    auto *gb = new QGridLayout(gBasis);
    lBasis = new QLabel(QStringLiteral("Укажите хотя бы одно основание льготы"), gBasis);
    gb->addWidget(lBasis, 0, 0, 1, 3);
    cbPosBasis1 = choice(gBasis, true);
    cbPosBasis2 = choice(gBasis, true);
    cbPosBasis3 = choice(gBasis, true);
    // All three basis boxes get the same list; cbPosList12 gets its items later, in showModel.
    for (QComboBox *cb : {cbPosBasis1, cbPosBasis2, cbPosBasis3})
        cb->addItems(choices.bases);
    gb->addWidget(cbPosBasis1, 1, 0);
    gb->addWidget(cbPosBasis2, 1, 1);
    gb->addWidget(cbPosBasis3, 1, 2);
    lPos12 = new QLabel(QStringLiteral("Позиция по спискам № 1,2"), gBasis);
    cbPosList12 = choice(gBasis, false);
    gb->addWidget(lPos12, 2, 0);
    gb->addWidget(cbPosList12, 2, 1, 1, 2);
    layout->addWidget(gBasis);

    auto *g2 = new QGridLayout;
    // field2 places rows in g2, so the counter starts again at 0.
    row = 0;
    auto field2 = [&](QLabel *&label, const QString &text, QWidget *w) {
        label = new QLabel(text, this);
        label->setBuddy(w);
        label->setMinimumHeight(w->sizeHint().height());
        g2->addWidget(label, row, 0, Qt::AlignTop);
        g2->addWidget(withHint(w), row, 1);
        ++row;
    };
    fRate = new QLineEdit(this);
    fRate->setMaximumWidth(110);
    field2(lRate, QStringLiteral("Доля ставки для педагогов и медиков"), fRate);
    fHours = new QLineEdit(this);
    fHours->setMaximumWidth(110);
    field2(lHours, QStringLiteral("Часы для выслуги лет"), fHours);
    // The stretch in an empty third column keeps the narrow rate and hours fields from widening.
    g2->setColumnStretch(2, 1);
    layout->addLayout(g2);
    new NumberKeys(fRate, false);
    new NumberKeys(fHours, false);

    auto *buttons = new QHBoxLayout;
    bDelPeriod = new QPushButton(QStringLiteral("Удалить период работы"), this);
    bAddPeriod = new QPushButton(QStringLiteral("Добавить период работы"), this);
    bClose = new QPushButton(QStringLiteral("Закрыть"), this);
    // No button becomes the dialog's default, so Enter is left to EnterMovesFocus.
    for (QPushButton *b : {bDelPeriod, bAddPeriod, bClose})
        b->setAutoDefault(false);
    buttons->addWidget(bDelPeriod);
    buttons->addStretch();
    buttons->addWidget(bAddPeriod);
    buttons->addWidget(bClose);
    layout->addLayout(buttons);

    auto *enter = new EnterMovesFocus(this);
    enter->shiftEnterPasses = true;
    enter->watch(this);
    (new MaskStartsAtFront(this))->watch(this);

    // textEdited fires only on typing, not on setText; the boxes' currentTextChanged also fires on
    // changes made in code, so fieldChanged checks fShowing.
    for (QLineEdit *e : {fBegDate, fEndDate, fPost, fRate, fHours})
        connect(e, &QLineEdit::textEdited, this, &TPeriodForm::fieldChanged);
    for (QComboBox *cb : {cbProf, cbPosBasis1, cbPosBasis2, cbPosBasis3, cbPosList12})
        connect(cb, &QComboBox::currentTextChanged, this, &TPeriodForm::fieldChanged);
    // A click loads the period of that row into the editor and its fields into the controls.
    connect(DBPeriodGrid, &QTableWidget::cellClicked, this, [this](int row) {
        if (fShowing)
            return;
        fEditor.selectPeriod(row);
        showModel();
    });
    connect(bAddPeriod, &QPushButton::clicked, this, [this] {
        // Focus goes to the start of the new period's begin date only when the editor added a
        // period.
        if (fEditor.addPeriod()) {
            showModel();
            fBegDate->setFocus();
            fBegDate->setCursorPosition(0);
        }
    });
    connect(bDelPeriod, &QPushButton::clicked, this, [this] {
        fEditor.deletePeriod();
        showModel();
    });
    // Close goes through done(), which lets the editor store or drop the current period.
    connect(bClose, &QPushButton::clicked, this, &QDialog::accept);
    resize(640, 620);
}

int TPeriodForm::run(const QString &employeeText)
{
    lEmpl->setText(employeeText);
    // clear() emits currentTextChanged; without fShowing fieldChanged would send an empty
    // profession to the editor.
    fShowing = true;
    cbProf->clear();
    cbProf->addItems(fEditor.professions());
    fShowing = false;
    fEditor.show();
    showModel();
    fBegDate->setFocus();
    return exec();
}

// When the profession text differs from the editor's, only setProfession is sent and the other
// controls are not read; the showModel that follows writes the editor's fields over them.
// Otherwise every typed field is sent, a basis only when it differs from the editor's, list12
// always.
void TPeriodForm::fieldChanged()
{
    if (fShowing)
        return;
    const QString prof = cbProf->currentText();
    if (prof != fEditor.fields().prof) {
        fEditor.setProfession(prof);
    } else {
        fEditor.setBegDate(fBegDate->text());
        fEditor.setEndDate(fEndDate->text());
        fEditor.setPost(fPost->text());
        fEditor.setRate(fRate->text());
        fEditor.setHours(fHours->text());
        const QComboBox *bases[] = {cbPosBasis1, cbPosBasis2, cbPosBasis3};
        for (int i = 0; i < 3; ++i)
            if (bases[i]->currentText() != fEditor.fields().basis[size_t(i)])
                fEditor.setBasis(i, bases[i]->currentText());
        fEditor.setList12(cbPosList12->currentText());
    }
    showModel();
}

void TPeriodForm::showModel()
{
    fShowing = true;
    const TPeriodEditor::Fields &f = fEditor.fields();
    const auto &periods = fEditor.periods();
    // The grid is rebuilt from the editor's list each time, with new items for every cell.
    DBPeriodGrid->setRowCount(int(periods.size()));
    for (int i = 0; i < periods.size(); ++i) {
        const QStringList cells{QString::number(periods[i].period_id), periods[i].period.fBeg, periods[i].period.fEnd};
        for (int c = 0; c < 3; ++c)
            DBPeriodGrid->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    // currentRow is -1 when no period is selected; then the grid selection is cleared and the memo
    // shows nothing.
    const int row = fEditor.currentRow();
    if (row >= 0)
        DBPeriodGrid->selectRow(row);
    else
        DBPeriodGrid->clearSelection();
    DBMemo1->setPlainText(row >= 0 ? periods[row].post_staff : QString());
    // setText only when the text differs, so the field being typed in keeps its cursor and is not
    // rewritten with its own value.
    auto keep = [](QLineEdit *e, const QString &text) {
        if (e->text() != text)
            e->setText(text);
    };
    keep(fBegDate, f.begDate);
    keep(fEndDate, f.endDate);
    keep(fPost, f.post);
    keep(fRate, f.rate);
    keep(fHours, f.hours);
    if (cbProf->currentText() != f.prof)
        setBoxText(cbProf, f.prof);
    QComboBox *bases[] = {cbPosBasis1, cbPosBasis2, cbPosBasis3};
    for (int i = 0; i < 3; ++i)
        if (bases[i]->currentText() != f.basis[size_t(i)])
            setBoxText(bases[i], f.basis[size_t(i)]);
    // The list codes are asked of the editor on every showModel; setItems keeps the code already
    // in the box.
    setItems(cbPosList12, fEditor.listCodeItems());
    if (cbPosList12->currentText() != f.list12)
        setBoxText(cbPosList12, f.list12);
    // Cleared before setControlEnabled, which changes only captions and buttons.
    fShowing = false;
    setControlEnabled();
}

void TPeriodForm::setControlEnabled()
{
    const TPeriodEditor::Validity v = fEditor.isPeriodValid();
    // The reason for a field, found by its key; an empty string when the editor gave none.
    auto why = [&v](const char *field) { return v.reasons.value(QLatin1String(field)); };
    // The choices say what they want by their red captions; typed values get the reason under them.
    markLabel(lProff, v.prof, why("prof"), false);
    markLabel(lBegDate, v.begDate, why("begDate"));
    markLabel(lEndDate, v.endDate, why("endDate"));
    markLabel(lBasis, v.basis, why("basis"), false);
    markLabel(lPos12, v.list12, why("list12"), false);
    markLabel(lRate, v.rate, why("rate"));
    markLabel(lHours, v.hours, why("hours"));
    // Add only when the editor finds the whole period valid; Delete only when a stored period is
    // selected.
    bAddPeriod->setEnabled(v.ok());
    bDelPeriod->setEnabled(fEditor.currPeriod_id != -1);
}

void TPeriodForm::done(int result)
{
    // Every way of closing stores the period being edited; an unfinished one is dropped only when
    // the user agrees.
    if (!fEditor.close())
        return;
    // A Rejected result, from Escape or the title-bar close, becomes Accepted, so exec() returns
    // Accepted for every close the editor allowed.
    QDialog::done(result == Rejected ? Accepted : result);
}
