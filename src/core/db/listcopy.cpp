#include "db/listcopy.h"

#include "app/error.h"
#include "app/logger.h"
#include "db/cardstore.h"
#include "db/database.h"
#include "db/liststore.h"
#include "model/listcard.h"
#include "model/periods.h"
#include "xml/schemaenums.h"

namespace {

// The subdivision editor attaches the tariff classifier when it reads the schema; a carry-over may
// come first (or run without windows), and without it every tariff would be lost.
void attachTariffValues(TDopTariffLgotGroup &tariffs)
{
    if (!tariffs.fValues.isEmpty())
        return;
    try {
        const SchemaEnums schema;
        if (const auto values = schema.values(QStringLiteral("КлассификаторДополнительныйТариф")))
            tariffs.fValues = *values;
    } catch (const SomratError &e) {
        TLogger::instance().AddEntry(e.message());
    }
}

} // namespace

QString existingListWarning(const QString &year, int period)
{
    // The lists of one year differ by their period: the year alone does not tell the user which.
    return QStringLiteral("Перечень за ") + year + QStringLiteral(" отчетный год (") + PeriodName(period) +
           QStringLiteral(") уже есть");
}

ListCopyResult copyListToNewPeriod(int sourceListId, const RolloverTarget &requested, bool useLastPosition,
                                   Progress &progress)
{
    if (const QString refusal = reportingTargetRefusal(requested.year, requested.period); !refusal.isEmpty())
        return {-1, refusal};
    const int year = requested.year.trimmed().toInt();
    RolloverTarget target = requested;
    target.year = QString::number(year);

    DbWriteTransaction tr;
    TTheList org;
    loadWholeList(sourceListId, org, progress);
    // Two copies into one period started together: the second waits here and is refused.
    lockListIdentity(org.num, year);
    if (findList(org.num, year, target.period) != -1)
        return {-1, existingListWarning(target.year.trimmed(), target.period)};

    const bool forward = isForwardMove(org.year, org.period, target.year, target.period);
    TDopTariffLgotGroup &tariffs = DopTariffLgots();
    attachTariffValues(tariffs);
    carryOverToPeriod(org, target, useLastPosition, forward, tariffs);

    saveListToDB(org, QStringLiteral("Сохранение данных..."), progress);
    tr.commit();
    return {org.list_id, QString()};
}
