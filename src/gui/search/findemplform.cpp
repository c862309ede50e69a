/*
 * The employee search window, built on TSearchFormBase. The fields for insurance number, surname,
 * name, patronymic, privilege basis and list code form a FindCriteria. search() runs the query on
 * the current stored list through runSearch and puts the rows into fRows, and findCell turns those
 * rows into table cells. The trimmed criteria of the last search are kept so that repeatSearch can
 * run them again. Row selection maps back to the sub, employee and period ids, and resultTable
 * returns the rows in the order the table shows them.
 */
#include "gui/search/findemplform.h"

#include "db/searchqueries.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QToolButton>

namespace {
// The column order must match findCell and resultTable.
const QStringList kFindHeaders{QStringLiteral("Подразделение"), QStringLiteral("Участок"),
                               QStringLiteral("Стр. номер"),     QStringLiteral("Фамилия"),
                               QStringLiteral("Имя"),            QStringLiteral("Отчество"),
                               QStringLiteral("Профессия"),      QStringLiteral("Основание"),
                               QStringLiteral("Список 1,2")};

// Columns outside 0..8 give an empty cell.
QString findCell(const FoundEmployee &r, int column)
{
    switch (column) {
    case 0: return r.name;
    case 1: return r.sName;
    case 2: return r.num;
    case 3: return r.fam;
    case 4: return r.nam;
    case 5: return r.ot;
    case 6: return r.post;
    case 7: return r.bases;
    case 8: return r.list12;
    default: return {};
    }
}

// Editable, so a value can also be typed that is not among the loaded choices.
QComboBox *choiceBox(QWidget *parent)
{
    auto *cb = new QComboBox(parent);
    cb->setEditable(true);
    // Enter runs the search; it must not add the typed text to the choices.
    cb->setInsertPolicy(QComboBox::NoInsert);
    cb->setMinimumWidth(220);
    return cb;
}
} // namespace

TFindEmplForm::TFindEmplForm(Ui &ui, QWidget *parent)
    : TSearchFormBase(ui, QStringLiteral("Поиск работника"), kFindHeaders, parent)
{
    setObjectName(QStringLiteral("TFindEmplForm"));
    fSNILS = new QLineEdit(this);
    fSNILS->setObjectName(QStringLiteral("fSNILS"));
    fSNILS->setToolTip(QStringLiteral("Введите страховой номер или его часть и нажмите Enter, чтобы начать поиск"));
    fFam = new QLineEdit(this);
    fFam->setObjectName(QStringLiteral("fFam"));
    fFam->setToolTip(QStringLiteral("Введите фамилию или ее часть и нажмите Enter, чтобы начать поиск"));
    fNam = new QLineEdit(this);
    fNam->setObjectName(QStringLiteral("fNam"));
    fNam->setToolTip(
        QStringLiteral("Введите имя или часть имени работника и нажмите Enter, чтобы начать поиск"));
    fOt = new QLineEdit(this);
    fOt->setObjectName(QStringLiteral("fOt"));
    fOt->setToolTip(QStringLiteral("Введите отчество или его часть и нажмите Enter, чтобы начать поиск"));
    cbBasis = choiceBox(this);
    cbBasis->setObjectName(QStringLiteral("cbBasis"));
    cbBasis->setToolTip(QStringLiteral("Выберите основание льготы, которое должно быть у работника"));
    cbList12 = choiceBox(this);
    cbList12->setObjectName(QStringLiteral("cbList12"));
    cbList12->setToolTip(QStringLiteral("Выберите код позиции по спискам 1,2"));
    for (QLineEdit *e : {fSNILS, fFam, fNam, fOt})
        e->setMinimumWidth(220);

    bClear = new QToolButton(this);
    bClear->setObjectName(QStringLiteral("bClear"));
    bClear->setIcon(QIcon::fromTheme(QStringLiteral("edit-clear"), style()->standardIcon(QStyle::SP_DialogResetButton)));
    bClear->setToolTip(QStringLiteral("Очистить форму поиска"));
    bFind = new QPushButton(QStringLiteral("Найти!"), this);
    bFind->setObjectName(QStringLiteral("bFind"));
    // Not an auto-default button: Enter in a field is handled by enterRunsSearch, not by the
    // dialog pressing this button.
    bFind->setAutoDefault(false);
    bFind->setToolTip(QStringLiteral("Начать поиск работника по заданным условиям поиска\n\rЕсли ни одного условия не "
                                     "задано, будет выведен список всех записей о работниках"));

    auto *grid = new QGridLayout;
    // The literals are UTF-8, hence fromUtf8.
    auto label = [this](const char *text) { return new QLabel(QString::fromUtf8(text), this); };
    auto *example = new QHBoxLayout;
    example->setSpacing(0);
    example->addWidget(label("например, 027-040-"));
    // The star is a separate label so that only it takes the red colour.
    auto *star = label("*");
    star->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    example->addWidget(star);
    example->addStretch();
    grid->addWidget(label("Страховой номер"), 0, 0);
    grid->addWidget(fSNILS, 0, 1);
    grid->addLayout(example, 0, 2);
    grid->addWidget(label("Фамилия"), 1, 0);
    grid->addWidget(fFam, 1, 1);
    grid->addWidget(label("Имя"), 2, 0);
    grid->addWidget(fNam, 2, 1);
    grid->addWidget(label("Отчество"), 3, 0);
    grid->addWidget(fOt, 3, 1);
    grid->addWidget(label("Основание льготы"), 0, 3);
    grid->addWidget(cbBasis, 0, 4);
    grid->addWidget(label("Код позиции по спискам №1,2"), 1, 3);
    grid->addWidget(cbList12, 1, 4);
    auto *actions = new QHBoxLayout;
    actions->addWidget(bClear);
    actions->addWidget(bFind);
    actions->addStretch();
    grid->addLayout(actions, 3, 3, 1, 2);
    // The empty fifth column takes all spare width, which keeps the fields at their minimum widths
    // on the left.
    grid->setColumnStretch(5, 1);
    setCriteria(grid);

    tResult->setColumnWidth(1, 53);
    tResult->setColumnWidth(2, 83);
    tResult->setColumnWidth(8, 110);

    // Both the editable combos and their inner line edits are listed, so Enter starts a search
    // whichever of them holds the focus.
    enterRunsSearch({fSNILS, fFam, fNam, fOt, cbBasis, cbList12, cbBasis->lineEdit(), cbList12->lineEdit()},
                    [this] { bFindClick(); });
    connect(bFind, &QPushButton::clicked, this, &TFindEmplForm::bFindClick);
    connect(bClear, &QToolButton::clicked, this, &TFindEmplForm::bClearClick);
}

