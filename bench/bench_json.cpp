// The console's JSON exchange of the big list (200 subdivisions, 100,000 employees) against the
// store it wraps: `somrat-cli dump` against loadWholeList of the same list, and `somrat-cli
// load-json` of the dumped file into an empty database against saveListToDB of the same list into an
// empty database. The commands run as the user runs them (a process each, the output to a file);
// the baselines run in this process. The best of the rounds counts.
//
//   bench_json [ROUNDS]   (default 3)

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

// A fresh program folder with the data files.
std::unique_ptr<QTemporaryDir> freshHome()
{
    auto dir = std::make_unique<QTemporaryDir>();
    const QDir bin(binDir());
    for (const QString &f : installedDataFiles())
        QFile::copy(bin.filePath(f), dir->filePath(f));
    return dir;
}

// Runs somrat-cli in home; its standard output goes to outFile when given. The elapsed seconds.
double runCli(const QString &home, const QStringList &args, const QString &outFile = QString())
{
    QProcess p;
    if (!outFile.isEmpty())
        p.setStandardOutputFile(outFile);
    QElapsedTimer t;
    t.start();
    p.start(QDir(binDir()).filePath(QStringLiteral("somrat-cli")), QStringList{QStringLiteral("--home"), home} + args);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw SomratError(QStringLiteral("somrat-cli %1 failed: %2")
                              .arg(args.join(QLatin1Char(' ')), QString::fromLocal8Bit(p.readAllStandardError())));
    return seconds(t);
}

struct Store {
    double save = 0;
    double load = 0;
};

// saveListToDB of the big list into the empty database of home, then loadWholeList of it.
Store timeStore(const QString &home, int &listId)
{
    setProgramFolder(home);
    TListDBModule db;
    TTheList org = biglist::makeList();
    SilentProgress progress;
    QElapsedTimer t;
    t.start();
    saveListToDB(org, QStringLiteral("Сохранение"), progress);
    Store r;
    r.save = seconds(t);
    TTheList loaded;
    t.restart();
    loadWholeList(org.list_id, loaded, progress);
    r.load = seconds(t);
    if (loaded.getEmplCount() != org.getEmplCount())
        throw SomratError(QStringLiteral("loaded list differs from the saved one"));
    listId = org.list_id;
    return r;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    if (!QFile::exists(QDir(binDir()).filePath(QStringLiteral("somrat-cli")))) {
        std::fprintf(stderr, "no somrat-cli in %s: build it first\n", qPrintable(binDir()));
        return 2;
    }
    try {
        QTemporaryDir out;
        const QString json = QDir(out.path()).filePath(QStringLiteral("list.json"));
        double save = 1e9, load = 1e9, dump = 1e9, loadJson = 1e9;
        for (int i = 0; i < rounds; ++i) {
            TLogger::instance().clearForTests();
            const auto home = freshHome();
            int listId = -1;
            const Store s = timeStore(home->path(), listId);
            const double d = runCli(home->path(), {QStringLiteral("dump"), QString::number(listId)}, json);
            const auto empty = freshHome();
            const double l = runCli(empty->path(), {QStringLiteral("load-json"), json});
            std::printf("round %d: saveListToDB %.3f s, load-json %.3f s; loadWholeList %.3f s, dump %.3f s\n", i + 1,
                        s.save, l, s.load, d);
            std::fflush(stdout);
            save = std::min(save, s.save);
            load = std::min(load, s.load);
            dump = std::min(dump, d);
            loadJson = std::min(loadJson, l);
        }
        std::printf("JSON file of the list: %.1f MiB\n", double(QFileInfo(json).size()) / (1024.0 * 1024.0));
        std::printf("load-json %.3f s  baseline saveListToDB %.3f s  ratio %.2f\n", loadJson, save, loadJson / save);
        std::printf("dump %.3f s  baseline loadWholeList %.3f s  ratio %.2f\n", dump, load, dump / load);
    } catch (const SomratError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 2;
    }
    return 0;
}
