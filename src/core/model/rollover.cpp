/*
 * Carries a loaded list into a new reporting period. carryOverToPeriod first computes the target
 * range and parses every work-period date, so both errors are thrown before anything is changed.
 * It then clears every key, trims each name list and sets the new year and period. Only after that
 * does it move the work periods into the range and recompute the tariffs. The forward flag decides
 * whether dismissed employees are removed.
 */
#include "model/rollover.h"

#include "app/error.h"
#include "model/periods.h"

#include <algorithm>

namespace {

int codeOrZero(int code)
{
    // Any code other than 3, 6, 9 or 12 becomes 0, so -1 (none chosen) ranks below every quarter.
    // A move from 2024 with -1 to 2024 with 3 therefore counts as forward.
    return (code == 3 || code == 6 || code == 9 || code == 12) ? code : 0;
}

// Parses every work period date once, so a bad date text stops the carry-over before anything of the
// list is changed.
void checkDates(const TTheList &org)
{
    for (const TSubdivision &s : org.subdiv)
        for (const TEmployee &e : s.empl)
            for (const TWorkPeriod &w : e.workPeriod) {
                // The dates are discarded; the call is made only for the SomratError that an
                // unparseable text throws.
                w.period.fBegAsDate();
                w.period.fEndAsDate();
            }
}

bool liesWithin(const TPeriod &p, const TPeriod &R)
{
    // An empty begin is the zero date (before R), an empty end too (so it never ends after R).
    return R.fBegAsDate() <= p.fBegAsDate() && R.fEndAsDate() >= p.fEndAsDate();
}

void takeLastPosition(TWorkPeriod &first, const TWorkPeriod &last)
{
    first.post = last.post;
    first.post_staff = last.post_staff;
    first.basis = last.basis;
    first.list12 = last.list12;
    first.dopTariff = last.dopTariff;
    first.utClass = last.utClass;
}

void trimNameList(TSubdivision &s, const TPeriod &R, bool useLastPosition, bool forward)
{
    for (TEmployee &e : s.empl) {
        // Dismissed employees and employees with a single work period are left as they are, and
        // useLastPosition does not apply to them.
        if (e.fired == 1 || e.workPeriod.size() < 2)
            continue;
        if (useLastPosition)
            takeLastPosition(e.workPeriod.front(), e.workPeriod.back());
        // The first period always stays: it carries the employee into the new period.
        auto rest = std::remove_if(e.workPeriod.begin() + 1, e.workPeriod.end(),
                                   [&](const TWorkPeriod &w) { return !liesWithin(w.period, R); });
        e.workPeriod.erase(rest, e.workPeriod.end());
    }
    if (forward)
        std::erase_if(s.empl, [](const TEmployee &e) { return e.fired == 1; });
}

void moveIntoPeriod(TEmployee &e, const TPeriod &R)
{
    const size_t n = e.workPeriod.size();
    for (size_t i = 0; i < n; ++i) {
        TPeriod &p = e.workPeriod[i].period;
        // The third argument is true only for the employee's last period. An empty side of the cut
        // is filled with R's own text.
        const TPeriod cut = CutPeriodToReporting(p, R, i + 1 == n);
        p = TPeriod(cut.fBeg.isEmpty() ? R.fBeg : cut.fBeg, cut.fEnd.isEmpty() ? R.fEnd : cut.fEnd);
    }
}

void fillTariff(QString &dopTariff, const std::array<QString, 3> &basis, const QString &list12,
                const TPeriod &listPeriod, const TDopTariffLgotGroup &tariffs)
{
    // There are three outcomes. If the codes need no tariff, it is cleared. If the row is exempt,
    // it keeps its value. Otherwise the classifier's value is written, and an empty value leaves
    // the old one in place.
    if (!tariffs.NeedsAT(basis, listPeriod, list12)) {
        dopTariff.clear();
        return;
    }
    if (tariffs.Exclusion(basis, list12))
        return;
    const QString value = tariffs.getValue();
    if (!value.isEmpty())
        dopTariff = value;
}

void forgetKeys(TTheList &org)
{
    org.list_id = -1;
    // Officials that are not present are skipped.
    for (auto *o : {org.dir.get(), org.bossOK.get(), org.bossPK.get()})
        if (o)
            o->off_id = -1;
    for (TSubdivision &s : org.subdiv) {
        s.subdiv_id = -1;
        for (TListPosition &p : s.pos) {
            p.position_id = -1;
            p.basisID = {-1, -1, -1};
        }
        for (TEmployee &e : s.empl) {
            e.empl_id = -1;
            for (TWorkPeriod &w : e.workPeriod) {
                w.period_id = -1;
                w.basisID = {-1, -1, -1};
            }
        }
    }
}

} // namespace

bool isForwardMove(const QString &fromYear, int fromPeriod, const QString &toYear, int toPeriod)
{
    // toInt gives 0 for a text that is not a number, so such a year compares as year 0.
    const int from = fromYear.trimmed().toInt();
    const int to = toYear.trimmed().toInt();
    return to > from || (to == from && toPeriod > codeOrZero(fromPeriod));
}

void carryOverToPeriod(TTheList &org, const RolloverTarget &target, bool useLastPosition, bool forward,
                       const TDopTariffLgotGroup &tariffs)
{
    const std::optional<TPeriod> range = ReportingPeriodRange(target.year, target.period, target.isProgrTotal);
    if (!range)
        throw SomratError(QStringLiteral("Неверно указан отчетный год: ") + target.year);
    const TPeriod &R = *range;
    checkDates(org);

    forgetKeys(org);
    for (TSubdivision &s : org.subdiv)
        trimNameList(s, R, useLastPosition, forward);

    org.year = target.year.trimmed();
    org.period = target.period;
    org.isProgrTotal = target.isProgrTotal;

    // getPeriod is read after the year, period and isProgrTotal have been set, so the tariff rule
    // sees the new list period.
    const TPeriod listPeriod = org.getPeriod();
    for (TSubdivision &s : org.subdiv) {
        for (TEmployee &e : s.empl) {
            moveIntoPeriod(e, R);
            for (TWorkPeriod &w : e.workPeriod)
                fillTariff(w.dopTariff, w.basis, w.list12, listPeriod, tariffs);
        }
        for (TListPosition &p : s.pos)
            fillTariff(p.dopTariff, p.basis, p.list12, listPeriod, tariffs);
    }
}
