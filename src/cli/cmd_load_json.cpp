#include "app/boundedfile.h"
#include "app/error.h"
#include "command.h"
#include "db/listjson.h"
#include "db/liststore.h"

#include <QFile>

namespace {
int runLoadJson(const QStringList &args)
{
    if (args.size() != 1)
        return usageError(QStringLiteral("load-json"));
    const QString path = args.first();
    QFile file;
    QString error;
    if (!BoundedFile::open(file, path, BoundedFile::kListFileLimit, error)) {
        cerr() << error << Qt::endl;
        return CliFailure;
    }
    // The whole file is read and checked once before anything is written; the subdivisions are
    // then read again one at a time and stored, so a big list is never held whole.
    std::unique_ptr<ListJson::FileReader> reader;
    try {
        reader = std::make_unique<ListJson::FileReader>(&file);
    } catch (const SomratError &e) {
        cerr() << "Ошибка в файле " << path << ": " << e.message() << Qt::endl;
        return CliDataErrors;
    }
    if (!cliOpenDatabase())
        return CliFailure;
    TTheList &org = reader->header();
    try {
        SilentProgress progress;
        ListWriter writer(org, QStringLiteral("Загрузка перечня из файла ") + path, progress, reader->itemCount());
        reader->forEachSubdivision([&](TSubdivision &s) { writer.add(s); });
        writer.commit();
    } catch (const SomratError &e) {
        cerr() << "Перечень не сохранен: " << e.message() << Qt::endl;
        return CliFailure;
    }
    cout() << org.list_id << Qt::endl;
    return CliOk;
}

CliRegistrar reg{{QStringLiteral("load-json"), QStringLiteral("ФАЙЛ"),
                  QStringLiteral("Сохранить в базе данных перечень из файла JSON (в том виде, что выводит dump); "
                                 "выводит ключ перечня"),
                  runLoadJson}};
} // namespace
