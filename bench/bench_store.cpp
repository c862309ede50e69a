// Saving and loading a big list (200 subdivisions × 10 positions × 500 employees × 3 work periods)
// with saveListToDB / loadWholeList, against a baseline that writes and reads the same rows with
// plain prepared SQLite statements in one transaction. Each side runs on a fresh database; the best
// of the rounds counts. Prints the times and each ratio to its baseline.
//
//   bench_store [ROUNDS]   (default 3)
//
// With SOMRAT_BENCH_DB=postgresql://... (an empty database the benchmark may clear) the store also
// runs on that server each round, and the server's times are printed as ratios to the file's.

#include "app/error.h"
#include "app/logger.h"
#include "app/programfolder.h"
#include "db/database.h"
#include "db/liststore.h"
#include "db/sqlfunctions.h"

#include "biglist.h"
#include "benchutil.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using bench::exec;
using bench::seconds;
using bench::Stmt;

using biglist::kPeriods;
using biglist::kSubdivs;
using biglist::makeList;

// ---- baseline: the same rows with plain prepared statements --------------------------------------

qint64 baselineSave(const TTheList &org)
{
    // Each insert() result is used as the key that the child rows point to, and every INSERT runs
    // inside the single transaction opened here and closed at the COMMIT near the end.
    sqlite3 *db = sqliteHandle(mainDb());
    exec(db, "BEGIN");
    // One prepared statement serves both officials: the director's row is inserted first, then the
    // personnel boss's, and their two ids later fill director_id and boss_OK_id of the List row.
    Stmt off(db, "INSERT INTO Official (fio, post, phone) VALUES (?, ?, ?)");
    const qint64 dir = off.text(org.dir->fio).text(org.dir->post).text(org.dir->phone).insert();
    const qint64 ok = off.text(org.bossOK->fio).text(org.bossOK->post).text(org.bossOK->phone).insert();
    // Twenty-two placeholders, bound in exactly the order of the column list below, so adding a
    // column means adding a bind at the same position.
    Stmt list(db,
              "INSERT INTO List (crDate, type, accPK, checkStatus, regNum, name, address, lstYear, lstPeriod, "
              "isProgrTotal, orgType, discription, nav1Beg, nav1End, nav2Beg, nav2End, ot1Beg, ot1End, ot2Beg, "
              "ot2End, director_id, boss_OK_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
              "?, ?)");
    // The year is kept as a string in the list and bound as an integer here, so a non-numeric year
    // is stored as 0 by toInt.
    const qint64 listId = list.text(org.date)
                              .text(org.listType)
                              .integer(org.accPK)
                              .text(org.checkStatus)
                              .text(org.num)
                              .text(org.name)
                              .text(org.address)
                              .integer(org.year.toInt())
                              .integer(org.period)
                              .integer(org.isProgrTotal)
                              .text(org.orgType)
                              .text(org.discript)
                              .text(org.nav1beg)
                              .text(org.nav1end)
                              .text(org.nav2beg)
                              .text(org.nav2end)
                              .text(org.ot1beg)
                              .text(org.ot1end)
                              .text(org.ot2beg)
                              .text(org.ot2end)
                              .integer(dir)
                              .integer(ok)
                              .insert();
    // One Org_ActType row per activity type of the list, all pointing at listId.
    Stmt orgAct(db, "INSERT INTO Org_ActType (list_id, name) VALUES (?, ?)");
    for (const QString &a : org.actTypes)
        orgAct.integer(listId).text(a).insert();
    // Every per-row statement is prepared once before the loops and then reused for each row, so
    // preparation is not part of the per-row cost that the store is compared against.
    Stmt sub(db, "INSERT INTO Subdivision (list_id, num, name, address, discription, attDate, specDate, "
                 "manufactureName, manufactureDiscr, sectionName, sectionDiscr, byNameList_type, nav1Beg, nav1End, "
                 "nav2Beg, nav2End, ot1Beg, ot1End, ot2Beg, ot2End) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                 "?, ?, ?, ?, ?, ?)");
    Stmt subAct(db, "INSERT INTO Subdiv_ActType (subdiv_id, name) VALUES (?, ?)");
    Stmt pos(db, "INSERT INTO ListPos (subdiv_id, begDate, endDate, changeType, checkStatus, profession, discription, "
                 "attDate, specDate, okpdtr, list1_2, dopTariff, utClass, docs, terr_cond, fact, staff) VALUES (?, ?, "
                 "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // PrivilegeBasis gets rows from two statements: this one fills position_id for position bases,
    // and the one below fills period_id for work-period bases.
    Stmt posBasis(db, "INSERT INTO PrivilegeBasis (position_id, name) VALUES (?, ?)");
    Stmt emp(db, "INSERT INTO Employee (subdiv_id, num, fam, nam, ot, pensionDate, address, birthDate, "
                 "docCheckResult) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    Stmt per(db, "INSERT INTO WorkPeriod (empl_id, begDate, endDate, post, post_staff, list1_2, dopTariff, utClass, "
                 "stagCalcBasis, factMH, factDM, terr_cond, rate, hours, comment) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                 "?, ?, ?, ?, ?, ?)");
    Stmt perBasis(db, "INSERT INTO PrivilegeBasis (period_id, name) VALUES (?, ?)");
    // Rows are written parent first (subdivision, then its activity types, positions and
    // employees), because each child needs the id its parent's insert returned.
    for (const auto &s : org.subdiv) {
        // attDate and specDate are bound through real with an empty QString instead of fields of
        // the subdivision.
        const qint64 sid = sub.integer(listId)
                               .text(s.num)
                               .text(s.name)
                               .text(s.address)
                               .text(s.discript)
                               .real(QString())
                               .real(QString())
                               .text(s.manufName)
                               .text(s.manufDiscr)
                               .text(s.sectName)
                               .text(s.sectDiscr)
                               .text(s.byNameListType)
                               .text(s.nav1beg)
                               .text(s.nav1end)
                               .text(s.nav2beg)
                               .text(s.nav2end)
                               .text(s.ot1beg)
                               .text(s.ot1end)
                               .text(s.ot2beg)
                               .text(s.ot2end)
                               .insert();
        for (const QString &a : s.actTypes)
            subAct.integer(sid).text(a).insert();
        for (const auto &p : s.pos) {
            const qint64 pid = pos.integer(sid)
                                   .text(p.period.fBeg)
                                   .text(p.period.fEnd)
                                   .text(p.posType)
                                   .text(p.chStatus)
                                   .text(p.proff)
                                   .text(p.discr)
                                   .real(QString())
                                   .real(QString())
                                   .text(p.okpdtr)
                                   .text(p.list12)
                                   .text(p.dopTariff)
                                   .text(p.utClass)
                                   .text(p.docs)
                                   .text(p.TerrCond)
                                   .real(p.fact)
                                   .real(p.total)
                                   .insert();
            // Empty basis strings get no PrivilegeBasis row.
            for (const QString &b : p.basis)
                if (!b.isEmpty())
                    posBasis.integer(pid).text(b).insert();
        }
        // Employees are inserted after all positions of the same subdivision and are keyed only by
        // the subdivision id, not by a position.
        for (const auto &e : s.empl) {
            const qint64 eid = emp.integer(sid)
                                   .text(e.num)
                                   .text(e.fam)
                                   .text(e.nam)
                                   .text(e.ot)
                                   .text(e.pensionDate)
                                   .text(e.address)
                                   .text(e.birthDate)
                                   .text(e.docCheckResult)
                                   .insert();
            // Each work period is keyed by the employee id just returned, and its bases by the
            // period id.
            for (const auto &w : e.workPeriod) {
                const qint64 wid = per.integer(eid)
                                       .text(w.period.fBeg)
                                       .text(w.period.fEnd)
                                       .text(w.post)
                                       .text(w.post_staff)
                                       .text(w.list12)
                                       .text(w.dopTariff)
                                       .text(w.utClass)
                                       .text(w.stag)
                                       .real(w.factMH)
                                       .real(w.factDM)
                                       .text(w.TerrCond)
                                       .real(w.rate)
                                       .real(w.hours)
                                       .real(QString())
                                       .insert();
                // As with positions, empty bases are skipped, so the row count can be lower than
                // the number of basis entries.
                for (const QString &b : w.basis)
                    if (!b.isEmpty())
                        perBasis.integer(wid).text(b).insert();
            }
        }
    }
    exec(db, "COMMIT");
    // The list id is returned so that baselineLoad reads back exactly the rows written here.
    return listId;
}

// Reads the rows of every table of the list as text, without ordering or assembling.
size_t baselineLoad(qint64 listId)
{
    sqlite3 *db = sqliteHandle(mainDb());
    // Gathers every column value of every row from all ten queries in one flat vector; only its
    // size is used.
    std::vector<QString> values;
    // Each query takes the list id as its only parameter and reaches child tables by joining back
    // through Subdivision, Employee or ListPos to that list.
    const char *statements[] = {
        "SELECT * FROM List WHERE list_id=?",
        "SELECT a.name FROM Org_ActType a WHERE a.list_id=?",
        "SELECT o.* FROM Official o JOIN List l ON o.off_id IN (l.director_id, l.boss_OK_id, l.boss_PK_id) "
        "WHERE l.list_id=?",
        "SELECT s.* FROM Subdivision s WHERE s.list_id=?",
        "SELECT a.subdiv_id, a.name FROM Subdiv_ActType a JOIN Subdivision s ON s.subdiv_id=a.subdiv_id "
        "WHERE s.list_id=?",
        "SELECT p.* FROM ListPos p JOIN Subdivision s ON s.subdiv_id=p.subdiv_id WHERE s.list_id=?",
        "SELECT b.position_id, b.privBasis_id, b.name FROM PrivilegeBasis b JOIN ListPos p ON "
        "p.position_id=b.position_id JOIN Subdivision s ON s.subdiv_id=p.subdiv_id WHERE s.list_id=?",
        "SELECT e.* FROM Employee e JOIN Subdivision s ON s.subdiv_id=e.subdiv_id WHERE s.list_id=?",
        "SELECT w.* FROM WorkPeriod w JOIN Employee e ON e.empl_id=w.empl_id JOIN Subdivision s ON "
        "s.subdiv_id=e.subdiv_id WHERE s.list_id=?",
        "SELECT b.period_id, b.privBasis_id, b.name FROM PrivilegeBasis b JOIN WorkPeriod w ON "
        "w.period_id=b.period_id JOIN Employee e ON e.empl_id=w.empl_id JOIN Subdivision s ON "
        "s.subdiv_id=e.subdiv_id WHERE s.list_id=?"};
    // Each query is prepared, fully read and finalized in turn inside this loop, so preparation
    // counts toward the baseline's load time.
    for (const char *sql : statements) {
        Stmt q(db, sql);
        q.readAll(listId, values);
    }
    // Used only as a non-zero check by runBaseline; for a list with no rows it returns 0.
    return values.size();
}

// ---- runs ----------------------------------------------------------------------------------------

struct Times {
    // Wall-clock seconds of one saving, filled from bench::seconds.
    double save = 0;
    double load = 0;
};

// A fresh program folder with its own database for one side of one round: the file, or the
// emptied server database when one is given.
class Home {
public:
    // The order matters: the CSV is copied into the temporary folder and the program folder and
    // database target are set before TListDBModule is created, so the module opens the database of
    // this round.
    explicit Home(const QString &csv, const std::optional<DbTarget> &server = std::nullopt)
    {
        QFile::copy(csv, fDir.filePath(QStringLiteral("okpdtr.csv")));
        setProgramFolder(fDir.path());
        // A server database is cleared first, so each server round starts from an empty database
        // just as a file round starts from a new folder.
        if (server)
            bench::clearServer(*server);
        // Set on every Home, with nullopt for file sides.
        setDbTargetOverride(server);
        fDb = std::make_unique<TListDBModule>();
    }

private:
    // Declared before fDb, so fDb is destroyed first and the database module ends before the
    // temporary folder is deleted.
    QTemporaryDir fDir;
    std::unique_ptr<TListDBModule> fDb;
};

Times runStore(const QString &csv, const TTheList &source, const std::optional<DbTarget> &server = std::nullopt)
{
    Home home(csv, server);
    // The copy lets saveListToDB change the list (it fills org.list_id, used for loading below)
    // while the shared source stays untouched across rounds.
    TTheList org = source;
    SilentProgress progress;
    QElapsedTimer t;
    t.start();
    saveListToDB(org, QStringLiteral("Сохранение"), progress);
    Times r;
    r.save = seconds(t);
    TTheList loaded;
    t.restart();
    loadWholeList(org.list_id, loaded, progress);
    r.load = seconds(t);
    // Only the employee counts are compared, a coarse check that loading returned the saved list;
    // a mismatch aborts the whole run through main's catch.
    if (loaded.getEmplCount() != source.getEmplCount())
        throw SomratError(QStringLiteral("loaded list differs from the saved one"));
    return r;
}

Times runBaseline(const QString &csv, const TTheList &source)
{
    // The baseline always uses the local file, since no server target is passed.
    Home home(csv);
    QElapsedTimer t;
    t.start();
    const qint64 id = baselineSave(source);
    Times r;
    r.save = seconds(t);
    t.restart();
    // The check runs inside the timed interval, so the load time includes the call it tests.
    if (baselineLoad(id) == 0)
        throw SomratError(QStringLiteral("baseline read nothing"));
    r.load = seconds(t);
    return r;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // atoi gives 0 for a non-number and the max keeps at least one round: "bench_store x" or
    // "bench_store -5" both run 1 round.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    // The CSV is looked up in ../bin next to the executable and is copied into every Home.
    const QString csv = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/okpdtr.csv"));
    if (!QFile::exists(csv)) {
        std::fprintf(stderr, "no %s: build the data files first\n", qPrintable(csv));
        return 2;
    }
    try {
        const TTheList source = makeList();
        std::printf("list: %d subdivisions, %d positions, %d employees, %d work periods; best of %d rounds\n", kSubdivs,
                    source.getPosCount(), source.getEmplCount(), source.getEmplCount() * kPeriods, rounds);
        // SOMRAT_BENCH_DB: the same saving and loading on a PostgreSQL server, against the file.
        const std::optional<DbTarget> server = bench::benchServer();
        // 1e9 seconds is a starting value that the first round's times always replace through
        // std::min.
        Times best{1e9, 1e9}, base{1e9, 1e9}, onServer{1e9, 1e9};
        for (int i = 0; i < rounds; ++i) {
            // The logger is cleared each round so its contents do not build up over many rounds.
            TLogger::instance().clearForTests();
            // Within a round the baseline runs first, then the store on file, then the server;
            // each side gets its own Home and so a new database.
            const Times b = runBaseline(csv, source);
            const Times s = runStore(csv, source);
            std::printf("round %d: baseline save %.3f s, load %.3f s; store save %.3f s, load %.3f s\n", i + 1, b.save,
                        b.load, s.save, s.load);
            if (server) {
                const Times p = runStore(csv, source, server);
                std::printf("round %d: server save %.3f s, load %.3f s\n", i + 1, p.save, p.load);
                onServer.save = std::min(onServer.save, p.save);
                onServer.load = std::min(onServer.load, p.load);
            }
            // Flushed each round so progress shows even when stdout is redirected to a file.
            std::fflush(stdout);
            base.save = std::min(base.save, b.save);
            base.load = std::min(base.load, b.load);
            best.save = std::min(best.save, s.save);
            best.load = std::min(best.load, s.load);
        }
        // The ratio is store over baseline from each side's best round: 1.5 s against 1.0 s prints
        // 1.50, so values above 1 mean the store is slower.
        std::printf("saveListToDB  %.3f s  baseline %.3f s  ratio %.2f\n", best.save, base.save, best.save / base.save);
        std::printf("loadWholeList %.3f s  baseline %.3f s  ratio %.2f\n", best.load, base.load, best.load / base.load);
        if (server) {
            // The server figures are divided by the best file-store times, not by the baseline.
            std::printf("server saveListToDB  %.3f s  file %.3f s  ratio %.2f\n", onServer.save, best.save,
                        onServer.save / best.save);
            std::printf("server loadWholeList %.3f s  file %.3f s  ratio %.2f\n", onServer.load, best.load,
                        onServer.load / best.load);
        }
    } catch (const SomratError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 2;
    }
    return 0;
}
