#pragma once

#include <QDate>
#include <QString>

#include <optional>

// Date readings of the checks.
namespace checks {

// A table date: DD.MM.YYYY with a year from 1850 to 2100; nothing for an empty text, the empty
// mask or anything else.
std::optional<QDate> parseCheckDate(const QString &text);

// False only when begText and endText are both readable dates B and E and x1 < B or x2 > E.
bool dateInPeriod(const QString &begText, const QString &endText, const QDate &x1, const QDate &x2);

// A card date (seasons, certification): a date with a year from 1950 to 2080.
bool isCardDate(const QString &text);

// A work period in the checks' messages: "с <begin> по <end>", each part only when it is a date.
QString periodWords(const QString &beg, const QString &end);

// The empty insurance-number mask "   -   -      " (or a Qt mask left empty).
bool isEmptySnilsMask(const QString &text);

} // namespace checks
