/*
 * Shows persons from individual-information files, a name-list text file or spreadsheet rows in an
 * upper table, lets the user assign them block by block to a subdivision of the list, and loads
 * them into the database for a reporting year. FoundRowsModel shows a list of TEmplData that it
 * does not own. The upper model points at the session's found rows; the lower one points at
 * fToLoadRows, which refreshToLoad rebuilds for the subdivision chosen in cbSubs. Every reading
 * starts with PrepareLoad, and every move through fSession is followed by refreshTables so that
 * both counts and models match the session.
 */
#include "gui/imports/namelistloadform.h"

#include "app/error.h"
#include "app/plural.h"
#include "app/ui.h"
#include "db/cardstore.h"
#include "formats/fundfiles/isfile.h"
#include "formats/nametext/textfile.h"
#include "gui/common/protocolform.h"
#include "nameimport/namemerge.h"
#include "nameimport/textassign.h"

#include <QComboBox>
#include <QDate>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

// The model keeps only the pointer, so the list must outlive the model or be replaced through
// setRows; the reset makes views drop cached rows and indexes.
void FoundRowsModel::setRows(const QList<TEmplData> *rows)
{
    beginResetModel();
    fRows = rows;
    endResetModel();
}

// An empty reset for a list changed in place: views read the row count and every cell again.
void FoundRowsModel::refresh()
{
    beginResetModel();
    endResetModel();
}

int FoundRowsModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: child indexes have no rows, and with no list set the table is empty rather
    // than reading through a null pointer.
    return parent.isValid() || !fRows ? 0 : int(fRows->size());
}

int FoundRowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FoundCol::Count;
}

// The cell text also serves as its tooltip, so a value cut off by a narrow column can be read in
// full by hovering.
QVariant FoundRowsModel::data(const QModelIndex &index, int role) const
{
    if (!fRows || !index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return QVariant();
    return (*fRows)[index.row()].cell(index.column());
}

// Vertical headers number rows from 1. Horizontal headers and their hints take the column name
// from foundRowHeaders; a section past its end gets an empty text from value().
QVariant FoundRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole && !(role == Qt::ToolTipRole && orientation == Qt::Horizontal))
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    return foundRowHeaders().value(section);
}

