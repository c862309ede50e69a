#include "common/throwtrace.h"

#include <QFileInfo>

#include <boost/stacktrace.hpp>

#include <dlfcn.h>

namespace {
thread_local boost::stacktrace::stacktrace *tlsTrace = nullptr;
thread_local bool tlsInHook = false;

// The file name of the executable or library that holds the address.
QString moduleOf(const void *address)
{
    Dl_info info{};
    if (dladdr(address, &info) == 0 || !info.dli_fname)
        return QStringLiteral("?");
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName();
}

QStringList toLines(const boost::stacktrace::stacktrace &st)
{
    QStringList lines;
    int n = 0;
    for (const auto &frame : st) {
        QString line = QStringLiteral("#%1 {%2} ").arg(n++, 2).arg(moduleOf(frame.address()));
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
    return toLines(boost::stacktrace::stacktrace(skip + 1, 64));
}

void recordThrowStack()
{
    if (tlsInHook)
        return;
    tlsInHook = true;
    delete tlsTrace;
    tlsTrace = new boost::stacktrace::stacktrace(2, 64);
    tlsInHook = false;
}
