/*
 * Puts registration numbers into one form for comparison and checks their stored shape.
 * normalizedRegNum returns a text that is already in form without change, and otherwise folds it
 * one code point at a time after NFKC normalisation. isRegNumForm is both that shortcut and the
 * card's own check, and regNumFormMessage gives the text shown when that check fails.
 */
#include "model/regnum.h"

#include <QList>

namespace {
bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

char32_t foldedCodePoint(char32_t c)
{
    // QChar::digitValue gives a digit's value in any script, so a digit of another script becomes
    // its ASCII digit.
    if (QChar::isDigit(c))
        return U'0' + char32_t(QChar::digitValue(c));
    if (QChar::category(c) == QChar::Punctuation_Dash || c == U'\u2212')
        return U'-';
    return c;
}
} // namespace

QString normalizedRegNum(const QString &text)
{
    const QString trimmed = text.trimmed();
    // The stored numbers and the typed ones are nearly always in the form already.
    if (isRegNumForm(trimmed))
        return trimmed;
    // NFKC runs first so that full-width forms are already plain before the fold; toUcs4 keeps
    // characters outside the basic plane whole.
    const QList<uint> points = trimmed.normalized(QString::NormalizationForm_KC).toUcs4();
    QString out;
    out.reserve(points.size());
    for (uint c : points) {
        const char32_t folded = foldedCodePoint(char32_t(c));
        out += QString::fromUcs4(&folded, 1);
    }
    return out.trimmed().toCaseFolded();
}

bool isRegNumForm(const QString &text)
{
    if (text.size() != 14)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Positions 3 and 7 must be hyphens and the other twelve must be ASCII digits, as in
        // "000-000-065754".
        if (i == 3 || i == 7 ? c != QLatin1Char('-') : !isAsciiDigit(c))
            return false;
    }
    return true;
}

QString regNumFormMessage()
{
    return QStringLiteral("Регистрационный номер организации должен быть в виде XXX-XXX-XXXXXX. (Например, "
                          "000-000-065754)!");
}
