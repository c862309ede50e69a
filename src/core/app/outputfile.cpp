#include "app/outputfile.h"

#include "app/platform.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <cstdio>
#include <unistd.h>
#endif

namespace {

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Puts the written file in place of the target name, whatever stands there, in one step.
bool replaceTarget(const QString &from, const QString &to, QString &error)
{
#ifdef Q_OS_WIN
    const std::wstring f = QDir::toNativeSeparators(from).toStdWString();
    const std::wstring t = QDir::toNativeSeparators(to).toStdWString();
    if (MoveFileExW(f.c_str(), t.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    // A file open in another program (a spreadsheet program showing it) cannot be replaced: the
    // message says so, and the target stays as it was.
    error = lastSystemError();
    return false;
#else
    // rename() replaces the directory entry itself: a link at the target name is not followed.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    error = systemError();
    return false;
#endif
}

// The written bytes reach the disk before the name does, so a crash cannot leave an empty file
// under the target name.
bool syncToDisk(QFile &file)
{
    if (!file.flush())
        return false;
#ifdef Q_OS_WIN
    return _commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

} // namespace

OutputFile::OutputFile(const QString &path) : fPath(path)
{
}

OutputFile::~OutputFile()
{
    cancel();
}

bool OutputFile::open()
{
    const QFileInfo target(fPath);
    // The folder of the name itself: a link at the name may point anywhere, its folder does not.
    const QDir folder = target.absoluteDir();
    // A new name that nothing stands at (a link put there is not followed either: the file is
    // created only when the name is free).
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name = QStringLiteral(".%1.part-%2")
                                 .arg(target.fileName())
                                 .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
        fPart.setFileName(folder.filePath(name));
        if (fPart.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // A file written again keeps its permissions; a link's target is not looked at.
            if (target.exists() && !target.isSymLink() && target.isFile())
                fPart.setPermissions(target.permissions());
            fError.clear();
            return true;
        }
        fError = fPart.errorString();
        if (!QFileInfo::exists(fPart.fileName()) && !QFileInfo(fPart.fileName()).isSymLink())
            break;
    }
    fPart.setFileName(QString());
    return false;
}

bool OutputFile::commit()
{
    if (!fPart.isOpen()) {
        if (fError.isEmpty())
            fError = QStringLiteral("файл не открыт");
        return false;
    }
    // A failed write leaves its error on the file (a full disk among them).
    if (fPart.error() != QFileDevice::NoError || !syncToDisk(fPart)) {
        fError = fPart.error() != QFileDevice::NoError ? fPart.errorString() : systemError();
        cancel();
        return false;
    }
    fPart.close();
    if (fPart.error() != QFileDevice::NoError) {
        fError = fPart.errorString();
        cancel();
        return false;
    }
    QString error;
    if (!replaceTarget(fPart.fileName(), fPath, error)) {
        fError = error;
        cancel();
        return false;
    }
    fPart.setFileName(QString());
    return true;
}

void OutputFile::cancel()
{
    removePart();
}

void OutputFile::removePart()
{
    if (fPart.fileName().isEmpty())
        return;
    fPart.close();
    QFile::remove(fPart.fileName());
    fPart.setFileName(QString());
}
