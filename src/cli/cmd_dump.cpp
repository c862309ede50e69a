#include "app/error.h"
#include "command.h"
#include "db/cardstore.h"
#include "db/database.h"
#include "db/listjson.h"
#include "db/liststore.h"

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
        cout().flush();
        // One subdivision at a time: a list of a hundred thousand employees is never held whole.
        // The list row alone comes with a subdivision key that no subdivision has.
        SilentProgress progress;
        TTheList header;
        loadOrgFromDB(listId, -1, header, progress);
        bool written = true;
        ListJson::TextWriter out(header, [&](const QByteArray &text) {
            written = written && fwrite(text.constData(), 1, size_t(text.size()), stdout) == size_t(text.size());
        });
        for (const int subdivId : subdivisionIds(listId)) {
            TTheList one;
            loadOrgFromDB(listId, subdivId, one, progress);
            for (const TSubdivision &s : one.subdiv)
                out.subdivision(s);
        }
        out.finish();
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
