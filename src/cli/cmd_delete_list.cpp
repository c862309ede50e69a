/*
 * Implements delete-list, which removes one list by its key. When deleteList returns false the
 * command reports that no such list exists. A SomratError is printed with the key, the database
 * description and the message, and gives CliFailure.
 */
#include "app/error.h"
#include "command.h"
#include "db/cardstore.h"
#include "db/database.h"

namespace {
int runDeleteList(const QStringList &args)
{
    const auto id = args.size() == 1 ? parseListId(args[0]) : std::nullopt;
    if (!id)
        return usageError(QStringLiteral("delete-list"));
    const int listId = *id;
    if (!cliOpenDatabase())
        return CliFailure;
    try {
        if (!deleteList(listId))
            return noSuchList(listId);
    } catch (const SomratError &e) {
        cerr() << "Перечень " << listId << " не удален из базы данных " << databaseDescription() << " (" << e.message()
               << ')' << Qt::endl;
        return CliFailure;
    }
    // The success line is printed only after deleteList returned true.
    cout() << "Перечень " << listId << " удален" << Qt::endl;
    return CliOk;
}

CliRegistrar reg{{QStringLiteral("delete-list"), QStringLiteral("LIST_ID"),
                  QStringLiteral("Удалить Перечень со всеми подразделениями, позициями и работниками"), runDeleteList}};
} // namespace
