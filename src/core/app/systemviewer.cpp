#include "app/systemviewer.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <windows.h>
#include <shlwapi.h>
#endif

namespace {

#if defined(Q_OS_WIN)
bool hasAssociation(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return true; // Explorer shows every folder
    const QString ext = QLatin1Char('.') + info.suffix();
    wchar_t exe[MAX_PATH];
    DWORD size = MAX_PATH;
    return AssocQueryStringW(ASSOCF_INIT_IGNOREUNKNOWN, ASSOCSTR_EXECUTABLE,
                             reinterpret_cast<const wchar_t *>(ext.utf16()), L"open", exe, &size) == S_OK;
}
#elif !defined(Q_OS_MACOS)
// The freedesktop opener finds a program through the type's default application; with none, and
// no browser named in $BROWSER for a web page, it fails after it started.
bool hasDesktopDefault(const QString &path)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
        return false;
    const QString mime = QFileInfo(path).isDir()
                             ? QStringLiteral("inode/directory")
                             : QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
    if (mime == QLatin1String("text/html") && !qEnvironmentVariableIsEmpty("BROWSER"))
        return true;
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (query.isEmpty())
        return false;
    QProcess p;
    p.start(query, {QStringLiteral("query"), QStringLiteral("default"), mime});
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(1000);
        return false;
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 &&
           !QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed().isEmpty();
}
#endif

} // namespace

namespace SystemViewer {

bool available(const QString &path)
{
#if defined(Q_OS_WIN)
    return hasAssociation(path);
#elif defined(Q_OS_MACOS)
    Q_UNUSED(path);
    return true; // "open" always has Finder and Safari to fall back on
#else
    return hasDesktopDefault(path);
#endif
}

} // namespace SystemViewer
