#pragma once

#include <QString>

// The registration number of an organisation as the program stores and compares it:
// "ddd-ddd-dddddd".

// The one form under which two numbers are the same organisation: blanks around it dropped, the
// compatibility forms of characters folded (full-width digits and hyphens among them), a decimal
// digit of any script as its ASCII digit, any dash or minus sign as a hyphen, letters without case.
// A number typed in full-width digits becomes the same text as the one typed in plain ones.
QString normalizedRegNum(const QString &text);

// The text is "ddd-ddd-dddddd": ASCII digits in groups of three, three and six joined by hyphens,
// nothing else.
bool isRegNumForm(const QString &text);

// What a number not in that form is told: the card's own words.
QString regNumFormMessage();
