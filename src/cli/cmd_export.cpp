/*
 * Implements export, which checks a list as the window does before saving and then writes it as an
 * XML file in the given folder, printing the file's full path. --no-check, anywhere among the
 * arguments, skips the check. The folder is tested before the database is opened, and a failed
 * check gives CliDataErrors without writing anything.
 */
#include "app/error.h"
#include "app/helpers.h"
#include "command.h"
#include "db/cardstore.h"
#include "formats/listxml/listsaver.h"

#include <QDir>
#include <QFileInfo>

namespace {
int runExport(const QStringList &arguments)
{
    QStringList args = arguments;
    // removeAll drops every occurrence of the flag, so after that exactly two arguments, the key
    // and the folder, must remain.
    const bool noCheck = args.removeAll(QStringLiteral("--no-check")) > 0;
    const auto id = args.size() == 2 ? parseListId(args.at(0)) : std::nullopt;
    if (!id)
        return usageError(QStringLiteral("export"));
    const int listId = *id;
    const QString dir = args.at(1);

    // The folder must already exist and be writable; the message shows its absolute path in native
    // separators.
    if (!QFileInfo(dir).isDir() || !IsFolderWritable(dir)) {
        cerr() << "Нет права записи и/или чтения для выбранной папки! Выберите другую!" << '\n'
               << QDir::toNativeSeparators(QFileInfo(dir).absoluteFilePath()) << Qt::endl;
        return CliFailure;
    }
    if (!cliOpenDatabase())
        return CliFailure;
    try {
        if (!listExists(listId))
            return noSuchList(listId);
        if (!noCheck) {
            // The same check as before the window writes the file: errors stop the export,
            // warnings are shown and the file is written.
            if (!printListCheck(listId)) {
                cerr() << "Перечень не сохранен: исправьте указанные ошибки" << Qt::endl;
                return CliDataErrors;
            }
        }
        SilentProgress progress;
        TListSaver saver(progress);
        // The file says whether it was checked before it was written.
        const QString name = saver.save(dir, listId, !noCheck);
        // save returns a bare file name, which is joined here to the folder's absolute path.
        cout() << QDir::toNativeSeparators(QDir(QFileInfo(dir).absoluteFilePath()).filePath(name)) << Qt::endl;
    } catch (const SomratError &e) {
        cerr() << asSentence(e.message()) << Qt::endl;
        return CliFailure;
    }
    return CliOk;
}

CliRegistrar reg{{QStringLiteral("export"), QStringLiteral("LIST_ID DIR [--no-check]"),
                  QStringLiteral("Проверяет Перечень и сохраняет его в файле xml в папке DIR"), runExport,
                  CliAccess::ReadOnly}};
} // namespace
