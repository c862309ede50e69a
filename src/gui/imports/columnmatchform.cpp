/*
 * A dialog for loading a name list from a table file: the user picks a sheet, sees the first rows,
 * and chooses above each column which program field it fills. setFile must come first. It fills
 * the sheet list and calls showSheet, which reads up to 40 rows, gets a proposed mapping from
 * NameListTable and hands both to setTable. setTable rebuilds the table with a row of field
 * choices on top, and each change of choice refits that column and refreshes the summary line.
 * accept turns the choices back into a mapping and checks it for repeated and missing fields
 * before closing.
 */
#include "gui/imports/columnmatchform.h"

#include "app/error.h"
#include "app/ui.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// The number of data rows shown under the choice row. Rows at or above the header row do not
// count.
constexpr int kPreviewRows = 20;
// Enough rows to find the header and show the rows after it.
constexpr int kReadRows = 40;
// The characters of a long cell a column grows to show.
constexpr int kWidestCell = 30;
} // namespace

TColumnMatchForm::TColumnMatchForm(Ui &ui, QWidget *parent) : QDialog(parent), fUi(ui)
{
    setWindowTitle(QStringLiteral("Столбцы таблицы"));
    auto *layout = new QVBoxLayout(this);
    lFile = new QLabel(this);
    lFile->setWordWrap(true);
    layout->addWidget(lFile);
    auto *sheetLine = new QHBoxLayout;
    lSheet = new QLabel(QStringLiteral("Лист книги:"), this);
    cbSheet = new QComboBox(this);
    cbSheet->setObjectName(QStringLiteral("cbSheet"));
    cbSheet->setToolTip(QStringLiteral("Лист книги, из которого загружается поименный список"));
    lSheet->setBuddy(cbSheet);
    sheetLine->addWidget(lSheet);
    sheetLine->addWidget(cbSheet);
    sheetLine->addStretch();
    layout->addLayout(sheetLine);
    layout->addWidget(new QLabel(QStringLiteral("Над каждым столбцом файла выберите поле программы, которое в нем "
                                                "указано (\"Не загружать\" — столбец пропускается). Ниже — первые "
                                                "строки файла."),
                                 this));
    lMatches = new QLabel(this);
    lMatches->setObjectName(QStringLiteral("lMatches"));
    lMatches->setWordWrap(true);
    layout->addWidget(lMatches);
    tColumns = new QTableWidget(this);
    tColumns->setObjectName(QStringLiteral("tColumns"));
    tColumns->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tColumns->setWordWrap(false);
    layout->addWidget(tColumns, 1);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Загрузить"), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("bLoad"));
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &TColumnMatchForm::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TColumnMatchForm::reject);
    layout->addWidget(buttons);
    // Errors from reading another sheet become messages instead of escaping the slot. setFile has
    // no such handler, so errors there reach its caller.
    connect(cbSheet, &QComboBox::currentTextChanged, this, [this](const QString &sheet) {
        try {
            showSheet(sheet);
        } catch (const SomratError &e) {
            fUi.error(e.message());
        }
    });
    resize(1000, 600);
}

void TColumnMatchForm::setFile(const QString &fileName)
{
    fFileName = fileName;
    const QStringList sheets = NameListTable::sheetNames(fileName);
    {
        // Blocked so that filling the list and choosing the default sheet do not each trigger a
        // read; a single showSheet follows.
        const QSignalBlocker block(cbSheet);
        cbSheet->clear();
        cbSheet->addItems(sheets);
        cbSheet->setCurrentText(NameListTable::defaultSheet(sheets));
    }
    // A file without sheets hides the choice, and sheet() then returns an empty name.
    lSheet->setVisible(!sheets.isEmpty());
    cbSheet->setVisible(!sheets.isEmpty());
    showSheet(cbSheet->currentText());
}

QString TColumnMatchForm::sheet() const
{
    // isVisibleTo checks relative to the dialog, so the answer holds even before the dialog is
    // shown.
    return cbSheet->isVisibleTo(this) ? cbSheet->currentText() : QString();
}

