#include "model/periods.h"

#include "app/datetext.h"

#include <algorithm>
#include <array>

int PeriodCodeByIndex(int index)
{
    switch (index) {
    case 0: return 3;
    case 1: return 6;
    case 2: return 9;
    case 3: return 12;
    default: return -1;
    }
}

namespace {
// A stored code that is none of the known ones (only very old databases hold one) is read as a
// whole year; -1 keeps its own meaning in each rule.
int knownCode(int code)
{
    if (code == 3 || code == 6 || code == 9 || code == 12 || code == -1)
        return code;
    return 12;
}

QString two(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

std::optional<int> wholeYear(const QString &year)
{
    bool ok = false;
    const int y = year.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return y;
}

int lastDay(int code)
{
    return (code == 6 || code == 9) ? 30 : 31;
}
} // namespace

TPeriod ListPeriodRange(const QString &year, int code, bool progressive)
{
    code = knownCode(code);
    const QString y = year.trimmed();
    int begMonth = 1;
    if (!progressive && code != -1) {
        // First month of the period's last quarter. The year 2010 counts half-years for the
        // quarters after the first; its first quarter is simply January to March.
        if (y == QLatin1String("2010"))
            begMonth = code == 3 ? 1 : code - 5;
        else
            begMonth = code - 2;
    }
    const int endMonth = code == -1 ? 12 : code;
    const QString b = QStringLiteral("01.") + two(begMonth) + QLatin1Char('.') + y;
    const QString e = two(code == -1 ? 31 : lastDay(code)) + QLatin1Char('.') + two(endMonth) + QLatin1Char('.') + y;
    // Both texts go through the date module so an impossible year yields empty dates, not garbage.
    return TPeriod(DateText::isValid(b) ? b : QString(), DateText::isValid(e) ? e : QString());
}

std::optional<TPeriod> ReportingPeriodRange(const QString &year, int code, bool progressive)
{
    const auto y = wholeYear(year);
    if (!y)
        return std::nullopt;
    code = knownCode(code);
    if (code == -1)
        code = 12;
    int begMonth = 1;
    if (!progressive) {
        if (*y != 2010) {
            if (code == 6)
                begMonth = 4;
            else if (code == 9)
                begMonth = 7;
            else if (code == 12)
                begMonth = 10;
        } else if (code == 12) {
            begMonth = 7;
        }
    }
    const QDate b(*y, begMonth, 1);
    const QDate e(*y, code, lastDay(code));
    if (!b.isValid() || !e.isValid())
        return std::nullopt;
    return TPeriod(b, e);
}

QString ReportingPeriodCaption(const QString &year, int code, bool progressive)
{
    QString s = QStringLiteral("Сведения за период с ");
    const auto r = ReportingPeriodRange(year, code, progressive);
    if (!r || r->fBeg.isEmpty())
        return s + QStringLiteral("_____");
    s += r->fBeg;
    if (!r->fEnd.isEmpty())
        s += QStringLiteral(" по ") + r->fEnd;
    return s;
}

QString PeriodName(int code)
{
    switch (code) {
    case 3: return QStringLiteral("I квартал");
    case 6: return QStringLiteral("полугодие");
    case 9: return QStringLiteral("9 месяцев");
    default: return QStringLiteral("год");
    }
}

TPeriod CutPeriodToReporting(const TPeriod &W, const TPeriod &R, bool lastPeriod)
{
    TPeriod result;
    const QDate wBeg = W.fBegAsDate(), wEnd = W.fEndAsDate();
    const QDate rBeg = R.fBegAsDate(), rEnd = R.fEndAsDate();

    if (rBeg <= wEnd && rEnd >= wEnd)
        result.fEnd = W.fEnd;

    bool continuing = false;
    if (lastPeriod) {
        const int y = wEnd.year();
        for (const QDate &q : {QDate(y, 3, 31), QDate(y, 6, 30), QDate(y, 9, 30), QDate(y, 12, 31)})
            if (wEnd == q)
                continuing = true;
        if (continuing)
            result.fEnd = R.fEnd;
    }

    if (rBeg > wBeg) {
        if (continuing)
            result.fBeg = R.fBeg;
    } else if (rEnd >= wBeg) {
        result.fBeg = W.fBeg;
    } else if (continuing) {
        result.fBeg = R.fBeg;
    }
    return result;
}

namespace {
QString quotedItem(const QString &s)
{
    if (s.contains(QLatin1Char(' ')) || s.contains(QLatin1Char(',')) || s.contains(QLatin1Char('"'))) {
        QString q = s;
        q.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        return QLatin1Char('"') + q + QLatin1Char('"');
    }
    return s;
}
} // namespace

QString SortedTriple(const QString &a, const QString &b, const QString &c)
{
    std::array<const QString *, 3> l{&a, &b, &c};
    // Texts that differ only in letter case are put in a fixed order too, so the result does not
    // depend on the order of the arguments.
    std::sort(l.begin(), l.end(), [](const QString *x, const QString *y) {
        const int c = x->compare(*y, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : *x < *y;
    });
    // Built in one piece: the checks make this for every row.
    QString out;
    out.reserve(a.size() + b.size() + c.size() + 2);
    out += quotedItem(*l[0]);
    out += QLatin1Char(',');
    out += quotedItem(*l[1]);
    out += QLatin1Char(',');
    out += quotedItem(*l[2]);
    return out;
}

bool IsValidSnils(const QString &num)
{
    // Read in place: every row every reader takes is asked about.
    char16_t digits[11];
    qsizetype count = 0;
    if (num.contains(QLatin1Char('-'))) {
        // positions 1-3, 5-7, 9-11, 13-14 of "NNN-NNN-NNN NN"
        for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13})
            if (i < num.size())
                digits[count++] = num[i].unicode();
    } else {
        // Exactly eleven: a longer text is no insurance number, whatever its first eleven digits say.
        if (num.size() != 11)
            return false;
        for (const QChar c : num)
            digits[count++] = c.unicode();
    }
    if (count != 11)
        return false;
    for (const char16_t d : digits)
        if (d < '0' || d > '9')
            return false;
    int s = 0;
    for (int i = 0; i < 9; ++i)
        s += (9 - i) * (digits[i] - '0');
    int r = s % 101;
    if (r == 100)
        r = 0;
    return (digits[9] - '0') * 10 + (digits[10] - '0') == r;
}
