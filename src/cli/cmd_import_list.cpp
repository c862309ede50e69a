/*
 * import-list checks an XML list file with the loader. Only if the check reports nothing does it
 * load the list, without progress output. It then prints each key the loader stored, one per line.
 * Check errors and load refusals end as data errors; a thrown SomratError ends as a failure.
 */
#include "app/error.h"
#include "command.h"
#include "formats/listxml/listloader.h"

namespace {
// The console shows a message as the window does: each of its line breaks on a line of its own.
QString consoleText(QString text)
{
    // The order matters: "\n\r" pairs collapse first, then "\r\n", then any lone "\r" is dropped.
    // So "a\n\rb" becomes "a\nb" and "a\rb" becomes "ab".
    text.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.remove(QLatin1Char('\r'));
    return text;
}

int runImportList(const QStringList &args)
{
    if (args.size() != 1)
        return usageError(QStringLiteral("import-list"));
    if (!cliOpenDatabase())
        return CliFailure;
    try {
        TListLoader loader;
        // Checking is a separate step, so a file with errors never reaches loadList.
        const QStringList errors = loader.check(args.first());
        if (!errors.isEmpty()) {
            cerr() << consoleText(TListLoader::errorText(errors)) << Qt::endl;
            return CliDataErrors;
        }
        SilentProgress progress;
        const QStringList refusal = loader.loadList(progress);
        if (!refusal.isEmpty()) {
            cerr() << consoleText(TListLoader::errorText(refusal)) << Qt::endl;
            return CliDataErrors;
        }
        for (int id : loader.listIds)
            cout() << id << Qt::endl;
    } catch (const SomratError &e) {
        cerr() << "Перечень не загружен: " << e.message() << Qt::endl;
        return CliFailure;
    }
    return CliOk;
}

CliRegistrar reg{{QStringLiteral("import-list"), QStringLiteral("ФАЙЛ"),
                  QStringLiteral("Загрузить Перечень из файла xml (проверка по схеме данных, без вопросов); "
                                 "выводит ключ каждого сохраненного или дополненного перечня"),
                  runImportList}};
} // namespace
