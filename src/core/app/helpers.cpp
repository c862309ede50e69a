#include "app/helpers.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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
