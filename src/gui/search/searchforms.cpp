/*
 * Holds the result table model, the shared base of the search dialogs, and two concrete windows:
 * the employee search and the list of people retiring within a date range. TSearchResultModel
 * serves cells from a function over result rows and keeps a separate sort order, mapping between
 * table rows and result rows so that selecting, opening and copying all survive sorting. Each
 * concrete form builds its criteria and runs its query through runSearch on a worker thread. It
 * then stores the rows in fRows and passes showResult a cell function, findCell or pensCell, that
 * reads fRows. takeSelection, lastOpenedRow and repeatSearch let the base reopen the window on the
 * last search with the opened row chosen again.
 */
#include "search/searchforms.h"

#include <optional>

#include "app/error.h"
#include "app/ui.h"
#include "db/database.h"
#include "db/searchqueries.h"
#include "model/resulttable.h"
#include "tables/tableworkbook.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The tooltip line added to Печать while no printReport is set.
const QString kNotYet = QStringLiteral("Команда станет доступна в одной из следующих версий программы");
}

// ---------------------------------------------------------------------------------------------------
// The result table

TSearchResultModel::TSearchResultModel(const QStringList &headers, QObject *parent)
    : QAbstractTableModel(parent), fHeaders(headers)
{
}

// A count of 0 drops the cell function, so data() and applySort never call it on an empty result.
// The sort order is rebuilt inside the reset, so the view sees rows and order change together.
void TSearchResultModel::setRows(int count, std::function<QString(int, int)> cell)
{
    beginResetModel();
    fCount = count;
    fCell = count > 0 ? std::move(cell) : nullptr;
    applySort();
    endResetModel();
}

// Sorting moves rows, so each persistent index, such as the view's current and selected cells, is
// first noted by its result row and afterwards moved to the table row where that result row now
// stands. An index on the blank placeholder row, where resultRow gives -1, stays where it was.
void TSearchResultModel::sort(int column, Qt::SortOrder order)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QList<int> kept; // the result rows the persistent indexes stand on
    for (const QModelIndex &i : before)
        kept.append(resultRow(i.row()));
    // Kept so that a later setRows sorts a new result by the same column and direction.
    fSortColumn = column;
    fSortOrder = order;
    applySort();
    QModelIndexList after;
    for (int k = 0; k < before.size(); ++k)
        after.append(kept[k] < 0 ? before[k] : index(tableRow(kept[k]), before[k].column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// An empty fOrder means result order. That is kept for column -1 (no sort chosen yet), for a
// column past the headers, or when there is no cell function. Otherwise ResultTable::sortedRows
// orders the fCount rows by their texts in that column.
void TSearchResultModel::applySort()
{
    fOrder.clear();
    if (fSortColumn < 0 || fSortColumn >= fHeaders.size() || !fCell)
        return;
    const int column = fSortColumn;
    fOrder = ResultTable::sortedRows(
        fCount, [this, column](int r) { return fCell(r, column); }, fSortOrder == Qt::AscendingOrder);
}

// Maps a table row to a result row: with fOrder = {2, 0, 1}, table row 0 shows result row 2. A row
// out of range, including the placeholder row, gives -1.
int TSearchResultModel::resultRow(int tableRow) const
{
    if (tableRow < 0 || tableRow >= fCount)
        return -1;
    return fOrder.isEmpty() ? tableRow : fOrder[tableRow];
}

// The reverse of resultRow, by a linear search of fOrder: with fOrder = {2, 0, 1}, result row 0 is
// at table row 1.
int TSearchResultModel::tableRow(int resultRow) const
{
    if (resultRow < 0 || resultRow >= fCount)
        return -1;
    return fOrder.isEmpty() ? resultRow : int(fOrder.indexOf(resultRow));
}

// Takes a table row; the cells of a row outside the result are empty strings.
QStringList TSearchResultModel::rowTexts(int tableRow) const
{
    QStringList out;
    const int r = resultRow(tableRow);
    for (int c = 0; c < fHeaders.size(); ++c)
        out.append(r >= 0 ? fCell(r, c) : QString());
    return out;
}

// Never fewer than one row, so an empty result still shows a blank line under the headers, which
// saveXlsx and copySelection have to leave out.
int TSearchResultModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : qMax(1, fCount);
}

int TSearchResultModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(fHeaders.size());
}

