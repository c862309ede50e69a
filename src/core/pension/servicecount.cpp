#include "pension/servicecount.h"

#include <algorithm>
#include <cmath>
#include <map>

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

// Sweeps the events, giving each stretch between event days the weight `pick` makes of the
// weights active over it; a stretch whose weight is 0 or below is left out.
template <typename Pick> QList<Span> sweep(const QList<Span> &spans, Pick pick)
{
    const QList<Event> events = eventsOf(spans);
    std::map<double, int> active;
    QList<Span> out;
    for (qsizetype i = 0; i < events.size();) {
        const QDate day = events[i].day;
        for (; i < events.size() && events[i].day == day; ++i) {
            int &n = active[events[i].weight];
            n += events[i].start ? 1 : -1;
            if (n == 0)
                active.erase(events[i].weight);
        }
        if (i == events.size() || active.empty())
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

Day dayOf(const QDate &date)
{
    Day day{};
    date.getDate(&day.y, &day.m, &day.d);
    return day;
}

int daysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && QDate::isLeapYear(y) ? 29 : days[m - 1];
}

// The day `months` whole months after `from`; when the month is too short for the day (31.01
// plus one month), the first day of the next month, so that a month is never counted short.
// Worked out on the parts of the date: this runs for every span of every person of a list.
Day anniversary(const Day &from, int months)
{
    const int index = from.y * 12 + from.m - 1 + months;
    const int y = index / 12, m = index % 12 + 1;
    if (from.d <= daysInMonth(y, m))
        return {y, m, from.d};
    return m == 12 ? Day{y + 1, 1, 1} : Day{y, m + 1, 1};
}

} // namespace

int countedDays(const QDate &from, const QDate &to)
{
    if (!from.isValid() || !to.isValid() || to < from)
        return 0;
    const QDate endDate = to.addDays(1);
    const Day start = dayOf(from), end = dayOf(endDate);
    int months = (end.y - start.y) * 12 + end.m - start.m;
    while (months > 0 && anniversary(start, months) > end)
        --months;
    const Day a = anniversary(start, months);
    return months * 30 + int(QDate(a.y, a.m, a.d).daysTo(endDate));
}

QList<Span> unite(const QList<Span> &spans)
{
    return sweep(spans, [](const std::map<double, int> &active) { return active.rbegin()->first; });
}

QList<Span> coveredWithTotal(const QList<Span> &spans, double total)
{
    return sweep(spans, [total](const std::map<double, int> &active) {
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
    const Day a = anniversary(dayOf(from), n / 30);
    QDate last = QDate(a.y, a.m, a.d).addDays(n % 30 - 1);
    while (countedDays(from, last) < n)
        last = last.addDays(1);
    while (last > from && countedDays(from, last.addDays(-1)) >= n)
        last = last.addDays(-1);
    return last;
}

} // namespace

QDate reachDate(const QList<Span> &united, double required, double already)
{
    double sum = already;
    for (const Span &s : united) {
        const double here = countedDays(s.from, s.to) * s.weight;
        if (sum + here >= required - 1e-9) {
            const int n = std::max(1, int(std::ceil((required - sum) / s.weight - 1e-9)));
            return lastDayFor(s.from, n).addDays(1);
        }
        sum += here;
    }
    return {};
}

} // namespace ServiceCount
