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

// The day `months` whole months after `from`; when the month is too short for the day (31.01
// plus one month), the first day of the next month, so that a month is never counted short.
QDate anniversary(const QDate &from, int months)
{
    const QDate d = from.addMonths(months);
    return d.day() == from.day() ? d : d.addDays(1);
}

} // namespace

int countedDays(const QDate &from, const QDate &to)
{
    if (!from.isValid() || !to.isValid() || to < from)
        return 0;
    const QDate end = to.addDays(1);
    int months = (end.year() - from.year()) * 12 + end.month() - from.month();
    while (months > 0 && anniversary(from, months) > end)
        --months;
    return months * 30 + int(anniversary(from, months).daysTo(end));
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
    QDate last = anniversary(from, n / 30).addDays(n % 30 - 1);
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
