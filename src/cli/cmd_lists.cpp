/*
 * lists takes no arguments. It reads every list ordered by name and prints one tab-separated line
 * per list: key, registration number, year, period text and name.
 */
#include "app/error.h"
#include "command.h"
#include "db/database.h"
#include "db/queries.h"

namespace {
int runLists(const QStringList &args)
{
    if (!args.isEmpty())
        return usageError(QStringLiteral("lists"));
    if (!cliOpenDatabase())
        return CliFailure;
    try {
        for (const auto &l : Queries::lists(Queries::ListOrder::ByName))
            cout() << l.list_id << '\t' << l.regNum << '\t' << l.lstYear << '\t' << l.periodText << '\t' << l.name
                   << '\n';
    } catch (const SomratError &e) {
        // Any read error ends the command as a failure, with the database named in the message.
        cerr() << "Не удалось прочитать перечни из базы данных " << databaseDescription() << " (" << e.message() << ')'
               << Qt::endl;
        return CliFailure;
    }
    return CliOk;
}

CliRegistrar reg{{QStringLiteral("lists"), QString(),
                  QStringLiteral("Перечни в базе данных: ключ, регистрационный номер, год, период, наименование"),
                  runLists, CliAccess::ReadOnly}};
} // namespace
