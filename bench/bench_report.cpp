// The printed name list of the big list (100,000 employees, 300,000 work periods), in one run on
// the same database:
//   - preparing its data (prepareNameListReport) against loading the same list with loadOrgFromDB;
//   - writing its PDF (thousands of pages) against preparing the data.
// The best of the rounds counts. Then the peak memory and time of `somrat-cli report nameList … -o`
// for a PDF, an HTML and an ODT file, each in a process of its own (each stopped after half an hour,
// so that a run always ends).
//
//   bench_report [ROUNDS [SUBDIVS [--no-cli]]]   (defaults 2, 200)
//
// SUBDIVS below 200 writes the PDF of the first SUBDIVS subdivisions only and scales its time to
// the whole list (laying out is linear in the rows): on a busy machine the whole PDF takes long.

#include "app/error.h"
#include "app/programfolder.h"
#include "app/ui.h"
#include "db/database.h"
#include "db/liststore.h"
#include "reports/reportdata.h"
#include "reports/reportrender.h"

#include "benchutil.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

QString binDir()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin"));
}

double timeLoad(int listId)
{
    QElapsedTimer t;
    t.start();
    TTheList org;
    SilentProgress p;
    loadOrgFromDB(listId, kAllSubdivisions, org, p);
    if (org.getEmplCount() == 0)
        throw SomratError(QStringLiteral("empty list"));
    return bench::seconds(t);
}

TTheList header(int listId)
{
    TTheList org;
    SilentProgress p;
    loadOrgFromDB(listId, -1, org, p);
    return org;
}

// Processor time of this process: on a machine shared with others it varies far less than the
// wall-clock time.
double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double timePrepare(const TTheList &org, TReportManager &report, double *cpu)
{
    QElapsedTimer t;
    t.start();
    const double c = cpuSeconds();
    SilentProgress p;
    report.prepareNameListReport(org, QStringLiteral("name"), QStringLiteral("staff"), p);
    *cpu = cpuSeconds() - c;
    return bench::seconds(t);
}

// The first `subdivs` master records with their details.
TReportManager part(const TReportManager &all, int subdivs)
{
    TReportManager r;
    r.templateName = all.templateName;
    r.fVariables = all.fVariables;
    for (int i = 0; i < std::min(subdivs, all.fDataReport1.count()); ++i) {
        const TSetVariables &m = all.fDataReport1.at(i);
        r.fDataReport1.AddSetVariables(m);
        for (int d : all.fDataReport2.recordsWithId(m.text(QStringLiteral("id"))))
            r.fDataReport2.AddSetVariables(all.fDataReport2.at(d));
    }
    return r;
}

double timePdf(const TReportManager &report, const QString &file, int *pages, double *cpu)
{
    QElapsedTimer t;
    t.start();
    const double c = cpuSeconds();
    TReportRenderer render(report, QDir(binDir()).filePath(QStringLiteral("templates")));
    SilentProgress p;
    render.writePdf(file, &p);
    *pages = render.pageCount();
    *cpu = cpuSeconds() - c;
    return bench::seconds(t);
}

struct ChildRun {
    double seconds = 0;
    double peakMiB = 0;
    qint64 bytes = 0;
    bool finished = true;
};

