#pragma once

#include "editor/editorservices.h"

#include <QObject>
#include <QPointer>

class QAbstractButton;
class QAction;
class QLineEdit;
class QMenu;
class QPoint;
class QTableView;

// The context menus of the two tables of the subdivision editor window. The cell under the mouse
// is taken when a menu opens and every entry acts on that cell, wherever the mouse goes meanwhile.
// View row r shows grid row r + 1 (the grid's header row is the view's header).
class TEditorMenus : public QObject {
    Q_OBJECT
public:
    TEditorMenus(TSubdivisionEditor &editor, EditorView &view, QTableView *tPosition, QTableView *tNameList,
                 QObject *parent = nullptr);

    // The buttons whose commands the row entries run, on the row under the menu.
    void setRowButtons(QAbstractButton *posAdd, QAbstractButton *posDelete, QAbstractButton *addEmployee,
                       QAbstractButton *addPeriod, QAbstractButton *nameListDelete);

    TEditorServices &services() { return fServices; }

    // Opens the table's menu for the point (viewport coordinates) and returns at once when
    // `modal` is false (tests drive the actions then), else after the menu closed.
    void openMenu(GridKind table, const QPoint &pos, bool modal = true);

    QMenu *ppmPosTable;
    QAction *miPosCopy, *miPosPaste, *miAddPos, *miDelPos, *miCopyTxt, *miPasteTxt;
    QMenu *ppmNameListTable;
    QAction *miNLCopy, *miNLPaste, *miEmpl, *miAddWorkPer, *miNLDel, *miNLCopyTxt, *miNLPasteTxt;
    QAction *miPersonRight; // "Стаж и право на пенсию…" of the row's employee

    // The cells frozen when the menus opened (column, grid row); -1 when not over a cell.
    int PosX = -1, PosY = -1, NlX = -1, NlY = -1;

signals:
    // Rows were pasted into the table, from `first` on.
    void rowsPasted(GridKind table, int first);
    // The service and pension right of the employee with this insurance number were asked for.
    void personRightRequested(const QString &num);

private:
    QTableView *viewOf(GridKind table) const;
    bool frozen(GridKind table, int &row, int &column) const;
    void makeCurrent(GridKind table, int row, int column);
    void copyRows(GridKind table);
    void pasteRows(GridKind table);
    void rowCommand(GridKind table, QAbstractButton *button);
    void copyText(GridKind table);
    void pasteText(GridKind table);
    QString employeeNumber(int row) const;

    TSubdivisionEditor &fEd;
    EditorView &fView;
    TEditorServices fServices;
    QTableView *fPos;
    QTableView *fNl;
    QPointer<QAbstractButton> fPosAdd, fPosDelete, fAddEmployee, fAddPeriod, fNlDelete;
    // The text editor open in the frozen cell when the menu opened: pasted text goes there.
    QPointer<QLineEdit> fOpenEditor;
};
