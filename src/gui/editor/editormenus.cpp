/*
 * Builds the context menus of the positions and name list tables and carries out their entries.
 * When a menu opens, openMenu records the cell under the mouse in PosX/PosY or NlX/NlY, asks the
 * services for each entry's caption and enabled state, and notes a line editor open in that cell.
 * Each entry's handler then reads the recorded cell back through frozen, so mouse moves after the
 * opening do not change its target. Row entries press the window's own buttons after making the
 * recorded cell current, and clipboard entries go through TEditorServices. Pasted rows and
 * requests for an employee's pension right are reported by signals.
 */
#include "gui/editor/editormenus.h"

#include "editor/columns.h"
#include "editor/namelistrows.h"
#include "model/periods.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>

namespace {

// Runs at every opening, so an entry's caption and enabled flag always match the cell the menu was
// opened on.
void apply(QAction *a, const MenuEntry &e)
{
    a->setText(e.caption);
    a->setEnabled(e.enabled);
}

} // namespace

TEditorMenus::TEditorMenus(TSubdivisionEditor &editor, EditorView &view, QTableView *tPosition, QTableView *tNameList,
                           QObject *parent)
    : QObject(parent), fEd(editor), fView(view), fServices(editor), fPos(tPosition), fNl(tNameList)
{
    // Each menu is a child of its table, so Qt deletes it with that table.
    ppmPosTable = new QMenu(tPosition);
    ppmPosTable->setObjectName(QStringLiteral("ppmPosTable"));
    miPosCopy = ppmPosTable->addAction(QStringLiteral("Копировать строку"));
    miPosPaste = ppmPosTable->addAction(QStringLiteral("Вставить строки"));
    miAddPos = ppmPosTable->addAction(QStringLiteral("Добавить строчку ниже"));
    miDelPos = ppmPosTable->addAction(QStringLiteral("Удалить строки..."));
    ppmPosTable->addSeparator();
    miCopyTxt = ppmPosTable->addAction(QStringLiteral("Копировать текст ячейки"));
    miPasteTxt = ppmPosTable->addAction(QStringLiteral("Вставить текст в ячейку"));

    ppmNameListTable = new QMenu(tNameList);
    ppmNameListTable->setObjectName(QStringLiteral("ppmNameListTable"));
    miNLCopy = ppmNameListTable->addAction(QStringLiteral("Копировать выбранные строки"));
    miNLPaste = ppmNameListTable->addAction(QStringLiteral("Вставить строки"));
    miEmpl = ppmNameListTable->addAction(QStringLiteral("Добавить запись для сотрудника"));
    miAddWorkPer = ppmNameListTable->addAction(QStringLiteral("Добавить период работы"));
    miNLDel = ppmNameListTable->addAction(QStringLiteral("Удалить строки..."));
    ppmNameListTable->addSeparator();
    miNLCopyTxt = ppmNameListTable->addAction(QStringLiteral("Копировать текст ячейки"));
    miNLPasteTxt = ppmNameListTable->addAction(QStringLiteral("Вставить текст в ячейку"));
    ppmNameListTable->addSeparator();
    miPersonRight = ppmNameListTable->addAction(QStringLiteral("Стаж и право на пенсию…"));
    miPersonRight->setObjectName(QStringLiteral("miPersonRight"));

    // Each handler captures its table kind, so one set of private methods serves both menus.
    const GridKind P = GridKind::Positions, N = GridKind::NameList;
    connect(miPosCopy, &QAction::triggered, this, [this, P] { copyRows(P); });
    connect(miPosPaste, &QAction::triggered, this, [this, P] { pasteRows(P); });
    // The button member is read when the entry fires, not when it is connected, so setRowButtons
    // may be called after construction; a button still null then makes rowCommand return.
    connect(miAddPos, &QAction::triggered, this, [this, P] { rowCommand(P, fPosAdd); });
    connect(miDelPos, &QAction::triggered, this, [this, P] { rowCommand(P, fPosDelete); });
    connect(miCopyTxt, &QAction::triggered, this, [this, P] { copyText(P); });
    connect(miPasteTxt, &QAction::triggered, this, [this, P] { pasteText(P); });
    connect(miNLCopy, &QAction::triggered, this, [this, N] { copyRows(N); });
    connect(miNLPaste, &QAction::triggered, this, [this, N] { pasteRows(N); });
    connect(miEmpl, &QAction::triggered, this, [this, N] { rowCommand(N, fAddEmployee); });
    connect(miAddWorkPer, &QAction::triggered, this, [this, N] { rowCommand(N, fAddPeriod); });
    connect(miNLDel, &QAction::triggered, this, [this, N] { rowCommand(N, fNlDelete); });
    connect(miNLCopyTxt, &QAction::triggered, this, [this, N] { copyText(N); });
    connect(miNLPasteTxt, &QAction::triggered, this, [this, N] { pasteText(N); });
    // Acts on the name list row recorded at opening (NlY), not on the view's current cell.
    connect(miPersonRight, &QAction::triggered, this, [this] {
        const QString num = employeeNumber(NlY);
        if (!num.isEmpty())
            emit personRightRequested(num);
    });

    // The position sent by customContextMenuRequested is in viewport coordinates, which openMenu
    // uses for indexAt and maps to global for showing.
    for (QTableView *v : {fPos, fNl}) {
        v->setContextMenuPolicy(Qt::CustomContextMenu);
        const GridKind kind = v == fPos ? P : N;
        connect(v, &QWidget::customContextMenuRequested, this,
                [this, kind](const QPoint &pos) { openMenu(kind, pos); });
    }
}

