// The whole-list check of the big list (200 subdivisions, 100,000 employees) against
// loadWholeList of the same list, and the check of one subdivision of 5,000 employees and 50
// positions against its load. Each measurement runs in a fresh process of its own, so that its
// peak memory is its own; the best of the rounds counts.
//
//   bench_check [ROUNDS]   (default 3)

#include "app/error.h"
#include "app/programfolder.h"
#include "app/ui.h"
#include "checks/xmltest.h"
#include "db/database.h"
#include "db/liststore.h"
#include "model/basisrules.h"

#include "benchutil.h"
#include "biglist.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace {

// The card of the big list made valid, so that the check goes past it to the subdivisions.
void validCard(TTheList &org)
{
    org.listType = QStringLiteral("ИСХОДНЫЙ");
    org.orgType = QStringLiteral("ЧАСТНОЕ");
    org.dir->phone = QStringLiteral("123-45-67");
    org.bossOK->phone = QStringLiteral("123-45-68");
}

// One subdivision of 5,000 employees (one work period each) on 50 positions.
TTheList makeWideList()
{
    TTheList org = biglist::makeList();
    validCard(org);
    org.num = QStringLiteral("087-001-000124");
    TSubdivision sd = std::move(org.subdiv.front());
    org.subdiv.clear();
    sd.pos.resize(std::min<size_t>(sd.pos.size(), 1));
    const TListPosition proto = sd.pos.front();
    sd.pos.clear();
    for (int p = 0; p < 50; ++p) {
        TListPosition pos = proto;
        pos.proff = biglist::n("Сталевар ", p);
        pos.fact = QStringLiteral("100");
        pos.total = QStringLiteral("100");
        sd.pos.push_back(pos);
    }
    const TEmployee protoE = sd.empl.front();
    sd.empl.clear();
    for (int e = 0; e < 5000; ++e) {
        TEmployee em = protoE;
        em.fam = biglist::n("Фамилия", e);
        em.workPeriod.resize(1);
        em.workPeriod[0].post_staff = biglist::n("Сталевар ", e % 50);
        sd.empl.push_back(em);
    }
    org.subdiv.push_back(std::move(sd));
    return org;
}

long peakKiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// The child: one measurement in this process; prints "seconds peakKiB".
int child(const QString &what, const QString &dir, int listId, bool onServer)
{
    setProgramFolder(dir);
    if (onServer)
        setDbTargetOverride(bench::benchServer());
    TListDBModule db;
    loadBasisRules();
    SilentProgress progress;
    QElapsedTimer t;
    t.start();
    if (what == QLatin1String("load")) {
        TTheList org;
        loadWholeList(listId, org, progress);
    } else {
        const auto r = checks::XMLTest(listId, progress, true);
        if (!r.cardOk()) {
            std::fprintf(stderr, "card: %s\n", qPrintable(r.card.message));
            return 2;
        }
    }
    std::printf("%.3f %ld\n", t.nsecsElapsed() / 1e9, peakKiB());
    return 0;
}

// Stores the two lists; prints their keys.
int setup(const QString &dir, bool onServer)
{
    setProgramFolder(dir);
    if (onServer) {
        bench::clearServer(*bench::benchServer());
        setDbTargetOverride(bench::benchServer());
    }
    TListDBModule db;
    SilentProgress progress;
    TTheList big = biglist::makeList();
    validCard(big);
    saveListToDB(big, QStringLiteral("Сохранение"), progress);
    TTheList wide = makeWideList();
    saveListToDB(wide, QStringLiteral("Сохранение"), progress);
    std::printf("%d %d\n", big.list_id, wide.list_id);
    return 0;
}

struct Run {
    double seconds = 1e100;
    long peak = 0;
};

Run measure(const QString &what, const QString &dir, int listId, int rounds, bool onServer = false)
{
    Run best;
    for (int i = 0; i < rounds; ++i) {
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), what, dir, QString::number(listId),
                 onServer ? QStringLiteral("server") : QStringLiteral("file")});
        p.waitForFinished(-1);
        const QStringList parts = QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char(' '));
        if (p.exitCode() != 0 || parts.size() != 2) {
            std::fprintf(stderr, "%s\n", p.readAllStandardError().constData());
            std::exit(2);
        }
        best.seconds = std::min(best.seconds, parts[0].toDouble());
        best.peak = std::max(best.peak, parts[1].trimmed().toLong());
    }
    return best;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        if (args.size() == 6 && args[1] == QLatin1String("--child"))
            return child(args[2], args[3], args[4].toInt(), args[5] == QLatin1String("server"));
        if (args.size() == 4 && args[1] == QLatin1String("--setup"))
            return setup(args[2], args[3] == QLatin1String("server"));

        const int rounds = args.size() > 1 ? std::max(1, args[1].toInt()) : 3;
        QTemporaryDir tmp;
        const QString dir = tmp.path();
        const QString bin = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin"));
        for (const QString &f : QDir(bin).entryList(QDir::Files))
            if (!f.startsWith(QLatin1String("somrat")))
                QFile::copy(QDir(bin).filePath(f), QDir(dir).filePath(f));
        // The lists are stored by a process of its own: the memory it takes is not counted in the
        // measurements (a child keeps the peak of the process it was started from).
        auto store = [&](bool onServer) -> std::pair<int, int> {
            QProcess setup;
            setup.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--setup"), dir, onServer ? QStringLiteral("server") : QStringLiteral("file")});
            setup.waitForFinished(-1);
            const QStringList ids = QString::fromLatin1(setup.readAllStandardOutput()).split(QLatin1Char(' '));
            if (setup.exitCode() != 0 || ids.size() != 2) {
                std::fprintf(stderr, "%s\n", setup.readAllStandardError().constData());
                std::exit(2);
            }
            return {ids[0].toInt(), ids[1].trimmed().toInt()};
        };
        const auto [bigId, wideId] = store(false);
        const Run load = measure(QStringLiteral("load"), dir, bigId, rounds);
        const Run check = measure(QStringLiteral("check"), dir, bigId, rounds);
        std::printf("whole-list check %.3f s  baseline loadWholeList %.3f s  ratio %.2f\n", check.seconds,
                    load.seconds, check.seconds / load.seconds);
        std::printf("whole-list check peak memory %.1f MiB (loadWholeList of the whole list %.1f MiB)\n",
                    check.peak / 1024.0, load.peak / 1024.0);
        const Run wload = measure(QStringLiteral("load"), dir, wideId, rounds);
        const Run wcheck = measure(QStringLiteral("check"), dir, wideId, rounds);
        std::printf("5000-employee subdivision check %.3f s  baseline loadWholeList %.3f s  ratio %.2f\n",
                    wcheck.seconds, wload.seconds, wcheck.seconds / wload.seconds);
        // SOMRAT_BENCH_DB: the same lists on a PostgreSQL server, against the file's figures above.
        if (bench::benchServer()) {
            const auto [serverBig, serverWide] = store(true);
            (void)serverWide;
            const Run sload = measure(QStringLiteral("load"), dir, serverBig, rounds, true);
            const Run scheck = measure(QStringLiteral("check"), dir, serverBig, rounds, true);
            std::printf("server loadWholeList %.3f s  file %.3f s  ratio %.2f\n", sload.seconds, load.seconds,
                        sload.seconds / load.seconds);
            std::printf("server whole-list check %.3f s  file %.3f s  ratio %.2f\n", scheck.seconds, check.seconds,
                        scheck.seconds / check.seconds);
        }
    } catch (const SomratError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 2;
    }
    return 0;
}
