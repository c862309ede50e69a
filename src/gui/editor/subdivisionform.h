#pragma once

// gui/editor: the subdivision editor window, its error list and its table menus.

#include "editor/subdivisioneditor.h"

#include <QDialog>

#include <memory>

class QAbstractItemModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTableView;
class QTimer;
class TEditorMenus;
class QWidget;
class TActivitySelectForm;
class TGridTableModel;
class TProcessForm;
class Ui;
namespace checks {
class TTestChecks;
}

// The subdivision editor window: the card, the positions table and the name list of one
// subdivision over the headless editor (TSubdivisionEditor), with the error list under both pages.
class TSubdivisionForm : public QDialog, public EditorView {
    Q_OBJECT
public:
    // Throws SomratError when the schema lacks a classifier (the window cannot be made then).
    TSubdivisionForm(Ui &ui, TActivitySelectForm *activityForm, QWidget *parent = nullptr);
    ~TSubdivisionForm() override;

    TSubdivisionEditor &editor() { return *fEditor; }
    // The context menus of both tables, with the copy buffer and the cell text they work with.
    TEditorMenus *menus() const { return fMenus; }
    // Shows a model of the error list (the validation engine's) in the pane under the pages.
    void setErrorModel(QAbstractItemModel *model);
    // The subdivision the next openModal() opens: of `list`, as `options` say.
    void prepare(TTheList list, const EditorOptions &options);
    // Opens the prepared subdivision in the editor and runs the window; Accepted when a save happened.
    int openModal();

    // EditorView
    void showPage(int page) override;
    void focusCardField(CardField field) override;
    void selectCell(GridKind table, int row, int column) override;
    void cardReloaded() override;
    void summaryChanged() override;
    // The positions and the name list as the tables show them, written to a workbook the user names.
    void saveXlsxClicked();
    // Closing ("Закрыть", the title bar, the program's end): Accepted when a save happened.
    void reject() override;

    // Controls, named as the program's other windows name them.
    QTabWidget *pcMain;
    QLineEdit *fNum, *fName, *fAddress, *fActivityType, *fMName, *fSectionName;
    QPlainTextEdit *fDiscription, *fMDiscription, *fSectionDiscription;
    QLineEdit *fNav1Beg, *fNav1End, *fNav2Beg, *fNav2End, *fOt1Beg, *fOt1End, *fOt2Beg, *fOt2End, *fAttest,
        *fSpecialAssessment;
    QLabel *lSection, *lPosCount, *lStaffCount, *lEmplCount, *lErrCount;
    QTableView *tPosition, *tNameList;
    QListView *lErrors;
    QCheckBox *cbCheck;
    QLabel *lWarning, *lInfo, *lCalcAutoFact, *lNameListCount;
    QPushButton *bPosAddString, *bPosDelString, *bSaveOnly, *bSave, *bCancel, *bActivitySettings, *bSaveXlsx;
    QPushButton *bNamAddEmpl, *bNamAddPeriod, *bNamDelEmpl, *bEmplFind, *bPeriodUpdate, *bNameListClear, *bFindNext;
    QWidget *pFind;
    QLineEdit *fFindSnils, *fFindFam, *fFindNam;
    QComboBox *cbFindPost;

signals:
    void errorActivated(const QModelIndex &index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *e) override;
    // The window's size and the parts of its splitters are kept for the next opening.
    void hideEvent(QHideEvent *e) override;

private:
    QWidget *buildCardPage();
    QWidget *buildTablesPage();
    QLineEdit *cardEdit(CardField field);
    QPlainTextEdit *cardMemo(CardField field);
    void bindCard();
    void tableClicked(TGridTableModel *model, const QModelIndex &index);
    int currentRow(QTableView *view) const;
    void saveClicked(bool close);
    void updateCheckLabels();
    void showFindPanel(bool show);
    void findFrom(QWidget *changed, int column);
    int fFindStart = 1;
    bool fDeleting = false;

    Ui &fUi;
    TActivitySelectForm *fActivityForm;
    std::unique_ptr<TProcessForm> fProgress;
    // Declared before the editor, so that it outlives the editor that calls it.
    std::unique_ptr<checks::TTestChecks> fChecks;
    std::unique_ptr<TSubdivisionEditor> fEditor;
    // What the next opening opens.
    TTheList fList;
    EditorOptions fOptions;
    TGridTableModel *fPosModel = nullptr;
    TGridTableModel *fNlModel = nullptr;
    // Column widths of both tables fitted to their captions and values.
    QList<int> fPosWidths, fNlWidths;
    QList<QWidget *> fCardWidgets; // indexed by CardField
    bool fFilling = false;
    QTimer *fSavedTimer = nullptr;
    TEditorMenus *fMenus = nullptr;
    int fSavedTicks = 0;
    // The table the editor last chose a cell in (the error list gives it the keyboard).
    QTableView *fSelectedView = nullptr;
    QTimer *fErrCountTimer = nullptr;
    // Between the pages and the error list; between the positions and the name list.
    QSplitter *fErrorSplit = nullptr;
    QSplitter *fTableSplit = nullptr;
};
