#include "app/programfolder.h"

#include "app/helpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString &folderRef()
{
    static QString folder;
    return folder;
}

QString withSlash(const QString &path)
{
    QString p = QDir::cleanPath(QDir(path).absolutePath());
    if (!p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    return p;
}

QString executableFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

bool holdsDataFiles(const QString &folder)
{
    return QFileInfo::exists(folder + QStringLiteral("/perech-vbzt.xsd"));
}

// Copies the installed data files (and the templates folder) into a new home, never overwriting.
void fillFrom(const QString &source, const QString &target)
{
    if (source.isEmpty() || !QFileInfo(source).isDir())
        return;
    QDir src(source);
    for (const QString &name : installedDataFiles()) {
        const QString from = src.filePath(name);
        const QString to = QDir(target).filePath(name);
        if (QFileInfo::exists(from) && !QFileInfo::exists(to))
            QFile::copy(from, to);
    }
    const QString tplSrc = src.filePath(QStringLiteral("templates"));
    if (QFileInfo(tplSrc).isDir()) {
        QDir(target).mkpath(QStringLiteral("templates"));
        QDirIterator it(tplSrc, QDir::Files);
        while (it.hasNext()) {
            const QString from = it.next();
            const QString to = QDir(target).filePath(QStringLiteral("templates/") + QFileInfo(from).fileName());
            if (!QFileInfo::exists(to))
                QFile::copy(from, to);
        }
    }
    // The manual is ours, not the user's: a newer installed manual and its pictures replace the
    // copy in the home, so that a new version does not keep showing the old text.
    auto refresh = [](const QString &from, const QString &to) {
        const QFileInfo f(from), t(to);
        if (!f.exists() || (t.exists() && t.lastModified() >= f.lastModified()))
            return;
        QFile::remove(to);
        QFile::copy(from, to);
    };
    refresh(src.filePath(kManualFile), QDir(target).filePath(kManualFile));
    const QString picSrc = src.filePath(kManualPictures);
    if (QFileInfo(picSrc).isDir()) {
        QDir(target).mkpath(kManualPictures);
        QDirIterator it(picSrc, QDir::Files);
        while (it.hasNext()) {
            const QString from = it.next();
            refresh(from, QDir(target).filePath(kManualPictures + QLatin1Char('/') + QFileInfo(from).fileName()));
        }
    }
}
} // namespace

QStringList installedDataFiles()
{
    return {QStringLiteral("perech-vbzt.xsd"), QStringLiteral("perech-vbzt-additional.xml"),
            QStringLiteral("okpdtr.csv"), kManualFile};
}

QString ProgramFolder()
{
    if (folderRef().isEmpty())
        folderRef() = withSlash(executableFolder());
    return folderRef();
}

QString programFile(const QString &name)
{
    return ProgramFolder() + name;
}

void setProgramFolder(const QString &folder)
{
    folderRef() = withSlash(folder);
}

QString initProgramFolder(QStringList &args)
{
    QString home;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--home") && i + 1 < args.size()) {
            home = args[i + 1];
            args.remove(i, 2);
            break;
        }
        if (args[i].startsWith(QLatin1String("--home="))) {
            home = args[i].mid(7);
            args.remove(i);
            break;
        }
    }
    if (home.isEmpty())
        home = qEnvironmentVariable("SOMRAT_HOME");

    const QString exeDir = executableFolder();
    if (home.isEmpty() && holdsDataFiles(exeDir) && IsFolderWritable(exeDir))
        home = exeDir;
    if (home.isEmpty())
        home = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);

    if (!QDir().mkpath(home))
        return QStringLiteral("Не удалось создать папку программы ") + home;
    setProgramFolder(home);
    if (QDir(home).absolutePath() != QDir(exeDir).absolutePath())
        fillFrom(exeDir, home);
    return {};
}
