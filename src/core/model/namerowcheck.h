#pragma once

#include "model/empldata.h"

#include <QString>

// The one check the readers of name-list rows make (the text file, a spreadsheet; the fund's files
// the characters) before a row may be loaded: what it finds would be stored as garbage, or would not
// come back from the list file as it was typed.
//   - the insurance number: given, of the form "ddd-ddd-ddd dd", with the right check digits;
//   - the surname, name, patronymic and the number: only characters the list file holds, on one line;
//   - every other cell: no control character (NUL among them), no tab or line end except in the
//     comment, which may run over several lines.
// The first fault found, as "поле «Фамилия»: Управляющий символ с кодом U+0007 …"; empty for a
// sound row. The caller names the row.
QString nameRowProblem(const TEmplData &row);

// The characters alone, for the fund's files: their persons come with numbers the fund has checked,
// and one without a number is shown for the user to place, not refused.
QString nameRowCharacterProblem(const TEmplData &row);

// The check of one more one-line value of a row that the found row does not carry (the subdivision
// number and section of the text file): the same words, empty when sound.
QString lineValueProblem(const QString &field, const QString &value);
