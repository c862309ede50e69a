// Reading every list of a list file's bytes into records, without the schema check in front: the
// reader must hold against whatever the schema would have let through and more.
#include "fuzzsupport.h"

#include "app/error.h"
#include "formats/listxml/listloader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::init();
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        size_t subdivisions = 0;
        TListLoader::readLists(bytes, QStringLiteral("перечень.xml"),
                               [&](TTheList &l) { subdivisions += l.subdiv.size(); });
        (void)subdivisions;
    } catch (const SomratError &) {
    }
    return 0;
}
