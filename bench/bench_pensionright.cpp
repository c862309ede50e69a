// The date of the right to early pension for every employee of the big list (100,000 employees,
// 300,000 work periods): the work of `somrat-cli pension-right` (each person's ledger across every
// stored list, the store's cards and earlier periods, the computation, one row of text each) against
// that of `somrat-cli to-pension` over the same list with every stored pension date in range. Each
// measurement runs in a fresh process of its own, so that its peak memory is its own; the best of the
// rounds counts.
//
//   bench_pensionright [ROUNDS]   (default 3)

#include "app/datetext.h"
#include "app/error.h"
#include "app/programfolder.h"
#include "db/database.h"
#include "db/searchqueries.h"
#include "model/search.h"
#include "pension/personledger.h"
#include "pension/standardrules.h"

#include "benchutil.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

qsizetype pensionRight(int listId)
{
    const Pension::Rules &rules = Pension::standardRules();
    qsizetype rows = 0;
    QString sink;
    Pension::forEachListLedger(listId, true, [&](const Pension::PersonLedger &l) {
        // As the command without --explain: the dates and the flags, no sentences.
        Pension::Query q = l.query;
        q.explain = false;
        const Pension::Result r = Pension::computeRight(rules, l.card, l.periods, q);
        QStringList service;
        for (const Pension::CodeService &s : r.service)
            service << s.code + QLatin1Char(' ') + s.service.text();
        sink = QStringList{l.card.snils,
                           l.card.fam,
                           l.card.nam,
                           l.card.ot,
                           Pension::sexText(l.card.sex),
                           DateText::format(l.card.birthDate),
                           r.point,
                           service.join(QStringLiteral("; ")),
                           DateText::format(r.rightDate),
                           DateText::format(r.grantDate),
                           (r.flags + l.warnings).join(QStringLiteral("; "))}
                   .join(QLatin1Char('\t'));
        ++rows;
    });
    return rows;
}

qsizetype toPension(int listId)
{
    const QList<PensionEmployee> rows = SearchQueries::toPension(listId, QDate(1900, 1, 1), QDate(2100, 12, 31));
    QString sink;
    for (const PensionEmployee &r : rows)
        sink = SearchTexts::pensionRow(r).join(QLatin1Char('\t'));
    return rows.size();
}

// The child: one measurement in this process; prints "seconds peakMiB rows".
int child(const QString &what, const QString &dir, int listId)
{
    setProgramFolder(dir);
    TListDBModule db(DbStartup::ReadOnly);
    QElapsedTimer t;
    t.start();
    const qsizetype rows = what == QLatin1String("pension-right") ? pensionRight(listId) : toPension(listId);
    std::printf("%.3f %.1f %lld\n", bench::seconds(t), bench::peakMiB(), static_cast<long long>(rows));
    return 0;
}

struct Run {
    double seconds = 1e100;
    double peak = 0;
    qsizetype rows = 0;
};

Run measure(const QString &what, const QString &dir, int listId, int rounds)
{
    Run best;
    for (int i = 0; i < rounds; ++i) {
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), what, dir, QString::number(listId)});
        p.waitForFinished(-1);
        const QStringList parts = QString::fromLatin1(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
        if (p.exitCode() != 0 || parts.size() != 3)
            throw SomratError(QString::fromLocal8Bit(p.readAllStandardError()));
        best.seconds = std::min(best.seconds, parts[0].toDouble());
        best.peak = std::max(best.peak, parts[1].toDouble());
        best.rows = parts[2].toLongLong();
    }
    return best;
}

// The big list stored in a program folder of its own (by bench_biglist_home), with pension dates
// spread over ten years as bench_find has them; returns its key.
int storeBigList(const QString &dir)
{
    QProcess store;
    store.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("bench_biglist_home")), {dir});
    if (!store.waitForFinished(-1) || store.exitCode() != 0)
        throw SomratError(QStringLiteral("bench_biglist_home failed: ") +
                          QString::fromLocal8Bit(store.readAllStandardError()));
    const int listId = store.readAllStandardOutput().trimmed().toInt();
    setProgramFolder(dir);
    TListDBModule db;
    dbExec(QStringLiteral("UPDATE Employee SET pensionDate = printf('%02d.%02d.%04d', empl_id % 28 + 1, "
                          "empl_id % 12 + 1, 2024 + empl_id % 10)"));
    return listId;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        if (args.size() == 5 && args[1] == QLatin1String("--child"))
            return child(args[2], args[3], args[4].toInt());
        const int rounds = args.size() > 1 ? std::max(1, args[1].toInt()) : 3;
        QTemporaryDir home;
        const int listId = storeBigList(home.path());
        const Run base = measure(QStringLiteral("to-pension"), home.path(), listId, rounds);
        const Run right = measure(QStringLiteral("pension-right"), home.path(), listId, rounds);
        std::printf("pension-right %.2f s  baseline %.2f s  ratio %.2f  (%lld and %lld rows)\n", right.seconds,
                    base.seconds, right.seconds / base.seconds, static_cast<long long>(right.rows),
                    static_cast<long long>(base.rows));
        std::printf("pension-right peak memory %.1f MiB (to-pension %.1f MiB)\n", right.peak, base.peak);
    } catch (const SomratError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 2;
    }
    return 0;
}
