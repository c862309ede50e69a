// The list file import as the window runs it: the check against the schema and the database, then
// (when the check lets it) the load into an in-memory database.
#include "fuzzsupport.h"

#include "app/error.h"
#include "app/ui.h"
#include "formats/listxml/listloader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::init();
    FuzzSupport::openMemoryDatabase();
    const QString path = FuzzSupport::writeInput(data, size, QStringLiteral("перечень.xml"));
    try {
        TListLoader loader;
        if (loader.check(path).isEmpty()) {
            (void)loader.getPerechInfo();
            (void)loader.getReloadInfo();
            SilentProgress progress;
            (void)loader.loadList(progress);
            if (!loader.listIds.isEmpty())
                FuzzSupport::clearMemoryDatabase();
        }
    } catch (const SomratError &) {
        // a refusal with a message is a fine outcome
    }
    return 0;
}
