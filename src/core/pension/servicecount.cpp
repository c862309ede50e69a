#include "pension/servicecount.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace ServiceCount {

namespace {

// A weight starts (adding) or stops (removing) counting on a day.
struct Event {
    QDate day;
    double weight;
    bool start;
};

QList<Event> eventsOf(const QList<Span> &spans)
{
    QList<Event> events;
    events.reserve(spans.size() * 2);
    for (const Span &s : spans) {
        if (!s.from.isValid() || !s.to.isValid() || s.to < s.from)
            continue;
        events.append({s.from, s.weight, true});
        events.append({s.to.addDays(1), s.weight, false});
    }
    std::sort(events.begin(), events.end(), [](const Event &a, const Event &b) { return a.day < b.day; });
    return events;
}

void appendJoined(QList<Span> &out, const Span &span)
{
    if (!out.isEmpty() && out.last().weight == span.weight && out.last().to.addDays(1) == span.from)
        out.last().to = span.to;
    else
        out.append(span);
}

// The weights counting over a stretch, each with how many spans give it, by weight: a person
// has a handful of weights, so a small sorted array beats a tree.
using Active = QVarLengthArray<std::pair<double, int>, 4>;

void change(Active &active, double weight, int by)
{
    auto it = std::lower_bound(active.begin(), active.end(), weight,
                               [](const std::pair<double, int> &a, double w) { return a.first < w; });
    if (it == active.end() || it->first != weight)
        it = active.insert(it, {weight, 0});
    it->second += by;
    if (it->second == 0)
        active.erase(it);
}

// Sweeps the events, giving each stretch between event days the weight `pick` makes of the
// weights active over it; a stretch whose weight is 0 or below is left out.
template <typename Pick> QList<Span> sweep(const QList<Span> &spans, Pick pick)
{
    const QList<Event> events = eventsOf(spans);
    Active active;
    QList<Span> out;
    for (qsizetype i = 0; i < events.size();) {
        const QDate day = events[i].day;
        for (; i < events.size() && events[i].day == day; ++i)
            change(active, events[i].weight, events[i].start ? 1 : -1);
        if (i == events.size() || active.isEmpty())
            continue;
        const double weight = pick(active);
        if (weight > 0)
            appendJoined(out, {day, events[i].day.addDays(-1), weight});
    }
    return out;
}

struct Day {
    int y, m, d;
    bool operator>(const Day &o) const { return y != o.y ? y > o.y : m != o.m ? m > o.m : d > o.d; }
};

// Calendar parts from a Julian day and back, by the closed formulas of the Gregorian calendar:
// these run for every span of every person of a list, and the general calendar code of QDate
// costs several times more.
constexpr qint64 kUnixEpoch = 2440588; // the Julian day of 01.01.1970

Day dayOfJulian(qint64 jd)
{
    const qint64 z = jd - kUnixEpoch + 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const int d = int(doy - (153 * mp + 2) / 5 + 1);
    const int m = int(mp < 10 ? mp + 3 : mp - 9);
    return {int(yoe + era * 400) + (m <= 2 ? 1 : 0), m, d};
}

qint64 julianOf(const Day &day)
{
    const qint64 y = day.y - (day.m <= 2 ? 1 : 0);
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (day.m > 2 ? day.m - 3 : day.m + 9) + 2) / 5 + day.d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 + kUnixEpoch;
}

int daysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

// The day `months` whole months after `from`; when the month is too short for the day (31.01
// plus one month), the first day of the next month, so that a month is never counted short.
Day anniversary(const Day &from, int months)
{
    const int index = from.y * 12 + from.m - 1 + months;
    const int y = index / 12, m = index % 12 + 1;
    if (from.d <= daysInMonth(y, m))
        return {y, m, from.d};
    return m == 12 ? Day{y + 1, 1, 1} : Day{y, m + 1, 1};
}

// The counted days from `start` (the Julian day `startJd`) up to the day before `endJd`.
int countedTo(const Day &start, qint64 startJd, qint64 endJd)
{
    if (endJd <= startJd)
        return 0;
    const Day end = dayOfJulian(endJd);
    int months = (end.y - start.y) * 12 + end.m - start.m;
    while (months > 0 && anniversary(start, months) > end)
        --months;
    return months * 30 + int(endJd - julianOf(anniversary(start, months)));
}

} // namespace

