// The list JSON (load-json): read whole, and read piece by piece as a big file is.
#include "fuzzsupport.h"

#include "app/error.h"
#include "formats/listjson/listjson.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::init();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        (void)ListJson::fromText(bytes);
    } catch (const SomratError &) {
    }
    try {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        ListJson::FileReader reader(&buffer);
        reader.forEachSubdivision([](TSubdivision &) {});
    } catch (const SomratError &) {
    }
    return 0;
}
