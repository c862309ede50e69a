/*
 * fix-codes takes exactly one list key and loads that list's card. It reads the reporting year
 * from the card and loads the basis rules. It then runs fixBasisCodes for the list and year,
 * printing each protocol line to stdout as it arrives. The exit code follows the result's ok flag.
 */
#include "app/error.h"
#include "command.h"
#include "db/basisfix.h"
#include "db/cardstore.h"
#include "model/basisrules.h"

namespace {
int runFixCodes(const QStringList &args)
{
    const auto id = args.size() == 1 ? parseListId(args[0]) : std::nullopt;
    if (!id)
        return usageError(QStringLiteral("fix-codes"));
    const int listId = *id;
    if (!cliOpenDatabase())
        return CliFailure;
    try {
        TListCard card;
        if (!loadCard(listId, card))
            return noSuchList(listId);
        bool yearOk = false;
        // The year is trimmed first, so " 2023 " is accepted. An empty or non-numeric year stops
        // the command before any code is replaced.
        const int year = card.year.trimmed().toInt(&yearOk);
        if (!yearOk) {
            cerr() << "У перечня " << listId << " не указан отчетный год" << Qt::endl;
            return CliDataErrors;
        }
        // The rules are loaded here, before the fix runs.
        loadBasisRules();
        const BasisFixResult r =
            fixBasisCodes(listId, year, SameLgotGroups(), [](const QString &line) { cout() << line << Qt::endl; });
        return r.ok ? CliOk : CliFailure;
    } catch (const SomratError &e) {
        cerr() << asSentence(e.message()) << Qt::endl;
        return CliFailure;
    }
}

CliRegistrar reg{{QStringLiteral("fix-codes"), QStringLiteral("LIST_ID"),
                  QStringLiteral("Заменить устаревшие коды оснований льгот перечня кодами, действующими в его отчетном "
                                 "году, и напечатать протокол"),
                  runFixCodes}};
} // namespace
