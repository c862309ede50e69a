#pragma once

// What the tests need of the system where Unix and Windows differ. The program keeps such calls in
// src/core/app; the tests keep theirs here, so each test file is one code for both.

#include <QDir>
#include <QFile>
#include <QOperatingSystemVersion>
#include <QString>
#include <QTemporaryDir>

#include <functional>

#ifdef Q_OS_WIN
#include <cstdint>
#else
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

inline bool onWindows()
{
    return QOperatingSystemVersion::currentType() == QOperatingSystemVersion::Windows;
}

// True when a folder without write permission keeps this process from creating files in it: not
// for root, and not on Windows, where a folder's read-only mark does not stop writing.
inline bool permissionsBind()
{
    QTemporaryDir dir;
    if (!QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner))
        return false;
    QFile probe(dir.filePath(QStringLiteral("probe")));
    const bool written = probe.open(QIODevice::WriteOnly);
    probe.close();
    probe.remove();
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return !written;
}

// Whether the text of a PDF can be read here: the tests read it with pdftotext (poppler-utils), a
// program of Linux that Wine cannot start for a Windows program.
inline bool pdfTextReadable()
{
    return !onWindows();
}

// Makes a named pipe at path; false where the file system has none (Windows).
inline bool makeFifo(const QString &path)
{
#ifdef Q_OS_WIN
    Q_UNUSED(path);
    return false;
#else
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
#endif
}

// Runs work in a child process that ends without any clean-up, as a program killed halfway would;
// false where the system cannot fork (Windows).
inline bool runInDyingChild(const std::function<void()> &work)
{
#ifdef Q_OS_WIN
    Q_UNUSED(work);
    return false;
#else
    const pid_t pid = fork();
    if (pid == 0) {
        work();
        _exit(0);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid;
#endif
}

// Lowers the size a file of this process may reach, as a full disk would stop its writes. Windows
// has no such limit: available() says whether it works.
class FileSizeLimit {
public:
    static bool available() { return !onWindows(); }
#ifdef Q_OS_WIN
    explicit FileSizeLimit(qint64) {}
#else
    explicit FileSizeLimit(qint64 bytes)
    {
        getrlimit(RLIMIT_FSIZE, &fOld);
        fOldSignal = signal(SIGXFSZ, SIG_IGN);
        rlimit l = fOld;
        l.rlim_cur = rlim_t(bytes);
        setrlimit(RLIMIT_FSIZE, &l);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &fOld);
        signal(SIGXFSZ, fOldSignal);
    }
#endif
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

#ifndef Q_OS_WIN
private:
    rlimit fOld{};
    sighandler_t fOldSignal = SIG_DFL;
#endif
};