void TColumnMatchForm::showSheet(const QString &sheet)
{
    const auto rows = NameListTable::firstRows(fFileName, sheet, kReadRows);
    fHasRows = !rows.isEmpty();
    setTable(rows, NameListTable::propose(rows));
}

QComboBox *TColumnMatchForm::fieldChoice(int column, int field)
{
    auto *box = new QComboBox(tColumns);
    box->setObjectName(QStringLiteral("field%1").arg(column));
    box->addItem(QStringLiteral("Не загружать"), -1);
    for (int f = 0; f < NameListTable::FieldCount; ++f)
        box->addItem(NameListTable::caption(f), f);
    // The skip entry has data -1, the same value indexOf gives for a column no field uses, so
    // findData selects it then. For example, with column = {2, 0, -1, …}, column 0 shows field 1,
    // column 2 shows field 0, and column 1 shows the skip entry.
    box->setCurrentIndex(box->findData(field));
    // The box is as wide as its column; its list shows the captions whole.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(0);
    // The popup is made as wide as the widest caption plus a scroll bar, independent of the narrow
    // box.
    box->view()->setMinimumWidth(box->view()->sizeHintForColumn(0) +
                                 box->view()->verticalScrollBar()->sizeHint().width());
    connect(box, &QComboBox::currentIndexChanged, this, [this, column] {
        fitColumn(column);
        showMatches();
    });
    return box;
}

void TColumnMatchForm::setTable(const QList<std::pair<int, QStringList>> &rows, const NameListTable::Mapping &mapping)
{
    fMapping = mapping;
    lFile->setText(QStringLiteral("Файл: ") + QDir::toNativeSeparators(fFileName) +
                   (mapping.headerRow > 0 ? QStringLiteral(", строка заголовка: %1").arg(mapping.headerRow)
                                          : QStringLiteral(", без строки заголовка")));
    QList<QStringList> data;
    int columns = int(mapping.headers.size());
    for (const auto &[number, cells] : rows) {
        // Skips the header and the rows before it, and stops collecting after 20. For example,
        // with header row 3 the preview holds rows 4–23. The column count grows to the widest row,
        // so cells past the headers still get a column.
        if (number <= mapping.headerRow || data.size() >= kPreviewRows)
            continue;
        data << cells;
        columns = std::max(columns, int(cells.size()));
    }
    // The choices of the sheet shown before go at once: a new sheet's have the same names.
    for (int c = 0; c < fChoices.size(); ++c) {
        tColumns->removeCellWidget(0, c);
        delete fChoices[c];
    }
    fChoices.clear();
    tColumns->clear();
    tColumns->setColumnCount(columns);
    // One extra row, row 0, carries the field choices; data starts at row 1.
    tColumns->setRowCount(int(data.size()) + 1);
    QStringList headers;
    for (int c = 0; c < columns; ++c)
        headers << mapping.headers.value(c, QStringLiteral("Столбец %1").arg(c + 1));
    tColumns->setHorizontalHeaderLabels(headers);
    for (int c = 0; c < columns; ++c) {
        QComboBox *box = fieldChoice(c, int(mapping.column.indexOf(c)));
        tColumns->setCellWidget(0, c, box);
        fChoices << box;
    }
    for (int r = 0; r < data.size(); ++r)
        for (int c = 0; c < data[r].size(); ++c) {
            auto *item = new QTableWidgetItem(data[r][c]);
            // The full text is kept as a tooltip, since fitColumn may cut the column short.
            item->setToolTip(data[r][c]);
            tColumns->setItem(r + 1, c, item);
        }
    tColumns->resizeRowToContents(0);
    for (int c = 0; c < columns; ++c)
        fitColumn(c);
    showMatches();
    fitWindow();
}

void TColumnMatchForm::fitColumn(int column)
{
    // The header and the cells, a long text within reason (its whole text is a hint away)...
    tColumns->resizeColumnToContents(column);
    // Caps the content width at 30 average characters, for example 210 pixels when the average is
    // 7 pixels.
    int width = std::min(tColumns->columnWidth(column), kWidestCell * tColumns->fontMetrics().averageCharWidth());
    const QComboBox *box = fChoices.value(column);
    if (box) {
        // ...and the field chosen: whole when it is one of the short ones, else as far as the column
        // goes (the line above the table names it in full).
        const int choice = box->fontMetrics().horizontalAdvance(box->currentText());
        const int room = box->fontMetrics().horizontalAdvance(QStringLiteral("Номер подразделения"));
        // Adds the box's minimum size hint, which covers its frame and arrow, to the text width of
        // the caption. That text width is capped at the width of one fixed long caption.
        width = std::max(width, std::min(choice, room) + box->minimumSizeHint().width());
    }
    tColumns->setColumnWidth(column, width);
}

