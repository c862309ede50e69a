#include "app/datetext.h"
#include "checks/checkdates.h"
#include "checks/ttest.h"
#include "editor/columns.h"
#include "model/periods.h"

#include <QStringBuilder>

#include <algorithm>
#include <vector>

// Work periods of one employee that share a day. An employee's periods are the rows of his block
// in the name list: his first row and the period rows below it.
namespace checks {

const QString TTest::kOverlapKey = QStringLiteral("\x01periodOverlap");

namespace {

// A period of the block that can be compared: both ends known, the end not before the begin.
struct Span {
    QDate beg, end;
    int row = -1;
    QString key; // profession, list code and bases: equal keys make an overlap an error
};

// The period found to overlap a row: the earlier-starting period with the latest end.
struct Hit {
    int other = -1;
    bool same = false; // same profession, list code and bases
};

// The latest-ending period so far, and the latest-ending one of another key than that one's: a
// period of any key finds among these two the latest-ending period of a key other than its own.
class LatestOfOtherKey {
public:
    const Span *otherThan(const QString &key) const
    {
        if (fFirst && fFirst->key != key)
            return fFirst;
        return fSecond;
    }
    void add(const Span &s)
    {
        if (fFirst && fFirst->key == s.key) {
            if (s.end > fFirst->end)
                fFirst = &s;
        } else if (!fFirst || s.end > fFirst->end) {
            fSecond = fFirst;
            fFirst = &s;
        } else if (!fSecond || s.end > fSecond->end) {
            fSecond = &s;
        }
    }

private:
    const Span *fFirst = nullptr;
    const Span *fSecond = nullptr;
};

// Sorted by begin, every period is compared with the earlier-starting periods through their latest
// end only, once among those of its own key and once among the others. A pair found is reported on
// its lower row (the later in the table) naming the upper one; a row of several pairs shows an
// error (same key) before a warning.
std::vector<Hit> findOverlaps(std::vector<Span> &spans, int first, int last)
{
    std::vector<Hit> hits(size_t(last - first + 1));
    auto record = [&](int a, int b, bool same) {
        Hit &h = hits[size_t(std::max(a, b) - first)];
        if (h.other < 0 || (same && !h.same))
            h = {std::min(a, b), same};
    };
    std::sort(spans.begin(), spans.end(),
              [](const Span &a, const Span &b) { return a.beg != b.beg ? a.beg < b.beg : a.row < b.row; });
    QHash<QString, const Span *> latestOfKey;
    LatestOfOtherKey latest;
    for (const Span &s : spans) {
        const Span *same = latestOfKey.value(s.key);
        if (same && s.beg <= same->end)
            record(s.row, same->row, true);
        if (const Span *other = latest.otherThan(s.key); other && s.beg <= other->end)
            record(s.row, other->row, false);
        if (!same || s.end > same->end)
            latestOfKey.insert(s.key, &s);
        latest.add(s);
    }
    return hits;
}

} // namespace

std::pair<int, int> TTest::employeeBlock(int row) const
{
    const CheckTable &g = *fNames;
    int first = row, last = row;
    while (first > 1 && g.rowTypeOf(first) == 2)
        --first;
    while (last < g.lastDataRow() && g.rowTypeOf(last + 1) == 2)
        ++last;
    return {first, last};
}

std::optional<std::pair<QDate, QDate>> TTest::overlapDates(int row) const
{
    const CheckTable &g = *fNames;
    const auto beg = parseCheckDate(g.cell(row, NlCol::BegDate));
    if (!beg)
        return std::nullopt;
    const QString &endText = g.cell(row, NlCol::EndDate);
    // An open period lasts to the end of the reporting period.
    const auto end = DateText::isEmpty(endText) ? fBoundEnd : parseCheckDate(endText);
    if (!end || *end < *beg)
        return std::nullopt;
    return std::pair{*beg, *end};
}

void TTest::testPeriodOverlaps(int row)
{
    const CheckTable &g = *fNames;
    if (row < 1 || row > g.lastDataRow())
        return;
    const auto [first, last] = employeeBlock(row);
    std::vector<Span> spans;
    if (last > first) {
        spans.reserve(size_t(last - first + 1));
        for (int r = first; r <= last; ++r) {
            const auto dates = overlapDates(r);
            if (!dates || !hasDataInRow(Target::NameList, r))
                continue;
            spans.push_back({dates->first, dates->second, r,
                             g.cell(r, NlCol::PostStaff).trimmed().toCaseFolded() % QChar(0x1f) %
                                 g.cell(r, NlCol::List12).trimmed().toCaseFolded() % QChar(0x1f) %
                                 SortedTriple(g.cell(r, NlCol::Basis1).trimmed(), g.cell(r, NlCol::Basis2).trimmed(),
                                              g.cell(r, NlCol::Basis3).trimmed())
                                     .toCaseFolded()});
        }
    }
    const std::vector<Hit> hits = spans.size() > 1 ? findOverlaps(spans, first, last) : std::vector<Hit>();
    for (int r = first; r <= last; ++r) {
        const Hit h = hits.empty() ? Hit() : hits[size_t(r - first)];
        const int id = g.rowIdOf(r);
        if (h.other < 0) {
            fErrors.removeError(kOverlapKey, Target::NameList, id);
            continue;
        }
        const QString &endText = g.cell(r, NlCol::EndDate);
        const QString message =
            (h.same ? QString() : QStringLiteral("[Предупреждение] ")) % QStringLiteral("Период работы ") %
            g.cell(r, NlCol::BegDate) % QLatin1Char('-') %
            (DateText::isEmpty(endText) ? fCtx.boundPeriod.fEnd : endText) %
            QStringLiteral(" пересекается с периодом в строке ") % QString::number(h.other) %
            (h.same ? QString() : QStringLiteral(" (другие профессия, код по спискам или основания льготы)"));
        const QString prefix = ErrorList::rowPrefix(Target::NameList, r);
        const int i =
            fErrors.addError(prefix, message, KindTableRow, Target::NameList, r, NlCol::BegDate, id, kOverlapKey);
        fErrors.setCaption(i, prefix + message);
    }
}

void TTest::testAllPeriodOverlaps()
{
    if (!fCtx.checkBeforeSave)
        return;
    for (int r = 1; r <= fNames->lastDataRow(); r = employeeBlock(r).second + 1)
        testPeriodOverlaps(r);
}

void TTest::periodOverlapsAfter(int row)
{
    if (!fCtx.checkBeforeSave)
        return;
    // The full check goes through every row: each employee once, at his last row.
    const CheckTable &g = *fNames;
    if (fPass && row < g.lastDataRow() && g.rowTypeOf(row + 1) == 2)
        return;
    testPeriodOverlaps(row);
}

} // namespace checks
