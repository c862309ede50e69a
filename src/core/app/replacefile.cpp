/*
 * Writes a file under a locked temporary part in the target's folder and renames it over the
 * target on commit. The constructor refuses program files, removes leftover parts from that
 * folder, and creates the part, keeping its name in fTemp. The caller writes to tempPath and then
 * calls commit. The destructor removes the part unless commit succeeded.
 */
#include "app/replacefile.h"

#include "app/error.h"
#include "app/outputname.h"
#include "app/partfiles.h"

#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

ReplaceFile::ReplaceFile(const QString &target) : fTarget(target)
{
    if (OutputName::isProgramFile(target))
        throw SomratError(OutputName::refusal(target));
    const QFileInfo info(target);
    // Leftover parts are cleared before the new part is created, so the sweep cannot take the part
    // this object holds.
    PartFiles::sweep(info.absolutePath());
    QString error;
    if (!PartFiles::create(fPart, target, error))
        throw SomratError(QStringLiteral("Не удается создать файл в папке ") +
                          QDir::toNativeSeparators(info.absolutePath()) + QStringLiteral(": ") + error);
    fTemp = fPart.fileName();
}

ReplaceFile::~ReplaceFile()
{
    if (fCommitted)
        return;
    fPart.close();
    QFile::remove(fTemp);
}

void ReplaceFile::commit()
{
#ifdef Q_OS_WIN
    // An open file cannot be renamed there.
    fPart.close();
#endif
    std::error_code ec;
    // std::filesystem::rename replaces an existing target. UTF-16 paths keep non-ASCII names
    // intact. On failure fCommitted stays false, so the destructor removes the part.
    std::filesystem::rename(std::filesystem::path(fTemp.toStdU16String()),
                            std::filesystem::path(fTarget.toStdU16String()), ec);
    if (ec)
        throw SomratError(QStringLiteral("Не удается записать файл ") + QDir::toNativeSeparators(fTarget) +
                          QStringLiteral(": ") + QString::fromStdString(ec.message()));
    // Renamed while locked: no removal of left-behind parts can come between.
    fPart.close();
    fCommitted = true;
}
