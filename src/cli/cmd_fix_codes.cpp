#include "app/error.h"
#include "command.h"
#include "db/basisfix.h"
#include "db/cardstore.h"
#include "model/basisrules.h"

namespace
{
int runFixCodes(const QStringList &args)
{
    bool ok = false;
    const int listId = args.size() == 1 ? args[0].toInt(&ok) : 0;
    if (!ok)
        return usageError(QStringLiteral("fix-codes"));
    if (!cliOpenDatabase())
        return CliFailure;
    try {
        TListCard card;
        if (!loadCard(listId, card)) {
            cerr() << "В базе данных нет перечня с ключом " << listId << Qt::endl;
            return CliDataErrors;
        }
        bool yearOk = false;
        const int year = card.year.trimmed().toInt(&yearOk);
        if (!yearOk) {
            cerr() << "У перечня " << listId << " не указан отчетный год" << Qt::endl;
            return CliDataErrors;
        }
        loadBasisRules();
        const BasisFixResult r =
            fixBasisCodes(listId, year, SameLgotGroups(), [](const QString &line) { cout() << line << Qt::endl; });
        return r.ok ? CliOk : CliFailure;
    } catch (const SomratError &e) {
        cerr() << e.message() << Qt::endl;
        return CliFailure;
    }
}

CliRegistrar reg{{QStringLiteral("fix-codes"), QStringLiteral("LIST_ID"),
                  QStringLiteral("Заменить устаревшие коды оснований льгот перечня кодами, действующими в его отчетном "
                                 "году, и напечатать протокол"),
                  runFixCodes}};
} // namespace
