/*
 * Date readings shared by the checks: a table date must parse and fall in the years 1850 to 2100,
 * and a card date in 1950 to 2080. dateInPeriod and periodWords build on the table reading.
 */
#include "checks/checkdates.h"

#include "app/datetext.h"

namespace checks {

std::optional<QDate> parseCheckDate(const QString &text)
{
    int year = 0;
    auto d = DateText::parse(text, year);
    if (!d)
        return std::nullopt;
    // The year comes from the out parameter of parse, not from the returned date.
    if (year < 1850 || year > 2100)
        return std::nullopt;
    return d;
}

bool dateInPeriod(const QString &begText, const QString &endText, const QDate &x1, const QDate &x2)
{
    const auto b = parseCheckDate(begText);
    const auto e = parseCheckDate(endText);
    // A bound that cannot be read leaves nothing to compare against, so the period counts as kept.
    if (!b || !e)
        return true;
    return !(x1 < *b || x2 > *e);
}

bool isCardDate(const QString &text)
{
    const auto d = DateText::parse(text);
    return d && d->year() >= 1950 && d->year() <= 2080;
}

bool isEmptySnilsMask(const QString &text)
{
    // Blanks removed, "--" is left.
    int hyphens = 0;
    for (QChar c : text) {
        if (c == QLatin1Char(' '))
            continue;
        // Blanks are skipped, any other character fails, and a third hyphen fails at once. For
        // example, "   -   -      " gives true and "---" gives false.
        if (c != QLatin1Char('-') || ++hyphens > 2)
            return false;
    }
    return hyphens == 2;
}

QString periodWords(const QString &beg, const QString &end)
{
    QString s;
    if (parseCheckDate(beg))
        s += QStringLiteral("с ") + beg;
    s += QLatin1Char(' ');
    if (parseCheckDate(end))
        s += QStringLiteral("по ") + end;
    return s;
}

} // namespace checks
