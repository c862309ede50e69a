/*
 * Implements the platform calls twice, chosen at compile time by Q_OS_WIN. The Windows branch uses
 * Win32 calls such as MoveFileExW, GetLastError, GetModuleHandleExW and TerminateProcess; the
 * other branch uses the C library and dlfcn. Both branches give each function the same signature,
 * so callers such as OutputFile::commit need no conditional code of their own.
 */
#include "app/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

QByteArray libraryFileName(const QString &path)
{
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(path).toUtf8();
#else
    return QFile::encodeName(path);
#endif
}

#ifdef Q_OS_WIN

QString lastSystemError()
{
    const DWORD code = GetLastError();
    // Sharing and lock violations become a plain request to close the file in the other program.
    // Codes not listed fall to qt_error_string, the system's own text for that code.
    switch (code) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return QStringLiteral("файл открыт в другой программе; закройте его там и повторите");
    case ERROR_ACCESS_DENIED:
        return QStringLiteral("нет доступа к файлу (он открыт в другой программе, помечен «только для "
                              "чтения» или у вас нет прав на запись в папку)");
    default: return qt_error_string(int(code));
    }
}

bool renameReplacing(const QString &from, const QString &to, QString &error)
{
    const std::wstring f = QDir::toNativeSeparators(from).toStdWString();
    const std::wstring t = QDir::toNativeSeparators(to).toStdWString();
    // REPLACE_EXISTING lets the move overwrite a file at the target. WRITE_THROUGH makes the call
    // return only after the move has reached the disk.
    if (MoveFileExW(f.c_str(), t.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    error = lastSystemError();
    return false;
}

void useUtf8Console()
{
    SetConsoleOutputCP(CP_UTF8);
    SetConsoleCP(CP_UTF8);
}

QByteArray windowlessPlatform()
{
    return QByteArrayLiteral("windows");
}

void *runtimeThrowFunction()
{
    // The program's own __cxa_throw stands in for the runtime's one only in its own code; the
    // runtime library keeps its own, which is the one to call.
    HMODULE runtime = GetModuleHandleW(L"libstdc++-6.dll");
    return runtime ? reinterpret_cast<void *>(GetProcAddress(runtime, "__cxa_throw")) : nullptr;
}

bool printingNeedsPrinter()
{
    return true;
}

int endProcess(int code)
{
    std::fflush(nullptr);
    // fflush(nullptr) first pushes out all buffered C stdio output. TerminateProcess on the
    // current process does not return, so the return below only satisfies the signature.
    TerminateProcess(GetCurrentProcess(), UINT(code));
    return code;
}

QString moduleOfAddress(const void *address)
{
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(address), &module))
        return QStringLiteral("?");
    wchar_t name[MAX_PATH];
    // GetModuleFileNameW returns 0 on failure; otherwise n is the number of characters written,
    // which bounds the string built from the buffer.
    const DWORD n = GetModuleFileNameW(module, name, MAX_PATH);
    if (n == 0)
        return QStringLiteral("?");
    return QFileInfo(QString::fromWCharArray(name, int(n))).fileName();
}

#else

QString lastSystemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool renameReplacing(const QString &from, const QString &to, QString &error)
{
    // rename() replaces the directory entry itself: a link at the target name is not followed.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    error = lastSystemError();
    return false;
}

void useUtf8Console() {}

QByteArray windowlessPlatform()
{
    return QByteArrayLiteral("offscreen");
}

void *runtimeThrowFunction()
{
    // RTLD_NEXT finds the next __cxa_throw after this object in lookup order, which is the
    // runtime's rather than the program's own hook.
    return dlsym(RTLD_NEXT, "__cxa_throw");
}

bool printingNeedsPrinter()
{
    return false;
}

int endProcess(int code)
{
    return code;
}

QString moduleOfAddress(const void *address)
{
    Dl_info info{};
    if (dladdr(address, &info) == 0 || !info.dli_fname)
        return QStringLiteral("?");
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName();
}

#endif
