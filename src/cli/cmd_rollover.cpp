#include "app/error.h"
#include "app/settings.h"
#include "command.h"
#include "db/cardstore.h"
#include "db/listcopy.h"
#include "model/basisrules.h"

#include <QRegularExpression>

namespace {
int runRollover(const QStringList &args)
{
    QStringList rest = args;
    const bool progressive = rest.removeAll(QStringLiteral("--progressive")) > 0;
    if (rest.size() != 3)
        return usageError(QStringLiteral("rollover"));
    const auto id = parseListId(rest[0]);
    bool periodOk = false;
    const QString year = rest[1];
    const int period = rest[2].toInt(&periodOk);
    static const QRegularExpression fourDigits(QStringLiteral("^\\d{4}$"));
    if (!id || !periodOk || !fourDigits.match(year).hasMatch() ||
        !(period == 3 || period == 6 || period == 9 || period == 12))
        return usageError(QStringLiteral("rollover"));
    if (!cliOpenDatabase())
        return CliFailure;
    try {
        const int listId = *id;
        if (!listExists(listId))
            return noSuchList(listId);
        loadBasisRules();
        SilentProgress progress;
        const ListCopyResult r =
            copyListToNewPeriod(listId, {year, period, progressive}, Settings::getUseLastPosition(), progress);
        if (!r.refusal.isEmpty()) {
            cerr() << r.refusal << Qt::endl;
            return CliDataErrors;
        }
        cout() << r.newListId << Qt::endl;
    } catch (const SomratError &e) {
        cerr() << "Не удалось скопировать Перечень: " << e.message() << Qt::endl;
        return CliFailure;
    }
    return CliOk;
}

CliRegistrar reg{{QStringLiteral("rollover"), QStringLiteral("LIST_ID YEAR PERIOD [--progressive]"),
                  QStringLiteral("Перечень для нового отчетного периода (PERIOD: 3, 6, 9 или 12); печатает ключ "
                                 "нового перечня"),
                  runRollover}};
} // namespace
