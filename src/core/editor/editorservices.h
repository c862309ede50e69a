#pragma once

#include "editor/subdivisioneditor.h"
#include "model/listcard.h"
#include "model/records.h"

#include <QString>
#include <QStringList>

// The services of the subdivision editor beside direct editing: the copy buffer that carries
// positions and employees (with all their work periods) between subdivisions, the one-cell text
// clipboard, the state of the two tables' context menus and the activity types of the card.

// One entry of a context menu as it is shown when the menu opens.
struct MenuEntry {
    bool enabled = false;
    QString caption;
    bool operator==(const MenuEntry &) const = default;
};

// The entries of a table's context menu, top to bottom; addPeriod is used by the name list only.
struct ContextMenuState {
    MenuEntry copy, paste, addRow, addPeriod, deleteRows, copyText, pasteText;
    bool operator==(const ContextMenuState &) const = default;
};

// What the menu state depends on, taken at the moment the menu opens.
struct ContextMenuInput {
    GridKind table = GridKind::Positions;
    bool overCell = false; // the point is over a cell of a row, not the header, not the box column
    int rowType = 1;       // 1: a position or the first row of an employee, 2: a further period row
    bool rowHasData = false;
    bool anyTicked = false;    // some select box of the table is ticked
    int buffered = 0;          // positions, or employees, in the copy buffer
    bool cellEditable = false; // the cell may be edited by the user
    bool textCopied = false;   // a cell text was copied during this opening
};

// The menu for that input. Over the header, the box column or outside the rows every entry is
// disabled: none of them would do anything there.
ContextMenuState contextMenuState(const ContextMenuInput &in);

// The services bound to one editor. The copy buffer is the editor's ClipBoard (owned by the main
// window, kept between openings); the cell text lives as long as this object.
class TEditorServices {
public:
    explicit TEditorServices(TSubdivisionEditor &editor) : fEd(editor) {}

    // --- context menus -------------------------------------------------------------------------------
    ContextMenuInput menuInput(GridKind table, int row, int column) const;
    ContextMenuState menuState(GridKind table, int row, int column) const
    {
        return contextMenuState(menuInput(table, row, column));
    }

    // --- the copy buffer -----------------------------------------------------------------------------
    // The rows to copy: the ticked ones, top to bottom, or else the clicked row (name list: with the
    // period rows that directly follow it; a further period row alone is not copied). Each copy
    // replaces the buffered rows of its kind. Returns the number of positions / employees copied;
    // 0 leaves the buffer as it was.
    int copyPositions(int clickedRow);
    int copyEmployees(int clickedRow);
    // Pastes the buffered rows as new rows (no keys: saving inserts them): after the clicked data row
    // (name list: after the last row of its employee), or in place of the trailing row, which then
    // follows them. Returns the first pasted row, or -1 when nothing was pasted.
    int pastePositions(int clickedRow);
    int pasteEmployees(int clickedRow);

    // The record of one grid row as the buffer holds it (no keys).
    static TListPosition positionFromRow(const TGrid &g, int row);
    static TEmployee employeeFromRow(const TGrid &g, int row, bool fired);
    static TWorkPeriod periodFromRow(const TGrid &g, int row);

    // --- the cell text --------------------------------------------------------------------------------
    // "Копировать текст ячейки": the text of a cell of a row (false over the header or outside).
    bool copyCellText(GridKind table, int row, int column);
    // "Вставить текст в ячейку": the copied text goes into the cell as typed text would: refused in
    // cells the user may not edit, refused when the key filter or the cell's input mask would refuse
    // one of its characters (nothing changes then), else stored through the editor's cell entry
    // point with all its follow-ups. True when the cell took the text.
    bool pasteCellText(GridKind table, int row, int column);
    // The text as typing it would leave it (a comma of a decimal cell becomes a point), or nothing
    // when typing would refuse it.
    std::optional<QString> typedText(GridKind table, int row, int column, const QString &text) const;
    bool hasCellText() const { return fHasText; }
    const QString &strClipBoard() const { return fText; }
    void setStrClipBoard(const QString &text)
    {
        fText = text;
        fHasText = true;
    }

    // --- activity types -------------------------------------------------------------------------------
    // The dialog's starting state: the list's types on the left, the subdivision's chosen ones moved
    // to the right in their order (a chosen type the list no longer has is not shown).
    TActivityChoice activityChoice() const;
    // "OK" in the dialog: the chosen types and the card text (each type followed by one blank).
    void applyActivityChoice(const TActivityChoice &choice);

private:
    void insertBlankRows(TGrid &g, int at, int count);

    TSubdivisionEditor &fEd;
    QString fText;
    bool fHasText = false;
};
