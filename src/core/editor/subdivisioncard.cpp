/*
 * Keeps the card's box texts and its chosen activity types in step. fill copies a stored
 * TSubdivision into every box. setSelActivity and setDefaultActivity write both the type list and
 * the text that shows it. clearKeepingActivity empties every box but puts the activity text back.
 * dateValid reads a box back and accepts it when empty or when it parses to a year from 1950 to
 * 2080.
 */
#include "editor/subdivisioncard.h"

#include "app/datetext.h"
#include "model/records.h"

void TSubdivisionCard::setSelActivity(const QStringList &types)
{
    fSelActivityType = types;
    QString shown;
    // Each type is followed by a blank and nothing is quoted, so ["A", "B"] is shown as "A B "
    // with a trailing blank, unlike the quoted, blank-joined text that fill builds.
    for (const QString &t : types)
        shown += t + QLatin1Char(' ');
    setText(CardField::ActivityType, shown);
}

void TSubdivisionCard::setDefaultActivity(const QStringList &act, const QString &txt)
{
    if (!act.isEmpty()) {
        fSelActivityType = act;
        setText(CardField::ActivityType, txt);
    } else {
        fSelActivityType.clear();
        setText(CardField::ActivityType, QString());
    }
}

void TSubdivisionCard::clearKeepingActivity()
{
    // Read before the loop, because the loop also empties the ActivityType box; fSelActivityType
    // is not touched here.
    const QString activity = text(CardField::ActivityType);
    for (auto &f : fText)
        f.clear();
    setText(CardField::ActivityType, activity);
}

void TSubdivisionCard::fill(const TSubdivision &s)
{
    setText(CardField::Num, s.num);
    setText(CardField::Name, s.name);
    setText(CardField::Nav1Beg, s.getNavBeg(1));
    setText(CardField::Nav1End, s.getNavEnd(1));
    setText(CardField::Nav2Beg, s.getNavBeg(2));
    setText(CardField::Nav2End, s.getNavEnd(2));
    setText(CardField::Ot1Beg, s.getOtBeg(1));
    setText(CardField::Ot1End, s.getOtEnd(1));
    setText(CardField::Ot2Beg, s.getOtBeg(2));
    setText(CardField::Ot2End, s.getOtEnd(2));
    setText(CardField::Address, s.address);
    setText(CardField::Discription, s.discript);
    setText(CardField::Attest, s.attDate);
    setText(CardField::SpecialAssessment, s.specDate);
    setText(CardField::MName, s.manufName);
    setText(CardField::MDiscription, s.manufDiscr);
    setText(CardField::SectionName, s.sectName);
    setText(CardField::SectionDiscription, s.sectDiscr);
    fSelActivityType = s.actTypes;
    QStringList shown;
    // A type that contains a blank is wrapped in double quotes, so ["a b", "c"] is shown as "a b"
    // in quotes, a blank, then c.
    for (const QString &t : s.actTypes)
        shown << (t.contains(QLatin1Char(' ')) ? QLatin1Char('"') + t + QLatin1Char('"') : t);
    setText(CardField::ActivityType, shown.join(QLatin1Char(' ')));
}

bool TSubdivisionCard::dateValid(CardField field) const
{
    const QString &t = text(field);
    if (DateText::isEmpty(t))
        return true;
    const auto d = DateText::parse(t);
    // Text that does not parse gives an empty result and so false; both year bounds are inclusive.
    return d && d->year() >= 1950 && d->year() <= 2080;
}
