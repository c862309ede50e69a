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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        cerr() << "Не удалось открыть файл " << path << ": " << file.errorString() << Qt::endl;
        return CliFailure;
    }
    TTheList org;
    try {
        org = ListJson::fromText(file.readAll());
    } catch (const SomratError &e) {
        cerr() << "Ошибка в файле " << path << ": " << e.message() << Qt::endl;
        return CliDataErrors;
    }
    if (!cliOpenDatabase())
        return CliFailure;
    try {
        SilentProgress progress;
        saveListToDB(org, QStringLiteral("Загрузка перечня из файла ") + path, progress);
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
