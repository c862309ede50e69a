#include "app/error.h"
#include "command.h"
#include "db/cardstore.h"
#include "db/listjson.h"
#include "db/liststore.h"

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
        TTheList org;
        SilentProgress progress;
        loadOrgFromDB(listId, kAllSubdivisions, org, progress);
        cout().flush();
        const QByteArray json = ListJson::toText(org);
        fwrite(json.constData(), 1, size_t(json.size()), stdout);
        fflush(stdout);
    } catch (const SomratError &e) {
        cerr() << e.message() << Qt::endl;
        return CliFailure;
    }
    return CliOk;
}

CliRegistrar reg{{QStringLiteral("dump"), QStringLiteral("LIST_ID"),
                  QStringLiteral("Перечень из базы данных целиком в виде JSON"), runDump, CliAccess::ReadOnly}};
} // namespace
