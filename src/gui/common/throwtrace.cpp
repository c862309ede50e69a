/*
 * Keeps the stack of the most recent throw on each thread and renders stacks as lines of text. The
 * throw hook calls recordThrowStack before the exception leaves, which replaces the thread's
 * previous trace. lastThrowStack later formats that trace for a handler. Each line reads "#n
 * {module} function", with the source file and line added when they are known.
 */
#include "gui/common/throwtrace.h"

#include "app/platform.h"

#include <QFileInfo>

#include <boost/stacktrace.hpp>

namespace {
thread_local boost::stacktrace::stacktrace *tlsTrace = nullptr;
// If anything during the capture throws, the hook calls back into recordThrowStack; this flag
// makes that nested call return at once.
thread_local bool tlsInHook = false;

QStringList toLines(const boost::stacktrace::stacktrace &st)
{
    QStringList lines;
    int n = 0;
    for (const auto &frame : st) {
        QString line = QStringLiteral("#%1 {%2} ").arg(n++, 2).arg(moduleOfAddress(frame.address()));
        const std::string name = frame.name();
        line +=
            name.empty() ? QStringLiteral("0x%1").arg(quintptr(frame.address()), 0, 16) : QString::fromStdString(name);
        const std::string file = frame.source_file();
        if (!file.empty())
            line += QStringLiteral(" в ") + QString::fromStdString(file) + QLatin1Char(':') +
                    QString::number(frame.source_line());
        lines << line;
    }
    return lines;
}
} // namespace

QStringList lastThrowStack()
{
    return tlsTrace ? toLines(*tlsTrace) : QStringList();
}

QStringList currentStack(int skip)
{
    // One extra frame is skipped so that this function does not appear, and at most 64 frames are
    // kept.
    return toLines(boost::stacktrace::stacktrace(skip + 1, 64));
}

void recordThrowStack()
{
    if (tlsInHook)
        return;
    tlsInHook = true;
    delete tlsTrace;
    // The old trace is deleted first, so each thread keeps exactly one; the two innermost frames
    // are skipped and at most 64 are kept.
    tlsTrace = new boost::stacktrace::stacktrace(2, 64);
    tlsInHook = false;
}
