#include "app/error.h"
#include "command.h"
#include "db/cardstore.h"

namespace {
int runDeleteList(const QStringList &args)
{
    bool ok = false;
    const int listId = args.size() == 1 ? args[0].toInt(&ok) : 0;
    if (!ok)
        return usageError(QStringLiteral("delete-list"));
    if (!cliOpenDatabase())
        return CliFailure;
    try {
        if (!deleteList(listId)) {
            cerr() << "Перечень с ключом " << listId << " не найден в базе данных" << Qt::endl;
            return CliDataErrors;
        }
    } catch (const SomratError &e) {
        cerr() << e.message() << Qt::endl;
        return CliFailure;
    }
    cout() << "Перечень " << listId << " удален" << Qt::endl;
    return CliOk;
}

CliRegistrar reg{{QStringLiteral("delete-list"), QStringLiteral("LIST_ID"),
                  QStringLiteral("Удалить Перечень со всеми подразделениями, позициями и работниками"),
                  runDeleteList}};
} // namespace
