#include "model/snils.h"

namespace {
bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
} // namespace

QString CanonicalSnils(const QString &text)
{
    QString digits;
    digits.reserve(11);
    for (QChar c : text) {
        if (isAsciiDigit(c)) {
            if (digits.size() == 11)
                return text;
            digits += c;
        } else if (!c.isSpace() && !c.isPunct()) {
            return text;
        }
    }
    if (digits.size() != 11)
        return text;
    QString out;
    out.reserve(14);
    out += QStringView(digits).first(3);
    out += QLatin1Char('-');
    out += QStringView(digits).sliced(3, 3);
    out += QLatin1Char('-');
    out += QStringView(digits).sliced(6, 3);
    out += QLatin1Char(' ');
    out += QStringView(digits).sliced(9, 2);
    // The same text is handed back shared, not copied.
    return out == text ? text : out;
}

bool IsSnilsForm(const QString &text)
{
    if (text.size() != 14)
        return false;
    for (qsizetype i = 0; i < 14; ++i) {
        const QChar c = text[i];
        const bool ok = i == 3 || i == 7 ? c == QLatin1Char('-') : i == 11 ? c == QLatin1Char(' ') : isAsciiDigit(c);
        if (!ok)
            return false;
    }
    return true;
}
