// The date of the right computed for 100,000 persons of a list, each with a ledger such as the
// stored lists give: four years of year lists and, for each year, its quarter lists overlapping
// them, a typed period from before the records, northern work for every third person, an open
// period for the forecast. Each person is computed as a row (no explanation) and with the
// explanation. Baseline: sorting each person's periods by their start, which any
// counting of the ledger has to do. The best of the rounds counts. Prints the times, the ratio
// and the peak memory.
//
//   bench_pensioncount [ROUNDS]   (default 3)

#include "app/error.h"
#include "pension/pensionright.h"
#include "pension/pensionrules.h"

#include "benchutil.h"
#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace {

using bench::peakMiB;
using bench::seconds;

constexpr int kPersons = 100000;
const QStringList kCodes{QStringLiteral("27-2"), QStringLiteral("27-1"), QStringLiteral("27-ПД"),
                         QStringLiteral("27-ГД"), QStringLiteral("27-5")};

QList<Pension::LedgerPeriod> ledgerOf(int i)
{
    QList<Pension::LedgerPeriod> list;
    const QString code = kCodes[i % kCodes.size()];
    const QString territory = i % 3 == 0 ? QStringLiteral("РКС") : QString();
    list << Pension::LedgerPeriod{QDate(1995, 1 + i % 12, 1),
                                  QDate(2001, 12, 31),
                                  code,
                                  QString(),
                                  1,
                                  QStringLiteral("введен вручную"),
                                  true,
                                  false};
    for (int year = 2020; year <= 2023; ++year) {
        list << Pension::LedgerPeriod{
            QDate(year, 1, 1), QDate(year, 12, 31), code, territory, 1, QStringLiteral("перечень"), false, false};
        for (int q = 0; q < 4; ++q)
            list << Pension::LedgerPeriod{QDate(year, 1 + 3 * q, 1),
                                          QDate(year, 3 + 3 * q, 1).addMonths(1).addDays(-1),
                                          code,
                                          territory,
                                          1,
                                          QStringLiteral("перечень"),
                                          false,
                                          false};
    }
    list << Pension::LedgerPeriod{QDate(2024, 1, 1),          QDate(), code, territory, 1,
                                  QStringLiteral("перечень"), false,   false};
    return list;
}

Pension::PersonCard cardOf(int i)
{
    Pension::PersonCard card;
    card.sex = i % 2 ? Pension::Sex::Male : Pension::Sex::Female;
    card.birthDate = QDate(1960 + i % 30, 1 + i % 12, 1 + i % 28);
    if (i % 4)
        card.insurance = Pension::Ymd{20 + i % 10, 0, 0};
    card.insuranceAsOf = QDate(2023, 12, 31);
    return card;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    try {
        const Pension::Rules rules = Pension::Rules::load(QStringLiteral(SOMRAT_SOURCE_DATA "/pensionrules.json"));
        QList<QList<Pension::LedgerPeriod>> ledgers;
        QList<Pension::PersonCard> cards;
        for (int i = 0; i < kPersons; ++i) {
            ledgers << ledgerOf(i);
            cards << cardOf(i);
        }
        Pension::Query query;
        query.asOf = QDate(2023, 12, 31);
        double best = 1e9, explained = 1e9, baseline = 1e9;
        qint64 rights = 0;
        for (int r = 0; r < rounds; ++r) {
            QElapsedTimer t;
            for (bool explain : {false, true}) {
                query.explain = explain;
                t.start();
                rights = 0;
                for (int i = 0; i < kPersons; ++i)
                    rights += Pension::computeRight(rules, cards[i], ledgers[i], query).rightDate.isValid();
                (explain ? explained : best) = std::min(explain ? explained : best, seconds(t));
            }
            t.restart();
            qint64 sum = 0;
            for (QList<Pension::LedgerPeriod> periods : ledgers) {
                std::sort(periods.begin(), periods.end(), [](const auto &a, const auto &b) { return a.from < b.from; });
                sum += periods.first().from.day();
            }
            baseline = std::min(baseline, seconds(t) + (sum < 0 ? 1 : 0));
        }
        std::printf("computeRight, %d persons (%lld with a right): %.3f s; with the explanation %.3f s\n", kPersons,
                    rights, best, explained);
        std::printf("baseline (sorting each ledger): %.3f s, ratio %.1f\n", baseline, best / baseline);
        std::printf("peak memory: %.0f MiB\n", peakMiB());
    } catch (const SomratError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
