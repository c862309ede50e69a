#pragma once

#include <QString>

// The insurance number (СНИЛС) as the program stores and writes it: "ddd-ddd-ddd dd".

// The number of a text whose digits are eleven and whose other characters are separators (blanks,
// hyphens, dashes, points, any punctuation) in the form "ddd-ddd-ddd dd"; any other text as it is,
// so that the check shows it. Every reader of outside files stores the number through this, so
// that one person written with other separators is found again by the number.
QString CanonicalSnils(const QString &text);

// The text is "ddd-ddd-ddd dd": nine digits in three groups joined by hyphens, a blank and two
// digits, nothing else. The check digits are IsValidSnils.
bool IsSnilsForm(const QString &text);
