#include "app/outputname.h"

#include "app/programfolder.h"

#include <QDir>
#include <QFileInfo>

namespace OutputName {

namespace {

// The files of the program folder that belong to the program. The database and the classifier
// keep their journals beside them while they are open.
const QStringList &ownNames()
{
    static const QStringList names = [] {
        QStringList n;
        for (const QString &db : {QStringLiteral("source.db"), QStringLiteral("classif.db")})
            for (const QString &suffix :
                 {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
                n << db + suffix;
        n << QStringLiteral("list.ini") << QStringLiteral("backup_current") << QStringLiteral("backup_current.1")
          << QStringLiteral("backup_old.db") << installedDataFiles();
        return n;
    }();
    return names;
}

// The folder as the file system knows it, so that a link or "." in the way does not hide it.
QString realFolder(const QString &folder)
{
    const QString canonical = QDir(folder).canonicalPath();
    return QDir::cleanPath(canonical.isEmpty() ? QDir(folder).absolutePath() : canonical);
}

bool sameFolder(const QString &a, const QString &b)
{
    return !b.isEmpty() && realFolder(a).compare(realFolder(b), Qt::CaseInsensitive) == 0;
}

} // namespace

bool isProgramFile(const QString &path)
{
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    const QString name = target.fileName();
    for (const QString &home : {ProgramFolder(), dataFolder()}) {
        if (home.isEmpty())
            continue;
        // The report templates are the program's, whatever their names.
        if (sameFolder(folder, QDir(home).filePath(QStringLiteral("templates"))))
            return true;
        if (sameFolder(folder, home) && ownNames().contains(name, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString refusal(const QString &path, const QStringList &extensions)
{
    const QString shown = QDir::toNativeSeparators(path);
    if (!extensions.isEmpty() && !extensions.contains(QFileInfo(path).suffix().toLower())) {
        QStringList dotted;
        for (const QString &e : extensions)
            dotted << QLatin1Char('.') + e;
        return QStringLiteral("Файл %1 не записан: имя файла должно оканчиваться на %2")
            .arg(shown, dotted.join(QStringLiteral(", ")));
    }
    if (isProgramFile(path))
        return QStringLiteral("Файл %1 не записан: это файл самой программы (база данных, настройки, резервная "
                              "копия или файл данных). Выберите другое имя файла")
            .arg(shown);
    return {};
}

QString withExtension(const QString &path, const QStringList &extensions)
{
    if (path.isEmpty() || extensions.isEmpty() || extensions.contains(QFileInfo(path).suffix().toLower()))
        return path;
    return path + QLatin1Char('.') + extensions.first();
}

} // namespace OutputName
