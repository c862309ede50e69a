/*
 * Builds the dialog part that both search windows share: an area for criteria supplied by a
 * subclass, a result label, a sortable table over TSearchResultModel, and the print, Excel,
 * person-right, subdivision and close buttons. A subclass puts its criteria in with setCriteria
 * and starts a query through runSearch. runSearch runs the work on its own database connection in
 * a QThread, then, back in the window's thread, calls the subclass's callback, which hands
 * showResult a row count and a cell function. A generation counter, shared by runSearch, done and
 * the destructor, makes the result of a superseded or abandoned search drop silently. Opening a
 * row sets fReopen and accepts, and the next showEvent reruns the last search through repeatSearch
 * and reselects that row through lastOpenedRow.
 */
#include "gui/search/searchformbase.h"

#include "gui/pension/personrightform.h"

#include "app/error.h"
#include "app/outputname.h"
#include "app/ui.h"
#include "db/database.h"
#include "formats/tables/tableworkbook.h"
#include "gui/search/searchresultmodel.h"
#include "model/resulttable.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <optional>

namespace {
// Shown as a second tooltip line on the print button while no printReport is set; showEvent also
// disables the button then.
const QString kNotYet = QStringLiteral("Команда станет доступна в одной из следующих версий программы");

// Enter in a criterion runs the search.
class EnterRunsSearch : public QObject {
public:
    EnterRunsSearch(QObject *parent, std::function<void()> run) : QObject(parent), fRun(std::move(run)) {}

protected:
    // Return and the keypad's Enter both run the search. Returning true consumes the key press, so
    // neither the watched widget nor the dialog's default-button handling receives it. Other
    // events pass through unchanged.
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
} // namespace

// ---------------------------------------------------------------------------------------------------
// What both windows share

TSearchFormBase::TSearchFormBase(Ui &ui, const QString &title, const QStringList &headers, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint),
      fUi(ui)
{
    setWindowTitle(title);
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    // Left empty here; each subclass puts its criteria layout into it through setCriteria, so the
    // criteria sit above the result caption.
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
    // Enabling sorting makes the view call the model's sort with the indicator's section, here -1,
    // which the model treats as no order, so a result first appears as the query returned it.
    tResult->setSortingEnabled(true);
    // Once a column is sorted, further clicks only flip between ascending and descending; the
    // header never falls back to the unsorted order.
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
    // A long caption goes onto a second line rather than being cut at both ends.
    tResult->horizontalHeader()->setDefaultAlignment(Qt::Alignment::fromInt(Qt::AlignCenter | Qt::TextWordWrap));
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
    bPersonRight = new QPushButton(QStringLiteral("Стаж и право..."), this);
    bPersonRight->setObjectName(QStringLiteral("bPersonRight"));
    bPersonRight->setToolTip(QStringLiteral("Стаж и право на досрочную пенсию работника в выбранной строке"));
    bPersonRight->setEnabled(false);
    bClose = new QPushButton(QStringLiteral("Закрыть"), this);
    for (QPushButton *b : {bPrint, bToSubdiv, bPersonRight, bClose}) {
        // Enter belongs to the criteria: it runs the search, it never presses one of these.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    buttons->addWidget(bPrint);
    buttons->addWidget(bSaveXlsx);
    buttons->addStretch();
    buttons->addWidget(bPersonRight);
    buttons->addWidget(bToSubdiv);
    buttons->addWidget(bClose);
    layout->addLayout(buttons);

    // WidgetShortcut confines Ctrl+C to the table having focus, so copying inside a criterion's
    // text box keeps its usual meaning.
    auto *copy = new QAction(QStringLiteral("Копировать"), tResult);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    tResult->addAction(copy);
    connect(copy, &QAction::triggered, this, &TSearchFormBase::copySelection);
    auto *personRight = new QAction(QStringLiteral("Стаж и право на пенсию…"), tResult);
    tResult->addAction(personRight);
    tResult->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(personRight, &QAction::triggered, this, &TSearchFormBase::openPersonRight);
    connect(bPersonRight, &QPushButton::clicked, this, &TSearchFormBase::openPersonRight);

    // The button and a double-click both go through openCurrent, which closes the window with
    // Accepted only when a real result row is current.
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
    // The window is capped at 1200 by 700 and kept 40 and 60 pixels inside the available area; for
    // example, a 1280 by 720 area gives 1200 by 660.
    resize(qMin(1200, screen.width() - 40), qMin(700, screen.height() - 60));
}

TSearchFormBase::~TSearchFormBase()
{
    // A search still running reads from its own connection: it is let finish before the window goes.
    ++fGeneration;
    // Each wait blocks until that worker returns. The QThread objects are children of this window
    // and are deleted after this body, so none may still be running then.
    for (QThread *t : fThreads)
        t->wait();
}

void TSearchFormBase::runSearch(std::function<void(const QSqlDatabase &)> work, std::function<void()> done)
{
    // Each search gets a new number, and the finished handler compares it with fGeneration, so a
    // search superseded by a newer one, or dropped by done(), has its rows thrown away.
    const int generation = ++fGeneration;
    // The worker writes a failure text here and the handler reads it only after the thread
    // finished, so the shared string needs no lock; an empty string means success.
    auto error = std::make_shared<QString>();
    const TListDBModule *module = TListDBModule::instance();
    const DbTarget target = module ? module->target() : DbTarget();
    QThread *t = QThread::create([work = std::move(work), error, path = databaseFilePath(), target] {
        try {
            // The connection is opened inside the worker because a Qt SQL connection may only be
            // used by the thread that created it; it lives until the end of the try block.
            std::optional<DbFileConnection> connection;
            if (target.isServer())
                connection.emplace(target);
            else
                connection.emplace(path, true);
            work(connection->db());
        } catch (const SomratError &e) {
            *error = e.message();
        } catch (const std::exception &e) {
            *error = QString::fromLocal8Bit(e.what());
        }
    });
    t->setParent(this);
    fThreads.append(t);
    // With this window as context, the handler runs queued in the window's thread after the worker
    // ended, so it may touch widgets.
    connect(t, &QThread::finished, this, [this, t, generation, error, done = std::move(done)] {
        fThreads.removeOne(t);
        t->deleteLater();
        // A stale search only cleans up its thread. It neither restores the cursor nor touches the
        // table, which belong to the newer search or to a closed window.
        if (generation != fGeneration)
            return;
        setSearching(false);
        if (error->isEmpty())
            done();
        else
            searchFailed(QStringLiteral("Поиск не выполнен: ") + *error);
    });
    // Called before start, so the table is already emptied and the busy text shown before the
    // worker can finish.
    setSearching(true);
    t->start();
}

// Switching on empties the subclass's rows and the model and shows the busy text and cursor.
// Switching off only restores the cursor; showResult or searchFailed then set the label.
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

// Bumping the generation makes the pending finished handler return early, so a result arriving
// after the close never fills the table; the thread itself is still waited for in the destructor.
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
    // The last search is repeated only when the window was closed by opening a row and its result
    // came from the list that is open now; a changed or absent list starts empty.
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
    bPersonRight->setEnabled(false);
}

void TSearchFormBase::showResult(int count, std::function<QString(int, int)> cell)
{
    fResultListId = list_id;
    fModel->setRows(count, std::move(cell));
    if (count > 0) {
        lResult->setStyleSheet(QString());
        lResult->setText(SearchTexts::foundText(count));
        fitColumns();
        // The first row becomes current so the buttons have a row to act on; chooseLastOpened may
        // then move the selection to the row opened last.
        tResult->selectRow(0);
        tResult->scrollToTop();
        if (fChooseAgain)
            chooseLastOpened();
    } else {
        lResult->setStyleSheet(QStringLiteral("color: red;"));
        lResult->setText(SearchTexts::notFoundText());
    }
    bToSubdiv->setEnabled(count > 0);
    bPersonRight->setEnabled(count > 0);
    fChooseAgain = false;
}

void TSearchFormBase::fitColumns()
{
    // Columns as wide as their texts (the header's sample of rows is measured). When they do not
    // fit side by side, the widest give way first, down to a common width, so that every column
    // stays in sight; a cut text shows whole as the cell's hint.
    QHeaderView *h = tResult->horizontalHeader();
    const int n = fModel->columnCount();
    QList<int> want(n), least(n);
    const QFontMetrics fm(h->font());
    // A header margin on both sides plus 4 pixels; the same margin is added to each caption word
    // and twice to the header height.
    const int margin = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h) + 4;
    for (int c = 0; c < n; ++c) {
        const QString title = fModel->headerData(c, Qt::Horizontal).toString();
        // A caption may wrap between its words; its longest word is the least a column takes.
        for (const QString &word : title.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            least[c] = qMax(least[c], fm.horizontalAdvance(word) + margin);
        want[c] = qMax(static_cast<const QAbstractItemView *>(tResult)->sizeHintForColumn(c), h->sectionSizeHint(c));
    }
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
    // Uncapped, every column takes its wanted width; only when their sum exceeds the room is a
    // common cap searched.
    int cap = *std::max_element(want.begin(), want.end());
    if (total(cap) > room) {
        // Binary search for the largest cap whose total fits. For example, wanted widths 300, 200
        // and 100 in a room of 450 give cap 175, because 175+175+100 = 450 and 176 would make 452.
        // The cap never drops below 60, so with very many columns the sum may still exceed the
        // room.
        int lo = 60, hi = cap;
        while (lo < hi) {
            // Rounding up makes mid differ from lo, so setting lo = mid always shrinks the range
            // and the loop ends.
            const int mid = (lo + hi + 1) / 2;
            if (total(mid) <= room)
                lo = mid;
            else
                hi = mid - 1;
        }
        cap = lo;
    }
    int lines = 1;
    for (int c = 0; c < n; ++c) {
        const int width = qMax(qMin(want[c], cap), least[c]);
        h->resizeSection(c, width);
        const QString title = fModel->headerData(c, Qt::Horizontal).toString();
        // The caption's wrapped height at this width, in whole lines; the tallest caption decides
        // the header's height.
        lines = qMax(lines, fm.boundingRect(QRect(0, 0, width - margin, 1000), Qt::TextWordWrap, title).height() /
                                qMax(1, fm.lineSpacing()));
    }
    h->setFixedHeight(lines * fm.lineSpacing() + 2 * margin);
}

void TSearchFormBase::searchFailed(const QString &message)
{
    resetResult();
    fUi.error(message);
}

// The view's current row is translated through the model's sort order, so the result indexes the
// subclass's rows; the blank placeholder row gives -1.
int TSearchFormBase::currentResultRow() const
{
    const QModelIndex i = tResult->currentIndex();
    return i.isValid() ? fModel->resultRow(i.row()) : -1;
}

void TSearchFormBase::openCurrent()
{
    const int row = currentResultRow();
    if (row < 0 || !takeSelection(row))
        return;
    fReopen = true;
    accept();
}

void TSearchFormBase::openPersonRight()
{
    // Both windows show the insurance number in their third column.
    const QModelIndex i = tResult->currentIndex();
    if (currentResultRow() < 0)
        return;
    const QString num = fModel->index(i.row(), 2).data().toString().trimmed();
    if (num.isEmpty()) {
        fUi.error(QStringLiteral("У работника не указан страховой номер: его стаж собрать нельзя"));
        return;
    }
    TPersonRightForm::showFor(fUi, num, this);
    // Called once showFor has returned, because the person window may have changed what the search
    // finds.
    personRightClosed();
}

void TSearchFormBase::chooseLastOpened()
{
    // lastOpenedRow names a row of the subclass's list; tableRow finds where the current sort
    // shows it, or gives -1 when it is gone.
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
    // Only rows below resultRows are taken, which leaves out the blank placeholder row of an empty
    // result.
    for (const QModelIndex &i : tResult->selectionModel()->selectedRows())
        if (i.row() < fModel->resultRows())
            rows.append(i.row());
    if (rows.isEmpty())
        return;
    // Selection order follows the clicks; sorting by table row copies the rows in the order they
    // are shown.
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
    const QString file = OutputName::withExtension(
        fUi.chooseSaveFile(QStringLiteral("Сохранение в файл Excel"), QStringLiteral("Книга Excel (*.xlsx)"),
                           windowTitle() + QStringLiteral(".xlsx")),
        OutputName::kWorkbook);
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
        // Each row is read through the view's model, so the workbook keeps the table's current
        // sort; a SomratError from writing is shown as a message.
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

void TSearchFormBase::enterRunsSearch(std::initializer_list<QWidget *> criteria, std::function<void()> search)
{
    auto *enter = new EnterRunsSearch(this, std::move(search));
    for (QWidget *w : criteria)
        w->installEventFilter(enter);
}