namespace {
// Builds one of the dialog's two tables over model; lower marks the bottom table, whose Fired
// column gets at least 90 pixels.
QTableView *makeTable(FoundRowsModel *model, const QString &hint, bool lower, QWidget *parent)
{
    auto *t = new QTableView(parent);
    t->setModel(model);
    t->setToolTip(hint);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One block of rows, as the moves between the tables take them.
    t->setSelectionMode(QAbstractItemView::ContiguousSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows are 18 pixels high, with no row numbers and no wrapping, so each person stays on one
    // line.
    t->verticalHeader()->setDefaultSectionSize(18);
    t->verticalHeader()->setVisible(false);
    t->setWordWrap(false);
    // The widths of the old layout, widened where a number, code, date or common long name would
    // not fit the font in use, and to their headers up to a limit; a longer header is elided and
    // shown in full as a hint.
    const QFontMetrics fm(t->font());
    // Headers are measured in the header's own font, which may differ from the cell font.
    const QFontMetrics hm(t->horizontalHeader()->font());
    // 16 pixels of margin are added to every measured text so it is not cut at the cell edge.
    const int pad = 16;
    auto sample = [&](const char *text) { return fm.horizontalAdvance(QString::fromUtf8(text)) + pad; };
    // Base widths in pixels for the first five columns, each raised to its sample text in the cell
    // font: a sample measuring 96 pixels for column 0 gives 96 + 16 = 112 instead of 80.
    const int widths[] = {std::max(80, sample("000-000-000 00")), std::max(90, sample("Константинопольский")),
                          std::max(85, sample("Александра")), std::max(90, sample("Константиновна")),
                          std::max(35, sample("27-ПДРК"))};
    // Each column takes the larger of its base width (64 past the fifth) and its header width
    // capped at 150. A header measuring 200 pixels gives min(150, 216) = 150, so its text is
    // elided.
    for (int c = 0; c < FoundCol::Count; ++c) {
        const int w =
            std::max(c < 5 ? widths[c] : 64, std::min(150, hm.horizontalAdvance(foundRowHeaders().value(c)) + pad));
        t->setColumnWidth(c, w);
    }
    // Date columns are widened to fit a date in the sample's layout, and the two code columns to
    // their sample codes; these steps only widen what the loop set, never narrow it.
    for (int c : {int(FoundCol::Start), int(FoundCol::Finish), int(FoundCol::PensionDate), int(FoundCol::BirthDate)})
        t->setColumnWidth(c, std::max(t->columnWidth(c), sample("00.00.0000")));
    t->setColumnWidth(FoundCol::ListCode, std::max(t->columnWidth(FoundCol::ListCode), sample("1010100а-1753б")));
    t->setColumnWidth(FoundCol::AddCode, std::max(t->columnWidth(FoundCol::AddCode), sample("27-ПДРК")));
    if (lower)
        t->setColumnWidth(FoundCol::Fired, std::max(90, t->columnWidth(FoundCol::Fired)));
    return t;
}
} // namespace

// askText defaults to a text prompt that returns nullopt on cancel, which bLoadClick treats as
// stopping the load. The layout stacks the found table and the search line above a splitter
// handle, and the subdivision choice, the add and remove buttons and the lower table below it.
TNameListLoadForm::TNameListLoadForm(Ui &ui, TNameLoadProcess &protocol, QWidget *parent)
    : QDialog(parent), fUi(ui), fProtocol(protocol)
{
    setObjectName(QStringLiteral("TNameListLoadForm"));
    setWindowTitle(QStringLiteral("Загрузка поименного списка из индивидуальных сведений"));
    resize(1100, 640);
    askText = [this](const QString &title, const QString &prompt, const QString &text) -> std::optional<QString> {
        bool ok = false;
        const QString r = QInputDialog::getText(this, title, prompt, QLineEdit::Normal, text, &ok);
        if (!ok)
            return std::nullopt;
        return r;
    };

    fFoundModel = new FoundRowsModel(this);
    // The upper model keeps pointing at the session's found list for the life of the dialog, so
    // that list is refilled in place through found(), as LoadFromIS does, and the model is never
    // pointed elsewhere.
    fFoundModel->setRows(&fSession.found());
    fToLoadModel = new FoundRowsModel(this);
    fToLoadModel->setRows(&fToLoadRows);

    auto *top = new QWidget(this);
    auto *tl = new QVBoxLayout(top);
    tl->setContentsMargins(0, 0, 0, 0);
    auto *foundLine = new QHBoxLayout;
    foundLine->addWidget(new QLabel(QStringLiteral("Список лиц, имеющих льготный стаж (прочитано из файла)"), top));
    foundLine->addWidget(new QLabel(QStringLiteral("Всего"), top));
    lbFoundCount = new QLabel(QStringLiteral("0"), top);
    lbFoundCount->setObjectName(QStringLiteral("lbFoundCount"));
    foundLine->addWidget(lbFoundCount);
    foundLine->addStretch();
    bSelectAll = new QPushButton(QStringLiteral("Выделить все"), top);
    bSelectAll->setToolTip(QStringLiteral("Выбрать всех работников, прочитанных из файла"));
    foundLine->addWidget(bSelectAll);
    tl->addLayout(foundLine);
    sgFound = makeTable(fFoundModel, QStringLiteral("Список лиц, для которых в ИС указан льготный стаж"), false, top);
    sgFound->setObjectName(QStringLiteral("sgFound"));
    tl->addWidget(sgFound, 1);

    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("Поиск "), top));
    // Each search box is watched by eventFilter for Enter and deletion keys, and searches on each
    // user edit. textEdited does not fire for setText, so the reformatting in searchChanged does
    // not trigger it again.
    auto box = [&](const QString &placeholder, const QString &name) {
        auto *e = new QLineEdit(top);
        e->setPlaceholderText(placeholder);
        e->setToolTip(placeholder);
        e->setObjectName(name);
        e->installEventFilter(this);
        search->addWidget(e);
        connect(e, &QLineEdit::textEdited, this, [this, e] { searchChanged(e); });
        return e;
    };
    edtSearchInsNum = box(QStringLiteral("Стр. номер"), QStringLiteral("edtSearchInsNum"));
    // 14 characters, the length of the sample text used for the number column in makeTable.
    edtSearchInsNum->setMaxLength(14);
    edtSearchSurname = box(QStringLiteral("Фамилия"), QStringLiteral("edtSearchSurname"));
    edtSearchName = box(QStringLiteral("Имя"), QStringLiteral("edtSearchName"));
    edtSearchPatronymic = box(QStringLiteral("Отчество"), QStringLiteral("edtSearchPatronymic"));
    search->addStretch();
    tl->addLayout(search);

    auto *bottom = new QWidget(this);
    auto *bl = new QVBoxLayout(bottom);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->addWidget(new QLabel(
        QStringLiteral("Выберите подразделение, в которое нужно загрузить выделенного работника (работников)"),
        bottom));
    auto *subLine = new QHBoxLayout;
    cbSubs = new QComboBox(bottom);
    cbSubs->setObjectName(QStringLiteral("cbSubs"));
    cbSubs->setToolTip(QStringLiteral("Список всех подразделений, указанных в Перечне"));
    // The combo box is at least 40 characters wide, however short the current subdivision's name
    // is.
    cbSubs->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbSubs->setMinimumContentsLength(40);
    subLine->addWidget(cbSubs, 1);
    bbAdd = new QPushButton(QStringLiteral("Добавить"), bottom);
    bbAdd->setToolTip(
        QStringLiteral("Добавить работника, выделенного в верхней таблице в список для загрузки в Перечень"));
    bbDel = new QPushButton(QStringLiteral("Убрать"), bottom);
    bbDel->setToolTip(QStringLiteral(
        "Убрать работника, выделенного в нижней таблице из списка лиц, которые будут загружены в Перечень"));
    subLine->addWidget(bbAdd);
    subLine->addWidget(bbDel);
    bl->addLayout(subLine);
    auto *loadLine = new QHBoxLayout;
    loadLine->addWidget(new QLabel(QStringLiteral("Список лиц, которые будут загружены в Сомрат"), bottom));
    loadLine->addWidget(new QLabel(QStringLiteral("Всего"), bottom));
    lbLoadCount = new QLabel(QStringLiteral("0"), bottom);
    lbLoadCount->setObjectName(QStringLiteral("lbLoadCount"));
    loadLine->addWidget(lbLoadCount);
    loadLine->addStretch();
    bl->addLayout(loadLine);
    sgToLoad = makeTable(fToLoadModel,
                         QStringLiteral("Список лиц, которые будут загружены в Перечень (для данного подразделения)"),
                         true, bottom);
    sgToLoad->setObjectName(QStringLiteral("sgToLoad"));
    bl->addWidget(sgToLoad, 1);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(top);
    splitter->addWidget(bottom);
    // Neither half can be dragged shut by the splitter.
    splitter->setChildrenCollapsible(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    bLoad = new QPushButton(QStringLiteral("Загрузить"), this);
    bLoad->setObjectName(QStringLiteral("bLoad"));
    bCancel = new QPushButton(QStringLiteral("Отмена"), this);
    bCancel->setToolTip(QStringLiteral("Закрыть окно и ничего не загружать"));
    // Enter belongs to the search boxes ("Добавить"); no button takes it over.
    for (QPushButton *b : {bSelectAll, bbAdd, bbDel, bLoad, bCancel})
        b->setAutoDefault(false);
    buttons->addWidget(bLoad);
    buttons->addWidget(bCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);

    connect(bSelectAll, &QPushButton::clicked, this, &TNameListLoadForm::bSelectAllClick);
    connect(bbAdd, &QPushButton::clicked, this, &TNameListLoadForm::bbAddClick);
    connect(bbDel, &QPushButton::clicked, this, &TNameListLoadForm::bbDelClick);
    connect(bLoad, &QPushButton::clicked, this, &TNameListLoadForm::bLoadClick);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Changing the subdivision refills only the lower table (see cbSubsChange).
    connect(cbSubs, &QComboBox::currentIndexChanged, this, &TNameListLoadForm::cbSubsChange);
}

