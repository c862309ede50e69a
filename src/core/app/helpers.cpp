#include "app/helpers.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef Q_OS_WIN

bool IsFolderWritable(const QString &folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    const std::wstring path =
        QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("chk.tmp"))).toStdWString();
    // Create-new-only: an existing chk.tmp is never touched or removed.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(h);
    return true;
}

bool IsFileLocked(const QString &path)
{
    if (!QFileInfo::exists(path))
        return false;
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    // A file marked read-only counts as held, even for a user whom the system would let write it.
    const DWORD attributes = GetFileAttributesW(native.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        return true;
    // Opened without sharing: any handle of another program (or of this one) makes it fail.
    HANDLE h = CreateFileW(native.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return true;
    CloseHandle(h);
    return false;
}

#else

bool IsFolderWritable(const QString &folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(QStringLiteral("chk.tmp")));
    // Create-new-only: an existing chk.tmp is never touched or removed.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(path.constData());
    return true;
}

bool IsFileLocked(const QString &path)
{
    if (!QFileInfo::exists(path))
        return false;
    const QByteArray p = QFile::encodeName(path);
    // A file marked read-only counts as held, even for a user whom the system would let write it.
    struct stat st {};
    if (::stat(p.constData(), &st) == 0 && (st.st_mode & 0222) == 0)
        return true;
    const int fd = ::open(p.constData(), O_RDWR);
    if (fd < 0)
        return true;
    bool locked = false;
    // A record lock (what SQLite takes) or a whole-file lock of another process means the file
    // is in use; F_GETLK does not report this process's own record locks.
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    if (::fcntl(fd, F_GETLK, &fl) == 0 && fl.l_type != F_UNLCK)
        locked = true;
    if (!locked && ::flock(fd, LOCK_EX | LOCK_NB) != 0)
        locked = true;
    else if (!locked)
        ::flock(fd, LOCK_UN);
    ::close(fd);
    return locked;
}

#endif

QString GetMyDocumentsPath()
{
    // A fresh account may have no documents folder yet: a file dialog proposing a folder that does
    // not exist takes its name for a file name and refuses to choose it. It is made on first use;
    // when it cannot be, the home folder stands in for it.
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!docs.isEmpty() && (QFileInfo(docs).isDir() || QDir().mkpath(docs)))
        return docs;
    return QDir::homePath();
}

int IndexOfTextInArray(const QString &text, const QStringList &array)
{
    for (int i = 0; i < array.size(); ++i)
        if (array[i].compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool StringInArray(const QStringList &array, const QString &text)
{
    return array.contains(text);
}

int CountCommas(const QString &text)
{
    return int(text.count(QLatin1Char(',')));
}

bool ListsIntersect(const QStringList &a, const QStringList &b)
{
    for (const QString &s : a)
        if (b.contains(s))
            return true;
    return false;
}
