/*
 * Gathers each person's work periods from the stored lists and the user's earlier periods into a
 * PersonLedger, either for one number (personLedger) or for every employee of one list
 * (forEachListLedger). Both entry points load the rows once and hand them to an Assembler, which
 * indexes period rows by employee. They then call assemble once per person, with that person's
 * employee rows. assemble fills the card, adds every dated period and warns on undated ones, sorts
 * by start, then lets setLatest fix the data end, the dismissal flag and, when asked, the
 * open-ended continued periods. The row data must outlive the Assembler, which keeps pointers into
 * it.
 */
#include "pension/personledger.h"

#include "app/datetext.h"
#include "db/ledgerqueries.h"
#include "model/periods.h"
#include "model/snils.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <tuple>

namespace Pension {

using LedgerQueries::EmployeeRow;
using LedgerQueries::PeriodRow;
using LedgerQueries::Rows;

namespace {

// Lists in time order: by year, then reporting period, then key.
bool laterThan(const EmployeeRow &a, const EmployeeRow &b)
{
    // std::tie compares lexicographically and > gives descending order, so a stable sort with this
    // puts the latest list first. For example, (Y, 2, 7) comes before (Y, 1, 9), and rows equal in
    // all three keys keep their order.
    return std::tie(a.year, a.period, a.listId) > std::tie(b.year, b.period, b.listId);
}

QString periodText(const QString &fromText, const QString &toText)
{
    // An empty date text is shown as a placeholder, so the warning still shows which end was
    // missing.
    return QStringLiteral("Период работы с %1 по %2")
        .arg(fromText.isEmpty() ? QStringLiteral("(не указано)") : fromText,
             toText.isEmpty() ? QStringLiteral("(не указано)") : toText);
}

void fillCard(PersonCard &card, const QList<const EmployeeRow *> &rows, const PersonStore::Card &stored)
{
    // rows are latest first: the names of the latest list, the latest birth date written.
    if (!rows.isEmpty()) {
        card.fam = rows.first()->fam;
        card.nam = rows.first()->nam;
        card.ot = rows.first()->ot;
    }
    // The first row in latest-first order whose birth date parses wins. Rows with an empty or
    // unparsable date are passed over, and if none parses the card keeps the date it already had.
    for (const EmployeeRow *r : rows)
        if (const auto d = DateText::parse(r->birthDate)) {
            card.birthDate = *d;
            break;
        }
    // A stored sex counts as typed only when the stored flag is set and its text maps to a known
    // sex. Otherwise the sex is derived from the patronymic just taken from the latest list.
    card.sexTyped = stored.sexTyped && sexFromText(stored.sex) != Sex::Unknown;
    card.sex = card.sexTyped ? sexFromText(stored.sex) : sexFromPatronymic(card.ot);
    // Insurance service and its as-of date are taken only when stored; otherwise the card keeps
    // the values it already had.
    if (stored.hasInsurance) {
        card.insurance = Ymd{stored.insYears, stored.insMonths, stored.insDays};
        card.insuranceAsOf = stored.insAsOf;
    }
    card.twoChildren = stored.twoChildren;
}

// Builds the ledgers of the persons of one read: the periods by employee and one source text per
// subdivision.
class Assembler {
public:
    // Indexes every period row by employee id once per read, so each assemble call looks up a
    // person's rows instead of scanning. The stored pointers point into rows.periods, which must
    // outlive this object.
    explicit Assembler(const Rows &rows)
    {
        for (const PeriodRow &p : rows.periods)
            fPeriodsOf[p.emplId] << &p;
    }

    // rows is taken by value, so the latest-first sort stays local to this call. The order of
    // steps matters. fillCard needs the sorted rows. The stable sort by start keeps recorded
    // periods ahead of earlier ones that start on the same day. setLatest runs after that sort, so
    // the forecast periods it appends stay last.
    PersonLedger assemble(const QString &snils, QList<const EmployeeRow *> rows, const PersonStore::Card &stored,
                          const QList<PersonStore::EarlierPeriod> &earlier, bool forecast)
    {
        std::stable_sort(rows.begin(), rows.end(),
                         [](const EmployeeRow *a, const EmployeeRow *b) { return laterThan(*a, *b); });
        PersonLedger l;
        l.card.snils = snils;
        fillCard(l.card, rows, stored);
        l.inLists = !rows.isEmpty();
        for (const EmployeeRow *r : rows)
            addRecorded(l, *r);
        for (const PersonStore::EarlierPeriod &p : earlier)
            addChecked(l, ledgerPeriod(p), DateText::format(p.from), DateText::format(p.to));
        std::stable_sort(l.periods.begin(), l.periods.end(),
                         [](const LedgerPeriod &a, const LedgerPeriod &b) { return a.from < b.from; });
        setLatest(l, rows, forecast);
        return l;
    }

private:
    // Caches the source text by subdivision id: the first row seen with an id builds it, and every
    // later row with that id reuses the same text.
    QString source(const EmployeeRow &r)
    {
        auto it = fSources.constFind(r.subdivId);
        if (it == fSources.constEnd())
            it = fSources.insert(r.subdivId, listSourceText(r));
        return *it;
    }

