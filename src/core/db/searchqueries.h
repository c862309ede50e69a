#pragma once

#include "db/database.h"
#include "model/search.h"

#include <QDate>
#include <QSqlDatabase>
#include <QList>

// The statements of the employee search and of the retirement list. Both only read, on the main
// connection or on one of a search's own (a window searches in another thread); a list that is not
// stored and an engine error throw SomratError with a message for the user.
namespace SearchQueries {

// Every subdivision, employee, profession and list code of the list that has a work period with a
// privilege basis fitting the criteria (FindCriteria), ordered by subdivision, section, surname,
// first name and patronymic.
QList<FoundEmployee> findEmployees(int listId, const FindCriteria &criteria, const QSqlDatabase &db = mainDb());

// The employees of the list whose stored pension date is a date between from and to, both
// included; texts that are no DD.MM.YYYY date are passed over. Same order as the search.
QList<PensionEmployee> toPension(int listId, const QDate &from, const QDate &to,
                                 const QSqlDatabase &db = mainDb());

// Every employee of the list in the same shape and order, for the search by the computed date.
QList<PensionEmployee> pensionCandidates(int listId, const QSqlDatabase &db = mainDb());

} // namespace SearchQueries
