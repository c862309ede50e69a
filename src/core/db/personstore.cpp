/*
 * Reads and writes the data kept per insurance number: a card in Person (sex, insurance length as
 * of a date, a two-children mark) and earlier work periods in PersonPeriod. Every entry point
 * trims the number and passes it through CanonicalSnils, so the spellings it maps to one form
 * address the same rows. The single-person writes run inside a DbWriteTransaction and replace rows
 * by deleting and then inserting; addPeriods instead merges, skipping any period sameAs one
 * already present. Dates are stored as text through DateText. The list-wide readers take a
 * connection and reach persons through the employees of the list's subdivisions.
 */
#include "db/personstore.h"

#include "app/datetext.h"
#include "db/bulkstatement.h"
#include "db/database.h"
#include "model/snils.h"

#include <QSqlQuery>

#include <algorithm>

namespace PersonStore {

namespace {

// readCard reads these columns by position 0 to 7, so their order must match it.
const QString kCardColumns = QStringLiteral("p.snils, p.sex, p.sexTyped, p.insYears, p.insMonths, p.insDays, "
                                            "p.insAsOf, p.twoChildren");
// readPeriod skips column 1 (the number); periodsOfList uses that column as its key.
const QString kPeriodColumns =
    QStringLiteral("p.personPeriod_id, p.snils, p.begDate, p.endDate, p.code, p.terr_cond, p.rate, p.note, p.source");
// The numbers of the employees of one list.
const QString kOfList = QStringLiteral(" WHERE p.snils IN (SELECT e.num FROM Employee e JOIN Subdivision s "
                                       "ON s.subdiv_id = e.subdiv_id WHERE s.list_id = ?)");

QDate dateAt(const BulkStatement &q, int column)
{
    // Empty or unparsable text gives an invalid QDate rather than a failure.
    return DateText::parse(q.textAt(column)).value_or(QDate());
}

Card readCard(const BulkStatement &q)
{
    Card c;
    c.snils = q.textAt(0);
    c.sex = q.textAt(1);
    c.sexTyped = q.integerAt(2) != 0;
    // writeCard stores NULL in all four insurance columns when hasInsurance is false, so the years
    // column alone tells whether the card has them.
    c.hasInsurance = !q.isNull(3);
    c.insYears = int(q.integerAt(3));
    c.insMonths = int(q.integerAt(4));
    c.insDays = int(q.integerAt(5));
    c.insAsOf = dateAt(q, 6);
    c.twoChildren = q.integerAt(7) != 0;
    // Marks a card read from the table; the fallback card built by loadCard keeps the default.
    c.stored = true;
    return c;
}

EarlierPeriod readPeriod(const BulkStatement &q)
{
    EarlierPeriod p;
    p.id = q.integerAt(0);
    p.from = dateAt(q, 2);
    p.to = dateAt(q, 3);
    p.code = q.textAt(4);
    p.territory = q.textAt(5);
    // Text that does not parse as a number gives a rate of 0.
    p.rate = q.textAt(6).toDouble();
    p.note = q.textAt(7);
    p.source = q.textAt(8);
    return p;
}

QVariant dateValue(const QDate &d)
{
    // An invalid date is stored as NULL rather than as empty text.
    return d.isValid() ? QVariant(DateText::format(d)) : QVariant();
}

void insertPeriod(const QString &snils, const EarlierPeriod &p)
{
    dbExec(QStringLiteral("INSERT INTO PersonPeriod (snils, begDate, endDate, code, terr_cond, rate, note, source) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
           {snils, dateValue(p.from), dateValue(p.to), p.code, p.territory, p.rate, p.note, p.source});
}

} // namespace

Card loadCard(const QString &snils)
{
    // A number without a Person row gets an empty card that carries the normalized number.
    const QString num = CanonicalSnils(snils.trimmed());
    BulkStatement q(mainDb(),
                    QStringLiteral("SELECT ") + kCardColumns + QStringLiteral(" FROM Person p WHERE p.snils = ?"));
    q.text(num);
    if (q.next())
        return readCard(q);
    Card c;
    c.snils = num;
    return c;
}

namespace {

void writeCard(const QString &num, const Card &card)
{
    const QVariant none;
    // Deleting first makes the insert replace the row whether or not one existed. The caller's
    // transaction keeps the two steps together.
    dbExec(QStringLiteral("DELETE FROM Person WHERE snils = ?"), {num});
    dbExec(
        QStringLiteral("INSERT INTO Person (snils, sex, sexTyped, insYears, insMonths, insDays, insAsOf, twoChildren) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {num, card.sex, card.sexTyped ? 1 : 0, card.hasInsurance ? QVariant(card.insYears) : none,
         card.hasInsurance ? QVariant(card.insMonths) : none, card.hasInsurance ? QVariant(card.insDays) : none,
         card.hasInsurance ? dateValue(card.insAsOf) : none, card.twoChildren ? 1 : 0});
}

void writePeriods(const QString &num, const QList<EarlierPeriod> &periods)
{
    // Replaces every period of the number; an empty list simply removes them all.
    dbExec(QStringLiteral("DELETE FROM PersonPeriod WHERE snils = ?"), {num});
    for (const EarlierPeriod &p : periods)
        insertPeriod(num, p);
}

} // namespace

void saveCard(const Card &card)
{
    DbWriteTransaction t;
    writeCard(CanonicalSnils(card.snils.trimmed()), card);
    t.commit();
}

void savePerson(const Card &card, const QList<EarlierPeriod> &periods)
{
    // The card and the periods are replaced in one transaction, so a failure keeps both of the old
    // ones.
    const QString num = CanonicalSnils(card.snils.trimmed());
    DbWriteTransaction t;
    writeCard(num, card);
    writePeriods(num, periods);
    t.commit();
}

QList<EarlierPeriod> loadPeriods(const QString &snils)
{
    BulkStatement q(mainDb(), QStringLiteral("SELECT ") + kPeriodColumns +
                                  QStringLiteral(" FROM PersonPeriod p WHERE p.snils = ? "
                                                 "ORDER BY DateValue(p.begDate), p.personPeriod_id"));
    q.text(CanonicalSnils(snils.trimmed()));
    QList<EarlierPeriod> r;
    while (q.next())
        r << readPeriod(q);
    return r;
}

int addPeriods(const QString &snils, const QList<EarlierPeriod> &periods)
{
    const QString num = CanonicalSnils(snils.trimmed());
    DbWriteTransaction t;
    // `have` starts with the stored periods and grows with each inserted one, so duplicates within
    // the input are also added once. Example: stored {A} and input {A, B, B} inserts B once and
    // returns 1.
    QList<EarlierPeriod> have = loadPeriods(num);
    int added = 0;
    for (const EarlierPeriod &p : periods) {
        if (std::any_of(have.cbegin(), have.cend(), [&](const EarlierPeriod &h) { return h.sameAs(p); }))
            continue;
        insertPeriod(num, p);
        have << p;
        ++added;
    }
    t.commit();
    return added;
}

void replacePeriods(const QString &snils, const QList<EarlierPeriod> &periods)
{
    DbWriteTransaction t;
    writePeriods(CanonicalSnils(snils.trimmed()), periods);
    t.commit();
}

bool deletePeriod(qint64 id)
{
    DbWriteTransaction t;
    QSqlQuery q = dbExec(QStringLiteral("DELETE FROM PersonPeriod WHERE personPeriod_id = ?"), {id});
    // A positive count tells that the id existed; the query is released before the commit.
    const bool found = q.numRowsAffected() > 0;
    q = QSqlQuery();
    t.commit();
    return found;
}

QHash<QString, Card> cardsOfList(int listId, const QSqlDatabase &db)
{
    // The map is keyed by the number as stored, which the writes above always store in canonical
    // form.
    BulkStatement q(db, QStringLiteral("SELECT ") + kCardColumns + QStringLiteral(" FROM Person p") + kOfList);
    q.integer(listId);
    QHash<QString, Card> r;
    while (q.next()) {
        Card c = readCard(q);
        r.insert(c.snils, c);
    }
    return r;
}

QHash<QString, QList<EarlierPeriod>> periodsOfList(int listId, const QSqlDatabase &db)
{
    // Periods are grouped by number. Each group is ordered by start date through DateValue, then
    // by id for equal dates.
    BulkStatement q(db, QStringLiteral("SELECT ") + kPeriodColumns + QStringLiteral(" FROM PersonPeriod p") +
                                  kOfList + QStringLiteral(" ORDER BY DateValue(p.begDate), p.personPeriod_id"));
    q.integer(listId);
    QHash<QString, QList<EarlierPeriod>> r;
    while (q.next())
        r[q.textAt(1)] << readPeriod(q);
    return r;
}

} // namespace PersonStore
