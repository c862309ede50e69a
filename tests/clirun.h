#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// What a program printed, as text with lines ended by LF (on Windows the console's text mode ends
// them with CR LF).
inline QString consoleText(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// One run of the built somrat-cli on a program folder.
struct CliRun {
    int code = -1; // -1 when it did not finish normally within the time
    QString out;
    QString err;
};

inline CliRun runCli(const QString &home, const QStringList &args, int timeoutMs = 120000)
{
    QProcess p;
    p.start(QStringLiteral(SOMRAT_BIN_DIR "/somrat-cli"), QStringList{QStringLiteral("--home"), home} + args);
    if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit)
        return {};
    return {p.exitCode(), consoleText(p.readAllStandardOutput()), consoleText(p.readAllStandardError())};
}

// The exit status, with the output handed back where asked.
inline int runCliStatus(const QString &home, const QStringList &args, QString *out = nullptr, QString *err = nullptr)
{
    const CliRun r = runCli(home, args);
    if (out)
        *out = r.out;
    if (err)
        *err = r.err;
    return r.code;
}
