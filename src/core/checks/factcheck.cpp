/*
 * Compares each staff-schedule position row with the name list: its actual number against the
 * distinct people whose name-list rows match the position's key and overlap its period, and its
 * staff rates against the rate-days they worked. buildIndex files position rows by key (and by key
 * plus class text) and name-list rows by worker key; checkFact builds the index on first need and
 * then runs duplicatesOf, workedOn, checkCount and checkStaffRates for the row in that order.
 * Outside the original context, or with no name-list rows, only the presence and value of the
 * actual number are checked. When asked to calculate, the counted number is written into the cell
 * through write.
 */
#include "checks/factcheck.h"

#include "app/datetext.h"
#include "checks/checkdates.h"
#include "checks/ttest.h"
#include "editor/columns.h"
#include "model/periods.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>

// The staff schedule against the name list: the actual number of each position (which the
// program can also count itself) and its staff rates against the rates worked.
namespace checks {

namespace {
// Rates in thousandths, so that sums of rates compare exactly (3 × 0.1 is 0.3).
qint64 thousandths(double x)
{
    // Rounded to the nearest thousandth: 0.1 gives 100, so three rates of 0.1 sum to exactly 300.
    return std::llround(x * 1000.0);
}

QString workerKey(const CheckTable &g, int w)
{
    // The position's profession, bases, list, class and territorial conditions as one text;
    // workedOn builds the same text from a position row, with each of its classes in the class
    // place.
    return g.cell(w, NlCol::PostStaff).toUpper() +
           SortedTriple(g.cell(w, NlCol::Basis1), g.cell(w, NlCol::Basis2), g.cell(w, NlCol::Basis3)) +
           g.cell(w, NlCol::List12) + g.cell(w, NlCol::UtClass) + g.cell(w, NlCol::TerrCond);
}

// The texts of a name-list row in the columns of its position key.
struct KeyColumns {
    std::array<QString, 7> cells;
    friend bool operator==(const KeyColumns &, const KeyColumns &) = default;
    friend size_t qHash(const KeyColumns &c, size_t seed = 0)
    {
        // All seven cells take part, so rows that differ in any key column hash apart.
        return qHashRange(c.cells.begin(), c.cells.end(), seed);
    }
};

const QString kNoFact = QStringLiteral(" Не указана фактическая численность");
const QString kMustMatch = QStringLiteral("фактическая численность должна соответствовать поименному списку");
const QString kMismatch = QStringLiteral(" (фактическая численность должна соответствовать поименному списку)");
const QString kStaffRates =
    QStringLiteral(" (количество ставок по штатному расписанию должно соответствовать поименному списку)");

// Tenths as the shortest text: 20 → "2", 34 → "3.4".
QString tenthsText(qint64 tenths)
{
    // Integer division and remainder: 34 gives 3 and 4, hence "3.4".
    return tenths % 10 == 0 ? QString::number(tenths / 10)
                            : QString::number(tenths / 10) + QLatin1Char('.') + QString::number(tenths % 10);
}
} // namespace

void TFactCheck::buildIndex()
{
    // The old index is dropped whole before both tables are indexed again.
    fIndex = Index();
    indexPositions();
    indexWorkers();
    fIndex.valid = true;
}

void TFactCheck::indexPositions()
{
    Index &x = fIndex;
    const CheckTable &p = fTest.table(Target::Positions);
    // Sized to the table's rows (at least one); rows without an actual period keep an empty key
    // and posOk false, and checkFact stops at them.
    x.posK.assign(size_t(std::max(p.rowCount(), 1)), QString());
    x.posOk.assign(x.posK.size(), false);
    for (int r = 1; r <= p.lastDataRow(); ++r) {
        const auto period = fTest.getActualPosPeriod(r);
        if (!period)
            continue;
        const QString k = fTest.getPosCondition(r, *period);
        x.posK[size_t(r)] = k;
        x.posOk[size_t(r)] = true;
        x.rowsByK[k].append(r);
        // Rows are filed once by key and once by key followed by the raw class cell, which
        // duplicatesOf uses for equal and same-class positions.
        x.rowsByKC[k + p.cell(r, PosCol::UtClass)].append(r);
    }
}

void TFactCheck::indexWorkers()
{
    Index &x = fIndex;
    const CheckTable &n = fTest.table(Target::NameList);
    // A name list repeats a few combinations of the key's columns over thousands of rows: the key
    // is made once per combination, and the rows of each key are gathered in the order of the
    // list before they are filed under it.
    static constexpr int kKeyColumns[] = {NlCol::PostStaff, NlCol::Basis1,  NlCol::Basis2,  NlCol::Basis3,
                                          NlCol::List12,    NlCol::UtClass, NlCol::TerrCond};
    QHash<KeyColumns, int> groupOf; // combination → its key's group
    QHash<QString, int> groupByKey;
    std::vector<QList<int>> groups;
    for (int w = 1; w <= n.lastDataRow(); ++w) {
        if (!fTest.hasDataInRow(Target::NameList, w))
            continue;
        // Counts every name-list row with data; zero here sends checkFact to checkWithoutWorkers.
        ++x.employeeRows;
        KeyColumns c;
        for (size_t i = 0; i < c.cells.size(); ++i)
            c.cells[i] = n.cell(w, kKeyColumns[i]);
        auto it = groupOf.constFind(c);
        if (it == groupOf.constEnd()) {
            // Two different cell combinations can make one key (bases in another order, or the
            // post in other letter case): both then join one group.
            const QString key = workerKey(n, w);
            auto g = groupByKey.constFind(key);
            if (g == groupByKey.constEnd()) {
                g = groupByKey.insert(key, int(groups.size()));
                groups.emplace_back();
            }
            it = groupOf.insert(std::move(c), g.value());
        }
        // Rows are appended in ascending order, so each group keeps the order of the list.
        groups[size_t(it.value())].append(w);
    }
    x.workers.reserve(groupByKey.size());
    for (auto g = groupByKey.cbegin(); g != groupByKey.cend(); ++g)
        x.workers.insert(g.key(), std::move(groups[size_t(g.value())]));
}

void TFactCheck::checkFact(int row, bool needCalc)
{
    // While write is putting a number into the Fact cell, any check it sets off returns here
    // instead of running again.
    if (fWriting)
        return;
    if (!fTest.hasDataInRow(Target::Positions, row))
        return;
    if (!fIndex.valid)
        buildIndex();
    if (!fTest.context().isOriginal || fIndex.employeeRows == 0) {
        checkWithoutWorkers(row, needCalc);
        return;
    }
    // The position has employees now: the messages about a list without them go.
    const int id = fTest.table(Target::Positions).rowIdOf(row);
    ErrorList &errors = fTest.errorList();
    // Both messages are only raised by checkWithoutWorkers, so they go once the list has
    // employees.
    errors.removeError(kNoFact, Target::Positions, id);
    errors.removeError(kMustMatch, Target::Positions, id);

    if (!fIndex.posOk[size_t(row)])
        return;
    const TPeriod period = *fTest.getActualPosPeriod(row);
    const Duplicates dups = duplicatesOf(row);
    const Worked worked = workedOn(row, period, dups);
    checkCount(row, needCalc, dups, worked.persons);
    checkStaffRates(row, period, worked.rateDays);
}

void TFactCheck::checkWithoutWorkers(int row, bool needCalc)
{
    const CheckTable &g = fTest.table(Target::Positions);
    ErrorList &errors = fTest.errorList();
    const int id = g.rowIdOf(row);
    const QString fact = g.cell(row, PosCol::Fact);
    if (fact.isEmpty())
        errors.addError(QString(), kNoFact, KindTableRow, Target::Positions, row, PosCol::Fact, id);
    else
        errors.removeError(kNoFact, Target::Positions, id);
    const bool positive = fact.toInt() > 0;
    // Example: with a fact of "3" and no name-list rows, a plain check lists the mismatch, while a
    // calculating check writes "0" into the cell instead.
    if (!fact.isEmpty() && fIndex.employeeRows == 0 && positive && !needCalc) {
        errors.addError(ErrorList::rowPrefix(Target::Positions, row), kMustMatch, KindTableRow, Target::Positions, row,
                        PosCol::Fact, id);
    } else {
        errors.removeError(kMustMatch, Target::Positions, id);
        if (!fact.isEmpty() && fIndex.employeeRows == 0 && positive && needCalc)
            write(row, QStringLiteral("0"));
    }
}

TFactCheck::Duplicates TFactCheck::duplicatesOf(int row) const
{
    const CheckTable &g = fTest.table(Target::Positions);
    const QString &K = fIndex.posK[size_t(row)];
    const QString classes = g.cell(row, PosCol::UtClass);
    Duplicates d;
    // A class split is another row of the same key that is later while this row has classes, or
    // earlier and without a class.
    for (int r : fIndex.rowsByK.value(K))
        if (r != row && ((r > row && !classes.isEmpty()) || (r < row && g.cell(r, PosCol::UtClass).isEmpty())))
            d.classSplit = true;
    // Other rows with the same key and class text make a duplicate; the facts of those that have
    // one are summed with this row's. Rows 4 and 9 with facts 2 and 3 give, for row 4, the sum 5
    // and the rows "9","4".
    for (int r : fIndex.rowsByKC.value(K + classes)) {
        if (r == row)
            continue;
        d.duplicate = true;
        if (!g.cell(r, PosCol::Fact).isEmpty()) {
            d.sum += g.cell(r, PosCol::Fact).toLongLong();
            d.rows << QString::number(r);
        }
    }
    const QString fact = g.cell(row, PosCol::Fact);
    if (d.duplicate && !fact.isEmpty()) {
        d.sum += fact.toLongLong();
        d.rows << QString::number(row);
    }
    return d;
}

TFactCheck::Worked TFactCheck::workedOn(int row, const TPeriod &period, const Duplicates &dups) const
{
    const CheckTable &g = fTest.table(Target::Positions);
    const QDate pBeg = period.fBegAsDate(), pEnd = period.fEndAsDate();
    // Each class of the position (trimmed), and no class.
    QStringList cls;
    for (const QString &c : g.cell(row, PosCol::UtClass).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        cls << c.trimmed();
    // The empty class at the end also matches workers whose class cell is empty.
    cls << QString();
    const QString base =
        g.cell(row, PosCol::Proff).toUpper() +
        SortedTriple(g.cell(row, PosCol::Basis1), g.cell(row, PosCol::Basis2), g.cell(row, PosCol::Basis3)) +
        g.cell(row, PosCol::List12);
    const QString terr = g.cell(row, PosCol::TerrCond);
    const CheckTable &n = fTest.table(Target::NameList);
    Worked worked;
    QSet<QString> persons;
    QSet<int> seen;
    for (const QString &c : std::as_const(cls)) {
        for (int w : fIndex.workers.value(base + c + terr)) {
            // A worker matches one class only; an empty class entry repeated must not count twice.
            if (seen.contains(w))
                continue;
            seen.insert(w);
            // With a class split and no duplicate, workers without a class are left to the split
            // row.
            if (!dups.duplicate && dups.classSplit && n.cell(w, NlCol::UtClass).isEmpty())
                continue;
            const QString rateText = n.cell(w, NlCol::Rate);
            const auto rate = NumberText::parse(rateText);
            // An empty or unreadable rate counts as one full rate.
            const qint64 rateTh = rateText.isEmpty() || !rate ? 1000 : thousandths(*rate);
            auto b = parseCheckDate(n.cell(w, NlCol::BegDate));
            auto e = parseCheckDate(n.cell(w, NlCol::EndDate));
            // A worker with either date unreadable is not counted at all.
            if (!b || !e)
                continue;
            // A period that ends before the position begins is no work on it.
            if (pEnd < *b || pBeg > *e)
                continue;
            if (pEnd < *e)
                e = pEnd;
            if (pBeg > *b)
                b = pBeg;
            // Days are counted inclusive after clipping to the position's period: period Jan 1–31
            // and a worker from Jan 10 to Feb 15 at rate 0.5 give 22 × 500 = 11000.
            worked.rateDays += (b->daysTo(*e) + 1) * rateTh;
            // A person is counted once by post, insurance number and full name, however many
            // matching rows they have.
            persons.insert(n.cell(w, NlCol::PostStaff).toUpper() + n.cell(w, NlCol::Snils) + n.cell(w, NlCol::Fam) +
                           n.cell(w, NlCol::Nam) + n.cell(w, NlCol::Ot));
        }
    }
    worked.persons = persons.size();
    return worked;
}

void TFactCheck::checkCount(int row, bool needCalc, const Duplicates &dups, qint64 counted)
{
    const CheckTable &g = fTest.table(Target::Positions);
    ErrorList &errors = fTest.errorList();
    const int id = g.rowIdOf(row);
    const QString fact = g.cell(row, PosCol::Fact);
    const QString rp = ErrorList::rowPrefix(Target::Positions, row);
    if (needCalc) {
        // Calculation replaces the check: the counted number goes into the cell and any mismatch
        // entry is removed.
        write(row, QString::number(counted));
        errors.removeError(kMismatch, Target::Positions, id);
        return;
    }
    if (!dups.duplicate && fact.isEmpty()) {
        // Filed under the mismatch message proper, so it is refreshed or removed together with the
        // mismatch entry.
        errors.setRowError(false, kMismatch, PosCol::Fact, row, Target::Positions, id,
                           rp + QStringLiteral("Не указана фактическая численность"));
        return;
    }
    // For duplicate positions the summed fact of all of them is compared with the people counted
    // for this row.
    const qint64 expected = dups.duplicate ? dups.sum : fact.toLongLong();
    if (expected == counted) {
        errors.removeError(kMismatch, Target::Positions, id);
        return;
    }
    QString prefix = rp + QStringLiteral("Ожидалось ") + QString::number(counted) +
                     QStringLiteral(". Фактическая численность (") + QString::number(expected) +
                     QStringLiteral(" чел.) ") +
                     QStringLiteral("не совпадает с численностью, рассчитанной по поименному списку (") +
                     QString::number(counted) + QStringLiteral(" чел.)");
    if (dups.duplicate) {
        QStringList rows = dups.rows;
        rows.sort(); // as text: "10" before "2"
        prefix += QStringLiteral(" (Рассчитано по одинаковым позициям в строках: ") + rows.join(',') + QLatin1Char(')');
    }
    errors.setRowError(false, kMismatch, PosCol::Fact, row, Target::Positions, id, prefix);
}

void TFactCheck::checkStaffRates(int row, const TPeriod &period, qint64 rateDays)
{
    // Staff rates against the rates worked over the position's days.
    const CheckTable &g = fTest.table(Target::Positions);
    ErrorList &errors = fTest.errorList();
    const int id = g.rowIdOf(row);
    const QString staffText = g.cell(row, PosCol::Staff);
    const auto staff = NumberText::parse(staffText);
    // An empty or unreadable staff number counts as zero rates.
    const qint64 staffTh = staffText.isEmpty() || !staff ? 0 : thousandths(*staff);
    const qint64 days = period.fBegAsDate().daysTo(period.fEndAsDate()) + 1;
    // The warning appears only when the staff rates over the position's days fall short of the
    // rate-days worked.
    if (days <= 0 || days * staffTh >= rateDays) {
        errors.removeError(kStaffRates, Target::Positions, id);
        return;
    }
    // rateDays / days in tenths of a rate, rounded up.
    const qint64 perHundredth = days * 100;
    // Rounded up: 31 days and 46500 rate-days give (46500 + 3099) / 3100 = 15 tenths, shown as
    // "1.5".
    const qint64 tenths = (rateDays + perHundredth - 1) / perHundredth;
    const QString x = tenthsText(tenths);
    // The caption carries the warning mark, so this entry counts as a warning, not an error.
    errors.setRowError(false, kStaffRates, PosCol::Staff, row, Target::Positions, id,
                       ErrorList::rowPrefix(Target::Positions, row) + QStringLiteral("[Предупреждение] ") +
                           QStringLiteral("Ожидалось ") + x +
                           QStringLiteral(". Количество ставок по штатному расписанию (") + staffText +
                           QStringLiteral(" ставки) ") +
                           QStringLiteral("не совпадает с количеством ставок, рассчитанным по поименному списку (") +
                           x + QStringLiteral(" ставки)"));
}

void TFactCheck::write(int row, const QString &count)
{
    CheckTable &g = fTest.table(Target::Positions);
    // An unchanged value is not written, so no edit reaches the table or the writer.
    if (g.cell(row, PosCol::Fact) == count)
        return;
    fWriting = true;
    // A writer set from outside takes the value; otherwise the cell is set directly in the check
    // table.
    if (fWriter)
        fWriter(row, count);
    else
        g.setCell(row, PosCol::Fact, count);
    fWriting = false;
}

} // namespace checks
