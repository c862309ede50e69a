#include "app/replacefile.h"

#include "app/error.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

ReplaceFile::ReplaceFile(const QString &target) : fTarget(target)
{
    const QFileInfo info(target);
    QTemporaryFile reserve(
        info.absoluteDir().filePath(QStringLiteral(".") + info.fileName() + QStringLiteral(".XXXXXX")));
    reserve.setAutoRemove(false);
    if (!reserve.open())
        throw SomratError(QStringLiteral("Не удается создать файл в папке ") +
                          QDir::toNativeSeparators(info.absolutePath()) + QStringLiteral(": ") + reserve.errorString());
    fTemp = reserve.fileName();
}

ReplaceFile::~ReplaceFile()
{
    if (!fCommitted)
        QFile::remove(fTemp);
}

void ReplaceFile::commit()
{
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(fTemp.toStdU16String()),
                            std::filesystem::path(fTarget.toStdU16String()), ec);
    if (ec)
        throw SomratError(QStringLiteral("Не удается записать файл ") + QDir::toNativeSeparators(fTarget) +
                          QStringLiteral(": ") + QString::fromStdString(ec.message()));
    // The temporary file was created private to the user; the result gets the usual rights.
    QFile::setPermissions(fTarget, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                       QFileDevice::ReadOther);
    fCommitted = true;
}
