/*
 * import-okpdtr opens a size-limited CSV file and parses all of it into entries. Only then does it
 * write them to the classifier file at classifFilePath, and finally it prints how many entries
 * were written. A problem in the file is a data error; a problem writing the classifier is a
 * failure.
 */
#include "app/boundedfile.h"
#include "app/error.h"
#include "app/plural.h"
#include "command.h"
#include "db/database.h"
#include "db/okpdtr.h"

#include <QFile>

namespace {
int runImportOkpdtr(const QStringList &args)
{
    if (args.size() != 1)
        return usageError(QStringLiteral("import-okpdtr"));
    QFile file;
    QString error;
    // A file over the classifier limit, or one that cannot be opened, is refused with the message
    // open wrote into error.
    if (!BoundedFile::open(file, args.first(), BoundedFile::kClassifierLimit, error)) {
        cerr() << error << Qt::endl;
        return CliFailure;
    }
    QList<Okpdtr::Entry> entries;
    try {
        // Every line is read and checked before the classifier file is replaced.
        entries = Okpdtr::parseCsv(file, args.first());
    } catch (const SomratError &e) {
        cerr() << asSentence(e.message()) << Qt::endl;
        return CliDataErrors;
    }
    try {
        // Reached only when parsing succeeded, so a bad file never changes the classifier file.
        Okpdtr::writeDatabase(classifFilePath(), entries);
    } catch (const SomratError &e) {
        cerr() << asSentence(e.message()) << Qt::endl;
        return CliFailure;
    }
    cout() << "Классификатор профессий заменен: "
           << countRu(entries.size(), QStringLiteral("запись"), QStringLiteral("записи"), QStringLiteral("записей"))
           << Qt::endl;
    return CliOk;
}

CliRegistrar reg{{QStringLiteral("import-okpdtr"), QStringLiteral("ФАЙЛ.csv"),
                  QStringLiteral("Заменить классификатор профессий строками «код;наименование» из файла "
                                 "(UTF-8 или Windows-1251)"),
                  runImportOkpdtr}};
} // namespace