// ListId must be set before this call, since the session is prepared for it. The blocker keeps
// clear() and addItem from running cbSubsChange while the list is half built; refreshTables at the
// end brings both tables up to date once.
void TNameListLoadForm::PrepareLoad(const QString &caption)
{
    setWindowTitle(caption);
    DelWasPressed = false;
    AddedEmplCount = 0;
    fEmptyValues = EmptyPositionValues::Keep;
    fSkipped.clear();
    fSession.prepare(ListId);
    const QSignalBlocker block(cbSubs);
    cbSubs->clear();
    for (const auto &s : fSession.subdivs())
        cbSubs->addItem(s.Caption);
    // The first subdivision is chosen when there is one; with none the index is -1, and adding and
    // removing do nothing.
    cbSubs->setCurrentIndex(fSession.subdivs().isEmpty() ? -1 : 0);
    for (QLineEdit *e : {edtSearchInsNum, edtSearchSurname, edtSearchName, edtSearchPatronymic})
        e->clear();
    refreshTables();
}

bool TNameListLoadForm::LoadFromIS(const QStringList &fileNames)
{
    PrepareLoad(QStringLiteral("Загрузка поименного списка из индивидуальных сведений"));
    setProperty("helpAnchor", QStringLiteral("r6-1"));
    // Reset here because PrepareLoad leaves it alone and an earlier text-file reading may have set
    // it.
    fReadFailed = false;
    const IsReadResult r = readIsFiles(fileNames);
    fSkipped = r.skipped;
    if (!r.skipped.isEmpty())
        fUi.information(r.skipped.join(QStringLiteral("\n\r")));
    // Rows of a batch read only in part would make a name list that looks whole.
    if (r.ok)
        fSession.found() = r.rows;
    // A message equal to kNoPrivilegedPersons is shown as information; every other message is
    // shown as an error.
    for (const QString &m : r.messages) {
        if (m == kNoPrivilegedPersons)
            fUi.information(m);
        else
            fUi.error(m);
    }
    // Only when the reading failed and still produced rows: those rows were not taken into the
    // found list, so the user is told that nothing was loaded.
    if (!r.ok && !r.rows.isEmpty())
        fUi.error(QStringLiteral("Поименный список не загружен"));
    FinishFoundList();
    // Callers show the dialog only when this is true.
    return !fSession.found().isEmpty();
}

