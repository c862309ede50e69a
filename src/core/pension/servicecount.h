#pragma once

#include <QDate>
#include <QList>

#include <vector>

// Counting service over spans of days: spans are inclusive, a month counts 30 days and a year 12
// months ("counted days", 360 a year). Every function sorts and sweeps once, so a ledger of a few
// hundred periods costs microseconds whatever the years it covers.
namespace ServiceCount {

struct Span {
    QDate from;        // inclusive
    QDate to;          // inclusive
    double weight = 1; // the multiplier of the counting (1.5: a year counts as a year and a half)
};

// The counted days of a span: its full calendar months as 30 days each plus the days left over.
int countedDays(const QDate &from, const QDate &to);

// The union of spans: sorted, disjoint, a day covered by several spans counted once with the
// largest weight among them; neighbouring spans of one weight are joined.
QList<Span> unite(const QList<Span> &spans);

// The days where the weights (rates) of the covering spans add up to at least `total`, as a
// union of weight 1.
QList<Span> coveredWithTotal(const QList<Span> &spans, double total);

// The spans cut to [from, to]; an invalid bound does not cut.
QList<Span> clip(const QList<Span> &spans, const QDate &from, const QDate &to);

// The days of `spans` that `mask` covers too; both united (sorted and disjoint). The weights
// are those of `spans`.
QList<Span> intersect(const QList<Span> &spans, const QList<Span> &mask);

// The weighted counted days of united spans.
double counted(const QList<Span> &united);

// The first day on which the service counted before it reaches `required` counted days, with
// `already` counted before the spans (required must exceed it); invalid when the spans never
// reach it.
QDate reachDate(const QList<Span> &united, double required, double already = 0);

// United spans with their running sums, for the many questions a person's routes ask about the
// same days: each answer is a binary search instead of a count from the start.
class Tally {
public:
    explicit Tally(QList<Span> united);

    const QList<Span> &spans() const { return fSpans; }
    // The weighted counted days up to `until` (inclusive; invalid: all of them).
    double countedUntil(const QDate &until) const;
    // As reachDate() above.
    QDate reachDate(double required, double already = 0) const;

private:
    QList<Span> fSpans;
    std::vector<double> fBefore; // the counted days before each span, and the total last
};

} // namespace ServiceCount