// somrat-cli alone in a process: its wall time and peak resident size. Stopped after limitSeconds
// (then finished is false and the figures are those up to then).
ChildRun runCli(const QString &home, int listId, const QString &file, double limitSeconds)
{
    const QByteArray exe = QDir(binDir()).filePath(QStringLiteral("somrat-cli")).toLocal8Bit();
    const QList<QByteArray> args{exe,         "--home", home.toLocal8Bit(), "report", "nameList",
                                 QByteArray::number(listId), "-o", file.toLocal8Bit()};
    std::vector<char *> argv;
    for (const auto &a : args)
        argv.push_back(const_cast<char *>(a.constData()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, exe.constData(), &actions, nullptr, argv.data(), environ) != 0)
        throw SomratError(QStringLiteral("somrat-cli did not start"));
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage u{};
    ChildRun r;
    pid_t done = 0;
    while ((done = wait4(pid, &status, WNOHANG, &u)) == 0) {
        if (bench::seconds(t) > limitSeconds && r.finished) {
            kill(pid, SIGKILL);
            r.finished = false;
        }
        usleep(100000);
    }
    if (r.finished && (done != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0))
        throw SomratError(QStringLiteral("somrat-cli report failed for ") + file);
    r.seconds = bench::seconds(t);
    r.peakMiB = double(u.ru_maxrss) / 1024.0;
    r.bytes = QFileInfo(file).size();
    return r;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    try {
        const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;
        const int subdivs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
        const bool cli = !(argc > 3 && QByteArray(argv[3]) == "--no-cli");
        QTemporaryDir home, out;
        QProcess store;
        store.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("bench_biglist_home")),
                    {home.path()});
        if (!store.waitForFinished(-1) || store.exitCode() != 0)
            throw SomratError(QStringLiteral("bench_biglist_home failed: ") +
                              QString::fromLocal8Bit(store.readAllStandardError()));
        const int listId = store.readAllStandardOutput().trimmed().toInt();

        double bestLoad = 1e9, bestPrepare = 1e9, bestPdf = 1e9, cpuPrepare = 1e9, cpuPdf = 1e9;
        int pages = 0;
        qint64 rows = 0, pdfRows = 0;
        {
            setProgramFolder(home.path());
            TListDBModule db(DbStartup::ReadOnly);
            const TTheList org = header(listId);
            for (int r = 0; r < rounds; ++r) {
                bestLoad = std::min(bestLoad, timeLoad(listId));
                TReportManager report;
                double cpu = 0;
                bestPrepare = std::min(bestPrepare, timePrepare(org, report, &cpu));
                cpuPrepare = std::min(cpuPrepare, cpu);
                rows = report.fDataReport2.count();
                const TReportManager some = subdivs < report.fDataReport1.count() ? part(report, subdivs) : TReportManager();
                const TReportManager &pdf = subdivs < report.fDataReport1.count() ? some : report;
                pdfRows = pdf.fDataReport2.count();
                bestPdf = std::min(bestPdf, timePdf(pdf, out.filePath(QStringLiteral("big.pdf")), &pages, &cpu));
                cpuPdf = std::min(cpuPdf, cpu);
            }
        }
        std::printf("prepare name list %.2f s  baseline (loadOrgFromDB) %.2f s  ratio %.2f  (%lld rows)\n", bestPrepare,
                    bestLoad, bestPrepare / bestLoad, static_cast<long long>(rows));
        if (pdfRows < rows) {
            const double scale = double(rows) / double(pdfRows);
            std::printf("name list PDF of %lld rows: %.2f s, %d pages\n", static_cast<long long>(pdfRows), bestPdf, pages);
            std::printf("name list PDF (scaled to %lld rows) %.2f s  baseline (prepare) %.2f s  ratio %.2f  (about %.0f "
                        "pages)\n",
                        static_cast<long long>(rows), bestPdf * scale, bestPrepare, bestPdf * scale / bestPrepare,
                        pages * scale);
        } else {
            std::printf("name list PDF %.2f s  baseline (prepare) %.2f s  ratio %.2f  (%d pages)\n", bestPdf,
                        bestPrepare, bestPdf / bestPrepare, pages);
        }
        const double cpuScale = double(rows) / double(std::max<qint64>(pdfRows, 1));
        std::printf("name list PDF processor time %.2f s  baseline (prepare) %.2f s  ratio %.2f  (processor time of "
                    "this process, %s)\n",
                    cpuPdf * cpuScale, cpuPrepare, cpuPdf * cpuScale / cpuPrepare,
                    pdfRows < rows ? "scaled to the whole list" : "whole list");
        if (!cli)
            return 0;

        for (const char *ext : {"pdf", "html", "odt"}) {
            const double limit = 1800;
            const ChildRun c =
                runCli(home.path(), listId, out.filePath(QStringLiteral("cli.") + QString::fromLatin1(ext)), limit);
            if (c.finished)
                std::printf("somrat-cli report nameList -o big.%s: %.1f s, peak memory %.0f MiB, file %.1f MiB\n", ext,
                            c.seconds, c.peakMiB, double(c.bytes) / (1024.0 * 1024.0));
            else
                std::printf("somrat-cli report nameList -o big.%s: not done after %.0f s (stopped), peak memory %.0f "
                            "MiB by then\n",
                            ext, c.seconds, c.peakMiB);
        }
    } catch (const SomratError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 2;
    }
    return 0;
}
