#pragma once

// checks/: the checks of a list and the error list that shows what they find.

#include "checks/cardchecks.h"
#include "checks/errorlist.h"
#include "checks/factcheck.h"
#include "model/codelists.h"
#include "model/records.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// The validation engine of the subdivision editor. It reads the editor's two tables through
// CheckTable (row 0 is the header, the last row the empty entry row, which the checks skip; the
// column numbers are the editor's) and reports into an ErrorList.
namespace checks {

// One table of the editor as the checks see it.
class CheckTable {
public:
    virtual ~CheckTable() = default;
    // Every row: the header row 0, the data rows and the trailing entry row.
    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    // An empty text outside the table.
    virtual const QString &cell(int row, int column) const = 0;
    // Plain write, used to clear an empty date or number mask.
    virtual void setCell(int row, int column, const QString &text) = 0;
    // The row record; nullptr for the header row.
    virtual const TDBData *rowData(int row) const = 0;

    int lastDataRow() const { return rowCount() - 2; }
    int rowIdOf(int row) const;
    int rowTypeOf(int row) const;
};

// The code lists a classifier check looks a value up in (case-insensitive).
struct Classifiers {
    CodeList bases;       // privilege bases
    CodeList changeTypes; // change types of a position
    CodeList utClasses;   // classes of working conditions
    CodeList list12;      // list positions (of lists 1 and 2)

    // The classifiers of the list schema of the program folder; empty lists when it is missing.
    static Classifiers fromSchema();
};

// What the checks know about the list and the opening: the one value a caller sets.
struct CheckContext {
    TPeriod boundPeriod;        // the reporting period of the list
    int year = 0;               // the list's year
    bool checkBeforeSave = true;
    bool isOriginal = false;    // list type "ИСХОДНЫЙ"
    bool isAutoFact = false;    // automatic actual count
    const TTheList *org = nullptr; // the organisation's seasons and the stored subdivisions
    int currSubdivId = -1;
    Classifiers classifiers; // the code lists coded cells are looked up in
};

class TTest {
public:
    explicit TTest(ErrorList &errors);
    TTest(const TTest &) = delete;
    TTest &operator=(const TTest &) = delete;

    ErrorList &errorList() { return fErrors; }
    const CodeLists &lists() const { return codeLists(); }

    void setTables(CheckTable *positions, CheckTable *nameList);
    void setContext(const CheckContext &context);
    const CheckContext &context() const { return fCtx; }

    bool lightMode() const { return fErrors.lightMode(); }

    // --- helpers
    CheckTable &table(Target t) const;
    bool hasDataInRow(Target t, int row) const;

    // --- parts of their own
    TCardChecks &card() { return fCard; }
    TFactCheck &fact() { return fFact; }

    // --- table rows
    void testDates(Target t, int row, int column, bool isLightMode);

    // A pass over every row (the full check) may count what the row checks would otherwise search
    // the tables for, once: the insurance numbers and the post choices per profession. Valid until
    // endPass; the tables must not change in between but for the cells the checks clear.
    void beginPass();
    void endPass();
    // The message proper that the comparison of a work period with the positions and the
    // missing-class warning share; the warning is kept under kClassWarningKey.
    static const QString kScheduleMessage;
    static const QString kClassWarningKey;

    // Work periods of one employee that share a day (bounds inclusive; an open end counts as the
    // end of the reporting period): an error naming the other row when profession, list code and
    // bases are the same, a warning otherwise. Every period of the employee of row is compared
    // (sorted by begin, so linear in his periods), so that a period that no longer overlaps loses
    // its entry whichever row changed. Kept under kOverlapKey. testAllPeriodOverlaps does the same
    // for every employee: after rows were inserted, deleted or moved.
    void testAllPeriodOverlaps();
    static const QString kOverlapKey;

