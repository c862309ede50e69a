// The subdivision editor on a big subdivision (5,000 employees with 15,000 work periods and 50
// positions), each figure against a baseline run beside it:
//  - opening it into the headless editor (load from the database and fill both grids, without
//    checks) against a plain read of the same rows with prepared SQLite statements;
//  - saving it after one cell of every row was edited against plain prepared updates of the same
//    rows in one transaction;
//  - saving it again with nothing changed (milliseconds).
// The best of the rounds counts; prints the times, each ratio to its baseline and the peak memory.
//
//   bench_editor [ROUNDS]   (default 3)

#include "app/error.h"
#include "app/logger.h"
#include "app/programfolder.h"
#include "db/database.h"
#include "db/liststore.h"
#include "db/sqlfunctions.h"
#include "editor/classifiers.h"
#include "editor/subdivisioneditor.h"
#include "xml/schemaenums.h"

#include "benchutil.h"
#include "biglist.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using bench::peakMiB;
using bench::seconds;
using bench::Stmt;

// Sizes of the one subdivision: with 5,000 employees of 3 work periods each, the name-list grid
// must show 15,000 data rows, which main checks right after the open.
constexpr int kPositions = 50;
constexpr int kEmployees = 5000;
constexpr int kPeriods = 3;

using biglist::n;

// Builds a list card with one subdivision in memory; the long names and texts give each row text
// of a realistic length to load and save.
TTheList makeList()
{
    TTheList org;
    org.num = QStringLiteral("087-001-000123");
    org.name = QStringLiteral("ОАО \"Металлургический завод им. Д'Артаньяна\"");
    org.year = QStringLiteral("2024");
    org.period = 12;
    org.date = QStringLiteral("15.01.2025");
    org.listType = QStringLiteral("ИСХОДНЫЙ");
    TSubdivision sd;
    sd.num = QStringLiteral("1");
    sd.name = QStringLiteral("Сталеплавильный цех №1 с вредными и тяжелыми условиями труда");
    sd.sectName = QStringLiteral("Участок разливки стали");
    for (int p = 0; p < kPositions; ++p) {
        // Positions are named with the same prefix and numbering that the employees' posts use
        // below, so employee e holds position e % 50 and each position gets 100 employees.
        TListPosition pos = biglist::position(n("Сталевар установки внепечной обработки стали ", p));
        pos.docs = QStringLiteral("Технологический регламент, штатное расписание");
        sd.pos.push_back(std::move(pos));
    }
    for (int e = 0; e < kEmployees; ++e) {
        // Since 7919 shares no factor with 5,000, (e * 7919) % 5000 runs over every number from 0
        // to 4999 once: surnames stay unique but come out of employee order (e=1 gives 2919, e=2
        // gives 838).
        sd.empl.push_back(biglist::employee(e, n("Константинопольский-Преображенский", (e * 7919) % kEmployees),
                                            QStringLiteral("Александр"), QStringLiteral("Владиславович"),
                                            n("Сталевар установки внепечной обработки стали ", e % kPositions),
                                            kPeriods));
    }
    org.subdiv.push_back(std::move(sd));
    return org;
}

// ---- the baseline: the same rows read with plain prepared statements ----------------------------

size_t baselineRead(qint64 subdivId)
{
    // Reads through the handle of the same main database the editor uses, so the editor and the
    // baseline read the same stored rows.
    sqlite3 *db = sqliteHandle(mainDb());
    std::vector<QString> values;
    // Seven reads, one per table the subdivision spans: the subdivision, its act types, positions,
    // position bases, employees, work periods and period bases; each takes the subdivision key as
    // its only parameter.
    const char *statements[] = {
        "SELECT * FROM Subdivision WHERE subdiv_id=?",
        "SELECT name FROM Subdiv_ActType WHERE subdiv_id=?",
        "SELECT * FROM ListPos WHERE subdiv_id=?",
        "SELECT b.position_id, b.privBasis_id, b.name FROM PrivilegeBasis b JOIN ListPos p ON "
        "p.position_id=b.position_id WHERE p.subdiv_id=?",
        "SELECT * FROM Employee WHERE subdiv_id=?",
        "SELECT w.* FROM WorkPeriod w JOIN Employee e ON e.empl_id=w.empl_id WHERE e.subdiv_id=?",
        "SELECT b.period_id, b.privBasis_id, b.name FROM PrivilegeBasis b JOIN WorkPeriod w ON "
        "w.period_id=b.period_id JOIN Employee e ON e.empl_id=w.empl_id WHERE e.subdiv_id=?"};
    for (const char *sql : statements) {
        Stmt q(db, sql);
        q.readAll(subdivId, values);
    }
    // The count of values read; main treats zero as a failed baseline.
    return values.size();
}

