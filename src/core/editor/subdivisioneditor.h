#pragma once

// editor/: editing one subdivision (positions, employees, periods) without a window.

#include "app/ui.h"
#include "editor/checkhook.h"
#include "editor/columns.h"
#include "editor/grid.h"
#include "editor/postlist.h"
#include "model/records.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <unordered_map>
#include <vector>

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

// Which list codes the list-code cell offers, decided by the bases of the row.
enum class ListCodeChoice { All, List1, List2, Free };

// The working model of the subdivision editor: the card and the two tables of one subdivision with
// every operation on them. The window shows it; the whole-list check loads subdivisions into it
// without a window. Questions go through Ui, long work reports through Progress.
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
    Ui &ui() const { return fUi; }

    // --- set by the caller before open() ----------------------------------------------------------
    TTheList org;              // the list; replaced by a fresh load at opening and after a save
    int currSubdiv_id = -1;    // -1: a new subdivision
    QStringList activityTypes; // all activity types of the list
    TBuffer *ClipBoard = nullptr;
    int selectedEmpl = -1; // name-list row to select after loading
    int selectedPeriod = -1;
    bool isOriginal = false;     // the list is of type "ИСХОДНЫЙ"
    bool checkBeforeSave = true; // full checking is on
    bool isAutoFact = false;     // automatic fact count
    bool autoDT = false;         // automatic additional tariff
    TPeriod boundPeriod;         // the reporting period of the list
    bool lightMode = false;      // the whole-list check: no boxes, no card-field checks but the number

    // Sets org and the flags as the main window does: the list type, the settings, the reporting
    // period (its begin "01.01.<year>" when the range has none) and the default activity types.
    void prepare(const TTheList &list, int subdivId, int emplId = -1, int periodId = -1);
    // The same, taking the list over (the whole-list check hands over each subdivision it loads).
    void prepare(TTheList &&list, int subdivId, int emplId = -1, int periodId = -1);
    // The list's activity types as the default of a new subdivision (none: both emptied).
    void setDefaultActivity(const QStringList &act, const QString &txt);

    // --- opening -------------------------------------------------------------------------------------
    // The per-opening reset, then a new subdivision (empty card and tables, page 0) or the stored one
    // reloaded from the database (page 1) with the full check. Throws SomratError when the database
    // fails.
    void open();
    // Fills the card and both tables from the subdivision currSubdiv_id of list, then snapshots
    // and runs the full check. Nothing happens for -1; a subdivision missing from the record
    // leaves the editor as it was.
    void loadSubOnFormFromDB(const TTheList &list);
    // Lets go of the loaded list and the texts of both tables (their rows are kept for the next
    // load when lightMode is on): the whole-list check frees one subdivision before it reads the next.
    void releaseLoaded();
    // The result of the window: a save happened during this opening.
    bool needUpdate = false;

    // --- the card -----------------------------------------------------------------------------------
    const QString &card(CardField field) const { return fCard[size_t(field)]; }
    // A change of a card field from the window or a program; runs the field's checks.
    void setCardField(CardField field, const QString &text);
    QStringList selActivityType;
    // The chosen activity types as the card shows them.
    void setSelActivity(const QStringList &types);
    QString activityText() const { return card(CardField::ActivityType); }
    CardSummary summary() const;

    // --- the tables ---------------------------------------------------------------------------------
    TGrid &positions() { return fPos; }
    TGrid &nameList() { return fNl; }
    const TGrid &positions() const { return fPos; }
    const TGrid &nameList() const { return fNl; }
    TGrid &grid(GridKind kind) { return kind == GridKind::Positions ? fPos : fNl; }
    const TGrid &grid(GridKind kind) const { return kind == GridKind::Positions ? fPos : fNl; }

    // The one entry point for changing a cell by typing, paste or a program: stores the text and
    // runs every follow-up (trailing row, numbers, tariff, classes, propagation to period rows, the
    // row's checks). Box columns and rows outside the data area are ignored.
    void setCell(GridKind kind, int row, int column, const QString &text);
    // Whether the user may edit the cell at all (box columns, numbers and read-only cells may not).
    bool isCellEditable(GridKind kind, int row, int column) const;

    // The key filter of direct typing: the character to insert (maybe replaced, a comma by a
    // point), or nothing when the key is refused. `current` is the cell editor's text before the
    // key. '\b' stands for Backspace, '\r' for Enter.
    std::optional<QChar> filterKey(GridKind kind, int row, int column, QChar key, const QString &current) const;

    // Rows. The current row is given by the window.
    void addPositionRow(int currentRow); // "Добавить строчку ниже"
    // "Удалить выбранные строки": ticked rows, or the current one after the question. False when the
    // user cancelled or there was nothing to delete.
    bool deleteRows(GridKind kind, int currentRow);
    // Renumbers column 1 of the data rows (1, 2, ...) and empties it in the trailing row.
    void renumber(GridKind kind);

    // Boxes.
    int boxState(TBoxType type, int row) const;
    void setBoxState(TBoxType type, int row, int state);
    // A click in the box column of `row`, with or without Shift.
    void clickBox(TBoxType type, int row, bool shift);
    // Rows whose select box is ticked, top to bottom.
    QList<int> tickedRows(GridKind kind) const;

    // --- list codes, tariff, classes ------------------------------------------------------------------
    // The bases of a row (the three basis columns).
    std::array<QString, 3> rowBases(GridKind kind, int row) const;
    static ListCodeChoice listCodeChoice(const std::array<QString, 3> &bases);
    // The codes offered for the list-code cell of the row (empty for free text).
    QStringList listCodesFor(GridKind kind, int row) const;
    // The cell value the automatic tariff gives (see the table in the .cpp).
    static QString autoTariffValue(bool needsAT, bool exclusion, const QString &before, const QString &mark);
    // Automatic tariff over every data row of both tables (only with autoDT on).
    void applyAutoDopTariff();
    // Automatic tariff for one row; `column` is the basis or list-code column just changed, whose
    // new `value` is used (it may not be in the cell yet); 0 uses the row as it stands.
    void updateRowDopTariff(GridKind kind, int column, const QString &value, int row);
    // The classes the class selector of a position row offers (the row's tariff must contain "ДТ").
    QStringList utClassChoices(int row);
    // The selector's result: the flags in the order of `items`; the cell gets the ticked ones joined
    // by "; ".
    void setUtClassSelection(int row, const QStringList &items, const QList<bool> &flags);
    // Choices that depend on the reporting period: territorial conditions from 2022 on (none
    // before); the name-list bases without "СЕЛО" and "КВАЛИФ" from 2022 on; the service bases
    // without "ПОЛЕ" before 2015. Computed afresh, so nothing is offered twice.
    QStringList terrCondItems() const;
    QStringList nameListBasisItems() const;
    QStringList stagItems() const;
    // The class cell holds classes of the classifier only; its parts are split at ";" and trimmed.
    bool utClassesValid(const QString &text) const;
    const QStringList &AllUtClasses() const;

    // --- the name list ---------------------------------------------------------------------------------
    // "Добавить сотрудника": a new employee row after the last row of the current row's employee.
    // Returns the new row.
    int addEmployee(int currentRow);
    // "Добавить сотруднику еще один период работы" (F7): a period row below the current row, which
    // must hold data; it repeats the employee's columns. Returns the new row, or -1.
    int addPeriod(int currentRow);
    // "Очистить поименный список": every row, after the question. False when declined or empty.
    bool clearNameList();
    // The first row of the employee that `row` belongs to (the nearest employee row above).
    int employeeRowOf(int row) const;
    // The last row of that employee (its last period row, or the employee row itself).
    int lastRowOfEmployee(int row) const;
    // "Обновить периоды": after the question, every period with two valid dates is cut to the
    // reporting period (carried into it when it is the employee's last and ended on a quarter end).
    bool updatePeriods();
    // The search of the name list: the first row from startRow on (1 when -1) where every given
    // criterion holds; -1 when none holds or all are empty. The number must begin the insurance
    // number; surname and first name begin theirs and the profession equals, ignoring case.
    int findNameListRow(const QString &snils, const QString &fam, const QString &nam, const QString &post, int startRow,
                        const QString &firstName = QString()) const;
    // The insurance-number search field after typing: "-" after 3 and 7 characters, a blank after
    // 11; after Backspace or Delete a length of 3, 7 or 11 is cut to 2, 6 or 10.
    static QString formatSnilsSearch(const QString &text, bool deleting);
    // The actual-time columns are shown when some row's service basis needs them.
    bool factColumnsVisible() const { return fShowFact; }
    // Shows or hides the actual-time columns by the service bases of all rows.
    void updateFactColumns();
    static bool stagNeedsFact(const QString &stag);
    // How a name-list cell is painted.
    enum class CellStyle { Plain, EmployeeRow, Repeated };
    CellStyle nameListCellStyle(int row, int column) const;
    // The consistency of a work period with the positions (the post list must be current).
    StaffScheduleResult staffScheduleCheck(int row) const;
    // Runs it (lists of type "ИСХОДНЫЙ" only) and reports the result to the checks.
    void checkRowAgainstStaffSchedule(int row);
    // After a post was chosen in column 10 or 11: the position found by that text (full or bare
    // name) gives the row its profession, bases, list code and condition. False when not found.
    bool setDataInTable(int row, int column);
    // Employee and work-period checks of a row.
    void doSetOfEmplTest(int row) { fChecks->employeeRow(row); }
    void doSetOfNameListTest(int row, int column) { fChecks->nameListRow(row, column); }

    // --- the post list (the positions as the name list sees them) -------------------------------------
    TPostList postList;
    bool needFullPostName = false; // one profession has several variants: offer the full names
    // Rebuilds postList from the positions; returns the names to offer (full or bare).
    QStringList getPostList();
    // Rebuilds postList only when the positions changed since it was last built (or never was: a
    // list left from the subdivision opened before must not decide this one's classes).
    void ensurePostList();
    // Fills the class choice of a name-list row from the post list and derives its class: with
    // force, a sole class fills an empty cell; a full name chosen (fullname1) sets that variant's
    // class; a row whose profession has not exactly one class and at most one entry loses it.
    QStringList setClassUT(int row, bool force, const QString &fullname1 = QString());
    // The class choice of the name-list cell (setClassUT without force).
    QStringList nameListClassItems(int row) { return setClassUT(row, false); }

    // --- checks ----------------------------------------------------------------------------------------
    // The full check (see EditorChecks for the order). 1 when a card date is invalid (saving must
    // stop), 0 otherwise.
    int CheckFields();
    // The row checks of a position.
    void testPositionRow(int row);
    // Number of error-list entries that are warnings.
    int countWarnings() const { return fChecks->warningCount(); }
    // The "Проверять данные" switch; switching off asks first (false: the user kept it on).
    bool setCheckingOn(bool on);
    // The red warning label clicked: asks, turns checking on, stores the setting, runs the full
    // check. False when the user declined.
    bool enableCheckingFromWarning();

    // --- saving ------------------------------------------------------------------------------------------
    // The save: the automatic tariff, the full check, the refusals (errors listed, warnings not
    // confirmed, a cell that must be a number or a date and is not, number and section already used)
    // and then every changed row in one transaction. False when refused or failed: nothing is
    // written then and the editor keeps its keys, so the next save writes every row once.
    // When another user saved the subdivision since this editor read it, the save is refused and
    // the user is offered to open it again (the edits are dropped only when the user agrees).
    bool saveSubdivision();
    // "Сохранить": saveSubdivision, then the snapshot, needUpdate and a fresh load of the list.
    bool save();
    // The first cell that cannot be stored as its column needs (a number, a date), as the message
    // that refuses the save; empty when every cell can be stored.
    QString unstorableCell() const;

    // --- snapshots -------------------------------------------------------------------------------------
    // Per row of each table: every cell and, last, the record's id (name list: column 26 holds the
    // fire flag as "-1" / "0", except in light mode).
    void takeTableSnapshot();
    bool rowUnchanged(GridKind kind, int row) const;
    // Whether the basis record `id` holds `name` in the database as far as this editor knows (it
    // loaded or wrote it): a changed row then leaves that record alone.
    bool basisStored(int id, const QString &name) const;

    // Rows removed during this opening, for the save.
    std::vector<TDBData> posDeleted, namDeleted, namPeriodDeleted;

    // Whether the user (or a command) changed anything since the opening finished or the last
    // successful save: a card field, a cell, a row added or removed, a dismissal mark. Changes the
    // opening itself makes (its check) do not count.
    bool isModified() const { return fModified; }

    // The stored version of the subdivision as this editor last read or wrote it: a save is refused
    // when the stored one has moved on (another user saved).
    int version() const { return fVersion; }

