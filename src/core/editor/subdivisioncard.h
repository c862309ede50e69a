#pragma once

#include "editor/checkhook.h"

#include <QString>
#include <QStringList>

#include <array>

class TSubdivision;

// The boxes of the subdivision card ("Общие даные"): their texts and the chosen activity types.
// The editor changes them and runs their checks; the save writes them.
class TSubdivisionCard {
public:
    const QString &text(CardField field) const { return fText[size_t(field)]; }
    void setText(CardField field, const QString &text) { fText[size_t(field)] = text; }
    // The chosen activity types (selActivityType) and their text as the card shows it.
    const QStringList &selActivityType() const { return fSelActivityType; }
    QString activityText() const { return text(CardField::ActivityType); }
    // Chosen in the selector: each type followed by a blank.
    void setSelActivity(const QStringList &types);
    // The list's activity types as the default of a new subdivision (none: both emptied).
    void setDefaultActivity(const QStringList &act, const QString &txt);
    // Every box empty but the activity types (a new subdivision keeps the default).
    void clearKeepingActivity();
    // The boxes of a stored subdivision; a type with a blank is shown in quotes.
    void fill(const TSubdivision &s);
    // An empty date is valid; otherwise a date of the years 1950 to 2080.
    bool dateValid(CardField field) const;

private:
    std::array<QString, size_t(CardField::Count)> fText;
    QStringList fSelActivityType;
};
