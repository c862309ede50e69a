#pragma once

#include "db/database.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// What the employer knows of a person beyond the lists, kept by insurance number in the program's
// own database and never inside a list: the card the user typed and the periods before the lists
// began ("Периоды до начала учета"). Numbers are stored in the form "ddd-ddd-ddd dd" (CanonicalSnils);
// every function takes a number in any form of it. Writes are one transaction each; an engine error
// throws SomratError.
namespace PersonStore {

struct Card {
    QString snils;
    QString sex; // "М", "Ж" or empty
    bool sexTyped = false;
    bool hasInsurance = false; // insurance service typed: years, months, days as of insAsOf
    int insYears = 0;
    int insMonths = 0;
    int insDays = 0;
    QDate insAsOf;
    bool twoChildren = false; // "имеет двух и более детей"
    bool stored = false;      // read from the database (else a blank card)
};

struct EarlierPeriod {
    qint64 id = -1; // the key once stored
    QDate from;
    QDate to;
    QString code;
    QString territory; // "РКС", "МКС" or empty
    double rate = 0;
    QString note;
    QString source; // "введен вручную", "файл …"

    bool sameAs(const EarlierPeriod &o) const
    {
        return from == o.from && to == o.to && code == o.code && territory == o.territory && source == o.source;
    }
};

// The stored card, or a blank one (stored false) with the number.
Card loadCard(const QString &snils);
// Stores the whole card (one per number: replaces the stored one).
void saveCard(const Card &card);

// The card and every earlier period of the person at once (the editing window saves them so): both
// stored or neither.
void savePerson(const Card &card, const QList<EarlierPeriod> &periods);

// The earlier periods of one person, by start date.
QList<EarlierPeriod> loadPeriods(const QString &snils);
// Adds the periods to the person's, leaving out those the person has already (same dates, code,
// territory and source): importing a file twice stores its periods once. Returns how many were added.
int addPeriods(const QString &snils, const QList<EarlierPeriod> &periods);
// Replaces every earlier period of the person (the editing window saves them all).
void replacePeriods(const QString &snils, const QList<EarlierPeriod> &periods);
// Removes one period by key; false when there was none.
bool deletePeriod(qint64 id);

// The same for every employee of a list, one statement per table: by number.
// db: the connection of the thread that reads.
QHash<QString, Card> cardsOfList(int listId, const QSqlDatabase &db = mainDb());
QHash<QString, QList<EarlierPeriod>> periodsOfList(int listId, const QSqlDatabase &db = mainDb());

} // namespace PersonStore
