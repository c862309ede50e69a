#pragma once

#include "db/personstore.h"
#include "pension/pensionright.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace LedgerQueries {
struct EmployeeRow;
}

namespace Pension {

// The source of a period typed by the user.
inline const QString kTypedSource = QStringLiteral("введен вручную");

// Everything known of one person, ready for computeRight: the card, the periods of every stored list
// in which the number appears, the earlier periods, and the forecast.
struct PersonLedger {
    PersonCard card;
    QList<LedgerPeriod> periods; // by start date; the forecast periods last
    Query query;                 // asOf: the last recorded day; forecastFrom when periods continue
    bool inLists = false;        // the number appears in a stored list
    bool dismissed = false;      // marked dismissed in the latest list where the number appears
    int latestListId = -1;
    // What the ledger left out and why ("Период … не учтен: …"); an employee of a list without a
    // number is named here too.
    QStringList warnings;
};

// "перечень за 2024 год (год), организация …, подразделение …[, участок]".
QString listSourceText(const LedgerQueries::EmployeeRow &row);
// "файл <name>" for a period read from a file.
QString fileSourceText(const QString &fileName);

// An earlier period of the store as a ledger period (typed).
LedgerPeriod ledgerPeriod(const PersonStore::EarlierPeriod &p);

// The ledger of one number. forecast: the periods of the latest list continue "в тех же условиях"
// unless the person is marked dismissed there.
PersonLedger personLedger(const QString &snils, bool forecast = true);

// The ledger of every employee of the list, in the order of its name list, one per number (an
// employee without a number alone, from the rows of that employee): one statement per table for
// the whole list. Each is handed to visit as soon as it is assembled.
// db: the connection of the thread that reads (a search window reads on one of its own).
void forEachListLedger(int listId, bool forecast, const std::function<void(const PersonLedger &)> &visit,
                       const QSqlDatabase &db = mainDb());

} // namespace Pension