// The same text serves as the tooltip, which shows in full a text cut by a narrow column. The row
// is read through resultRow, so the view always sees the sorted order.
QVariant TSearchResultModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    if (!index.isValid() || index.row() >= fCount || !fCell)
        return {};
    return fCell(resultRow(index.row()), index.column());
}

QVariant TSearchResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return fHeaders.value(section);
    return {};
}

// ---------------------------------------------------------------------------------------------------
// What both windows share

TSearchFormBase::TSearchFormBase(Ui &ui, const QString &title, const QStringList &headers, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint),
      fUi(ui)
{
    setWindowTitle(title);
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    fCriteriaPlace = new QVBoxLayout;
    layout->addLayout(fCriteriaPlace);

    auto *caption = new QLabel(QStringLiteral("Результаты поиска"), this);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    layout->addWidget(caption);
    lResult = new QLabel(this);
    lResult->setObjectName(QStringLiteral("lResult"));
    layout->addWidget(lResult);

    fModel = new TSearchResultModel(headers, this);
    tResult = new QTableView(this);
    tResult->setObjectName(QStringLiteral("tResult"));
    tResult->setModel(fModel);
    tResult->setSelectionBehavior(QAbstractItemView::SelectRows);
    tResult->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A click on a column's header sorts by it, another click the other way round; the rows come
    // as found until then.
    tResult->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // With the indicator at -1, enabling sorting calls sort(-1, …), which leaves fOrder empty.
    tResult->setSortingEnabled(true);
    tResult->horizontalHeader()->setSortIndicatorClearable(false);
    tResult->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tResult->setWordWrap(false);
    tResult->verticalHeader()->hide();
    // Every row one line high: a result of hundreds of thousands of rows is never measured row by row.
    tResult->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tResult->verticalHeader()->setDefaultSectionSize(tResult->fontMetrics().height() + 6);
    tResult->horizontalHeader()->setStretchLastSection(true);
    tResult->horizontalHeader()->setDefaultSectionSize(110);
    tResult->horizontalHeader()->setHighlightSections(false);
    layout->addWidget(tResult, 1);

    auto *buttons = new QHBoxLayout;
    bPrint = new QPushButton(QStringLiteral("Печать"), this);
    bPrint->setToolTip(QStringLiteral("Напечатать результаты поиска"));
    bSaveXlsx = new QPushButton(QStringLiteral("В Excel..."), this);
    bSaveXlsx->setObjectName(QStringLiteral("bSaveXlsx"));
    bSaveXlsx->setToolTip(QStringLiteral("Сохранить найденных работников в файл Excel"));
    connect(bSaveXlsx, &QPushButton::clicked, this, &TSearchFormBase::saveXlsx);
    bToSubdiv = new QPushButton(QStringLiteral("Перейти к подразделению"), this);
    bToSubdiv->setObjectName(QStringLiteral("bToSubdiv"));
    bToSubdiv->setToolTip(QStringLiteral("Открыть окно подразделения для данного работника"));
    bToSubdiv->setEnabled(false);
    bClose = new QPushButton(QStringLiteral("Закрыть"), this);
    for (QPushButton *b : {bPrint, bToSubdiv, bClose}) {
        // Enter belongs to the criteria: it runs the search, it never presses one of these.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    buttons->addWidget(bPrint);
    buttons->addWidget(bSaveXlsx);
    buttons->addStretch();
    buttons->addWidget(bToSubdiv);
    buttons->addWidget(bClose);
    layout->addLayout(buttons);

    // An action without text: it only carries the Ctrl+C shortcut, active while the table has
    // focus.
    auto *copy = new QAction(tResult);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    tResult->addAction(copy);
    connect(copy, &QAction::triggered, this, &TSearchFormBase::copySelection);

    connect(bToSubdiv, &QPushButton::clicked, this, &TSearchFormBase::openCurrent);
    connect(tResult, &QTableView::doubleClicked, this, &TSearchFormBase::openCurrent);
    connect(bClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(bPrint, &QPushButton::clicked, this, [this] {
        // Nothing to print without a result.
        if (fModel->resultRows() > 0 && printReport)
            printReport(*this);
    });

    // Most of the screen: the result has many columns of long names.
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                          : QRect(0, 0, 1366, 768);
    resize(qMin(1200, screen.width() - 40), qMin(700, screen.height() - 60));
}

TSearchFormBase::~TSearchFormBase()
{
    // A search still running reads from its own connection: it is let finish before the window goes.
    ++fGeneration;
    // Waiting here keeps any worker from still running when its QThread child object is deleted
    // with the window.
    for (QThread *t : fThreads)
        t->wait();
}

void TSearchFormBase::runSearch(std::function<void(const QSqlDatabase &)> work, std::function<void()> done)
{
    // The finished handler compares its captured number with fGeneration; a newer search or done()
    // raises it, and the older result is then dropped.
    const int generation = ++fGeneration;
    auto error = std::make_shared<QString>();
    const TListDBModule *module = TListDBModule::instance();
    const DbTarget target = module ? module->target() : DbTarget();
    // The worker owns copies of the query function, of the file path read in this thread and of
    // the target; only the error string is shared.
    QThread *t = QThread::create([work = std::move(work), error, path = databaseFilePath(), target] {
        try {
            // Each search opens its own connection inside the worker, because a Qt SQL connection
            // belongs to the thread that made it.
            std::optional<DbFileConnection> connection;
            if (target.isServer())
                connection.emplace(target);
            else
                connection.emplace(path, true);
            // A SomratError's message or a std::exception's text becomes the error, which the
            // window reports after the thread finished.
            work(connection->db());
        } catch (const SomratError &e) {
            *error = e.message();
        } catch (const std::exception &e) {
            *error = QString::fromLocal8Bit(e.what());
        }
    });
    t->setParent(this);
    fThreads.append(t);
    // Queued into the window's thread, which owns this context object. The thread is removed from
    // fThreads and scheduled for deletion whatever the generation.
    connect(t, &QThread::finished, this, [this, t, generation, error, done = std::move(done)] {
        fThreads.removeOne(t);
        t->deleteLater();
        if (generation != fGeneration)
            return;
        setSearching(false);
        if (error->isEmpty())
            done();
        else
            searchFailed(QStringLiteral("Поиск не выполнен: ") + *error);
    });
    // Called before start, so the old rows are gone and the busy text shows before any worker can
    // finish.
    setSearching(true);
    t->start();
}

void TSearchFormBase::setSearching(bool on)
{
    fSearching = on;
    if (on) {
        clearRows();
        fModel->setRows(0, nullptr);
        lResult->setStyleSheet(QString());
        lResult->setText(QStringLiteral("Идет поиск..."));
        bToSubdiv->setEnabled(false);
        setCursor(Qt::BusyCursor);
    } else {
        unsetCursor();
    }
}

// Without this, a search still running at the close would fill the table of a hidden window when
// it ends.
void TSearchFormBase::done(int result)
{
    // A search still running when the window closes is forgotten.
    if (fSearching) {
        ++fGeneration;
        setSearching(false);
    }
    QDialog::done(result);
}

void TSearchFormBase::setCriteria(QLayout *criteria)
{
    fCriteriaPlace->addLayout(criteria);
}

void TSearchFormBase::showEvent(QShowEvent *event)
{
    // A repeated search needs an opened row and the same open list; a negative list_id never
    // repeats.
    const bool reopen = fReopen && fResultListId == list_id && list_id >= 0;
    fReopen = false;
    if (reopen) {
        fChooseAgain = true;
        repeatSearch();
    } else {
        clearRows();
        resetResult();
    }
    bPrint->setEnabled(bool(printReport));
    bPrint->setToolTip(printReport ? QStringLiteral("Напечатать результаты поиска")
                                   : QStringLiteral("Напечатать результаты поиска\n") + kNotYet);
    QDialog::showEvent(event);
}

void TSearchFormBase::resetResult()
{
    fModel->setRows(0, nullptr);
    lResult->clear();
    bToSubdiv->setEnabled(false);
}

void TSearchFormBase::showResult(int count, std::function<QString(int, int)> cell)
{
    // Noted for showEvent: only a result of the list now open is repeated.
    fResultListId = list_id;
    fModel->setRows(count, std::move(cell));
    if (count > 0) {
        lResult->setStyleSheet(QString());
        lResult->setText(SearchTexts::foundText(count));
        fitColumns();
        tResult->selectRow(0);
        tResult->scrollToTop();
        // Only after a reopening: the row opened last replaces the first row as the selection.
        if (fChooseAgain)
            chooseLastOpened();
    } else {
        lResult->setStyleSheet(QStringLiteral("color: red;"));
        lResult->setText(SearchTexts::notFoundText());
    }
    bToSubdiv->setEnabled(count > 0);
    fChooseAgain = false;
}

void TSearchFormBase::fitColumns()
{
    // Columns as wide as their texts (the header's sample of rows is measured). When they do not
    // fit side by side, the widest give way first, down to a common width, so that every column
    // stays in sight; a cut text shows whole as the cell's hint.
    QHeaderView *h = tResult->horizontalHeader();
    const int n = fModel->columnCount();
    QList<int> want(n);
    for (int c = 0; c < n; ++c)
        want[c] = qMax(static_cast<const QAbstractItemView *>(tResult)->sizeHintForColumn(c), h->sectionSizeHint(c));
    int room = tResult->viewport()->width() - 2;
    // The vertical scroll bar a long result brings takes its width from the columns.
    if (!tResult->verticalScrollBar()->isVisible() &&
        fModel->rowCount() * tResult->verticalHeader()->defaultSectionSize() > tResult->viewport()->height())
        room -= tResult->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tResult);
    auto total = [&](int cap) {
        int s = 0;
        for (int w : want)
            s += qMin(w, cap);
        return s;
    };
    // For example, wanted widths 300, 200 and 100 in 450 pixels exceed the room, and the search
    // below finds cap 175 (175+175+100 = 450, while 176 gives 452).
    int cap = *std::max_element(want.begin(), want.end());
    if (total(cap) > room) {
        int lo = 60, hi = cap;
        while (lo < hi) {
            // Rounding up keeps lo = mid from repeating the same mid forever.
            const int mid = (lo + hi + 1) / 2;
            if (total(mid) <= room)
                lo = mid;
            else
                hi = mid - 1;
        }
        cap = lo;
    }
    for (int c = 0; c < n; ++c)
        h->resizeSection(c, qMin(want[c], cap));
}

void TSearchFormBase::searchFailed(const QString &message)
{
    resetResult();
    fUi.error(message);
}

int TSearchFormBase::currentResultRow() const
{
    const QModelIndex i = tResult->currentIndex();
    // The placeholder row and the absence of a current index both give -1.
    return i.isValid() ? fModel->resultRow(i.row()) : -1;
}

void TSearchFormBase::openCurrent()
{
    const int row = currentResultRow();
    if (row < 0 || !takeSelection(row))
        return;
    fReopen = true;
    // fReopen makes the next showing repeat this search and select this row again.
    accept();
}

void TSearchFormBase::chooseLastOpened()
{
    const int row = fModel->tableRow(lastOpenedRow());
    if (row < 0)
        return;
    tResult->selectRow(row);
    tResult->scrollTo(fModel->index(row, 0));
}

// The selected rows with the header as tab-separated lines: they paste into a spreadsheet.
void TSearchFormBase::copySelection() const
{
    QList<int> rows;
    // Rows from resultRows on, such as the blank line of an empty result, are left out.
    for (const QModelIndex &i : tResult->selectionModel()->selectedRows())
        if (i.row() < fModel->resultRows())
            rows.append(i.row());
    if (rows.isEmpty())
        return;
    std::sort(rows.begin(), rows.end());
    QList<QStringList> texts;
    for (int r : rows)
        texts.append(fModel->rowTexts(r));
    QGuiApplication::clipboard()->setText(ResultTable::tabSeparated(fModel->headers(), texts));
}

QList<int> TSearchFormBase::tableOrder() const
{
    QList<int> order;
    for (int r = 0; r < fModel->resultRows(); ++r)
        order.append(fModel->resultRow(r));
    return order;
}

void TSearchFormBase::saveXlsx()
{
    const QString file =
        fUi.chooseSaveFile(QStringLiteral("Сохранение в файл Excel"), QStringLiteral("Книга Excel (*.xlsx)"),
                           windowTitle() + QStringLiteral(".xlsx"));
    if (file.isEmpty())
        return;
    QStringList headers;
    for (int c = 0; c < fModel->columnCount(); ++c)
        headers << fModel->headerData(c, Qt::Horizontal).toString();
    // The table keeps one empty row when nothing was found: that row is not written.
    const int rows =
        currentResultRow() < 0 && fModel->rowCount() == 1 && fModel->index(0, 0).data().toString().isEmpty()
            ? 0
            : fModel->rowCount();
    try {
        // Rows are read through the view's model, in the table's current sort order.
        writeTableWorkbook(file, QStringLiteral("Результат"), headers, rows, [&](int r) {
            QStringList cells;
            for (int c = 0; c < fModel->columnCount(); ++c)
                cells << fModel->index(r, c).data().toString();
            return cells;
        });
    } catch (const SomratError &e) {
        fUi.error(e.message());
    }
}

// ---------------------------------------------------------------------------------------------------
// "Поиск работника"

namespace {
// The column order here matches findCell and resultTable; the insurance number is column 2, which
// openPersonRight reads.
const QStringList kFindHeaders{QStringLiteral("Подразделение"), QStringLiteral("Участок"),
                               QStringLiteral("Стр. номер"),     QStringLiteral("Фамилия"),
                               QStringLiteral("Имя"),            QStringLiteral("Отчество"),
                               QStringLiteral("Профессия"),      QStringLiteral("Основание"),
                               QStringLiteral("Список 1,2")};
const QStringList kPensHeaders = SearchTexts::pensionHeaders();

// Maps a column of kFindHeaders to the employee's field; any other column gives an empty string.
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

// Does the same for the retirement list, with columns 0 to 10. The first six match findCell, so
// the insurance number is again column 2.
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

// Enter in a criterion runs the search.
class EnterRunsSearch : public QObject {
public:
    EnterRunsSearch(QObject *parent, std::function<void()> run) : QObject(parent), fRun(std::move(run)) {}

protected:
    // Return or the keypad's Enter runs the search and is consumed, so the dialog's default-button
    // handling never sees it.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                fRun();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> fRun;
};

// An editable choice box at least 220 pixels wide; the typed or chosen text becomes the criterion
// through currentText.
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
    bFind->setAutoDefault(false);
    bFind->setToolTip(QStringLiteral("Начать поиск работника по заданным условиям поиска\n\rЕсли ни одного условия не "
                                     "задано, будет выведен список всех записей о работниках"));

    // Name boxes fill columns 0 to 2, with an example beside the insurance number, and the choice
    // boxes fill columns 3 and 4. The clear and find buttons sit under them in row 3, and column 5
    // takes the spare width.
    auto *grid = new QGridLayout;
    auto label = [this](const char *text) { return new QLabel(QString::fromUtf8(text), this); };
    auto *example = new QHBoxLayout;
    example->setSpacing(0);
    example->addWidget(label("например, 027-040-"));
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
    grid->setColumnStretch(5, 1);
    setCriteria(grid);

    // These widths hold until fitColumns measures a first non-empty result.
    tResult->setColumnWidth(1, 53);
    tResult->setColumnWidth(2, 83);
    tResult->setColumnWidth(8, 110);

    auto *enter = new EnterRunsSearch(this, [this] { bFindClick(); });
    for (QWidget *w : std::initializer_list<QWidget *>{fSNILS, fFam, fNam, fOt, cbBasis, cbList12})
        w->installEventFilter(enter);
    // The filter also goes on each combo box's inner line edit, because an editable combo box's
    // key presses reach that line edit, which has the focus.
    for (QComboBox *cb : {cbBasis, cbList12})
        cb->lineEdit()->installEventFilter(enter);
    connect(bFind, &QPushButton::clicked, this, &TFindEmplForm::bFindClick);
    connect(bClear, &QToolButton::clicked, this, &TFindEmplForm::bClearClick);
}

// After addItems, an empty combo box makes its first item current; index -1 and a cleared edit
// text leave no basis or list code chosen, so the criteria start blank.
void TFindEmplForm::setChoices(const QStringList &bases, const QStringList &list12)
{
    for (auto [cb, items] : {std::pair{cbBasis, &bases}, std::pair{cbList12, &list12}}) {
        cb->clear();
        cb->addItems(*items);
        cb->setCurrentIndex(-1);
        cb->clearEditText();
    }
}

// The texts as typed, untrimmed; search stores their trimmed form in fLastCriteria.
FindCriteria TFindEmplForm::criteria() const
{
    return {fSNILS->text(), fFam->text(), fNam->text(), fOt->text(), cbBasis->currentText(), cbList12->currentText()};
}

// The base first decides between an empty result and a repeated search; focus then goes to the
// insurance number.
void TFindEmplForm::showEvent(QShowEvent *event)
{
    TSearchFormBase::showEvent(event);
    fSNILS->setFocus();
}

void TFindEmplForm::bFindClick()
{
    search(criteria());
}

// Runs with the criteria of the last completed search, not with what the boxes hold now.
void TFindEmplForm::repeatSearch()
{
    search(fLastCriteria);
}

void TFindEmplForm::search(const FindCriteria &c)
{
    // No stored list: nothing to find.
    if (list_id < 0) {
        // The criteria are still recorded, so the printout's condition line matches the empty
        // result.
        fRows.clear();
        fLastCriteria = c.trimmed();
        showResult(0, nullptr);
        return;
    }
    auto rows = std::make_shared<QList<FoundEmployee>>();
    // The worker copies list_id and the criteria, so edits made while it runs do not change this
    // search; it writes its rows into the shared list.
    runSearch([rows, listId = list_id, c](const QSqlDatabase &db) { *rows = SearchQueries::findEmployees(listId, c, db); },
              [this, rows, c] {
                  // Runs in the window's thread. The rows move into fRows, and the cell function
                  // given to the model reads fRows by result row, so fRows must stay as it is
                  // while the model shows them.
                  fRows = std::move(*rows);
                  // Stored only on success, so a failed search keeps the previous criteria for
                  // repeatSearch.
                  fLastCriteria = c.trimmed();
                  showResult(int(fRows.size()), [this](int r, int col) { return findCell(fRows[r], col); });
              });
}

// Empties the criteria and the result but keeps the choice lists.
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

// The first row with both the opened employee and the opened period counts; the index is into
// fRows, and chooseLastOpened maps it to a table row.
int TFindEmplForm::lastOpenedRow() const
{
    for (int r = 0; r < fRows.size(); ++r)
        if (fRows[r].e_id == selectedEmpl && fRows[r].p_id == selectedPeriod)
            return r;
    return -1;
}

// Rejects rows outside fRows; otherwise keeps the subdivision, employee and period ids, which are
// read after an Accepted close and by lastOpenedRow.
bool TFindEmplForm::takeSelection(int row)
{
    if (row < 0 || row >= fRows.size())
        return false;
    selectedSub = fRows[row].s_id;
    selectedEmpl = fRows[row].e_id;
    selectedPeriod = fRows[row].p_id;
    return true;
}

// Rows in the table's shown order, with columns in the order of kFindHeaders.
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

// ---------------------------------------------------------------------------------------------------
// "Список лиц, выходящих на пенсию"

TToPensForm::TToPensForm(Ui &ui, QWidget *parent)
    : TSearchFormBase(ui, QStringLiteral("Список лиц, выходящих на пенсию"), kPensHeaders, parent)
{
    setObjectName(QStringLiteral("TToPensForm"));
    auto dateBox = [this](const QDate &d, const char *name) {
        auto *e = new QDateEdit(d, this);
        e->setObjectName(QLatin1String(name));
        e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        e->setCalendarPopup(true);
        return e;
    };
    // The range defaults to today through the last day of the current year.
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

    auto *enter = new EnterRunsSearch(this, [this] { bFindClick(); });
    for (QDateEdit *e : {fFormDate, fToDate})
        e->installEventFilter(enter);
    connect(bFind, &QPushButton::clicked, this, &TToPensForm::bFindClick);
    resetResult();
}

void TToPensForm::bFindClick()
{
    search(fFormDate->date(), fToDate->date());
}

void TToPensForm::repeatSearch()
{
    // Uses the dates of the last completed search.
    search(fLastFrom, fLastTo);
}

void TToPensForm::search(const QDate &from, const QDate &to)
{
    // Without a list the result is empty, and fLastFrom and fLastTo keep their values.
    if (list_id < 0) {
        fRows.clear();
        showResult(0, nullptr);
        return;
    }
    auto rows = std::make_shared<QList<PensionEmployee>>();
    // The worker copies the list id and both dates; SearchQueries::toPension fills the shared
    // list.
    runSearch([rows, listId = list_id, from, to](const QSqlDatabase &db) {
        *rows = SearchQueries::toPension(listId, from, to, db);
    },
              [this, rows, from, to] {
                  fRows = std::move(*rows);
                  // The dates are recorded only once the search succeeded, for repeatSearch.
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

// Matches on the employee alone, so the first row of the opened employee is chosen again.
int TToPensForm::lastOpenedRow() const
{
    for (int r = 0; r < fRows.size(); ++r)
        if (fRows[r].e_id == selectedEmpl)
            return r;
    return -1;
}

// Sets only the subdivision and employee ids.
bool TToPensForm::takeSelection(int row)
{
    if (row < 0 || row >= fRows.size())
        return false;
    selectedSub = fRows[row].s_id;
    selectedEmpl = fRows[row].e_id;
    return true;
}

// Rows in the shown order, each formatted by SearchTexts::pensionRow.
QList<QStringList> TToPensForm::resultTable() const
{
    QList<QStringList> t;
    t.reserve(fRows.size());
    for (int i : tableOrder())
        t.append(SearchTexts::pensionRow(fRows[i]));
    return t;
}
