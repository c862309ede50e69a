/*
 * Implements the check command and printListCheck, which export also uses. printListCheck loads
 * the basis rules, runs the whole-list check and prints its protocol. The command gives CliOk when
 * no errors are found, CliDataErrors when the check finds errors or the card fails, and CliFailure
 * for bad arguments, an unopened database or a SomratError.
 */
#include "app/error.h"
#include "checks/xmltest.h"
#include "command.h"
#include "db/cardstore.h"
#include "model/basisrules.h"

bool printListCheck(int listId)
{
    loadBasisRules();
    SilentProgress progress;
    const checks::ListCheckResult r = checks::XMLTest(listId, progress, true);
    // A failed card check prints only the card's message and none of the protocol lines.
    if (!r.cardOk()) {
        cout() << r.card.message << Qt::endl;
        return false;
    }
    for (const QString &line : r.lines)
        cout() << line << '\n';
    cout().flush();
    // Returns true unless hasErrors reports errors, so a protocol of warnings alone still passes.
    return !r.hasErrors();
}

namespace {
// The whole-list check with checking on, printed as the protocol window lists it.
int runCheck(const QStringList &args)
{
    const auto id = args.size() == 1 ? parseListId(args.first()) : std::nullopt;
    if (!id)
        return usageError(QStringLiteral("check"));
    if (!cliOpenDatabase())
        return CliFailure;
    try {
        if (!listExists(*id)) {
            cerr() << "В базе данных нет перечня с ключом " << *id << Qt::endl;
            return CliFailure;
        }
        return printListCheck(*id) ? CliOk : CliDataErrors;
    } catch (const SomratError &e) {
        cerr() << asSentence(e.message()) << Qt::endl;
        return CliFailure;
    }
}

CliRegistrar reg{{QStringLiteral("check"), QStringLiteral("LIST_ID"),
                  QStringLiteral("Проверка перечня целиком, как перед сохранением в файл xml; протокол на экран"),
                  runCheck, CliAccess::ReadOnly}};
} // namespace
