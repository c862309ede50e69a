#include "app/stderrcapture.h"

#include <QByteArray>
#include <QStringList>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <fcntl.h>
#include <io.h>
#endif

StderrCapture::StderrCapture()
{
#ifdef Q_OS_UNIX
    int ends[2];
    std::fflush(stderr);
    if (::pipe(ends) != 0)
        return;
    // A writer never waits on the pipe: what does not fit is lost rather than the program stopped.
    ::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_NONBLOCK);
    ::fcntl(ends[0], F_SETFL, ::fcntl(ends[0], F_GETFL) | O_NONBLOCK);
    fSaved = ::dup(STDERR_FILENO);
    if (fSaved < 0 || ::dup2(ends[1], STDERR_FILENO) < 0) {
        if (fSaved >= 0)
            ::close(fSaved);
        fSaved = -1;
        ::close(ends[0]);
        ::close(ends[1]);
        return;
    }
    ::close(ends[1]);
    fRead = ends[0];
#elif defined(Q_OS_WIN)
    // Windows pipes cannot be made non-blocking through the C runtime: the pipe is made large
    // enough for any library's complaints instead (what is printed is read only at the end).
    int ends[2];
    std::fflush(stderr);
    if (::_pipe(ends, 1 << 20, _O_BINARY) != 0)
        return;
    fSaved = ::_dup(_fileno(stderr));
    if (fSaved < 0 || ::_dup2(ends[1], _fileno(stderr)) < 0) {
        if (fSaved >= 0)
            ::_close(fSaved);
        fSaved = -1;
        ::_close(ends[0]);
        ::_close(ends[1]);
        return;
    }
    ::_close(ends[1]);
    fRead = ends[0];
#endif
}

StderrCapture::~StderrCapture()
{
    finish();
}

QString StderrCapture::finish()
{
    QByteArray text;
#ifdef Q_OS_UNIX
    if (fSaved < 0)
        return {};
    std::fflush(stderr);
    ::dup2(fSaved, STDERR_FILENO);
    ::close(fSaved);
    fSaved = -1;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fRead, buf, sizeof buf);
        if (n <= 0 || text.size() > 65536)
            break;
        text.append(buf, n);
    }
    ::close(fRead);
    fRead = -1;
#elif defined(Q_OS_WIN)
    if (fSaved < 0)
        return {};
    std::fflush(stderr);
    ::_dup2(fSaved, _fileno(stderr));
    ::_close(fSaved);
    fSaved = -1;
    // Every writing end is closed now: the reads end at the end of what was printed.
    char buf[4096];
    for (;;) {
        const int n = ::_read(fRead, buf, sizeof buf);
        if (n <= 0 || text.size() > 65536)
            break;
        text.append(buf, n);
    }
    ::_close(fRead);
    fRead = -1;
#endif
    QStringList lines = QString::fromLocal8Bit(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString &l : lines)
        l = l.trimmed();
    return lines.join(QStringLiteral("; "));
}
