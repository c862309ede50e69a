/*
 * Implements dump, which writes one stored list as JSON to standard output. writeStoredList hands
 * the text over in pieces to the callback, and each piece is written straight to stdout with
 * fwrite.
 */
#include "app/error.h"
#include "command.h"
#include "db/cardstore.h"
#include "db/database.h"
#include "db/liststore.h"
#include "formats/listjson/listjson.h"

#include <cstdio>

namespace {
int runDump(const QStringList &args)
{
    const auto id = args.size() == 1 ? parseListId(args.first()) : std::nullopt;
    if (!id)
        return usageError(QStringLiteral("dump"));
    const int listId = *id;
    if (!cliOpenDatabase())
        return CliFailure;
    try {
        if (!listExists(listId))
            return noSuchList(listId);
        // Flushes anything buffered in cout before the raw writes to stdout begin, so earlier text
        // cannot end up after or among the JSON.
        cout().flush();
        // One subdivision at a time: a list of a hundred thousand employees is never held whole.
        bool written = true;
        ListJson::writeStoredList(listId, [&](const QByteArray &text) {
            // Once a write falls short, written stays false and the && skips fwrite for every
            // later piece.
            written = written && fwrite(text.constData(), 1, size_t(text.size()), stdout) == size_t(text.size());
        });
        // Also checks fflush, so a failure on bytes still held in stdout's buffer is caught as
        // well.
        if (fflush(stdout) != 0 || !written) {
            cerr() << "Не удалось вывести перечень целиком (ошибка записи в стандартный вывод)" << Qt::endl;
            return CliFailure;
        }
    } catch (const SomratError &e) {
        cerr() << "Не удалось прочитать перечень " << listId << " из базы данных " << databaseDescription() << " ("
               << e.message() << ')' << Qt::endl;
        return CliFailure;
    }
    return CliOk;
}

CliRegistrar reg{{QStringLiteral("dump"), QStringLiteral("LIST_ID"),
                  QStringLiteral("Перечень из базы данных целиком в виде JSON"), runDump, CliAccess::ReadOnly}};
} // namespace