// Wide enough for every column when the screen has room.
void TColumnMatchForm::fitWindow()
{
    // The table's header, frame and scroll bar and the layout margins, to which every column's
    // width is added.
    int wanted = tColumns->verticalHeader()->width() + 2 * tColumns->frameWidth() +
                 tColumns->verticalScrollBar()->sizeHint().width() + layout()->contentsMargins().left() +
                 layout()->contentsMargins().right();
    for (int c = 0; c < tColumns->columnCount(); ++c)
        wanted += tColumns->columnWidth(c);
    const QScreen *s = screen();
    const int room = s ? s->availableGeometry().width() - 40 : wanted;
    // Clamped between 1000 pixels (or the screen room, if narrower) and the screen room (at least
    // 600). For example, with room 1880 a wanted 800 becomes 1000, and 1300 stays 1300. Without a
    // screen, room is the wanted width itself.
    resize(std::clamp(wanted, std::min(1000, room), std::max(room, 600)), height());
}

void TColumnMatchForm::showMatches()
{
    QStringList matched, skipped;
    for (int c = 0; c < fChoices.size(); ++c) {
        const QString header = fMapping.headers.value(c).simplified();
        const int f = fChoices[c]->currentData().toInt();
        const QString column = header.isEmpty() ? QStringLiteral("Столбец %1").arg(c + 1) : header;
        fChoices[c]->setToolTip(
            f < 0 ? QStringLiteral("Столбец \"%1\" не загружается").arg(column)
                  : QStringLiteral("Столбец \"%1\" загружается в поле \"%2\"").arg(column, NameListTable::caption(f)));
        // Columns without a header, and those whose header is the field's caption, need no word.
        if (header.isEmpty())
            continue;
        if (f < 0)
            skipped << QStringLiteral("\"%1\"").arg(header);
        else if (header.compare(NameListTable::caption(f), Qt::CaseInsensitive) != 0)
            matched << QStringLiteral("\"%1\" — в поле \"%2\"").arg(header, NameListTable::caption(f));
    }
    QStringList lines;
    if (!matched.isEmpty())
        lines << QStringLiteral("Столбцы загружаются: ") + matched.join(QStringLiteral("; ")) + QLatin1Char('.');
    if (!skipped.isEmpty())
        lines << QStringLiteral("Не загружаются: ") + skipped.join(QStringLiteral(", ")) + QLatin1Char('.');
    lMatches->setText(lines.join(QLatin1Char('\n')));
    lMatches->setVisible(!lines.isEmpty());
}

void TColumnMatchForm::accept()
{
    // Starts from the proposed mapping for its other data but clears every field's column, so only
    // the current choices count.
    NameListTable::Mapping m = fMapping;
    m.column.fill(-1);
    for (int c = 0; c < fChoices.size(); ++c) {
        const int f = fChoices[c]->currentData().toInt();
        if (f < 0)
            continue;
        // A field that already holds a column means two columns chose it. The dialog stays open
        // with the stored mapping unchanged.
        if (m.column[f] >= 0) {
            fUi.error(QStringLiteral("Поле \"") + NameListTable::caption(f) +
                      QStringLiteral("\" выбрано для двух столбцов: оставьте его над одним"));
            return;
        }
        m.column[f] = c;
    }
    // NameListTable decides which fields are required; if any is left without a column, the dialog
    // stays open.
    const QStringList missing = NameListTable::missingFields(m);
    if (!missing.isEmpty()) {
        fUi.error(QStringLiteral("Укажите столбцы для полей: ") + missing.join(QStringLiteral(", ")));
        return;
    }
    // The mapping is stored only after both checks pass.
    fMapping = m;
    QDialog::accept();
}
