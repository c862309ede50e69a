#pragma once

// editor/: editing one subdivision (positions, employees, periods) without a window.

#include "app/ui.h"
#include "editor/cellrules.h"
#include "editor/checkhook.h"
#include "editor/columns.h"
#include "editor/editoroptions.h"
#include "editor/grid.h"
#include "editor/rowboxes.h"
#include "editor/staffschedule.h"
#include "editor/subdivisioncard.h"
#include "editor/subdivisionsave.h"
#include "model/records.h"

#include <QObject>
#include <QString>
#include <QStringList>

struct EditorClassifiers;

// What the editor asks of the window that shows it (nothing happens without one: the whole-list
// check and the tests run the editor headless).
class EditorView {
public:
    virtual ~EditorView() = default;
    // 0: the card ("Общие даные"), 1: the tables ("Позиции и поименный список").
    virtual void showPage(int /*page*/) {}
    virtual void focusCardField(CardField /*field*/) {}
    virtual void selectCell(GridKind /*table*/, int /*row*/, int /*column*/) {}
    // The card texts were replaced by the editor (opening, loading).
    virtual void cardReloaded() {}
    // Counts of the card's summary or of the employee label may have changed.
    virtual void summaryChanged() {}
};

// The summary of the card page.
struct CardSummary {
    int positions = 0; // position rows with a profession
    double staff = 0;  // sum of the staff counts
    int employees = 0; // employee rows of the name list
    int errors = 0;    // entries of the error list that are not warnings
};

// The working model of the subdivision editor: the two tables of one subdivision with every
// operation on them and their live checks. The card's boxes (TSubdivisionCard), what a cell accepts
// and offers (TCellRules), the row boxes (TRowBoxes), the comparison with the staff schedule
// (TStaffSchedule) and the save (TSubdivisionSave) are classes of their own behind it. The window
// shows it; the whole-list check loads subdivisions into it without a window. Questions go through
// Ui, long work reports through Progress.
class TSubdivisionEditor : public QObject {
    Q_OBJECT
public:
    // Reads the shared classifiers (EditorClassifiers::shared()); throws SomratError with their
    // message when the schema lacks one.
    TSubdivisionEditor(Ui &ui, Progress &progress, QObject *parent = nullptr);
    // With classifiers given by the caller (tests).
    TSubdivisionEditor(Ui &ui, Progress &progress, const EditorClassifiers &classifiers, QObject *parent = nullptr);
    ~TSubdivisionEditor() override;

    // The validation engine; nullptr installs one that checks nothing. Not owned.
    void setChecks(EditorChecks *checks);
    EditorChecks &checks() const { return *fChecks; }
    void setView(EditorView *view) { fView = view ? view : &fNoView; }
    EditorView &view() const { return *fView; }
    const EditorClassifiers &classifiers() const { return fClassifiers; }

    // --- opening -------------------------------------------------------------------------------------
    // Opens subdivision options.currSubdiv_id of `list`: the per-opening reset, then a new
    // subdivision (empty card and tables, page 0) or the stored one reloaded from the database
    // (page 1) with the full check. Throws SomratError when the database fails.
    void open(TTheList list, const EditorOptions &options);
    // Fills the card and both tables from subdivision options.currSubdiv_id of `list` as it was
    // read (no database), then snapshots and runs the full check. Nothing happens for -1; a
    // subdivision missing from the record leaves the editor as it was.
    void load(TTheList list, const EditorOptions &options);
    // Lets go of the loaded list and the texts of both tables (their rows are kept for the next
    // load when lightMode is on): the whole-list check frees one subdivision before it reads the next.
    void releaseLoaded();
    // The list, as loaded at opening and after a save.
    const TTheList &list() const { return org; }
    // The options of this opening. A save gives a new subdivision its id; tests change a setting
    // between calls.
    const EditorOptions &options() const { return fOptions; }
    EditorOptions &options() { return fOptions; }

    // --- the card -----------------------------------------------------------------------------------
    const TSubdivisionCard &card() const { return fCard; }
    // A change of a card field from the window or a program; runs the field's checks.
    void setCardField(CardField field, const QString &text);
    // The chosen activity types as the card shows them.
    void setSelActivity(const QStringList &types);
    CardSummary summary() const;

    // --- the tables ---------------------------------------------------------------------------------
    TGrid &positions() { return fPos; }
    TGrid &nameList() { return fNl; }
    TGrid &grid(GridKind kind) { return kind == GridKind::Positions ? fPos : fNl; }
    const TGrid &grid(GridKind kind) const { return kind == GridKind::Positions ? fPos : fNl; }
    // What a cell accepts and offers.
    const TCellRules &cells() const { return fCells; }
    // The select boxes and dismissal marks.
    TRowBoxes &boxes() { return fBoxes; }

    // The one entry point for changing a cell by typing, paste or a program: stores the text and
    // runs every follow-up (trailing row, numbers, tariff, classes, propagation to period rows, the
    // row's checks). Box columns and rows outside the data area are ignored.
    void setCell(GridKind kind, int row, int column, const QString &text);

    // Rows. The current row is given by the window.
    void addPositionRow(int currentRow); // "Добавить строчку ниже"
    // "Удалить выбранные строки": ticked rows, or the current one after the question. False when the
    // user cancelled or there was nothing to delete.
    bool deleteRows(GridKind kind, int currentRow);
    // Renumbers column 1 of the data rows (1, 2, ...) and empties it in the trailing row.
    void renumber(GridKind kind);

