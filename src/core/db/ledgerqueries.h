#pragma once

#include "db/database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// The statements of a person's service ledger: every employee row and work period of every stored
// list (any organisation, any year) that carries an insurance number, for one number or for the
// numbers of every employee of one list. One statement per table whatever the number of persons.
namespace LedgerQueries {

// One employee row of a stored list, with the list and subdivision it stands in.
struct EmployeeRow {
    qint64 emplId = 0;
    int listId = 0;
    qint64 subdivId = 0;
    QString num, fam, nam, ot;
    QString birthDate; // as stored (empty mask normalised to empty)
    bool fired = false;
    int year = 0;    // the list's year
    int period = 12; // the list's reporting period: 3, 6, 9 or 12
    QString listName, subdivName, section;
};

struct PeriodRow {
    qint64 emplId = 0;
    QDate from; // invalid when the stored text is no date
    QDate to;
    QString fromText, toText; // as stored, for the messages about a period that is no date
    QString territory;        // terr_cond as stored, trimmed
    double rate = 0;
    QStringList codes; // the period's privilege bases (each makes a period of the ledger)
};

struct Rows {
    // Ordered by subdivision, section, surname, first name, patronymic, key: the order of the
    // list's name list.
    QList<EmployeeRow> employees;
    QList<PeriodRow> periods; // by employee, then start date
};

// Every row of the number (written in any form of it: it is compared in the stored form).
Rows ofNumber(const QString &snils);
// Every row of every number that an employee of the list carries (employees without a number are
// among the employees, alone).
// db: the connection of the thread that reads (a search window reads on one of its own).
Rows ofListNumbers(int listId, const QSqlDatabase &db = mainDb());

} // namespace LedgerQueries
