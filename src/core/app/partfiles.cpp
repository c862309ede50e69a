#include "app/partfiles.h"

#include "app/programfolder.h"
#include "app/settings.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>

#ifndef Q_OS_WIN
#include <sys/file.h>
#endif

namespace PartFiles {

namespace {

// A part younger than this is left alone even when unlocked: its writer may have made it and not yet
// taken the lock, or sit on a file system without locks.
constexpr qint64 kLeftBehindSeconds = 60;

const QRegularExpression &partPattern()
{
    static const QRegularExpression re(QStringLiteral("^\\..+\\.part-[0-9a-f]{8}$"));
    return re;
}

// An exclusive lock on the open part, not waiting. On Windows an open file cannot be removed at all,
// which serves the same end.
void lock(QFile &file)
{
#ifdef Q_OS_WIN
    Q_UNUSED(file);
#else
    ::flock(file.handle(), LOCK_EX | LOCK_NB);
#endif
}

// Removes the part unless a writer holds it.
void removeIfLeft(const QString &path)
{
#ifdef Q_OS_WIN
    QFile::remove(path);
#else
    QFile probe(path);
    if (probe.open(QIODevice::ReadOnly) && ::flock(probe.handle(), LOCK_EX | LOCK_NB) == 0)
        QFile::remove(path);
#endif
}

} // namespace

bool create(QFile &part, const QString &target, QString &error)
{
    const QFileInfo info(target);
    // The folder of the name itself: a link at the name may point anywhere, its folder does not.
    const QDir folder = info.absoluteDir();
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name = QStringLiteral(".%1.part-%2")
                                 .arg(info.fileName())
                                 .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
        part.setFileName(folder.filePath(name));
        // Only a free name is taken (a link put there is not followed either); the new file gets the
        // permissions the user's umask allows.
        if (part.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            lock(part);
            // A file written again keeps its permissions; a link's target is not looked at.
            if (info.exists() && !info.isSymLink() && info.isFile())
                part.setPermissions(info.permissions());
            error.clear();
            return true;
        }
        error = part.errorString();
        if (!QFileInfo::exists(part.fileName()) && !QFileInfo(part.fileName()).isSymLink())
            break;
    }
    part.setFileName(QString());
    return false;
}

void sweep(const QString &folder)
{
    if (folder.isEmpty())
        return;
    const QDir dir(folder);
    const QDateTime before = QDateTime::currentDateTime().addSecs(-kLeftBehindSeconds);
    const QFileInfoList entries =
        dir.entryInfoList({QStringLiteral(".*.part-*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &f : entries)
        if (!f.isSymLink() && partPattern().match(f.fileName()).hasMatch() && f.lastModified() < before)
            removeIfLeft(f.absoluteFilePath());
}

void sweepAtStart()
{
    QStringList folders{ProgramFolder(), QDir(ProgramFolder()).filePath(QStringLiteral("Temp")),
                        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)};
    for (const QString &kind : {QStringLiteral("pdf"), QStringLiteral("odt"), QStringLiteral("html")})
        folders << Settings::getExportFolder(kind);
    folders.removeDuplicates();
    for (const QString &f : std::as_const(folders))
        sweep(f);
}

} // namespace PartFiles
