/*
 * Gives the editor tests a classifier set, read from the shipped schema once per process and made
 * the shared one. It also gives a call that copies the fixture's tariff group into DopTariffLgots.
 * RecordingChecks answers each editor callback by appending a short text to calls, so a test can
 * compare the exact sequence of callbacks. Its error and warning counts are whatever the test puts
 * in.
 */
#pragma once

// Shared pieces of the editor tests: the shipped classifiers, the tariff rules of the fixture and a
// check engine that records what the editor asked for.

#include "app/error.h"
#include "editor/checkhook.h"
#include "editor/classifiers.h"
#include "editor/subdivisioneditor.h"
#include "model/basisrules.h"
#include "xml/schemaenums.h"

#include <QStringList>

inline const EditorClassifiers &testClassifiers()
{
    // A function-local static, so the lambda runs once, on the first call; setShared is called
    // that once, and later calls return the same object.
    static const EditorClassifiers c = [] {
        EditorClassifiers e;
        e.load(SchemaEnums(QStringLiteral(SOMRAT_DATA_DIR "/perech-vbzt.xsd")));
        EditorClassifiers::setShared(e);
        return e;
    }();
    return c;
}

// T1 needs the tariff from 2013 (exempt for 23200000-13786 and 23200000-19756; classes В3.1, О4),
// T4 from 2013 (class В3.4).
inline void useFixtureTariffRules()
{
    const BasisRules rules = readBasisRules(QStringLiteral(SOMRAT_FIXTURES "/basisrules.xml"));
    DopTariffLgots().group = rules.dopTariffLgots.group;
}

// Records the moments the editor calls, and keeps one error per (table, rowId) marked by the test.
class RecordingChecks : public EditorChecks {
public:
    // One entry per callback, e.g. "pos 3", "fact 2 recalc", "nl 1 4", "staff 5 fail", "nav" or
    // "ot".
    QStringList calls;
    // The editor reads these through errorCount and warningCount; nothing here changes them.
    int errors = 0;
    int warnings = 0;
    // Set by attach; no other method shown here reads it.
    TSubdivisionEditor *editor = nullptr;

    void attach(TSubdivisionEditor &e) override { editor = &e; }
    void clear() override { calls << QStringLiteral("clear"); }
    void rowRemoving(GridKind t, int row) override
    {
        calls << name(t) + QStringLiteral("-remove ") + QString::number(row);
    }
    int warningCount() const override { return warnings; }
    int errorCount() const override { return errors; }
    void cardFieldEdited(CardField f) override { calls << QStringLiteral("card ") + QString::number(int(f)); }
    void positionRow(int row) override { calls << QStringLiteral("pos ") + QString::number(row); }
    void positionFact(int row, bool recalc) override
    {
        calls << QStringLiteral("fact ") + QString::number(row) + (recalc ? QStringLiteral(" recalc") : QString());
    }
    void employeeRow(int row) override { calls << QStringLiteral("empl ") + QString::number(row); }
    void nameListRow(int row, int column) override
    {
        calls << QStringLiteral("nl ") + QString::number(row) + QLatin1Char(' ') + QString::number(column);
    }
    void staffSchedule(int row, const StaffScheduleResult &r) override
    {
        calls << QStringLiteral("staff ") + QString::number(row) +
                     (r.ok ? QStringLiteral(" ok") : QStringLiteral(" fail"));
    }
    // Logs which periods were asked for and always answers false.
    bool cardPeriods(CardPeriods which) override
    {
        calls << (which == CardPeriods::Navigation ? QStringLiteral("nav") : QStringLiteral("ot"));
        return false;
    }
    void positionDatesLight(int row) override { calls << QStringLiteral("posdates ") + QString::number(row); }
    void nameListDatesLight(int row) override { calls << QStringLiteral("nldates ") + QString::number(row); }
    void tablesFilled() override { calls << QStringLiteral("filled"); }
    // Only the row is logged; both flags are ignored, as in seasonPeriods.
    void positionPeriodsAndTariff(int row, bool, bool) override
    {
        calls << QStringLiteral("posper ") + QString::number(row);
    }
    void nameListTariffAndRate(int row) override { calls << QStringLiteral("nlrate ") + QString::number(row); }
    void seasonPeriods(bool, bool) override { calls << QStringLiteral("season"); }

private:
    // Any GridKind other than Positions is logged as "nl".
    static QString name(GridKind t) { return t == GridKind::Positions ? QStringLiteral("pos") : QStringLiteral("nl"); }
};
