#pragma once

#include "db/database.h"
#include "db/personstore.h"
#include "pension/pensionright.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// One person's service as the window "Стаж и право на пенсию" shows and edits it: the card, the
// periods of the stored lists, the earlier periods the employer entered, and what the forecast
// continues.
struct PersonRecord {
    Pension::PersonCard card;
    QList<Pension::LedgerPeriod> recorded;     // every work period of every stored list with the number
    QList<PersonStore::EarlierPeriod> earlier; // "Периоды до начала учета", typed or imported
    QList<Pension::LedgerPeriod> continuing;   // the latest list's periods continued (open-ended)
    Pension::Query query;
    bool inLists = false;
    bool dismissed = false;
    QStringList warnings; // periods of the lists left out, and why
};

namespace PersonService {

// The person with this insurance number, gathered from the whole database; throws SomratError.
PersonRecord load(const QString &num);
// Stores the card and the earlier periods in one transaction; throws SomratError and stores nothing
// then.
void save(const PersonRecord &record);
// The periods the computation counts: recorded and earlier, and with a forecast the continued ones.
QList<Pension::LedgerPeriod> countedPeriods(const PersonRecord &record, bool forecast);
// The date of the right with the standard rules file.
Pension::Result compute(const PersonRecord &record, bool forecast);

// The earlier periods of one person read from the fund's files (individual information of any
// year, СЗВ-К): the periods of that number, and the messages for the user (why a file was refused).
// Nothing is stored.
struct Imported {
    QList<PersonStore::EarlierPeriod> periods;
    QStringList messages;
};
Imported importFiles(const QString &num, const QStringList &files);

// The date of the right of every employee of a list, by insurance number: the ledgers gathered for
// the whole list at once. Throws SomratError.
QHash<QString, Pension::Result> computeForList(int listId, bool forecast, const QSqlDatabase &db = mainDb());

} // namespace PersonService
