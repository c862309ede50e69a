#pragma once

// checks/: the checks of a list and the error list that shows what they find.

#include "checks/errorlist.h"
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

// What the checks know about the list and the opening.
struct CheckContext {
    TPeriod boundPeriod;        // the reporting period of the list
    int year = 0;               // the list's year
    bool checkBeforeSave = true;
    bool isOriginal = false;    // list type "ИСХОДНЫЙ"
    bool isAutoFact = false;    // automatic actual count
    const TTheList *org = nullptr; // the organisation's seasons and the stored subdivisions
    int currSubdivId = -1;
};

class TTest {
public:
    explicit TTest(ErrorList &errors);

    ErrorList &errorList() { return fErrors; }
    const CodeLists &lists() const { return codeLists(); }

    void setTables(CheckTable *positions, CheckTable *nameList);
    void setContext(const CheckContext &context);
    const CheckContext &context() const { return fCtx; }
    void setClassifiers(const Classifiers &classifiers) { fClass = classifiers; }
    const Classifiers &classifiers() const { return fClass; }

    bool lightMode() const { return fErrors.lightMode(); }

    // --- helpers
    CheckTable &table(Target t) const;
    static bool findInList(const CodeList &list, const QString &value);
    bool hasDataInRow(Target t, int row) const;

    // --- card fields
    void testField(int field, const QString &text, const QString &objName);
    void testAddress(int field, const QString &text, const QString &orgAdd, const QString &objName);
    // f1..f4: begin and end of the first and of the second period; fields says which card fields
    // they are (f1 of the first period, f2 of its end). True when the first period is filled and valid.
    bool testPeriodFields(const QString &f1, const QString &f2, const QString &f3, const QString &f4,
                          const QString &objName, int field1, int field2);
    void testPeriodOrg(const QString &f1, const QString &f2, const QString &f3, const QString &f4,
                       const QString &orgPeriod, const QString &objName, int field1);
    // b1/e1|b2/e2 with blank fields left out: what testPeriodOrg compares.
    static QString periodsText(const QString &b1, const QString &e1, const QString &b2, const QString &e2);
    void testPosAndNameListCount();

    // --- table rows
    bool testData(Target t, int row, int column, const QString &mess);
    bool testDataW(Target t, int row, int column);
    void testPost(int row, int column);
    bool testDateFormat(Target t, int row, int column, const QString &name);
    void testDates(Target t, int row, int column, bool isLightMode);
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
    // its entry whichever row changed. Kept under kOverlapKey.
    void testPeriodOverlaps(int row);
    // The same for every employee: after rows were inserted, deleted or moved.
    void testAllPeriodOverlaps();
    static const QString kOverlapKey;

    // --- positions and privilege bases
    std::array<QString, 3> basesOf(Target t, int row) const;
    bool isHeatingRow(int row) const;
    bool isNavigationRow(Target t, int row) const;
    void TestBasis(Target t, int row, int column);
    void testList12(Target t, int row, int column, int columnBasis);
    void testClassUT(Target t, int row, int dtcol, int column);
    // The additional tariff against the rules of the bases for the list's reporting period.
    void testDopTariff(Target t, int row);
    // The basis of slot num (1..3) in force in the list's year.
    void testBasisForActual(Target t, int row, int column, int num, const QString &currBasis);
    void testOtAndNavigationPeriods(int row);
    void testPositionPeriods(bool hasOtPeriod, bool hasNavPeriod);
    void testSezonPeriods(bool hasOtPeriod1, bool hasOtPeriod2, bool hasNavPeriod1, bool hasNavPeriod2);
    void testDelPosition(int row);
    void TestTerrCond(int row);
    // Profession, sorted bases, list position, period begin, territorial condition, period end:
    // equal texts describe the same privileged workplace for the period.
    QString getPosCondition(int row, const TPeriod &period) const;
    // The position's days within the reporting period; nothing when its entry date is no date.
    std::optional<TPeriod> getActualPosPeriod(int row) const;

    // --- actual number, time, hours and rates
    // The actual number of a position against the name list (written into the position with
    // needCalc) and its staff rates against the rates worked.
    void checkFact(int row, bool needCalc);
    // How the automatic count is written into a position (the editor's cell-edit entry point);
    // without one the cell is written directly.
    void setFactWriter(std::function<void(int row, const QString &count)> writer) { fFactWriter = std::move(writer); }
    // The name list or the positions changed: the next checkFact reads them again.
    void invalidateFactIndex();
    // checkFact is writing a count: what the editor runs after that edit changes nothing it reads.
    bool writingFact() const { return fInFact; }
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
    struct FactIndex {
        bool valid = false;
        int employeeRows = 0;
        std::vector<QString> posK; // getPosCondition of each position row
        std::vector<bool> posOk;   // the row's period could be read
        QHash<QString, QList<int>> rowsByK, rowsByKC;
        QHash<QString, QList<int>> workers; // name-list rows by their position key
    };
    void buildFactIndex();
    // The rows of the employee of row: his first row and the last of his period rows.
    std::pair<int, int> employeeBlock(int row) const;
    // The days of the work period of a row; nothing when its dates cannot be compared.
    std::optional<std::pair<QDate, QDate>> overlapDates(int row) const;
    // The overlap check after a work period's checks (checking on only); in the full check once
    // per employee, at his last row.
    void periodOverlapsAfter(int row);
    void writeFact(int row, const QString &count);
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
    Classifiers fClass;
    FactIndex fFact;
    bool fInFact = false;
    std::function<void(int, const QString &)> fFactWriter;
};

} // namespace checks