signals:
    void cardFieldChanged(CardField field);
    void factColumnsChanged(bool visible);
    void checkingChanged(bool on);

private:
    void prepareFromOrg(int subdivId, int emplId, int periodId);
    void init();
    void resetOpening();
    void positionCellEdited(int row, int column, const QString &before);
    void updateRowDopTariff(GridKind kind, int column, const QString &value, int row, bool classes);
    void nameListCellEdited(int row, int column, const QString &before);
    void ensureTrailingRow(GridKind kind, int editedRow);
    void removeRowTo(GridKind kind, int row, std::vector<TDBData> &deleted);
    TBoxType selectBoxOf(GridKind kind) const;
    std::pair<GridKind, int> boxCell(TBoxType type) const;
    bool cardDateValid(CardField field) const;
    bool hasListPeriod(CardPeriods which) const;

    Ui &fUi;
    Progress &fProgress;
    const EditorClassifiers &fClassifiers;
    NoChecks fNoChecks;
    EditorChecks *fChecks = &fNoChecks;
    EditorView fNoView;
    EditorView *fView = &fNoView;
    std::array<QString, size_t(CardField::Count)> fCard;
    TGrid fPos;
    TGrid fNl;
    // Class selector items of the positions table, kept between rows as the selector keeps them.
    QStringList fPosUtItems;
    struct BoxAnchor {
        int start = -1;
        int finish = -1;
        int state = 0;
    };
    std::array<BoxAnchor, 3> fBox;
    // A row as it was when the table was loaded or saved: its cells (shared with the grid until
    // either changes), the fire mark of a name-list row and the row's key.
    struct RowImage {
        QStringList cells;
        bool fireFlag = false; // the mark counts instead of the text of the fire column
        bool fired = false;
        int id = -1;
    };
    static RowImage rowImage(const TGrid &g, int row, bool fireFlag);
    std::vector<RowImage> fPosImage, fNlImage;
    // Basis record → the name it holds, from the load and from every save since.
    std::unordered_map<int, QString> fStoredBasis;
    bool fShowFact = false;
    bool fPostListStale = true;
    // The staff-schedule comparison of a work period depends only on the post list and on these
    // columns of the row; a name list repeats a few combinations over thousands of rows, so each
    // is compared once per post list (it is emptied whenever the post list is built again).
    struct StaffKey {
        QString post, basis1, basis2, basis3, utClass, list12, terrCond;
        friend bool operator==(const StaffKey &, const StaffKey &) = default;
        friend size_t qHash(const StaffKey &k, size_t seed = 0)
        {
            return qHashMulti(seed, k.post, k.basis1, k.basis2, k.basis3, k.utClass, k.list12, k.terrCond);
        }
    };
    mutable QHash<StaffKey, StaffScheduleResult> fStaffMemo;
    StaffScheduleResult compareWithStaffSchedule(const StaffKey &k) const;
    bool fModified = false;
    int fVersion = 0;
};
