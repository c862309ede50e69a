#pragma once

#include "model/records.h"

#include <optional>

// Reporting period helpers.

// 0 → 3, 1 → 6, 2 → 9, 3 → 12, anything else → -1.
int PeriodCodeByIndex(int index);

// The reporting period range used for captions, the editor and the carry-over. Nothing when the
// year text is not a whole number. Code -1 counts as 12.
std::optional<TPeriod> ReportingPeriodRange(const QString &year, int code, bool progressive);

// "Сведения за период с " + begin (or "_____") + " по " + end.
QString ReportingPeriodCaption(const QString &year, int code, bool progressive);

// The list's own rule (TTheList::getPeriod).
TPeriod ListPeriodRange(const QString &year, int code, bool progressive);

// "I квартал", "полугодие", "9 месяцев" or "год".
QString PeriodName(int code);

// The dates a work period keeps when its list moves to the reporting period R.
TPeriod CutPeriodToReporting(const TPeriod &W, const TPeriod &R, bool lastPeriod);

// The three texts sorted ignoring case and joined with "," (texts with a blank, comma or quote in
// double quotes); compares sets of up to three basis codes regardless of order.
QString SortedTriple(const QString &a, const QString &b, const QString &c);

// Check digits of an insurance number "NNN-NNN-NNN NN" (or eleven digits without separators).
bool IsValidSnils(const QString &num);
