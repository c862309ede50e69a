/*
 * Resolves the program folder and the folder of installed data files. The program folder is cached
 * in a function-local static string. ProgramFolder() fills it from the executable's folder on
 * first use, unless initProgramFolder or setProgramFolder has set it before. Every stored path is
 * absolute, cleaned and ends in a slash, so callers append file names directly. dataFile looks in
 * the program folder first, then in the data folder.
 */
#include "app/programfolder.h"

#include "app/helpers.h"

#include <QCoreApplication>
#include <QDir>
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
    // Before a QCoreApplication exists, applicationDirPath cannot be asked, so the current folder
    // is used instead.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

bool holdsDataFiles(const QString &folder)
{
    return QFileInfo::exists(folder + QStringLiteral("/perech-vbzt.xsd"));
}

} // namespace

QStringList installedDataFiles()
{
    return {QStringLiteral("perech-vbzt.xsd"), QStringLiteral("perech-vbzt-additional.xml"),
            QStringLiteral("okpdtr.csv"), QStringLiteral("pensionrules.json"), kManualFile};
}

QString dataFolder()
{
    // The data folder is the executable's folder when it holds the schema file, else the
    // build-time relative path under it, else empty.
    const QString exeDir = executableFolder();
    if (holdsDataFiles(exeDir))
        return withSlash(exeDir);
    const QString installed = QDir(exeDir).filePath(QStringLiteral(SOMRAT_DATA_RELPATH));
    if (holdsDataFiles(installed))
        return withSlash(installed);
    return {};
}

QString dataFile(const QString &name)
{
    const QString own = programFile(name);
    if (QFileInfo::exists(own))
        return own;
    const QString folder = dataFolder();
    if (!folder.isEmpty() && QFileInfo::exists(folder + name))
        return folder + name;
    return own;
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
    // Only the first --home is taken and removed from args, so the arguments after it shift down.
    // "--home=" keeps the text after its seven characters: "--home=/x" gives "/x".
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
    // The executable's folder becomes home only when it holds the data files and can be written.
    // Otherwise the per-user application data location is used.
    if (home.isEmpty() && holdsDataFiles(exeDir) && IsFolderWritable(exeDir))
        home = exeDir;
    if (home.isEmpty())
        home = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);

    if (!QDir().mkpath(home))
        return QStringLiteral("Не удалось создать папку программы ") + home;
    setProgramFolder(home);
    return {};
}
