// The spreadsheets of the big list (200 subdivisions, 100,000 employees) against the console's
// JSON exchange of the same list: `somrat-cli export-xlsx` against `somrat-cli dump`, and
// `somrat-cli import-names --table` of the written workbook into the same list with its name lists
// emptied against `somrat-cli load-json` of the dumped file into an empty database. Every command
// runs as the user runs it, a process each; the peak memory of the two spreadsheet commands is the
// largest resident size of a child process at the time (they run first). The best of the rounds
// counts.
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

#include <sys/resource.h>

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

double runCli(const QString &home, const QStringList &args, const QString &outFile = QString())
{
    QProcess p;
    p.setStandardOutputFile(outFile.isEmpty() ? QProcess::nullDevice() : outFile);
    QElapsedTimer t;
    t.start();
    p.start(QDir(binDir()).filePath(QStringLiteral("somrat-cli")), QStringList{QStringLiteral("--home"), home} + args);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw SomratError(QStringLiteral("somrat-cli %1 failed: %2")
                              .arg(args.join(QLatin1Char(' ')), QString::fromLocal8Bit(p.readAllStandardError())));
    return seconds(t);
}

// The largest resident size of any finished child process, in MiB.
double childPeakMiB()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_maxrss) / 1024.0;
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
        double exportXlsx = 1e9, importXlsx = 1e9, dump = 1e9, loadJson = 1e9, peak = 0;
        for (int i = 0; i < rounds; ++i) {
            TLogger::instance().clearForTests();
            const auto full = freshHome();
            const QString id = QString::number(storeBigList(full->path(), true));
            const auto emptied = freshHome();
            const QString emptiedId = QString::number(storeBigList(emptied->path(), false));
            const double x = runCli(full->path(), {QStringLiteral("export-xlsx"), id, book});
            const double im =
                runCli(emptied->path(), {QStringLiteral("import-names"), emptiedId, QStringLiteral("--table"), book,
                                         QStringLiteral("--year"), QStringLiteral("2024")});
            peak = std::max(peak, childPeakMiB());
            const double d = runCli(full->path(), {QStringLiteral("dump"), id}, json);
            const auto empty = freshHome();
            const double l = runCli(empty->path(), {QStringLiteral("load-json"), json});
            std::printf("round %d: export-xlsx %.3f s, dump %.3f s; import-names --table %.3f s, load-json %.3f s\n",
                        i + 1, x, d, im, l);
            std::fflush(stdout);
            exportXlsx = std::min(exportXlsx, x);
            importXlsx = std::min(importXlsx, im);
            dump = std::min(dump, d);
            loadJson = std::min(loadJson, l);
        }
        std::printf("workbook %.1f MiB, JSON file %.1f MiB\n", double(QFileInfo(book).size()) / (1024.0 * 1024.0),
                    double(QFileInfo(json).size()) / (1024.0 * 1024.0));
        std::printf("export-xlsx %.3f s  baseline dump %.3f s  ratio %.2f\n", exportXlsx, dump, exportXlsx / dump);
        std::printf("import-names --table %.3f s  baseline load-json %.3f s  ratio %.2f\n", importXlsx, loadJson,
                    importXlsx / loadJson);
        std::printf("peak memory of export-xlsx and import-names --table: %.0f MiB\n", peak);
    } catch (const SomratError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 2;
    }
    return 0;
}
