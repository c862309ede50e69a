#pragma once

#include "editor/grid.h"

#include <QString>

class TSubdivisionEditor;

// Fields of the subdivision card, for the checks that read them and for error entries that lead to
// them.
enum class CardField {
    Num,
    Name,
    Discription,
    ActivityType,
    Address,
    MName,
    MDiscription,
    SectionName,
    SectionDiscription,
    Nav1Beg,
    Nav1End,
    Nav2Beg,
    Nav2End,
    Ot1Beg,
    Ot1End,
    Ot2Beg,
    Ot2End,
    Attest,
    SpecialAssessment, // date of the special assessment of working conditions
    Count
};

// The two pairs of period fields of the card.
enum class CardPeriods { Navigation, Heating };

// What the consistency check of a name-list row against the positions found (the list of type
// "ИСХОДНЫЙ" only). All its messages share one message proper, kStaffScheduleMessage, so that a
// passing row removes whichever of them stands.
struct StaffScheduleResult {
    bool ok = true;       // the period matches a position: remove the row's entry with this message
    bool warning = false; // the text is a warning (it starts with "[Предупреждение]")
    int column = -1;      // name-list column the entry leads to
    QString prefix; // location prefix, e.g. "Поименный список, строка 3: Профессия ..."
};
inline const QString kStaffScheduleMessage =
    QStringLiteral(" (Расхождение поименного списка и позиций штатного расписания)");

// The editor's side of the validation engine. The editor (TSubdivisionEditor) calls these at every
// moment its data must be checked; an implementation runs the rule checks on the editor's grids and
// card (through the editor it was given) and keeps the error list. The editor decides WHEN checks
// run and in which order; the implementation decides WHAT each moment checks.
//
// Row numbers are grid rows (1 = first data row); columns are PosCol / NlCol. Calls for the trailing
// empty row are never made. In light mode (EditorOptions::lightMode, the whole-list check of a
// list before export) the editor makes the same calls; the implementation collects text lines then.
class EditorChecks {
public:
    virtual ~EditorChecks() = default;

    // The editor that will call; given by TSubdivisionEditor::setChecks before any other call.
    virtual void attach(TSubdivisionEditor & /*editor*/) {}

    // --- keeping the error list ------------------------------------------------------------------
    // An opening starts with an empty list; saving clears it before the full check.
    virtual void clear() {}
    // The row is about to be removed from its table: its entries go.
    virtual void rowRemoving(GridKind /*table*/, int /*row*/) {}
    // Rows were inserted or removed in the table (entries follow their rows by TDBData::rowId; the
    // row numbers in their captions may need refreshing).
    virtual void rowsMoved(GridKind /*table*/) {}
    // Entries whose caption contains "Предупреждение", and all others.
    virtual int warningCount() const { return 0; }
    virtual int errorCount() const { return 0; }

    // --- while the user edits -----------------------------------------------------------------------
    // A card field changed (not called in light mode, except for CardField::Num).
    virtual void cardFieldEdited(CardField /*field*/) {}
    // A cell of a position row changed (typing, paste, a program): the row checks of that position.
    // A row without any data loses its entries instead.
    virtual void positionRow(int /*row*/) {}
    // The actual count of a position against the name list; with recalc the count is recomputed
    // into PosCol::Fact (the automatic fact count). Run after PosCol::Fact changes, for every
    // position after a name-list profession changes, and by the full check.
    virtual void positionFact(int /*row*/, bool /*recalc*/) {}
    // The employee checks of a name-list row (its first row's personal columns).
    virtual void employeeRow(int /*row*/) {}
    // The work-period checks of a name-list row after `column` changed (nothing for columns below
    // NlCol::BegDate, except when the full check passes NlCol::BegDate).
    virtual void nameListRow(int /*row*/, int /*column*/) {}
    // The consistency of a work period with the positions, computed by the editor; ok removes the
    // row's entry with kStaffScheduleMessage. A warning and an error of the same row with that
    // message proper are separate entries: a standing warning must never hide a later error (or
    // the save would pass with the error unseen).
    virtual void staffSchedule(int /*row*/, const StaffScheduleResult & /*result*/) {}
    // A value was put into a basis cell of either table or into the territorial condition of the
    // name list: the checks of that choice which run whether checking is on or off (the basis in
    // force in the list's year, the territorial condition against the period). Not called in light
    // mode.
    virtual void choiceMade(GridKind /*table*/, int /*row*/, int /*column*/) {}

    // A cell of the row was committed (typed, chosen, written by a program) and the live checks of
    // that edit have run. An entry of the row, or of another row of the same employee, that no
    // longer holds goes at once, whichever check listed it (also those that run only in the full
    // check); nothing new is listed here. Not called in light mode.
    virtual void rowCommitted(GridKind /*table*/, int /*row*/) {}

    // --- the full check of the subdivision, called in this order ------------------------------------
    // 1. The period fields of the card; true when they hold a period.
    virtual bool cardPeriods(CardPeriods /*which*/) { return false; }
    // 2, 3. The date pairs of every position row and every name-list row, in light form.
    virtual void positionDatesLight(int /*row*/) {}
    virtual void nameListDatesLight(int /*row*/) {}
    // 4. cardFieldEdited(CardField::Num). With checking off the full check ends here.
    // 5. cardFieldEdited(CardField::Name), then at least one table filled:
    virtual void tablesFilled() {}
    // 6. Every position row: positionRow(row), then the periods and the tariff of the position.
    virtual void positionPeriodsAndTariff(int /*row*/, bool /*hasOtPeriod*/, bool /*hasNavPeriod*/) {}
    // 7. The editor rebuilds its post list; every name-list row: employeeRow(row),
    //    nameListRow(row, NlCol::BegDate), staffSchedule (list of type "ИСХОДНЫЙ"), then:
    virtual void nameListTariffAndRate(int /*row*/) {}
    // 8. The seasonal periods of the card against the positions (the results of step 1); then the
    //    editor tests the two card dates itself (a bad one stops the check with its message box).
    virtual void seasonPeriods(bool /*navOk*/, bool /*otOk*/) {}
    // 9. positionFact(row, automatic fact count) for every position row.
};

// Checks nothing: the editor works, nothing is listed.
class NoChecks : public EditorChecks {};
