#pragma once

#include "app/ui.h"
#include "model/rollover.h"

#include <QString>

// Copying a stored list into a new reporting period.

struct ListCopyResult {
    int newListId = -1;
    QString refusal; // why nothing was copied (no plausible year or period, or the target period exists)
};

// "Перечень за 2025 отчетный год (I квартал) уже есть": the period code as in the list card.
QString existingListWarning(const QString &year, int period);

// Loads the list, carries it into the target period (carryOverToPeriod, the direction taken from the
// stored list's own year and period) and stores it as a new list. The check that the organisation
// has no list for the target period yet and the save run in one transaction, so either the whole new
// list is stored or nothing. The additional tariff follows the shared rules (DopTariffLgots); when no
// tariff classifier is attached to them yet, the one of the list schema is. Throws SomratError when
// the source list is missing, a date of it is no date, or the database refuses.
ListCopyResult copyListToNewPeriod(int sourceListId, const RolloverTarget &target, bool useLastPosition,
                                   Progress &progress);
