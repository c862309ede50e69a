// The individual-information files of the format in force since 2017 (СЗВ-СТАЖ, СЗВ-КОРР,
// СЗВ-ИСХ), turned into found rows. The length of the input chooses the document kind the file name gives.
#include "fuzzsupport.h"

#include "app/error.h"
#include "formats/fundfiles/newpddata.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::init();
    static const char *kinds[] = {"СЗВ-СТАЖ", "СЗВ-КОРР", "СЗВ-ИСХ", "СЗВ-СТАЖ_СЗВ-КОРР"};
    // The length chooses the kind, so that a seed is read as it stands.
    const size_t kind = size % 4;
    const QString name = QStringLiteral("ТВН_087-001-000123_000001_") + QString::fromUtf8(kinds[kind]) +
                         QStringLiteral("_20240115.xml");
    const QString path = FuzzSupport::writeInput(data, size, name);
    try {
        QString error;
        const auto list = TNewPdData::LoadFromNewPD(path, error);
        QList<TEmplData> rows;
        ShowNewPdData(list, rows);
    } catch (const SomratError &) {
    }
    return 0;
}
