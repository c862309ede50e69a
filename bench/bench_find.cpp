// The employee search and the retirement list on the big list (100,000 employees, 300,000 work
// periods), each against a plain scan of the list's joined Employee/WorkPeriod/PrivilegeBasis rows
// read through the same database layer, in the same run on the same database. The best of the
// rounds counts.
//
//   bench_find [ROUNDS]   (default 3)

#include "app/error.h"
#include "app/programfolder.h"
#include "db/database.h"
#include "db/searchqueries.h"

#include "benchutil.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Every joined row of the list, every column read as the search reads its columns.
qsizetype plainScan(int listId)
{
    QSqlQuery q = dbExec(QStringLiteral("SELECT s.name, s.sectionName, e.num, e.fam, e.nam, e.ot, wp.post_staff, "
                                        "wp.list1_2, wp.period_id, e.subdiv_id, e.empl_id, pb.name "
                                        "FROM Subdivision s JOIN Employee e ON e.subdiv_id = s.subdiv_id "
                                        "JOIN WorkPeriod wp ON wp.empl_id = e.empl_id "
                                        "JOIN PrivilegeBasis pb ON pb.period_id = wp.period_id "
                                        "WHERE s.list_id = ?"),
                         {listId});
    qsizetype n = 0;
    QString sink;
    while (dbNext(q)) {
        for (int c = 0; c < 12; ++c)
            sink = q.value(c).toString();
        ++n;
    }
    return n;
}

double best(int rounds, const std::function<qsizetype()> &run, qsizetype *rows)
{
    double b = 1e9;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        *rows = run();
        b = std::min(b, bench::seconds(t));
    }
    return b;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    try {
        const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
        QTemporaryDir home;
        QProcess store;
        store.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("bench_biglist_home")),
                    {home.path()});
        if (!store.waitForFinished(-1) || store.exitCode() != 0)
            throw SomratError(QStringLiteral("bench_biglist_home failed: ") +
                              QString::fromLocal8Bit(store.readAllStandardError()));
        const int listId = store.readAllStandardOutput().trimmed().toInt();

        setProgramFolder(home.path());
        TListDBModule db;
        // Pension dates spread over ten years, and one in fifty an unfinished entry.
        dbExec(QStringLiteral("UPDATE Employee SET pensionDate = CASE WHEN empl_id % 50 = 0 THEN '  .  .    ' "
                              "ELSE printf('%02d.%02d.%04d', empl_id % 28 + 1, empl_id % 12 + 1, 2024 + empl_id % 10) "
                              "END"));

        qsizetype scanRows = 0, rows = 0;
        const double scan = best(rounds, [&] { return plainScan(listId); }, &scanRows);
        std::printf("baseline: plain scan of %lld joined rows %.2f s\n", static_cast<long long>(scanRows), scan);

        const struct {
            const char *what;
            std::function<qsizetype()> run;
        } cases[] = {
            {"search, no criteria", [&] { return SearchQueries::findEmployees(listId, {}).size(); }},
            {"search, surname Сидоров1*",
             [&] { return SearchQueries::findEmployees(listId, {{}, QStringLiteral("сидоров1*"), {}, {}, {}, {}}).size(); }},
            {"retirement list, a year",
             [&] { return SearchQueries::toPension(listId, QDate(2026, 1, 1), QDate(2026, 12, 31)).size(); }},
        };
        for (const auto &c : cases) {
            const double s = best(rounds, c.run, &rows);
            std::printf("%s (%lld rows) %.2f s  baseline %.2f s  ratio %.2f\n", c.what, static_cast<long long>(rows),
                        s, scan, s / scan);
        }
    } catch (const SomratError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 2;
    }
    return 0;
}