    // --- positions and privilege bases
    std::array<QString, 3> basesOf(Target t, int row) const;
    // The additional tariff against the rules of the bases for the list's reporting period.
    void testDopTariff(Target t, int row);
    // The basis of slot num (1..3) in force in the list's year.
    void testBasisForActual(Target t, int row, int column, int num, const QString &currBasis);
    void testOtAndNavigationPeriods(int row);
    void testPositionPeriods(bool hasOtPeriod, bool hasNavPeriod);
    void testSezonPeriods(bool hasOtPeriod1, bool hasOtPeriod2, bool hasNavPeriod1, bool hasNavPeriod2);
    void TestTerrCond(int row);
    // Profession, sorted bases, list position, period begin, territorial condition, period end:
    // equal texts describe the same privileged workplace for the period.
    QString getPosCondition(int row, const TPeriod &period) const;
    // The position's days within the reporting period; nothing when its entry date is no date.
    std::optional<TPeriod> getActualPosPeriod(int row) const;

    // --- time, hours and rates
    void testStag(int row);
    void testFactStag(int row, int column);
    void testRate(int row, int column);
    void tNameListDoHoursTest(int stagColumn, int row);
    void tNameListNoFieldTest(int row);
    void TestWrongTeacherHours(int row);
    void testStavkaADV1(int row);
    // 0: the rate is allowed, 1: a warning, 2: an error (incomplete-rate rules).
    static int checkIncRabDay(double rate, const QString &listPosition, const std::array<QString, 3> &bases);

    // --- the row sets the editor runs after an edit and in the full check
    // All checks of a position row; a row without data loses its messages.
    void testPositionRow(int row);
    // The employee's own columns (checking on only).
    void doSetOfEmplTest(int row, const QHash<QString, int> *numberCounts = nullptr);
    // The work-period columns; column is the edited one (below 8 nothing is checked).
    void doSetOfNameListTest(int row, int column);

private:
    static bool findInList(const CodeList &list, const QString &value);
    bool testData(Target t, int row, int column, const QString &mess);
    bool testDataW(Target t, int row, int column);
    void testPost(int row, int column);
    bool testDateFormat(Target t, int row, int column, const QString &name);
    void testDateIn(int row, int begcol);
    void testPeriod(int row, int column);
    void testPosDates(int row, int column);
    void testSpecDate(int row);
    void testSNILS(int row, int column);
    // The employee's number and names hold only what the list file keeps, on one line.
    void testOneLineText(int row, int column, const QString &field);
    // numberCounts: the insurance numbers of the employees' first rows counted once for a whole
    // pass (the full check), so that it does not search the table for every row.
    void testSNILSUniqueness(int row, int column, const QHash<QString, int> *numberCounts = nullptr);
    void testOnCorrectValue(Target t, int row, int column, const QString &name, const CodeList &list);
    QHash<QString, int> snilsCounts() const;
    // A work period whose profession has several positions (or classes) in the staff schedule
    // must name its class of working conditions.
    void testClassChosen(int row);
    // The overlaps of the periods of the employee of row (see testAllPeriodOverlaps).
    void testPeriodOverlaps(int row);
    bool isHeatingRow(int row) const;
    bool isNavigationRow(Target t, int row) const;
    void TestBasis(Target t, int row, int column);
    void testList12(Target t, int row, int column, int columnBasis);
    void testClassUT(Target t, int row, int dtcol, int column);
    void testDelPosition(int row);

    // The rows of the employee of row: his first row and the last of his period rows.
    std::pair<int, int> employeeBlock(int row) const;
    // The days of the work period of a row; nothing when its dates cannot be compared.
    std::optional<std::pair<QDate, QDate>> overlapDates(int row) const;
    // The overlap check after a work period's checks (checking on only); in the full check once
    // per employee, at his last row.
    void periodOverlapsAfter(int row);
    int postChoices(const QString &profession) const;

    struct Pass {
        QHash<QString, int> snils;
        QHash<QString, int> choices;
    };
    std::optional<Pass> fPass;
    ErrorList &fErrors;
    CheckTable *fPos = nullptr;
    CheckTable *fNames = nullptr;
    CheckContext fCtx;
    // The reporting period's dates read once: every work period is compared with them.
    std::optional<QDate> fBoundBeg, fBoundEnd;
    bool fBoundRead = false;
    TCardChecks fCard{*this};
    TFactCheck fFact{*this};
};

} // namespace checks
