/*
 * Copies a stored list into a new reporting year and period and prints the new list's key. The
 * arguments are checked first, the year and period through reportingTargetRefusal. Only then is
 * the database opened, the list checked, the basis rules loaded and the copy made. A refusal from
 * the copy exits with CliDataErrors; a SomratError exits with CliFailure.
 */
#include "app/error.h"
#include "app/settings.h"
#include "command.h"
#include "db/cardstore.h"
#include "db/listcopy.h"
#include "model/basisrules.h"
#include "model/listcard.h"

namespace {
int runRollover(const QStringList &args)
{
    QStringList rest = args;
    // --progressive may appear anywhere, any number of times. Once it is removed, exactly the key,
    // the year and the period must remain.
    const bool progressive = rest.removeAll(QStringLiteral("--progressive")) > 0;
    if (rest.size() != 3)
        return usageError(QStringLiteral("rollover"));
    const auto id = parseListId(rest[0]);
    if (!id)
        return usageError(QStringLiteral("rollover"));
    const QString year = rest[1].trimmed();
    bool periodOk = false;
    int period = rest[2].toInt(&periodOk);
    // A period that is not an integer is passed on as -1 for reportingTargetRefusal to judge.
    if (!periodOk)
        period = -1;
    // The same refusals as the windows give: a year outside the plausible ones, a missing period.
    if (const QString refusal = reportingTargetRefusal(year, period); !refusal.isEmpty()) {
        cerr() << refusal << Qt::endl;
        return CliFailure;
    }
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
        // Only the new key goes to standard output, so a script can capture it.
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
