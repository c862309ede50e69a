#include "app/error.h"
#include "command.h"
#include "db/listjson.h"
#include "db/liststore.h"

#include <QFile>
#include <QFileInfo>

namespace {
// Bigger than any list file can be: a list of a hundred thousand employees takes a few hundred
// megabytes.
constexpr qint64 kMaxFileSize = qint64(2) << 30;

int runLoadJson(const QStringList &args)
{
    if (args.size() != 1)
        return usageError(QStringLiteral("load-json"));
    const QString path = args.first();
    const QFileInfo fi(path);
    if (!fi.exists()) {
        cerr() << "Файл " << path << " не найден" << Qt::endl;
        return CliFailure;
    }
    if (!fi.isFile()) {
        cerr() << path << " не является обычным файлом; перечень читается только из файла" << Qt::endl;
        return CliFailure;
    }
    if (fi.size() > kMaxFileSize) {
        cerr() << "Файл " << path << " слишком велик (" << fi.size() / (1 << 20)
               << " МБ; файл перечня не бывает больше 2 ГБ)" << Qt::endl;
        return CliDataErrors;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        cerr() << "Не удалось открыть файл " << path << " (" << file.errorString() << ')' << Qt::endl;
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