int countedDays(const QDate &from, const QDate &to)
{
    if (!from.isValid() || !to.isValid() || to < from)
        return 0;
    const qint64 startJd = from.toJulianDay();
    return countedTo(dayOfJulian(startJd), startJd, to.toJulianDay() + 1);
}

QList<Span> unite(const QList<Span> &spans)
{
    return sweep(spans, [](const Active &active) { return active.last().first; });
}

QList<Span> coveredWithTotal(const QList<Span> &spans, double total)
{
    return sweep(spans, [total](const Active &active) {
        double sum = 0;
        for (const auto &[weight, n] : active)
            sum += weight * n;
        return sum >= total - 1e-9 ? 1.0 : 0.0;
    });
}

QList<Span> clip(const QList<Span> &spans, const QDate &from, const QDate &to)
{
    QList<Span> out;
    for (Span s : spans) {
        if (from.isValid() && s.from < from)
            s.from = from;
        if (to.isValid() && s.to > to)
            s.to = to;
        if (s.from <= s.to)
            out.append(s);
    }
    return out;
}

QList<Span> intersect(const QList<Span> &spans, const QList<Span> &mask)
{
    QList<Span> out;
    qsizetype j = 0;
    for (const Span &s : spans) {
        while (j < mask.size() && mask[j].to < s.from)
            ++j;
        for (qsizetype k = j; k < mask.size() && mask[k].from <= s.to; ++k)
            out.append({std::max(s.from, mask[k].from), std::min(s.to, mask[k].to), s.weight});
    }
    return out;
}

double counted(const QList<Span> &united)
{
    double sum = 0;
    for (const Span &s : united)
        sum += countedDays(s.from, s.to) * s.weight;
    return sum;
}

namespace {

// The first day `last` of a span begun on `from` with countedDays(from, last) >= n.
QDate lastDayFor(const QDate &from, int n)
{
    const qint64 fromJd = from.toJulianDay();
    const Day start = dayOfJulian(fromJd);
    auto countedThrough = [&](qint64 lastJd) { return countedTo(start, fromJd, lastJd + 1); };
    qint64 last = julianOf(anniversary(start, n / 30)) + n % 30 - 1;
    while (countedThrough(last) < n)
        ++last;
    while (last > fromJd && countedThrough(last - 1) >= n)
        --last;
    return QDate::fromJulianDay(last);
}

// The day on which the service of span `s` reaches `required` with `before` counted ahead of it.
QDate reachIn(const Span &s, double required, double before)
{
    const int n = std::max(1, int(std::ceil((required - before) / s.weight - 1e-9)));
    return lastDayFor(s.from, n).addDays(1);
}

} // namespace

QDate reachDate(const QList<Span> &united, double required, double already)
{
    double sum = already;
    for (const Span &s : united) {
        const double here = countedDays(s.from, s.to) * s.weight;
        if (sum + here >= required - 1e-9)
            return reachIn(s, required, sum);
        sum += here;
    }
    return {};
}

Tally::Tally(QList<Span> united) : fSpans(std::move(united))
{
    fBefore.reserve(size_t(fSpans.size()) + 1);
    double sum = 0;
    fBefore.push_back(sum);
    for (const Span &s : std::as_const(fSpans)) {
        sum += countedDays(s.from, s.to) * s.weight;
        fBefore.push_back(sum);
    }
}

double Tally::countedUntil(const QDate &until) const
{
    if (!until.isValid())
        return fBefore.back();
    // The first span that ends after `until` is the one cut.
    const auto it = std::upper_bound(fSpans.cbegin(), fSpans.cend(), until,
                                     [](const QDate &day, const Span &s) { return day < s.to; });
    const qsizetype i = it - fSpans.cbegin();
    double sum = fBefore[size_t(i)];
    if (it != fSpans.cend() && it->from <= until)
        sum += countedDays(it->from, until) * it->weight;
    return sum;
}

QDate Tally::reachDate(double required, double already) const
{
    // The first span after which the sum reaches the requirement; the sums only grow.
    const auto it = std::lower_bound(fBefore.cbegin() + 1, fBefore.cend(), required - already - 1e-9);
    if (it == fBefore.cend())
        return {};
    const size_t i = size_t(it - fBefore.cbegin()) - 1;
    return reachIn(fSpans[qsizetype(i)], required, already + fBefore[i]);
}

} // namespace ServiceCount
