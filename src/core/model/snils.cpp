/*
 * Brings a number into the form "ddd-ddd-ddd dd". CanonicalSnils rebuilds text that holds exactly
 * eleven ASCII digits separated only by blanks or punctuation. Any other text comes back
 * unchanged. IsSnilsForm checks the form and also serves as the shortcut for text already in it.
 */
#include "model/snils.h"

namespace {
bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
} // namespace

QString CanonicalSnils(const QString &text)
{
    // Most numbers already stand in the file form: handed back as they are, nothing built.
    if (IsSnilsForm(text))
        return text;
    char16_t digits[11];
    qsizetype count = 0;
    for (QChar c : text) {
        if (isAsciiDigit(c)) {
            // A twelfth digit ends the scan at once, which also keeps writes within the eleven
            // slots of digits.
            if (count == 11)
                return text;
            digits[count++] = c.unicode();
        } else if (!c.isSpace() && !c.isPunct()) {
            return text;
        }
    }
    if (count != 11)
        return text;
    const QStringView d(digits, 11);
    QString out;
    out.reserve(14);
    out += d.first(3);
    out += QLatin1Char('-');
    out += d.sliced(3, 3);
    out += QLatin1Char('-');
    out += d.sliced(6, 3);
    out += QLatin1Char(' ');
    out += d.sliced(9, 2);
    return out;
}

bool IsSnilsForm(const QString &text)
{
    if (text.size() != 14)
        return false;
    for (qsizetype i = 0; i < 14; ++i) {
        const QChar c = text[i];
        // Positions 3 and 7 must be hyphens, position 11 a blank, and every other position an
        // ASCII digit.
        const bool ok = i == 3 || i == 7 ? c == QLatin1Char('-') : i == 11 ? c == QLatin1Char(' ') : isAsciiDigit(c);
        if (!ok)
            return false;
    }
    return true;
}