    // A period whose dates are no dates is left out with a warning: an empty end would otherwise
    // read as work that goes on.
    static void addChecked(PersonLedger &l, const LedgerPeriod &p, const QString &fromText, const QString &toText)
    {
        // Either end being invalid drops the period; the source is added to the warning so the
        // user can find the row it came from.
        if (!p.from.isValid() || !p.to.isValid()) {
            l.warnings << periodText(fromText, toText) + QStringLiteral(" (") + p.source +
                              QStringLiteral(") не учтен: дата не указана или указана неверно");
            return;
        }
        l.periods << p;
    }

    // Makes one ledger period per code of each period row of this employee. A row with codes A and
    // B yields two periods with the same dates, territory and rate; a row with no codes yields one
    // period with no code. Each goes through addChecked, so an undated row warns once per code.
    void addRecorded(PersonLedger &l, const EmployeeRow &r)
    {
        for (const PeriodRow *w : fPeriodsOf.value(r.emplId)) {
            LedgerPeriod p;
            p.from = w->from;
            p.to = w->to;
            p.territory = w->territory;
            p.rate = w->rate;
            p.source = source(r);
            if (w->codes.isEmpty()) {
                addChecked(l, p, w->fromText, w->toText);
                continue;
            }
            for (const QString &code : w->codes) {
                p.code = code;
                addChecked(l, p, w->fromText, w->toText);
            }
        }
    }

    // The latest list decides whether the person is dismissed and where the recorded data end;
    // the periods there that reach its last recorded day continue from the next day.
    void setLatest(PersonLedger &l, const QList<const EmployeeRow *> &rows, bool forecast)
    {
        // This is the last end date over all periods, earlier ones included, falling back to today
        // when none is valid. It stays the data end unless the latest list gives one below.
        QDate last;
        for (const LedgerPeriod &p : std::as_const(l.periods))
            if (!last.isValid() || p.to > last)
                last = p.to;
        // Reset here and set only inside addForecast, so it is true only after addForecast has
        // run.
        l.query.forecast = false;
        l.query.asOf = last.isValid() ? last : QDate::currentDate();
        if (rows.isEmpty())
            return;
        // rows are sorted latest first, so the first row names the latest list.
        l.latestListId = rows.first()->listId;
        // A scratch ledger. Its warnings are dropped, because the same rows already warned when
        // they were added to l.
        PersonLedger latest; // the periods of the latest list alone
        for (const EmployeeRow *r : rows) {
            if (r->listId != l.latestListId)
                continue;
            // Any row of the latest list marked fired makes the person dismissed; rows of earlier
            // lists are not looked at.
            l.dismissed = l.dismissed || r->fired;
            addRecorded(latest, *r);
        }
        QDate latestEnd;
        for (const LedgerPeriod &p : std::as_const(latest.periods))
            if (!latestEnd.isValid() || p.to > latestEnd)
                latestEnd = p.to;
        // If the latest list has no dated period, asOf keeps the overall last date and nothing is
        // continued.
        if (!latestEnd.isValid())
            return;
        // The latest list's end becomes the data end even when an earlier or typed period ends
        // later.
        l.query.asOf = latestEnd;
        if (forecast && !l.dismissed)
            addForecast(l, latest.periods, latestEnd);
    }