// Unlike LoadFromIS, the dialog is to be shown whatever the reading gave; the load button is the
// only gate.
void TNameListLoadForm::LoadFromFile(const QString &fileName)
{
    PrepareLoad(kTextFileCaption);
    setProperty("helpAnchor", QStringLiteral("r6-2"));
    const TextFileRead r = readNameListText(fileName);
    // Rows naming a subdivision go straight to it and the rest to the found list; the count
    // assigned is announced once, by showEvent.
    AddedEmplCount = assignTextRows(r.rows, fSession.subdivs(), fSession.found());
    refreshTables();
    // A file read only in part is not loaded: the rows before the faulty line are shown, and the
    // file is to be mended and read again.
    fReadFailed = !r.error.isEmpty();
    if (fReadFailed)
        fUi.error(r.errorLine > 0 ? r.error + QStringLiteral("\n\rСтрока %1: ").arg(r.errorLine) + r.errorText
                                  : r.error);
    // Loading is allowed only when the file was read to its end and some row was either found or
    // assigned.
    bLoad->setEnabled(!fReadFailed && (!fSession.found().isEmpty() || AddedEmplCount > 0));
}

// The rows come already read, so there is no read failure. Their empty values are taken from their
// positions at load time, because fEmptyValues is passed to loadNameLists.
void TNameListLoadForm::LoadFromTable(const QList<TextFileRow> &rows)
{
    PrepareLoad(QStringLiteral("Загрузка поименного списка из таблицы"));
    fEmptyValues = EmptyPositionValues::TakeFromPosition;
    AddedEmplCount = assignTextRows(rows, fSession.subdivs(), fSession.found());
    refreshTables();
    bLoad->setEnabled(!fSession.found().isEmpty() || AddedEmplCount > 0);
}

void TNameListLoadForm::FinishFoundList()
{
    refreshTables();
    bLoad->setEnabled(!fSession.found().isEmpty());
}

void TNameListLoadForm::refreshTables()
{
    fFoundModel->refresh();
    lbFoundCount->setText(QString::number(fSession.found().size()));
    refreshToLoad();
}

void TNameListLoadForm::refreshToLoad()
{
    // cbSubs's index, -1 with no subdivisions, selects which assigned rows the lower model shows.
    fToLoadRows = fSession.assignedRows(cbSubs->currentIndex());
    fToLoadModel->refresh();
    lbLoadCount->setText(QString::number(fToLoadRows.size()));
}

