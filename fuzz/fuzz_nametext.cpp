// The name-list text file: read, then handed to the subdivisions it names, as the import does.
#include "fuzzsupport.h"

#include "app/error.h"
#include "formats/nametext/textfile.h"
#include "nameimport/textassign.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::init();
    const QString path = FuzzSupport::writeInput(data, size, QStringLiteral("список.txt"));
    try {
        const TextFileRead read = readNameListText(path);
        // Two subdivisions share number 5 and differ only in section name, one of them holding an
        // apostrophe, so the row assignment is run over an ambiguous pair.
        QList<TNameListOnSubdiv> subdivs(2);
        subdivs[0].SubdivNum = QStringLiteral("5");
        subdivs[0].SectionName = QStringLiteral("Участок 1");
        subdivs[1].SubdivNum = QStringLiteral("5");
        subdivs[1].SectionName = QStringLiteral("Цех 'Литейный'");
        QList<TEmplData> found;
        QList<qsizetype> unmatched;
        assignTextRows(read.rows, subdivs, found, &unmatched);
        // Builds each row's data(), including rows the assignment left unmatched.
        for (const TextFileRow &row : read.rows)
            (void)row.data();
    } catch (const SomratError &) {
    }
    return 0;
}
