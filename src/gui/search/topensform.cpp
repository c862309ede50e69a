/*
 * Finds the employees of list list_id whose pension date, typed in the list or computed, falls in
 * a date range, and shows them in the base form's result table. The find button, or Enter in a
 * date field, checks both dates and then calls search. search runs PensionList::find through
 * runSearch and, when it completes, stores the rows and the criteria it used. repeatSearch and
 * personRightClosed reuse those criteria. Cells, marks and the exported table all read fRows,
 * while takeSelection and lastOpenedRow link a row to selectedSub and selectedEmpl.
 */
#include "gui/search/topensform.h"

#include "app/ui.h"
#include "gui/common/datefield.h"
#include "gui/search/searchresultmodel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace {
const QStringList kPensHeaders = SearchTexts::pensionHeaders();

// Maps a result column to a field of the employee; a column outside 0–13 gives an empty text.
QString pensCell(const PensionRightRow &row, int column)
{
    const PensionEmployee &r = row.employee;
    switch (column) {
    case 0: return r.name;
    case 1: return r.sName;
    case 2: return r.num;
    case 3: return r.fam;
    case 4: return r.nam;
    case 5: return r.ot;
    case 6: return r.pens;
    case 7: return r.birth;
    case 8: return r.age;
    case 9: return r.posts;
    case 10: return r.bases;
    case 11: return r.right;
    case 12: return r.grant;
    case 13: return r.point;
    default: return {};
    }
}
} // namespace

TToPensForm::TToPensForm(Ui &ui, QWidget *parent)
    : TSearchFormBase(ui, QStringLiteral("Список лиц, выходящих на пенсию"), kPensHeaders, parent)
{
    setObjectName(QStringLiteral("TToPensForm"));
    auto dateBox = [this](const QDate &d, const char *name) {
        auto *e = new TDateField(d, this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    const QDate today = QDate::currentDate();
    fFormDate = dateBox(today, "fFormDate");
    fToDate = dateBox(QDate(today.year(), 12, 31), "fToDate");
    cbBy = new QComboBox(this);
    cbBy->setObjectName(QStringLiteral("cbBy"));
    // Item 0 stands for the date typed in the list and item 1 for the computed date; bFindClick
    // relies on this order.
    cbBy->addItems({QStringLiteral("по дате, указанной в списке"), QStringLiteral("по расчетной дате права")});
    chForecast = new QCheckBox(QStringLiteral("прогноз при продолжении работы в тех же условиях"), this);
    chForecast->setObjectName(QStringLiteral("chForecast"));
    chForecast->setChecked(true);
    bFind = new QPushButton(QStringLiteral("Найти!"), this);
    bFind->setObjectName(QStringLiteral("bFind"));
    bFind->setAutoDefault(false);

    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Выходящие на пенсию в период с"), this));
    row->addWidget(fFormDate);
    row->addWidget(new QLabel(QStringLiteral("по"), this));
    row->addWidget(fToDate);
    row->addWidget(cbBy);
    row->addWidget(chForecast);
    row->addSpacing(12);
    row->addWidget(bFind);
    row->addStretch();
    setCriteria(row);

    tResult->setColumnWidth(0, 97);
    tResult->setColumnWidth(1, 63);
    tResult->setColumnWidth(2, 83);

    enterRunsSearch({fFormDate, fToDate}, [this] { bFindClick(); });
    connect(bFind, &QPushButton::clicked, this, &TToPensForm::bFindClick);
    // Marks rows whose typed pension date differs from the computed one. The bounds check keeps
    // the model from reading past fRows when it asks about a row that fRows no longer holds.
    fModel->setMarks([this](int r) { return r >= 0 && r < fRows.size() && fRows[r].employee.differs; },
                     QStringLiteral("Дата выхода на пенсию, указанная в списке, отличается от расчетной"));
    resetResult();
}

void TToPensForm::bFindClick()
{
    // A search over a date half typed would find nothing and say nothing about why.
    for (TDateField *f : {fFormDate, fToDate}) {
        if (!f->date().isValid()) {
            fUi.error(QStringLiteral("Неверная дата: ") + f->text());
            f->setFocus();
            return;
        }
    }
    search(fFormDate->date(), fToDate->date(),
           cbBy->currentIndex() == 1 ? PensionList::By::Computed : PensionList::By::Typed, chForecast->isChecked());
}

void TToPensForm::repeatSearch()
{
    // Uses the criteria of the last completed search, not what the fields show now, so a refresh
    // keeps the conditions of the result on screen.
    search(fLastFrom, fLastTo, fLastBy, fLastForecast);
}

void TToPensForm::personRightClosed()
{
    // A card or an earlier period changed there changes the computed dates.
    if (!fRows.isEmpty())
        repeatSearch();
}

void TToPensForm::search(const QDate &from, const QDate &to, PensionList::By by, bool forecast)
{
    // A negative list_id gives an empty result at once, without a query.
    if (list_id < 0) {
        fRows.clear();
        showResult(0, nullptr);
        return;
    }
    // The query lambda fills this shared list and the completion lambda moves it into fRows. Both
    // hold the same pointer, so the rows pass from one to the other and fRows is untouched until
    // the search ends.
    auto rows = std::make_shared<QList<PensionRightRow>>();
    runSearch([rows, listId = list_id, from, to, by,
               forecast](const QSqlDatabase &db) { *rows = PensionList::find(listId, from, to, by, forecast, db); },
              [this, rows, from, to, by, forecast] {
                  fRows = std::move(*rows);
                  // The criteria are stored only on completion, so from(), to(), condition() and
                  // repeatSearch follow the last completed search rather than one still pending.
                  fLastFrom = from;
                  fLastTo = to;
                  fLastBy = by;
                  fLastForecast = forecast;
                  // The cell function reads fRows by result row; the model does the sorting and
                  // maps its table rows to these indices.
                  showResult(int(fRows.size()), [this](int r, int col) { return pensCell(fRows[r], col); });
              });
}

void TToPensForm::showEvent(QShowEvent *event)
{
    TSearchFormBase::showEvent(event);
    fFormDate->setFocus();
}

int TToPensForm::lastOpenedRow() const
{
    // Scans linearly for the first row of the employee last selected; returns -1 when that
    // employee is no longer in the result.
    for (int r = 0; r < fRows.size(); ++r)
        if (fRows[r].employee.e_id == selectedEmpl)
            return r;
    return -1;
}

bool TToPensForm::takeSelection(int row)
{
    if (row < 0 || row >= fRows.size())
        return false;
    selectedSub = fRows[row].employee.s_id;
    selectedEmpl = fRows[row].employee.e_id;
    return true;
}

QList<QStringList> TToPensForm::resultTable() const
{
    QList<QStringList> t;
    t.reserve(fRows.size());
    // Rows go out in the sequence of fRows indices that tableOrder gives, not in fRows' own order.
    for (int i : tableOrder())
        t.append(SearchTexts::pensionRow(fRows[i].employee));
    return t;
}
