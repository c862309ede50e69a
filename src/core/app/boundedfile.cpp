/*
 * Checks and reads files named from outside under a size cap. check judges the path through the
 * file system; open repeats the checks on the opened Unix handle, so a path swapped afterwards is
 * judged by what was actually opened; read builds on open and counts bytes as they arrive, so the
 * cap holds even when the file grows. Failures return Russian sentences, never exceptions.
 */
#include "app/boundedfile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace BoundedFile {

namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString tooBig(const QString &path, qint64 size, qint64 maxBytes)
{
    return QStringLiteral("Файл %1 слишком велик (%2); файлы такого рода не бывают больше %3, поэтому он не читается.")
        .arg(shown(path), sizeText(size), sizeText(maxBytes));
}

QString notRegular(const QString &path)
{
    return QStringLiteral("%1 не является обычным файлом (это устройство, канал или сокет) и не читается.")
        .arg(shown(path));
}

QString unreadable(const QString &path)
{
    return QStringLiteral("Не удается прочитать файл ") + shown(path);
}

} // namespace

// Rounds up within the largest unit reached: 1536 bytes gives (1536 + 1023) / 1024 = 2, "2 КБ";
// exactly 1048576 gives "1 МБ", one byte more "2 МБ".
QString sizeText(qint64 bytes)
{
    if (bytes >= kMiB)
        return QStringLiteral("%1 МБ").arg((bytes + kMiB - 1) / kMiB);
    if (bytes >= 1024)
        return QStringLiteral("%1 КБ").arg((bytes + 1023) / 1024);
    return QStringLiteral("%1 байт").arg(bytes);
}

QString valueTooLong(const QString &path, qint64 line, const QString &field, int limit)
{
    // An empty path leaves the file's name out of the message.
    const QString where = path.isEmpty() ? QStringLiteral("Строка %1").arg(line)
                                         : QStringLiteral("Строка %1 файла %2").arg(line).arg(shown(path));
    return where +
           QStringLiteral(": значение поля «%1» длиннее %2 символов: такой файл не читается").arg(field).arg(limit);
}

QString lineTooLong(const QString &path, qint64 line, qint64 limitBytes)
{
    const QString where = path.isEmpty() ? QStringLiteral("Строка %1").arg(line)
                                         : QStringLiteral("Строка %1 файла %2").arg(line).arg(shown(path));
    return where + QStringLiteral(" длиннее %1: такой файл не читается").arg(sizeText(limitBytes));
}

QString check(const QString &path, qint64 maxBytes)
{
    if (path.isEmpty())
        return QStringLiteral("Не указан файл");
    const QFileInfo info(path); // follows links
    if (!info.exists())
        return QStringLiteral("Файл не найден: ") + shown(path);
    if (info.isDir())
        return QStringLiteral("Вместо файла указана папка: ") + shown(path);
    if (!info.isFile())
        return notRegular(path);
    if (info.size() > maxBytes)
        return tooBig(path, info.size(), maxBytes);
    return {};
}

bool open(QFile &file, const QString &path, qint64 maxBytes, QString &error)
{
    error = check(path, maxBytes);
    if (!error.isEmpty())
        return false;
#ifdef Q_OS_UNIX
    // Opened without waiting and looked at through the handle itself: a file swapped for a pipe or
    // a device between the check and the opening is refused all the same instead of blocking.
    const QByteArray native = QFile::encodeName(path);
    // O_NOCTTY keeps a terminal device from becoming the process's controlling terminal; O_CLOEXEC
    // keeps the handle out of child processes.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = unreadable(path);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        // st starts zeroed, so when fstat itself fails S_ISDIR is false and the refusal is the
        // not-a-regular-file message.
        error = S_ISDIR(st.st_mode) ? QStringLiteral("Вместо файла указана папка: ") + shown(path) : notRegular(path);
        return false;
    }
    // The size comes from the handle again, as the opened file may differ from the one checked by
    // path.
    if (st.st_size > maxBytes) {
        ::close(fd);
        error = tooBig(path, st.st_size, maxBytes);
        return false;
    }
    // A regular file never blocks; the flag only mattered for the opening.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file.setFileName(path);
    // With AutoCloseHandle the QFile owns fd once open succeeds and closes it later; only on
    // failure does the code close it here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        error = unreadable(path);
        return false;
    }
#else
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = unreadable(path);
        return false;
    }
#endif
    return true;
}

bool read(const QString &path, qint64 maxBytes, QByteArray &bytes, QString &error)
{
    bytes.clear();
    QFile f;
    if (!open(f, path, maxBytes, error))
        return false;
    // One byte more than allowed tells a file that grew past the limit since the check.
    const qint64 expected = f.size();
    // Capped at maxBytes + 1, so a huge reported size cannot force a huge allocation up front.
    bytes.reserve(qsizetype(std::min(expected, maxBytes) + 1));
    char buf[65536];
    for (;;) {
        const qint64 n = f.read(buf, sizeof buf);
        if (n < 0) {
            bytes.clear();
            error = unreadable(path);
            return false;
        }
        if (n == 0)
            break;
        // Tested before each append, so no more than maxBytes bytes are ever held: with a 4 MiB
        // limit and 4 MiB read, a 10-byte chunk makes 4 MiB + 10 and the read is refused, that
        // total shown as the size.
        if (bytes.size() + n > maxBytes) {
            const qint64 size = bytes.size() + n;
            bytes = QByteArray();
            error = tooBig(path, size, maxBytes);
            return false;
        }
        bytes.append(buf, qsizetype(n));
    }
    return true;
}

} // namespace BoundedFile
