#pragma once

#include "model/basisrules.h"
#include "model/records.h"

#include <QString>

// Carrying a list into a new reporting period, as an operation on the record tree in memory.

struct RolloverTarget {
    QString year;    // four digits
    int period = -1; // 3, 6, 9, 12 (-1: none chosen, counts as the whole year)
    bool isProgrTotal = false;
};

// The move goes forward when the target year is later, or the same year with a greater period code.
// The source's period code counts as 0 when it is none of 3, 6, 9, 12 (no period chosen).
bool isForwardMove(const QString &fromYear, int fromPeriod, const QString &toYear, int toPeriod);

// Turns a loaded list into a new one for the target period; every key of the tree becomes -1.
//  - Name lists: of an employee who is not dismissed, every work period but the first that does not
//    lie wholly inside the new reporting period is dropped (an empty begin lies before it, an empty
//    end inside). With useLastPosition the first period takes the post, profession, basis codes,
//    list code, tariff and working-condition class of the last one. Dismissed employees are dropped
//    when moving forward and kept as they are when moving back.
//  - Every remaining work period is moved into the new reporting period (CutPeriodToReporting; a
//    missing date is that period's own).
//  - The additional tariff of every position and work period is set anew for the new period: the
//    tariff value where the codes need it and the list position is not exempt, empty where they do
//    not need it; an exempt row keeps its value. While the tariff classifier offers no value a row
//    that needs the tariff keeps its value rather than losing it.
// Throws SomratError, before anything of the list is changed, for a target year that is no year and
// for a work period whose date text is no date.
void carryOverToPeriod(TTheList &org, const RolloverTarget &target, bool useLastPosition, bool forward,
                       const TDopTariffLgotGroup &tariffs);
