#include "search/topensform.h"

#include "app/ui.h"
#include "common/datefield.h"
#include "db/searchqueries.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace {
const QStringList kPensHeaders = SearchTexts::pensionHeaders();

QString pensCell(const PensionEmployee &r, int column)
{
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
    bFind = new QPushButton(QStringLiteral("Найти!"), this);
    bFind->setObjectName(QStringLiteral("bFind"));
    bFind->setAutoDefault(false);

    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Выходящие на пенсию в период с"), this));
    row->addWidget(fFormDate);
    row->addWidget(new QLabel(QStringLiteral("по"), this));
    row->addWidget(fToDate);
    row->addSpacing(12);
    row->addWidget(bFind);
    row->addStretch();
    setCriteria(row);

    tResult->setColumnWidth(0, 97);
    tResult->setColumnWidth(1, 63);
    tResult->setColumnWidth(2, 83);

    enterRunsSearch({fFormDate, fToDate}, [this] { bFindClick(); });
    connect(bFind, &QPushButton::clicked, this, &TToPensForm::bFindClick);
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
    search(fFormDate->date(), fToDate->date());
}

void TToPensForm::repeatSearch()
{
    search(fLastFrom, fLastTo);
}

void TToPensForm::search(const QDate &from, const QDate &to)
{
    if (list_id < 0) {
        fRows.clear();
        showResult(0, nullptr);
        return;
    }
    auto rows = std::make_shared<QList<PensionEmployee>>();
    runSearch([rows, listId = list_id, from, to](const QSqlDatabase &db) {
        *rows = SearchQueries::toPension(listId, from, to, db);
    },
              [this, rows, from, to] {
                  fRows = std::move(*rows);
                  fLastFrom = from;
                  fLastTo = to;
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
    for (int r = 0; r < fRows.size(); ++r)
        if (fRows[r].e_id == selectedEmpl)
            return r;
    return -1;
}

bool TToPensForm::takeSelection(int row)
{
    if (row < 0 || row >= fRows.size())
        return false;
    selectedSub = fRows[row].s_id;
    selectedEmpl = fRows[row].e_id;
    return true;
}

QList<QStringList> TToPensForm::resultTable() const
{
    QList<QStringList> t;
    t.reserve(fRows.size());
    for (int i : tableOrder())
        t.append(SearchTexts::pensionRow(fRows[i]));
    return t;
}