void TFindEmplForm::setChoices(const QStringList &bases, const QStringList &list12)
{
    for (auto [cb, items] : {std::pair{cbBasis, &bases}, std::pair{cbList12, &list12}}) {
        cb->clear();
        cb->addItems(*items);
        // QComboBox selects the first item added to an empty list. Resetting the index and the
        // text leaves no basis or code preselected as a criterion.
        cb->setCurrentIndex(-1);
        cb->clearEditText();
    }
}

FindCriteria TFindEmplForm::criteria() const
{
    // For the editable combos, currentText is whatever is typed, not only a listed choice.
    return {fSNILS->text(), fFam->text(), fNam->text(), fOt->text(), cbBasis->currentText(), cbList12->currentText()};
}

void TFindEmplForm::showEvent(QShowEvent *event)
{
    TSearchFormBase::showEvent(event);
    fSNILS->setFocus();
}

void TFindEmplForm::bFindClick()
{
    search(criteria());
}

void TFindEmplForm::repeatSearch()
{
    search(fLastCriteria);
}

// Without a stored list the result is emptied, yet the criteria are still kept for repeatSearch.
// The shared list links the query, which gets copies of the list id and the criteria, to the
// completion, which moves the rows into fRows and shows them.
void TFindEmplForm::search(const FindCriteria &c)
{
    // No stored list: nothing to find.
    if (list_id < 0) {
        fRows.clear();
        fLastCriteria = c.trimmed();
        showResult(0, nullptr);
        return;
    }
    auto rows = std::make_shared<QList<FoundEmployee>>();
    runSearch([rows, listId = list_id, c](const QSqlDatabase &db) { *rows = SearchQueries::findEmployees(listId, c, db); },
              [this, rows, c] {
                  fRows = std::move(*rows);
                  fLastCriteria = c.trimmed();
                  showResult(int(fRows.size()), [this](int r, int col) { return findCell(fRows[r], col); });
              });
}

// Empties every criterion and the result, then returns the focus to the first field.
void TFindEmplForm::bClearClick()
{
    for (QLineEdit *e : {fSNILS, fFam, fNam, fOt})
        e->clear();
    for (QComboBox *cb : {cbBasis, cbList12}) {
        cb->setCurrentIndex(-1);
        cb->clearEditText();
    }
    clearRows();
    resetResult();
    fSNILS->setFocus();
}

// A row matches only when both the employee and the period ids match; -1 means none does.
int TFindEmplForm::lastOpenedRow() const
{
    for (int r = 0; r < fRows.size(); ++r)
        if (fRows[r].e_id == selectedEmpl && fRows[r].p_id == selectedPeriod)
            return r;
    return -1;
}

// An index outside fRows changes no selection and returns false.
bool TFindEmplForm::takeSelection(int row)
{
    if (row < 0 || row >= fRows.size())
        return false;
    selectedSub = fRows[row].s_id;
    selectedEmpl = fRows[row].e_id;
    selectedPeriod = fRows[row].p_id;
    return true;
}

// Rows follow tableOrder(), so any sorting shown on screen carries over; the fields are in
// kFindHeaders order.
QList<QStringList> TFindEmplForm::resultTable() const
{
    QList<QStringList> t;
    t.reserve(fRows.size());
    for (int i : tableOrder()) {
        const FoundEmployee &r = fRows[i];
        t.append({r.name, r.sName, r.num, r.fam, r.nam, r.ot, r.post, r.bases, r.list12});
    }
    return t;
}