// Every column of the same rows the editor writes, with plain prepared updates in one transaction.
void baselineUpdate(qint64 subdivId, int round)
{
    // Collects the keys of the subdivision's positions, employees and work periods first, then
    // rewrites every listed column of those rows.
    sqlite3 *db = sqliteHandle(mainDb());
    auto exec = [db](const char *sql) {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw SomratError(QString::fromUtf8(sqlite3_errmsg(db)));
    };
    // Returns the first column of each row the query yields for the key, in step order.
    auto ids = [db](const char *sql, qint64 key) {
        std::vector<qint64> out;
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        sqlite3_bind_int64(st, 1, key);
        while (sqlite3_step(st) == SQLITE_ROW)
            out.push_back(sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
        return out;
    };
    const auto pos = ids("SELECT position_id FROM ListPos WHERE subdiv_id=?", subdivId);
    const auto empl = ids("SELECT empl_id FROM Employee WHERE subdiv_id=?", subdivId);
    const auto per =
        ids("SELECT period_id FROM WorkPeriod w JOIN Employee e ON e.empl_id=w.empl_id WHERE e.subdiv_id=?", subdivId);
    // The text carries the round number, so each round writes a value that differs from the last
    // one ("Изменено 0", then "Изменено 1").
    const QByteArray text = QStringLiteral("Изменено %1").arg(round).toUtf8();
    // Binds the same text to parameters 1 through textColumns and the row key to parameter
    // textColumns + 1; for ListPos, 15 text columns put the key at 16, matching position_id=? at
    // the end. The reset lets the one prepared statement run again for the next key.
    auto run = [db, &text](const char *sql, const std::vector<qint64> &keys, int textColumns) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        for (qint64 k : keys) {
            for (int c = 1; c <= textColumns; ++c)
                sqlite3_bind_text(st, c, text.constData(), int(text.size()), SQLITE_STATIC);
            sqlite3_bind_int64(st, textColumns + 1, k);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
    };
    // One transaction around all three tables, so the baseline pays for one write lock rather than
    // one per row.
    exec("BEGIN IMMEDIATE");
    run("UPDATE ListPos SET profession=?, okpdtr=?, staff=?, fact=?, list1_2=?, dopTariff=?, utClass=?, docs=?, "
        "begdate=?, enddate=?, changetype=?, discription=?, attDate=?, specDate=?, terr_cond=? WHERE position_id=?",
        pos, 15);
    run("UPDATE Employee SET num=?, fam=?, nam=?, ot=?, pensionDate=?, address=?, birthDate=?, fired=? WHERE empl_id=?",
        empl, 8);
    run("UPDATE WorkPeriod SET begDate=?, endDate=?, post=?, post_staff=?, list1_2=?, dopTariff=?, utClass=?, "
        "stagCalcBasis=?, factMH=?, factDM=?, rate=?, hours=?, comment=?, terr_cond=?, add_stag=? WHERE period_id=?",
        per, 15);
    // The rollback undoes every update, so the rows the editor saves next still hold what it
    // loaded.
    exec("ROLLBACK");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // A non-numeric argument gives atoi 0, which max raises to one round.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    // The data files are looked up in ../bin beside the executable; both are needed, one for the
    // classifiers and one for the schema.
    const QDir bin(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin")));
    const QString csv = bin.filePath(QStringLiteral("okpdtr.csv"));
    const QString xsd = bin.filePath(QStringLiteral("perech-vbzt.xsd"));
    if (!QFile::exists(csv) || !QFile::exists(xsd)) {
        std::fprintf(stderr, "no data files in %s: build them first\n", qPrintable(bin.path()));
        return 2;
    }
    try {
        QTemporaryDir dir;
        QFile::copy(csv, dir.filePath(QStringLiteral("okpdtr.csv")));
        QFile::copy(xsd, dir.filePath(QStringLiteral("perech-vbzt.xsd")));
        setProgramFolder(dir.path());
        TListDBModule db;
        EditorClassifiers classifiers;
        // The classifiers are loaded and made shared before any editor is built, since every
        // editor in the loop is given them.
        classifiers.load(SchemaEnums(xsd));
        EditorClassifiers::setShared(classifiers);

        TTheList source = makeList();
        SilentProgress progress;
        saveListToDB(source, QStringLiteral("Сохранение"), progress);
        // The save fills in the subdivision's key, which both the baselines and the editor use.
        const int subdivId = source.subdiv[0].subdiv_id;
        std::printf("subdivision: %d positions, %d employees, %d work periods; best of %d rounds\n", kPositions,
                    kEmployees, kEmployees * kPeriods, rounds);

        // Each best starts far above any real time, so the first round's figures replace it.
        double open = 1e9, edit = 1e9, base = 1e9, save = 1e9, saveBase = 1e9, unchanged = 1e9;
        ScriptedUi ui;
        for (int i = 0; i < rounds; ++i) {
            // Clearing the log each round keeps messages from piling up across rounds.
            TLogger::instance().clearForTests();
            QElapsedTimer t;
            t.start();
            if (baselineRead(subdivId) == 0)
                throw SomratError(QStringLiteral("baseline read nothing"));
            const double b = seconds(t);

            TSubdivisionEditor ed(ui, progress, classifiers);
            // The editor gets the list card with no subdivisions; options.currSubdiv_id tells it
            // which subdivision to load from the database, and with checks off the save times
            // cover only the writes.
            TTheList list = source;
            list.subdiv.clear();
            EditorOptions options;
            options.currSubdiv_id = subdivId;
            options.checkBeforeSave = false;
            t.restart();
            ed.open(std::move(list), options);
            const double o = seconds(t);
            if (ed.nameList().dataRowCount() != kEmployees * kPeriods || ed.positions().dataRowCount() != kPositions)
                throw SomratError(QStringLiteral("the editor did not get every row"));

            // One cell of every row edited, through the editor's entry point.
            const QString mark = QStringLiteral("Изменено ") + QString::number(i);
            t.restart();
            // Data rows run from 1 up to one before trailingRow(); every position row gets its
            // docs cell edited and every name-list row its comment.
            for (int r = 1; r < ed.positions().trailingRow(); ++r)
                ed.setCell(GridKind::Positions, r, PosCol::Docs, mark);
            for (int r = 1; r < ed.nameList().trailingRow(); ++r)
                ed.setCell(GridKind::NameList, r, NlCol::Comment, mark);
            const double ed1 = seconds(t);
            t.restart();
            // The baseline update runs between the edits and the save; its rollback leaves the
            // database as the editor opened it.
            baselineUpdate(subdivId, i);
            const double sb = seconds(t);
            t.restart();
            const bool saved = ed.saving().saveSubdivision();
            // The snapshot is taken after the save, so the second save compares against what was
            // just written and finds nothing changed.
            ed.saving().takeTableSnapshot();
            if (!saved)
                throw SomratError(QStringLiteral("the save was refused: ") +
                                  ui.texts(QStringLiteral("error")).join(QLatin1Char(' ')));
            const double sv = seconds(t);
            t.restart();
            // This save is timed in milliseconds; it shows the cost of finding that nothing
            // changed.
            if (!ed.saving().saveSubdivision())
                throw SomratError(QStringLiteral("the unchanged save was refused"));
            const double un = seconds(t);
            std::printf("round %d: baseline read %.3f s, editor open %.3f s; baseline update %.3f s, save %.3f s; "
                        "unchanged save %.1f ms\n",
                        i + 1, b, o, sb, sv, un * 1000);
            // Flushing after each round shows progress while the long rounds run.
            std::fflush(stdout);
            // Each figure keeps its best round on its own, so the open and save minima can come
            // from different rounds.
            base = std::min(base, b);
            open = std::min(open, o);
            edit = std::min(edit, ed1);
            saveBase = std::min(saveBase, sb);
            save = std::min(save, sv);
            unchanged = std::min(unchanged, un);
        }
        std::printf("open subdivision %.3f s  baseline %.3f s  ratio %.2f\n", open, base, open / base);
        // Each edit costs its own row, not the table: editing every row stays near the open.
        std::printf("edit one cell of every row %.3f s  baseline (open) %.3f s  ratio %.2f\n", edit, open, edit / open);
        // The ratio divides the editor's save by the rolled-back plain updates of the same rows
        // and columns.
        std::printf("save every row %.3f s  baseline %.3f s  ratio %.2f\n", save, saveBase, save / saveBase);
        std::printf("save unchanged %.1f ms\n", unchanged * 1000);
        // The peak covers the whole run, the stored source list and every round included.
        std::printf("peak memory %.0f MB\n", peakMiB());
    } catch (const SomratError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 2;
    }
    return 0;
}
