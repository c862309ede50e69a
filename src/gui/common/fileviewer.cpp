/*
 * Opens the path only when SystemViewer reports a program for it and QDesktopServices succeeds
 * with an absolute file URL. Either failure falls back to an information message.
 */
#include "gui/common/fileviewer.h"

#include "app/systemviewer.h"
#include "app/ui.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

bool showWithSystemViewer(Ui &ui, const QString &path)
{
    const QFileInfo info(path);
    if (SystemViewer::available(path) && QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath())))
        return true;
    // A folder is named itself; for a file, its name and the folder holding it are given.
    if (info.isDir())
        ui.information(QStringLiteral("Не найдена программа для просмотра папок. Откройте папку\n") +
                       QDir::toNativeSeparators(info.absoluteFilePath()));
    else
        ui.information(QStringLiteral("Не найдена программа для просмотра файлов этого типа. Файл ") + info.fileName() +
                       QStringLiteral(" находится в папке\n") + QDir::toNativeSeparators(info.absolutePath()));
    return false;
}
