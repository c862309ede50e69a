#include "app/outputfile.h"

#include "app/platform.h"
#include "app/outputname.h"
#include "app/partfiles.h"

#include <QDir>
#include <QFileInfo>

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
    // Whatever name the user gave, the program's own files are never replaced.
    if (OutputName::isProgramFile(fPath)) {
        fError = OutputName::refusal(fPath);
        return false;
    }
    PartFiles::sweep(QFileInfo(fPath).absolutePath());
    return PartFiles::create(fPart, fPath, fError);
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
    // In place of the target name in one step; a file another program holds open is refused with a
    // message that says so, and the target stays as it was.
    if (!renameReplacing(fPart.fileName(), fPath, error)) {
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
