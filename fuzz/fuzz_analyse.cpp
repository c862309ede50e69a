// Telling a list file from an individual-information file by its root element.
#include "fuzzsupport.h"

#include "formats/fundfiles/isfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::init();
    const QString path = FuzzSupport::writeInput(data, size, QStringLiteral("файл.xml"));
    QString error, root;
    AnalyseXmlFile(path, error, root);
    return 0;
}
