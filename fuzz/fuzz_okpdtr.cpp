// The classifier of professions in CSV (code;name per line, UTF-8 or Windows-1251).
#include "fuzzsupport.h"

#include "app/error.h"
#include "db/okpdtr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::init();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        (void)Okpdtr::parseCsv(bytes, QStringLiteral("okpdtr.csv"));
    } catch (const SomratError &) {
    }
    return 0;
}
