#pragma once

#include <QDate>
#include <QString>

#include <optional>

// The one place where date texts are read and written. Dates are DD.MM.YYYY everywhere;
// the empty masked field "  .  .    " and an empty Qt mask text ("..") both mean "no date".
namespace DateText {

inline const QString kEmptyMask = QStringLiteral("  .  .    ");

// True for an empty text, the empty date mask and the text a Qt input mask leaves when empty.
bool isEmpty(const QString &text);

// The empty mask (in any of its forms) becomes the empty string; anything else stays as it is.
QString normalize(const QString &text);

// Parses DD.MM.YYYY (a one-digit day or month is accepted); nothing for an empty text or no date.
std::optional<QDate> parse(const QString &text);
// The same, giving the year read as well (as the date's year() would, without working it out).
std::optional<QDate> parse(const QString &text, int &year);

bool isValid(const QString &text);

// DD.MM.YYYY with leading zeros; empty for an invalid date.
QString format(const QDate &date);

// The zero date of the rules: 30.12.1899, which empty begins and ends stand for.
QDate zeroDate();

} // namespace DateText

// Fixed number texts: decimal point ".", whatever the locale.
namespace NumberText {
std::optional<double> parse(const QString &text);
QString format(double value);
} // namespace NumberText
