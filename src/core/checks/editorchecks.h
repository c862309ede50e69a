#pragma once

#include "checks/errorlist.h"
#include "checks/ttest.h"
#include "editor/checkhook.h"

#include <QHash>

#include <memory>
#include <optional>

class TSubdivisionEditor;

namespace checks {

// The validation engine as the subdivision editor uses it: the editor calls the hooks, this class
// runs the checks of each moment on the editor's grids and card and keeps the error list.
class TTestChecks : public EditorChecks {
public:
    TTestChecks();
    ~TTestChecks() override;

    ErrorList &errorList() { return fErrors; }
    TTest &tester() { return fTest; }

    // Takes the user to the place of the error-list entry: the tables page and the cell (its row
    // found again by its identity, the caption's row number corrected), or the card page and the
    // field. Nothing for an entry about the subdivision as a whole.
    void goTo(int index);

    void attach(TSubdivisionEditor &editor) override;
    void clear() override;
    void rowRemoving(GridKind table, int row) override;
    void rowsMoved(GridKind table) override;
    int warningCount() const override { return fErrors.warningCount(); }
    int errorCount() const override { return fErrors.errorCount(); }

    void cardFieldEdited(CardField field) override;
    void positionRow(int row) override;
    void positionFact(int row, bool recalc) override;
    void employeeRow(int row) override;
    void nameListRow(int row, int column) override;
    void staffSchedule(int row, const StaffScheduleResult &result) override;
    void choiceMade(GridKind table, int row, int column) override;
    void rowCommitted(GridKind table, int row) override;

    bool cardPeriods(CardPeriods which) override;
    void positionDatesLight(int row) override;
    void nameListDatesLight(int row) override;
    void tablesFilled() override;
    void positionPeriodsAndTariff(int row, bool hasOtPeriod, bool hasNavPeriod) override;
    void nameListTariffAndRate(int row) override;
    void seasonPeriods(bool navOk, bool otOk) override;

private:
    class GridTable;
    // Brings the engine's view of the opening (flags, period, light mode) up to date.
    void sync(bool dataMayHaveChanged = true);
    // Every check of the full check that reads one row of the table, run on that row.
    void checkRowAsFullCheck(GridKind table, int row);

    TSubdivisionEditor *fEditor = nullptr;
    ErrorList fErrors;
    TTest fTest{fErrors};
    std::unique_ptr<GridTable> fPos, fNames;
    // The list's year text and its number, read again only when the text changes.
    bool fYearRead = false;
    QString fYearText;
    int fYear = 0;
};

} // namespace checks
