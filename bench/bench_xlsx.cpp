// The spreadsheets of the big list (200 subdivisions, 100,000 employees) against the console's
// JSON exchange of the same list: `somrat-cli export-xlsx` against `somrat-cli dump`, and
// `somrat-cli import-names --table` of the written workbook into the same list with its name lists
// emptied against `somrat-cli load-json` of the dumped file into an empty database. Every command
// runs as the user runs it, a process each, its peak memory watched while it runs. The best of the
// rounds counts.
//
//   bench_xlsx [ROUNDS]   (default 1)

#include "app/error.h"
#include "app/logger.h"
#include "app/programfolder.h"
#include "app/ui.h"
#include "db/database.h"
#include "db/liststore.h"

#include "benchutil.h"
#include "biglist.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

using bench::seconds;

QString binDir()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin"));
}

std::unique_ptr<QTemporaryDir> freshHome()
{
    auto dir = std::make_unique<QTemporaryDir>();
    const QDir bin(binDir());
    for (const QString &f : installedDataFiles())
        QFile::copy(bin.filePath(f), dir->filePath(f));
    return dir;
}

// The peak resident size of a running process so far, in MiB (0 when it is gone).
double peakOf(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

struct Run {
    double seconds = 0;
    double peakMiB = 0; // watched while it runs: the largest resident size it reached
};

// Runs somrat-cli in home; its standard output goes to outFile when given.
Run runCli(const QString &home, const QStringList &args, const QString &outFile = QString())
{
    QProcess p;
    p.setStandardOutputFile(outFile.isEmpty() ? QProcess::nullDevice() : outFile);
    QElapsedTimer t;
    t.start();
    p.start(QDir(binDir()).filePath(QStringLiteral("somrat-cli")), QStringList{QStringLiteral("--home"), home} + args);
    Run r;
    while (!p.waitForFinished(20))
        r.peakMiB = std::max(r.peakMiB, peakOf(p.processId()));
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw SomratError(QStringLiteral("somrat-cli %1 failed: %2")
                              .arg(args.join(QLatin1Char(' ')), QString::fromLocal8Bit(p.readAllStandardError())));
    r.seconds = seconds(t);
    return r;
}

// Stores the big list (with or without its name lists) in the empty database of home.
int storeBigList(const QString &home, bool withNames)
{
    setProgramFolder(home);
    TListDBModule db;
    TTheList org = biglist::makeList();
    if (!withNames)
        for (TSubdivision &s : org.subdiv)
            s.empl.clear();
    SilentProgress progress;
    saveListToDB(org, QStringLiteral("Сохранение"), progress);
    return org.list_id;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 1;
    if (!QFile::exists(QDir(binDir()).filePath(QStringLiteral("somrat-cli")))) {
        std::fprintf(stderr, "no somrat-cli in %s: build it first\n", qPrintable(binDir()));
        return 2;
    }
    try {
        QTemporaryDir out;
        const QString book = QDir(out.path()).filePath(QStringLiteral("list.xlsx"));
        const QString json = QDir(out.path()).filePath(QStringLiteral("list.json"));
        double exportXlsx = 1e9, importXlsx = 1e9, dump = 1e9, loadJson = 1e9, peakExport = 0, peakImport = 0;
        for (int i = 0; i < rounds; ++i) {
            TLogger::instance().clearForTests();
            const auto full = freshHome();
            const QString id = QString::number(storeBigList(full->path(), true));
            const auto emptied = freshHome();
            const QString emptiedId = QString::number(storeBigList(emptied->path(), false));
            const Run x = runCli(full->path(), {QStringLiteral("export-xlsx"), id, book});
            const Run im = runCli(emptied->path(), {QStringLiteral("import-names"), emptiedId, QStringLiteral("--table"),
                                                   book, QStringLiteral("--year"), QStringLiteral("2024")});
            const Run d = runCli(full->path(), {QStringLiteral("dump"), id}, json);
            const auto empty = freshHome();
            const Run l = runCli(empty->path(), {QStringLiteral("load-json"), json});
            std::printf("round %d: export-xlsx %.3f s (%.0f MiB), dump %.3f s (%.0f MiB); import-names --table %.3f s "
                        "(%.0f MiB), load-json %.3f s (%.0f MiB)\n",
                        i + 1, x.seconds, x.peakMiB, d.seconds, d.peakMiB, im.seconds, im.peakMiB, l.seconds, l.peakMiB);
            std::fflush(stdout);
            exportXlsx = std::min(exportXlsx, x.seconds);
            importXlsx = std::min(importXlsx, im.seconds);
            dump = std::min(dump, d.seconds);
            loadJson = std::min(loadJson, l.seconds);
            peakExport = std::max(peakExport, x.peakMiB);
            peakImport = std::max(peakImport, im.peakMiB);
        }
        std::printf("workbook %.1f MiB, JSON file %.1f MiB\n", double(QFileInfo(book).size()) / (1024.0 * 1024.0),
                    double(QFileInfo(json).size()) / (1024.0 * 1024.0));
        std::printf("export-xlsx %.3f s  baseline dump %.3f s  ratio %.2f\n", exportXlsx, dump, exportXlsx / dump);
        std::printf("import-names --table %.3f s  baseline load-json %.3f s  ratio %.2f\n", importXlsx, loadJson,
                    importXlsx / loadJson);
        std::printf("peak memory: export-xlsx %.0f MiB, import-names --table %.0f MiB\n", peakExport, peakImport);
    } catch (const SomratError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 2;
    }
    return 0;
}
