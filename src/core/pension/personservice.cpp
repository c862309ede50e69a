/*
 * Connects the person window to the ledger and the right computation. load builds a person's
 * ledger with continued periods and splits it into recorded and continuing periods; it takes the
 * earlier periods straight from the store so they can be edited. save writes the card and earlier
 * periods back. countedPeriods and compute rebuild a period list from a record and run
 * computeRight with the standard rules. computeForList does the same for a whole list, straight
 * from the ledgers.
 */
#include "pension/personservice.h"

#include "pension/pensionrules.h"
#include "pension/personimport.h"
#include "pension/personledger.h"

namespace PersonService {

namespace {

// Reverses what the ledger does to the card. The sex text is stored only when typed, so a sex
// derived from the patronymic is not saved. The insurance values are stored only when present.
PersonStore::Card storedCard(const Pension::PersonCard &c)
{
    PersonStore::Card s;
    s.snils = c.snils;
    s.sex = c.sexTyped ? Pension::sexText(c.sex) : QString();
    s.sexTyped = c.sexTyped;
    s.hasInsurance = c.insurance.has_value();
    if (c.insurance) {
        s.insYears = c.insurance->years;
        s.insMonths = c.insurance->months;
        s.insDays = c.insurance->days;
        s.insAsOf = c.insuranceAsOf;
    }
    s.twoChildren = c.twoChildren;
    return s;
}

} // namespace

PersonRecord load(const QString &num)
{
    // Forecast is always on here so the continuing periods exist; compute decides later whether to
    // count them.
    const Pension::PersonLedger l = Pension::personLedger(num, true);
    PersonRecord r;
    r.card = l.card;
    r.query = l.query;
    r.inLists = l.inLists;
    r.dismissed = l.dismissed;
    r.warnings = l.warnings;
    // Typed periods are skipped: they are the earlier periods, reloaded below in their stored form
    // so the window edits those rather than ledger copies.
    for (const Pension::LedgerPeriod &p : l.periods) {
        if (p.forecast)
            r.continuing << p;
        else if (!p.typed)
            r.recorded << p;
    }
    r.earlier = PersonStore::loadPeriods(num);
    return r;
}

void save(const PersonRecord &record)
{
    PersonStore::savePerson(storedCard(record.card), record.earlier);
}

QList<Pension::LedgerPeriod> countedPeriods(const PersonRecord &record, bool forecast)
{
    // Recorded and earlier periods are sorted together by start, and the sort is stable, so
    // recorded ones stay first when starts are equal. Continuing periods are appended after the
    // sort so they stay last, as in the ledger.
    QList<Pension::LedgerPeriod> all = record.recorded;
    for (const PersonStore::EarlierPeriod &p : record.earlier)
        all << Pension::ledgerPeriod(p);
    std::stable_sort(all.begin(), all.end(),
                     [](const Pension::LedgerPeriod &a, const Pension::LedgerPeriod &b) { return a.from < b.from; });
    if (forecast)
        all += record.continuing;
    return all;
}

Pension::Result compute(const PersonRecord &record, bool forecast)
{
    Pension::Query q = record.query;
    // With no continuing periods, as for a person marked dismissed, there is no forecast even when
    // one is asked for.
    q.forecast = forecast && !record.continuing.isEmpty();
    Pension::Result r =
        Pension::computeRight(Pension::Rules::standard(), record.card, countedPeriods(record, forecast), q);
    // The ledger's warnings come before those of the computation.
    r.warnings = record.warnings + r.warnings;
    return r;
}

Imported importFiles(const QString &num, const QStringList &files)
{
    const Pension::PersonFiles read = Pension::readPersonFiles(num, files);
    Imported got;
    got.messages = read.messages;
    // Periods are handed over only when the read as a whole succeeded; the messages always are.
    if (read.ok())
        got.periods = read.periods;
    return got;
}

QHash<QString, Pension::Result> computeForList(int listId, bool forecast, const QSqlDatabase &db)
{
    const Pension::Rules &rules = Pension::Rules::standard();
    QHash<QString, Pension::Result> results;
    Pension::forEachListLedger(
        listId, forecast,
        [&](const Pension::PersonLedger &l) {
            // A ledger without a number has no key in the result and is skipped.
            if (l.card.snils.isEmpty())
                return;
            // A row of the list shows the dates and the flags; the steps are the person window's.
            Pension::Query q = l.query;
            q.explain = false;
            results.insert(l.card.snils, Pension::computeRight(rules, l.card, l.periods, q));
        },
        db);
    return results;
}

} // namespace PersonService
