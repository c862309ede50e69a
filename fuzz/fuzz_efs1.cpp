// The fund's ЕФС-1 files, turned into found rows.
#include "fuzzsupport.h"

#include "app/error.h"
#include "formats/fundfiles/efs1reader.h"

// Stores the input under a name in the ЕФС-1 file pattern. The rows are thrown away, and only a
// SomratError is caught.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::init();
    const QString path = FuzzSupport::writeInput(data, size, QStringLiteral("ТВН_087-001-000123_000001_ЕФС-1_20240115.xml"));
    try {
        QList<TEmplData> rows;
        LoadFromEfs1(path, rows);
    } catch (const SomratError &) {
    }
    return 0;
}