// With no selected row the current cell counts as one row: current row 7 gives (7, 1). Otherwise
// the range runs from the lowest to the highest selected row, so rows 3 and 5 give (3, 3); the
// contiguous selection set in makeTable means the span holds no unselected rows.
std::pair<int, int> TNameListLoadForm::selectedRange(const QTableView *table)
{
    const QModelIndexList rows = table->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        const QModelIndex current = table->currentIndex();
        return current.isValid() ? std::pair{current.row(), 1} : std::pair{0, 0};
    }
    int top = rows.first().row(), bottom = top;
    for (const QModelIndex &i : rows) {
        top = std::min(top, i.row());
        bottom = std::max(bottom, i.row());
    }
    return {top, bottom - top + 1};
}

// After the move, the current cell returns to the same row index when that index still exists, so
// pressing Enter again in a search box carries on from there.
void TNameListLoadForm::bbAddClick()
{
    const auto [top, count] = selectedRange(sgFound);
    if (count == 0 || cbSubs->currentIndex() < 0)
        return;
    fSession.add(top, count, cbSubs->currentIndex());
    sgFound->clearSelection();
    refreshTables();
    if (top < fSession.found().size())
        sgFound->setCurrentIndex(fFoundModel->index(top, 0));
}

// Row positions of the lower table count only the rows of the current subdivision, so
// fSession.remove receives that subdivision's index with them.
void TNameListLoadForm::bbDelClick()
{
    const auto [top, count] = selectedRange(sgToLoad);
    if (count == 0 || cbSubs->currentIndex() < 0)
        return;
    fSession.remove(top, count, cbSubs->currentIndex());
    sgToLoad->clearSelection();
    refreshTables();
    // After a removal the load button depends only on the read failure; bLoadClick itself checks
    // that some row is still assigned.
    bLoad->setEnabled(!fReadFailed);
}

void TNameListLoadForm::bSelectAllClick()
{
    if (!fSession.found().isEmpty())
        sgFound->selectAll();
}

void TNameListLoadForm::cbSubsChange()
{
    // Only the lower table changes: the rows chosen in the upper one stay chosen for "Добавить".
    refreshToLoad();
}

// Both tables are refreshed on each show. The count from a text reading is reported once, through
// a queued call, so the message opens after the dialog is on screen rather than inside the show
// event.
void TNameListLoadForm::showEvent(QShowEvent *event)
{
    refreshTables();
    QDialog::showEvent(event);
    if (AddedEmplCount > 0) {
        const int count = AddedEmplCount;
        // Told once per reading, after the dialog is on screen.
        AddedEmplCount = 0;
        QMetaObject::invokeMethod(
            this,
            [this, count] {
                fUi.information(
                    QStringLiteral("На основе информации из файла было автоматически определено подразделение для ") +
                    countRu(count, QStringLiteral("работника"), QStringLiteral("работников"),
                            QStringLiteral("работников")));
            },
            Qt::QueuedConnection);
    }
}

// For the number box, the text is reformatted as it is typed (DelWasPressed tells
// formatInsNumTyping that the edit was a deletion) and the cursor goes to the end. All four boxes
// are then searched together. A match moves the current cell to the edited box's column and clears
// the red from every box; a miss turns the edited box red unless it is empty.
void TNameListLoadForm::searchChanged(QLineEdit *box)
{
    if (box == edtSearchInsNum) {
        const QString formatted = formatInsNumTyping(box->text(), DelWasPressed);
        if (formatted != box->text())
            box->setText(formatted);
        box->end(false);
    }
    const int row = fSession.findFoundRow(edtSearchInsNum->text(), edtSearchSurname->text(),
                                          edtSearchPatronymic->text(), edtSearchName->text());
    QPalette red = box->palette();
    if (row >= 0) {
        const int column = box == edtSearchInsNum    ? FoundCol::InsNum
                           : box == edtSearchSurname ? FoundCol::Surname
                           : box == edtSearchName    ? FoundCol::Name
                                                     : FoundCol::Patronymic;
        sgFound->setCurrentIndex(fFoundModel->index(row, column));
        sgFound->scrollTo(fFoundModel->index(row, column));
        for (QLineEdit *e : {edtSearchInsNum, edtSearchSurname, edtSearchName, edtSearchPatronymic})
            e->setPalette(QPalette());
    } else if (!box->text().isEmpty()) {
        red.setColor(QPalette::Text, Qt::red);
        box->setPalette(red);
    }
}