    // --- tariff, classes ------------------------------------------------------------------------------
    // Automatic tariff over every data row of both tables (only with autoDT on).
    void applyAutoDopTariff();
    // The classes the class selector of a position row offers (the row's tariff must contain "ДТ").
    QStringList utClassChoices(int row);
    // The selector's result: the flags in the order of `items`; the cell gets the ticked ones joined
    // by "; ".
    void setUtClassSelection(int row, const QStringList &items, const QList<bool> &flags);
    // The class choice of a name-list cell, from the post list; a row whose profession has not
    // exactly one class and at most one entry loses its class.
    QStringList nameListClassItems(int row) { return setClassUT(row, false); }

    // --- the name list ---------------------------------------------------------------------------------
    // "Добавить сотрудника": a new employee row after the last row of the current row's employee.
    // Returns the new row.
    int addEmployee(int currentRow);
    // "Добавить сотруднику еще один период работы" (F7): a period row below the current row, which
    // must hold data; it repeats the employee's columns. Returns the new row, or -1.
    int addPeriod(int currentRow);
    // "Очистить поименный список": every row, after the question. False when declined or empty.
    bool clearNameList();
    // "Обновить периоды": after the question, every period with two valid dates is cut to the
    // reporting period (carried into it when it is the employee's last and ended on a quarter end).
    bool updatePeriods();
    // The actual-time columns are shown when some row's service basis needs them.
    bool factColumnsVisible() const { return fShowFact; }
    // Shows or hides the actual-time columns by the service bases of all rows.
    void updateFactColumns();
    // The positions as the name list sees them, and the comparison of a work period with them.
    TStaffSchedule &staffSchedule() { return fStaff; }

    // --- checks ----------------------------------------------------------------------------------------
    // The full check (see EditorChecks for the order). 1 when a card date is invalid (saving must
    // stop), 0 otherwise.
    int CheckFields();
    // The row checks of a position.
    void testPositionRow(int row);
    // Compares a work period with the staff schedule (lists of type "ИСХОДНЫЙ" only) and reports
    // the result to the checks.
    void checkRowAgainstStaffSchedule(int row);
    // The "Проверять данные" switch; switching off asks first (false: the user kept it on).
    bool setCheckingOn(bool on);
    // The red warning label clicked: asks, turns checking on, stores the setting, runs the full
    // check. False when the user declined.
    bool enableCheckingFromWarning();

    // --- saving ------------------------------------------------------------------------------------------
    // The save and what it knows of the stored subdivision.
    TSubdivisionSave &saving() { return fSave; }
    // Whether the user (or a command) changed anything since the opening finished or the last
    // successful save: a card field, a cell, a row added or removed, a dismissal mark. Changes the
    // opening itself makes (its check) do not count.
    bool isModified() const { return fModified; }

signals:
    void cardFieldChanged(CardField field);
    void factColumnsChanged(bool visible);
    void checkingChanged(bool on);

private:
    friend class TSubdivisionSave;

    void start(TTheList &&list, const EditorOptions &options);
    void resetOpening();
    void openNew();
    // The same subdivision read again from the database (the save found it changed by another user).
    void reopen();
    // The list read again after a save.
    void reloadList();
    void loadSubOnFormFromDB(const TTheList &list);
    void loadPositions(const TSubdivision &s);
    void loadNameList(const TSubdivision &s);
    void selectLoadedEmployee();
    void positionCellEdited(int row, int column, const QString &before);
    void nameListCellEdited(int row, int column, const QString &before);
    void nameListFollowUps(int row, int column, const QString &text);
    // Automatic tariff for one row; `column` is the basis or list-code column just changed, whose
    // new `value` is used (it may not be in the cell yet); 0 uses the row as it stands.
    void updateRowDopTariff(GridKind kind, int column, const QString &value, int row, bool classes = true);
    // Fills the class choice of a name-list row from the post list and derives its class: with
    // force, a sole class fills an empty cell; a full name chosen (fullname1) sets that variant's
    // class; a row whose profession has not exactly one class and at most one entry loses it.
    QStringList setClassUT(int row, bool force, const QString &fullname1 = QString());
    // After a post was chosen in column 10 or 11: the position found by that text (full or bare
    // name) gives the row its profession, bases, list code and condition. False when not found.
    bool setDataInTable(int row, int column);
    void ensureTrailingRow(GridKind kind, int editedRow);
    void removeRowTo(GridKind kind, int row, std::vector<TDBData> &deleted);
    bool hasListPeriod(CardPeriods which) const;
    bool checkCardDates();
    void checkAllRows(bool navOk, bool otOk);

    Ui &fUi;
    Progress &fProgress;
    const EditorClassifiers &fClassifiers;
    NoChecks fNoChecks;
    EditorChecks *fChecks = &fNoChecks;
    EditorView fNoView;
    EditorView *fView = &fNoView;
    TTheList org; // replaced by a fresh load at opening and after a save
    EditorOptions fOptions;
    TSubdivisionCard fCard;
    TGrid fPos;
    TGrid fNl;
    TCellRules fCells;
    bool fModified = false;
    TRowBoxes fBoxes;
    TStaffSchedule fStaff;
    TSubdivisionSave fSave;
    // Class selector items of the positions table, kept between rows as the selector keeps them.
    QStringList fPosUtItems;
    bool fShowFact = false;
};
