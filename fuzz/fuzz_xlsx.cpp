// An XLSX workbook: its parts read (zip, shared strings, styles), every sheet read row by row and
// the rows taken as a name list, as the table import does.
#include "fuzzsupport.h"

#include "app/error.h"
#include "formats/tables/namelisttable.h"
#include "formats/tables/xlsxreader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::init();
    try {
        const XlsxReader reader(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)),
                                QStringLiteral("книга.xlsx"));
        for (int i = 0; i < reader.sheetNames().size(); ++i) {
            QList<std::pair<int, QStringList>> rows;
            reader.readSheet(i, [&](int n, const QStringList &cells) {
                if (rows.size() < 50)
                    rows.append({n, cells});
            });
            const auto mapping = NameListTable::detect(rows);
            if (!mapping)
                continue;
            (void)NameListTable::unmatchedColumns(*mapping);
            for (const auto &[n, cells] : rows) {
                try {
                    if (const auto row = NameListTable::toRow(*mapping, n, cells))
                        (void)row->data();
                } catch (const SomratError &) {
                }
            }
        }
    } catch (const SomratError &) {
    }
    return 0;
}