// Only search boxes are filtered. A deletion key sets DelWasPressed before textEdited fires for
// that key and jumps the current cell to the top; any other key clears the flag. Enter runs Add
// and is consumed, so no button of the dialog reacts to it.
bool TNameListLoadForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit *>(watched)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
            DelWasPressed = true;
            if (!fSession.found().isEmpty())
                sgFound->setCurrentIndex(fFoundModel->index(0, 0));
        } else {
            DelWasPressed = false;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            bbAddClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// A list card whose trimmed year passes isReportingYear gives that year. When ListId is -1, the
// card cannot be loaded, its year does not pass, or the database throws, the result is "20"
// followed by the two-digit current year.
QString TNameListLoadForm::proposedYear() const
{
    // The periods are loaded into the year asked for: the list's own reporting year is what a user
    // pressing OK means; today's year only when the list has none.
    TListCard card;
    try {
        if (ListId != -1 && loadCard(ListId, card) && isReportingYear(card.year.trimmed()))
            return card.year.trimmed();
    } catch (const SomratError &) {
        // The database failed: the year can still be typed.
    }
    return QStringLiteral("20") + QDate::currentDate().toString(QStringLiteral("yy"));
}

// Checks run in order: a failed text reading stops silently, no assigned rows brings a hint, and a
// cancelled or malformed year stops. Only then is the protocol window reset and shown,
// loadNameLists run over the session's subdivisions, and the dialog accepted on success.
void TNameListLoadForm::bLoadClick()
{
    if (fReadFailed)
        return;
    if (fSession.assignedCount() == 0) {
        fUi.information(
            QStringLiteral("Для начала загрузки укажите для каждого\n\rиз работников подразделение, в котором "
                           "он работал\n\r(Выберите работника в верхнем списке, выберите\n\rподразделение и "
                           "нажмите кнопку Добавить)"));
        return;
    }
    const auto year = askText(QStringLiteral("Отчетный период"),
                              QStringLiteral("Укажите за какой отчетный период\n\rнужно загрузить поименный список"),
                              proposedYear());
    if (!year)
        return;
    // The year is checked trimmed, but the error quotes it as typed.
    const QString y = year->trimmed();
    if (!isReportingYear(y)) {
        fUi.error(QStringLiteral("Отчетный год указан неверно: ") + *year +
                  QStringLiteral("\n\rУкажите год четырьмя цифрами"));
        return;
    }

    TNameLoadProcess &w = fProtocol;
    w.clearLines();
    w.setTitle(QStringLiteral("Загрузка поименного списка"), QColor(Qt::black));
    w.setSaveButton(QStringLiteral("Сохранить протокол загрузки..."),
                    QStringLiteral("Сохранить протокол загрузки поименного списка в текстовый файл"));
    w.setWarningsButtonVisible(false);
    NameLoadResult result;
    {
        // The run is held for the length of this block, so it ends before the tables are refreshed
        // and the outcome is reported.
        ProtocolRun run(w);
        w.show();
        w.raise();
        // Tens of thousands of lines: they reach the window a few times a second, not one by one.
        QStringList pending;
        QElapsedTimer shown;
        shown.start();
        // Lines about files passed over at reading open the protocol.
        w.addLines(fSkipped);
        result = loadNameLists(
            fSession.subdivs(), y,
            [&](const QString &line) {
                pending.append(line);
                // Lines collect in pending and are sent once more than 150 ms have passed since
                // the last flush; the line that crosses the deadline goes out with its batch.
                if (shown.elapsed() > 150) {
                    w.addLines(pending);
                    pending.clear();
                    shown.restart();
                }
            },
            fEmptyValues);
        // Sends the lines left after the last timed flush, which would otherwise never reach the
        // window.
        w.addLines(pending);
    }
    // Refreshed before either outcome so that the tables show the session as it stands after the
    // load.
    refreshTables();
    if (!result.ok) {
        // Nothing was written; the rows stay assigned so the faulty one can be taken out.
        fUi.error(QStringLiteral("Поименный список не загружен.\n\r") + result.error);
        return;
    }
    accept();
}