void TEditorMenus::setRowButtons(QAbstractButton *posAdd, QAbstractButton *posDelete, QAbstractButton *addEmployee,
                                 QAbstractButton *addPeriod, QAbstractButton *nameListDelete)
{
    fPosAdd = posAdd;
    fPosDelete = posDelete;
    fAddEmployee = addEmployee;
    fAddPeriod = addPeriod;
    fNlDelete = nameListDelete;
}

QTableView *TEditorMenus::viewOf(GridKind table) const
{
    return table == GridKind::Positions ? fPos : fNl;
}

void TEditorMenus::openMenu(GridKind table, const QPoint &pos, bool modal)
{
    QTableView *view = viewOf(table);
    const QModelIndex index = view->indexAt(pos);
    // View row r is grid row r + 1. For example, a click on view row 0 gives grid row 1; a point
    // outside every cell gives row and column -1.
    const int row = index.isValid() ? index.row() + 1 : -1;
    const int column = index.isValid() ? index.column() : -1;
    // The cell editor open in that very cell keeps its place: pasted text goes into it.
    fOpenEditor = nullptr;
    // (A cell editor lives in the viewport and is opened on the current cell only.)
    if (index.isValid() && view->currentIndex() == index) {
        // A combo box editor is reduced to its line edit, so both kinds of cell editor can take
        // pasted text the same way.
        QWidget *w = QApplication::focusWidget();
        if (auto *cb = qobject_cast<QComboBox *>(w))
            w = cb->lineEdit();
        // Only a line edit inside this view's viewport counts; focus anywhere else leaves
        // fOpenEditor null, and a paste then goes to the grid.
        if (w && view->viewport()->isAncestorOf(w))
            fOpenEditor = qobject_cast<QLineEdit *>(w);
    }
    const ContextMenuState s = fServices.menuState(table, row, column);
    // Over the box column or below the rows nothing is frozen: the entries are disabled anyway.
    const bool over = fServices.menuInput(table, row, column).overCell;
    // The references pick this table's pair of fields, so one set of assignments serves both
    // tables.
    int &x = table == GridKind::Positions ? PosX : NlX;
    int &y = table == GridKind::Positions ? PosY : NlY;
    // When the point is not over a cell both become -1, and frozen then refuses every entry until
    // the next opening.
    x = over ? column : -1;
    y = over ? row : -1;
    // Making the clicked cell current shows which cell the entries will act on; rowCommand relies
    // on the current cell too.
    if (over && view->currentIndex() != index)
        view->setCurrentIndex(index);

    QMenu *menu;
    if (table == GridKind::Positions) {
        menu = ppmPosTable;
        apply(miPosCopy, s.copy);
        apply(miPosPaste, s.paste);
        apply(miAddPos, s.addRow);
        apply(miDelPos, s.deleteRows);
        apply(miCopyTxt, s.copyText);
        apply(miPasteTxt, s.pasteText);
    } else {
        menu = ppmNameListTable;
        apply(miNLCopy, s.copy);
        apply(miNLPaste, s.paste);
        apply(miEmpl, s.addRow);
        apply(miAddWorkPer, s.addPeriod);
        apply(miNLDel, s.deleteRows);
        apply(miNLCopyTxt, s.copyText);
        apply(miNLPasteTxt, s.pasteText);
        // This entry keeps its fixed caption; it is enabled only when the row belongs to an
        // employee with a valid insurance number.
        miPersonRight->setEnabled(!employeeNumber(row).isEmpty());
    }
    const QPoint global = view->viewport()->mapToGlobal(pos);
    // exec blocks until the menu closes, while popup returns at once.
    if (modal)
        menu->exec(global);
    else
        menu->popup(global);
}

