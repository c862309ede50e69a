// The fund's legacy individual-information files: the XML one (root ФайлТВН) and the text one
// ("ИН41" and "СТАЖ" lines). The first byte chooses the reader, so that a seed of either kind is
// read by its own reader as it stands and a mutation can still cross over.
#include "fuzzsupport.h"

#include "app/error.h"
#include "formats/fundfiles/oldpdreader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::init();
    const bool xml = size > 0 && data[0] == '<';
    const QString path = FuzzSupport::writeInput(data, size, xml ? QStringLiteral("legacy.xml")
                                                                 : QStringLiteral("ИН41.txt"));
    try {
        QList<TEmplData> rows;
        if (xml)
            LoadFromOldPD(path, rows);
        else
            LoadFromTextPD(path, rows);
    } catch (const SomratError &) {
    }
    return 0;
}
