// Writing the list file of the big list (100,000 employees) with TListSaver, against loading the
// same list with loadWholeList, in the same run on the same database. The best of the rounds counts.
// The peak memory of each is measured in a process of its own that does nothing else.
//
//   bench_export [ROUNDS]   (default 3)

#include "app/error.h"
#include "app/logger.h"
#include "app/programfolder.h"
#include "app/ui.h"
#include "db/database.h"
#include "db/liststore.h"
#include "formats/listxml/listsaver.h"

#include "benchutil.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

using bench::peakMiB;

double timeLoad(int listId)
{
    QElapsedTimer t;
    t.start();
    TTheList org;
    SilentProgress p;
    loadWholeList(listId, org, p);
    if (org.getEmplCount() == 0)
        throw SomratError(QStringLiteral("empty list"));
    return double(t.nsecsElapsed()) / 1e9;
}

double timeExport(int listId, const QString &outDir, qint64 *bytes = nullptr)
{
    QElapsedTimer t;
    t.start();
    SilentProgress p;
    TListSaver saver(p);
    const QString name = saver.save(outDir, listId, false);
    const double s = double(t.nsecsElapsed()) / 1e9;
    if (bytes)
        *bytes = QFileInfo(QDir(outDir).filePath(name)).size();
    return s;
}

// One operation alone in this process: prints its peak memory.
int child(const char *what, const QString &home, int listId, const QString &outDir)
{
    setProgramFolder(home);
    TListDBModule db;
    if (std::strcmp(what, "export") == 0)
        timeExport(listId, outDir);
    else
        timeLoad(listId);
    std::printf("%.1f\n", peakMiB());
    return 0;
}

double childPeak(const char *what, const QString &home, int listId, const QString &outDir)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--child"), QString::fromLatin1(what), home, QString::number(listId), outDir});
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        throw SomratError(QStringLiteral("the measuring process failed: ") + QString::fromLocal8Bit(p.readAllStandardError()));
    return p.readAllStandardOutput().trimmed().toDouble();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    try {
        if (argc == 6 && std::strcmp(argv[1], "--child") == 0)
            return child(argv[2], QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]), QString::fromLocal8Bit(argv[5]));

        const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
        QTemporaryDir home, out;
        // The big list is stored by its own tool, so this process starts small.
        QProcess store;
        store.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("bench_biglist_home")),
                    {home.path()});
        if (!store.waitForFinished(-1) || store.exitCode() != 0)
            throw SomratError(QStringLiteral("bench_biglist_home failed: ") +
                              QString::fromLocal8Bit(store.readAllStandardError()));
        const int listId = store.readAllStandardOutput().trimmed().toInt();

        const double exportPeak = childPeak("export", home.path(), listId, out.path());
        const double loadPeak = childPeak("load", home.path(), listId, out.path());

        setProgramFolder(home.path());
        TListDBModule db;
        double bestLoad = 1e9, bestExport = 1e9;
        qint64 bytes = 0;
        for (int r = 0; r < rounds; ++r) {
            bestLoad = std::min(bestLoad, timeLoad(listId));
            bestExport = std::min(bestExport, timeExport(listId, out.path(), &bytes));
        }
        std::printf("export %.2f s  baseline (load) %.2f s  ratio %.2f\n", bestExport, bestLoad, bestExport / bestLoad);
        std::printf("export peak memory %.0f MiB (load of the whole list alone: %.0f MiB); file %.1f MiB\n", exportPeak,
                    loadPeak, double(bytes) / (1024.0 * 1024.0));
    } catch (const SomratError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 2;
    }
    return 0;
}
