#include "app/error.h"
#include "command.h"
#include "db/cardstore.h"
#include "db/listjson.h"
#include "db/liststore.h"

namespace {
int runDump(const QStringList &args)
{
    if (args.size() != 1)
        return usageError(QStringLiteral("dump"));
    bool ok = false;
    const int listId = args.first().toInt(&ok);
    if (!ok)
        return usageError(QStringLiteral("dump"));
    if (!cliOpenDatabase())
        return CliFailure;
    try {
        if (!listExists(listId)) {
            cerr() << "В базе данных нет перечня с ключом " << listId << Qt::endl;
            return CliDataErrors;
        }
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
                  QStringLiteral("Перечень из базы данных целиком в виде JSON"), runDump}};
} // namespace
