// The printed name list of the big list (100,000 employees, 300,000 work periods), on one
// database:
//   - the peak memory and time of `somrat-cli report nameList …` with --data and with -o for a PDF,
//     an HTML and an ODT file, each in a process of its own (each stopped after half an hour, so
//     that a run always ends), and the ratio of each file's time to that of --data (its data
//     preparation);
//   - in this process, preparing its data (prepareNameListReport and reading every master's rows)
//     against loading the same list with loadWholeList, and writing its PDF (thousands of pages)
//     against preparing the data. The best of the rounds counts.
//
//   bench_report [ROUNDS [SUBDIVS [--no-cli]]] [--list LIST_SUBDIVS]   (defaults 2, 200, 200)
//
// SUBDIVS below 200 writes the PDF of the first SUBDIVS subdivisions only and scales its time to
// the whole list (laying out is linear in the rows): on a busy machine the whole PDF takes long.
// --list stores only the first LIST_SUBDIVS subdivisions of the big list (500 employees each): 10
// gives the 5,000-employee list, to see that memory does not grow with the subdivisions.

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
    loadWholeList(listId, org, p);
    if (org.getEmplCount() == 0)
        throw SomratError(QStringLiteral("empty list"));
    return bench::seconds(t);
}

TTheList header(int listId)
{
    TTheList org;
    SilentProgress p;
    loadListHeader(listId, org);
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

// The preparation and every master's rows read once (the report's rows are read master by master
// as it is laid out): all the data the report shows.
double timePrepare(const TTheList &org, TReportManager &report, double *cpu, qint64 *rows)
{
    QElapsedTimer t;
    t.start();
    const double c = cpuSeconds();
    SilentProgress p;
    report.prepareNameListReport(org, QStringLiteral("name"), QStringLiteral("staff"), p);
    *rows = 0;
    for (int m = 0; m < report.masterCount(); ++m)
        *rows += qint64(report.details(m)->size());
    *cpu = cpuSeconds() - c;
    return bench::seconds(t);
}

// The first `subdivs` master records with their details.
void part(const TReportManager &all, int subdivs, TReportManager &r)
{
    r.templateName = all.templateName;
    r.fVariables = all.fVariables;
    for (int i = 0; i < std::min(subdivs, all.masterCount()); ++i) {
        r.fDataReport1.AddSetVariables(all.fDataReport1.at(i));
        for (const TSetVariables &d : *all.details(i))
            r.fDataReport2.AddSetVariables(d);
    }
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
// (then finished is false and the figures are those up to then). file: the output file, or empty
// for --data (its standard output then goes to dataFile).
ChildRun runCli(const QString &home, int listId, const QString &file, const QString &dataFile, double limitSeconds)
{
    const QByteArray exe = QDir(binDir()).filePath(QStringLiteral("somrat-cli")).toLocal8Bit();
    QList<QByteArray> args{exe, "--home", home.toLocal8Bit(), "report", "nameList", QByteArray::number(listId)};
    if (file.isEmpty())
        args << "--data";
    else
        args << "-o" << file.toLocal8Bit();
    std::vector<char *> argv;
    for (const auto &a : args)
        argv.push_back(const_cast<char *>(a.constData()));
    argv.push_back(nullptr);
    const QByteArray out = file.isEmpty() ? dataFile.toLocal8Bit() : QByteArray("/dev/null");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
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
    r.bytes = QFileInfo(file.isEmpty() ? dataFile : file).size();
    return r;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    try {
        QList<QByteArray> positional;
        bool cli = true;
        QString listSubdivs;
        for (int i = 1; i < argc; ++i) {
            const QByteArray a(argv[i]);
            if (a == "--no-cli")
                cli = false;
            else if (a == "--list" && i + 1 < argc)
                listSubdivs = QString::fromLatin1(argv[++i]);
            else
                positional << a;
        }
        const int rounds = positional.size() > 0 ? std::max(1, positional[0].toInt()) : 2;
        const int subdivs = positional.size() > 1 ? std::max(1, positional[1].toInt()) : 200;
        QTemporaryDir home, out;
        QProcess store;
        QStringList storeArgs{home.path()};
        if (!listSubdivs.isEmpty())
            storeArgs << listSubdivs;
        store.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("bench_biglist_home")),
                    storeArgs);
        if (!store.waitForFinished(-1) || store.exitCode() != 0)
            throw SomratError(QStringLiteral("bench_biglist_home failed: ") +
                              QString::fromLocal8Bit(store.readAllStandardError()));
        const int listId = store.readAllStandardOutput().trimmed().toInt();

        if (cli) {
            // The console runs come first: a process started from this one counts this one's memory
            // at the start in its own peak, and the in-process runs below hold the whole list.
            rusage self{};
            getrusage(RUSAGE_SELF, &self);
            std::printf("(this process before the console runs: %.0f MiB, a floor of their peak memory)\n",
                        double(self.ru_maxrss) / 1024.0);

            const double limit = 1800;
            const ChildRun data = runCli(home.path(), listId, QString(), out.filePath(QStringLiteral("cli.json")), limit);
            std::printf("somrat-cli report nameList --data: %.1f s, peak memory %.0f MiB, output %.1f MiB%s\n",
                        data.seconds, data.peakMiB, double(data.bytes) / (1024.0 * 1024.0),
                        data.finished ? "" : " (stopped)");
            QList<QPair<QByteArray, ChildRun>> files;
            for (const char *ext : {"pdf", "html", "odt"}) {
                const ChildRun c = runCli(home.path(), listId,
                                          out.filePath(QStringLiteral("cli.") + QString::fromLatin1(ext)), QString(), limit);
                if (c.finished)
                    std::printf("somrat-cli report nameList -o big.%s: %.1f s, peak memory %.0f MiB, file %.1f MiB\n", ext,
                                c.seconds, c.peakMiB, double(c.bytes) / (1024.0 * 1024.0));
                else
                    std::printf("somrat-cli report nameList -o big.%s: not done after %.0f s (stopped), peak memory %.0f "
                                "MiB by then\n",
                                ext, c.seconds, c.peakMiB);
                files.append({QByteArray(ext), c});
            }
            std::printf("peak memory (MiB): data %.0f", data.peakMiB);
            for (const auto &[ext, c] : files)
                std::printf("  %s %.0f", ext.constData(), c.peakMiB);
            std::printf("\n");
            for (const auto &[ext, c] : files)
                std::printf("%s %.1f s  data %.1f s  ratio %.2f\n", ext.constData(), c.seconds, data.seconds,
                            c.seconds / std::max(data.seconds, 0.001));
            std::fflush(stdout);
        }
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
                bestPrepare = std::min(bestPrepare, timePrepare(org, report, &cpu, &rows));
                cpuPrepare = std::min(cpuPrepare, cpu);
                TReportManager some;
                if (subdivs < report.masterCount())
                    part(report, subdivs, some);
                const TReportManager &pdf = subdivs < report.masterCount() ? some : report;
                pdfRows = 0;
                for (int m = 0; m < pdf.masterCount(); ++m)
                    pdfRows += pdf.detailCount(m);
                bestPdf = std::min(bestPdf, timePdf(pdf, out.filePath(QStringLiteral("big.pdf")), &pages, &cpu));
                cpuPdf = std::min(cpuPdf, cpu);
            }
        }
        std::printf("prepare name list %.2f s  baseline (loadWholeList) %.2f s  ratio %.2f  (%lld rows)\n", bestPrepare,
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
    } catch (const SomratError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 2;
    }
    return 0;
}