    // Copies each period of the latest list that ends on its last day, starting the next day and
    // with no end. If the latest end is day D, a period ending on D continues from D+1, while one
    // that ended before D is not continued. The copies are appended after the start-date sort, so
    // they come last.
    static void addForecast(PersonLedger &l, const QList<LedgerPeriod> &latest, const QDate &latestEnd)
    {
        l.query.forecast = true;
        l.query.forecastFrom = latestEnd.addDays(1);
        for (LedgerPeriod p : latest) {
            if (p.to != latestEnd || p.from > latestEnd)
                continue;
            p.from = l.query.forecastFrom;
            p.to = QDate();
            p.forecast = true;
            // Two rows of one post in the list (two subdivisions) continue as one.
            const bool twice = std::any_of(l.periods.cbegin(), l.periods.cend(), [&](const LedgerPeriod &q) {
                // A copy that matches an already added continued period in code, territory and
                // rate is skipped. The source is not compared, which is what merges rows from two
                // subdivisions.
                return q.forecast && q.code == p.code && q.territory == p.territory && q.rate == p.rate;
            });
            if (!twice)
                l.periods << p;
        }
    }

    // Pointers into the Rows given to the constructor, keyed by employee id.
    QHash<qint64, QList<const PeriodRow *>> fPeriodsOf;
    // Source texts by subdivision id, filled on first use by source().
    QHash<qint64, QString> fSources;
};

} // namespace

QString listSourceText(const EmployeeRow &row)
{
    QString s =
        QStringLiteral("перечень за %1 год (%2), организация %3, подразделение %4")
            .arg(QString::number(row.year), PeriodName(row.period), row.listName.trimmed(), row.subdivName.trimmed());
    // The list and subdivision names are trimmed; the section is appended only when it is not
    // blank after trimming.
    if (!row.section.trimmed().isEmpty())
        s += QStringLiteral(", ") + row.section.trimmed();
    return s;
}

QString fileSourceText(const QString &fileName)
{
    // Only the file name is kept, without its directory.
    return QStringLiteral("файл ") + QFileInfo(fileName).fileName();
}

LedgerPeriod ledgerPeriod(const PersonStore::EarlierPeriod &p)
{
    LedgerPeriod l;
    l.from = p.from;
    l.to = p.to;
    l.code = p.code;
    l.territory = p.territory;
    l.rate = p.rate;
    // An earlier period without its own source is labelled as typed. typed is set on every earlier
    // period, imported ones too, which is how they are told apart from list periods.
    l.source = p.source.isEmpty() ? kTypedSource : p.source;
    l.typed = true;
    return l;
}

PersonLedger personLedger(const QString &snils, bool forecast)
{
    // The number is trimmed and made canonical before the query, so the ledger's snils and the
    // store lookups all use the same form.
    const QString num = CanonicalSnils(snils.trimmed());
    const Rows rows = LedgerQueries::ofNumber(num);
    QList<const EmployeeRow *> mine;
    // The pointers refer into rows, which lives until assemble returns.
    for (const EmployeeRow &r : rows.employees)
        mine << &r;
    Assembler a(rows);
    return a.assemble(num, mine, PersonStore::loadCard(num), PersonStore::loadPeriods(num), forecast);
}

void forEachListLedger(int listId, bool forecast, const std::function<void(const PersonLedger &)> &visit,
                       const QSqlDatabase &db)
{
    // Rows of other lists can be present. The loop below skips them, but they still reach a
    // person's ledger through byNumber.
    const Rows rows = LedgerQueries::ofListNumbers(listId, db);
    const QHash<QString, PersonStore::Card> cards = PersonStore::cardsOfList(listId, db);
    const QHash<QString, QList<PersonStore::EarlierPeriod>> earlier = PersonStore::periodsOfList(listId, db);
    // All rows that have a number, from any list, are grouped by that number; rows without a
    // number cannot be matched across lists and are left out.
    QHash<QString, QList<const EmployeeRow *>> byNumber;
    for (const EmployeeRow &r : rows.employees)
        if (!r.num.isEmpty())
            byNumber[r.num] << &r;
    Assembler a(rows);
    QSet<QString> done;
    for (const EmployeeRow &r : rows.employees) {
        if (r.listId != listId)
            continue;
        // An employee without a number gets a ledger built from that one row, with a default card,
        // no earlier periods and an empty snils, and the warning goes first.
        if (r.num.isEmpty()) {
            PersonLedger l = a.assemble(QString(), {&r}, PersonStore::Card(), {}, forecast);
            l.warnings.prepend(QStringLiteral("Не указан страховой номер: учтены только периоды этого перечня"));
            visit(l);
            continue;
        }
        // Each number is visited once, at the position of its first row in this list, even if it
        // appears on several rows.
        if (done.contains(r.num))
            continue;
        done.insert(r.num);
        // A number with no stored card gets a default one.
        PersonStore::Card card = cards.value(r.num);
        visit(a.assemble(r.num, byNumber.value(r.num), card, earlier.value(r.num), forecast));
    }
}

} // namespace Pension
