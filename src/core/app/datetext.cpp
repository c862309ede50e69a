#include "app/datetext.h"

#include <charconv>

#include <QLocale>

namespace DateText {

namespace {
// The blanks a date text may have around it.
bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\n' || u == u'\v' || u == u'\f' || u == u'\r';
}
} // namespace

bool isEmpty(const QString &text)
{
    // Blanks removed, nothing or ".." is left. Read without a copy: the checks ask for every cell.
    int dots = 0;
    for (QChar c : text) {
        if (c == QLatin1Char(' '))
            continue;
        if (c != QLatin1Char('.') || ++dots > 2)
            return false;
    }
    return dots == 0 || dots == 2;
}

QString normalize(const QString &text)
{
    return isEmpty(text) ? QString() : text;
}

std::optional<QDate> parse(const QString &text)
{
    int year = 0;
    return parse(text, year);
}

std::optional<QDate> parse(const QString &text, int &year)
{
    // D.M.YYYY or DD.MM.YYYY with blanks around: read by hand, as this runs for every date cell of
    // every check.
    qsizetype i = 0, n = text.size();
    while (i < n && isBlank(text[i]))
        ++i;
    while (n > i && isBlank(text[n - 1]))
        --n;
    auto number = [&](int minDigits, int maxDigits, int &value) {
        int digits = 0;
        value = 0;
        while (i < n && digits < maxDigits && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9')) {
            value = value * 10 + (text[i].unicode() - u'0');
            ++i;
            ++digits;
        }
        return digits >= minDigits;
    };
    auto dot = [&] {
        if (i < n && text[i] == QLatin1Char('.')) {
            ++i;
            return true;
        }
        return false;
    };
    int d = 0, m = 0, y = 0;
    if (!number(1, 2, d) || !dot() || !number(1, 2, m) || !dot() || !number(4, 4, y) || i != n)
        return std::nullopt;
    const QDate date(y, m, d);
    if (!date.isValid())
        return std::nullopt;
    year = y;
    return date;
}

bool isValid(const QString &text)
{
    return parse(text).has_value();
}

QString format(const QDate &date)
{
    if (!date.isValid())
        return {};
    int y = 0, m = 0, d = 0;
    date.getDate(&y, &m, &d);
    if (y < 0 || y > 9999)
        return date.toString(QStringLiteral("dd.MM.yyyy"));
    // Written digit by digit: lists of tens of thousands of rows format their dates one by one,
    // and the locale machinery behind QDate::toString costs microseconds a date.
    const QChar text[10] = {QChar(u'0' + d / 10), QChar(u'0' + d % 10), QChar(u'.'), QChar(u'0' + m / 10),
                            QChar(u'0' + m % 10), QChar(u'.'), QChar(u'0' + y / 1000), QChar(u'0' + y / 100 % 10),
                            QChar(u'0' + y / 10 % 10), QChar(u'0' + y % 10)};
    return QString(text, 10);
}

QDate zeroDate()
{
    return QDate(1899, 12, 30);
}

} // namespace DateText

namespace NumberText {

std::optional<double> parse(const QString &text)
{
    // The usual cell, a plain decimal such as "0.5" or "-12" of a few digits, is read by hand; the
    // value is the same, both readings round correctly. Anything else goes through the locale.
    {
        const qsizetype n = text.size();
        char plain[24];
        bool ok = n > 0 && n < qsizetype(sizeof plain);
        qsizetype i = 0, digits = 0, point = -1;
        if (ok && text[0] == QLatin1Char('-'))
            ++i;
        const qsizetype first = i;
        for (; ok && i < n; ++i) {
            const char16_t c = text[i].unicode();
            if (c >= u'0' && c <= u'9') {
                ++digits;
            } else if (c == u'.' && point < 0 && i > first) {
                point = i;
            } else {
                ok = false;
            }
            plain[i] = char(c);
        }
        // No leading zero before another digit, a digit after the point, at most 15 digits.
        ok = ok && digits > 0 && digits <= 15 && point != n - 1 &&
             !(text[first] == QLatin1Char('0') && first + 1 < n && text[first + 1] != QLatin1Char('.'));
        if (ok) {
            double v = 0;
            const auto r = std::from_chars(plain, plain + n, v);
            if (r.ec == std::errc() && r.ptr == plain + n)
                return v;
        }
    }
    // No group separators: "1,000" is a typo of a decimal comma here, not a thousand. One locale
    // for every call: the checks and the save read a number from every cell.
    static const QLocale c = [] {
        QLocale l = QLocale::c();
        l.setNumberOptions(QLocale::RejectGroupSeparator);
        return l;
    }();
    bool ok = false;
    const double v = c.toDouble(text.trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    return v;
}

QString format(double value)
{
    return QLocale::c().toString(value, 'g', 15);
}

} // namespace NumberText