// The insurance number of the employee that grid row `row` belongs to; empty below the rows or for
// an employee without a valid number.
QString TEditorMenus::employeeNumber(int row) const
{
    const TGrid &nl = fEd.grid(GridKind::NameList);
    // Grid row 0 is the header, so only rows 1 to rowCount - 1 can belong to an employee.
    if (row < 1 || row >= nl.rowCount())
        return {};
    // The number is read from the employee's first row, so any of the employee's period rows
    // yields it; a result below 1 means the row has no employee.
    const int first = NameListRows::employeeRowOf(nl, row);
    if (first < 1)
        return {};
    const QString num = nl.cell(first, NlCol::Snils).trimmed();
    return IsValidSnils(num) ? num : QString();
}

bool TEditorMenus::frozen(GridKind table, int &row, int &column) const
{
    column = table == GridKind::Positions ? PosX : NlX;
    row = table == GridKind::Positions ? PosY : NlY;
    // Row and column must both be at least 1, so column 0, the header row and the -1 of "not over
    // a cell" all refuse the entry.
    return row >= 1 && column >= 1;
}

void TEditorMenus::makeCurrent(GridKind table, int row, int column)
{
    QTableView *view = viewOf(table);
    // Turns the grid row back into a view row. If rows were deleted since the opening, the index
    // may be invalid, and the current cell is then left as it is.
    const QModelIndex i = view->model()->index(row - 1, column);
    if (i.isValid()) {
        view->setCurrentIndex(i);
        view->scrollTo(i);
    }
}

void TEditorMenus::copyRows(GridKind table)
{
    int row, column;
    if (!frozen(table, row, column))
        return;
    if (table == GridKind::Positions)
        fServices.copyPositions(row);
    else
        fServices.copyEmployees(row);
}

void TEditorMenus::pasteRows(GridKind table)
{
    int row, column;
    if (!frozen(table, row, column))
        return;
    // The paste returns the first grid row it filled, or a negative value when nothing was pasted.
    const int first = table == GridKind::Positions ? fServices.pastePositions(row) : fServices.pasteEmployees(row);
    if (first < 0)
        return;
    // The first pasted row becomes current in the recorded column, and the card summary is
    // recounted because the number of rows changed.
    makeCurrent(table, first, column);
    fView.summaryChanged();
    emit rowsPasted(table, first);
}

void TEditorMenus::rowCommand(GridKind table, QAbstractButton *button)
{
    int row, column;
    if (!frozen(table, row, column) || !button)
        return;
    // The button's command acts on the view's current row, so the recorded cell is made current
    // first; click() runs the command as a press would.
    makeCurrent(table, row, column);
    button->click();
}

void TEditorMenus::copyText(GridKind table)
{
    int row, column;
    // copyCellText stores the text in the services' own buffer (strClipBoard); when it fails, the
    // system clipboard is left untouched.
    if (!frozen(table, row, column) || !fServices.copyCellText(table, row, column))
        return;
    // The text goes to the system clipboard too, for other programs.
    if (QClipboard *cb = QApplication::clipboard())
        cb->setText(fServices.strClipBoard());
}

void TEditorMenus::pasteText(GridKind table)
{
    int row, column;
    // Nothing happens when the services hold no copied cell text.
    if (!frozen(table, row, column) || !fServices.hasCellText())
        return;
    // fOpenEditor is a QPointer, so an editor closed since the menu opened reads as null, and the
    // paste then goes straight into the grid.
    if (fOpenEditor) {
        // The open editor takes the text as if typed; leaving it stores the cell as usual.
        if (const auto typed = fServices.typedText(table, row, column, fServices.strClipBoard()))
            fOpenEditor->setText(*typed);
        return;
    }
    // Without an open editor, the services write the text into the recorded cell.
    fServices.pasteCellText(table, row, column);
}
