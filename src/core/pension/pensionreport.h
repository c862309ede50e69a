#pragma once

#include "pension/pensionlist.h"

#include <QDate>
#include <QList>
#include <QString>

class Progress;
class TReportManager;

namespace PensionReport {

// "пункт 2 части 1 статьи 30 Федерального закона № 400-ФЗ" for "30.1.2"; the text itself for
// anything of another shape.
QString pointCaption(const QString &point);

// The special service as "27-2 12-6-0; РКС 10-0-0".
QString serviceText(const Pension::Result &result);

// The row's remarks: the flags (the forecast among them), a date typed in the list that differs from the one
// computed.
QString remarks(const PensionRightRow &row);

// The report "Работники, у которых право на досрочную пенсию возникает в период с … по …"
// ("pensionRight"): the rows whose date of right falls in the period, grouped by the point of the
// law, in the order of the date within a group. forecast says how the dates were computed.
void prepare(TReportManager &report, const QString &orgName, const QString &regNum, const QString &year,
             const QDate &from, const QDate &to, bool forecast, const QList<PensionRightRow> &rows, Progress &progress);

// The same rows as a table (a workbook): the captions and one row's cells; inPeriod gives the rows
// of the report in its order.
QStringList tableHeaders();
QStringList tableCells(const PensionRightRow &row);
QList<const PensionRightRow *> inPeriod(const QList<PensionRightRow> &rows, const QDate &from, const QDate &to);

// The printout of one person ("personRight"): the card, the ledger's periods grouped by code with
// the service counted for each, and the explanation step by step.
void preparePerson(TReportManager &report, const Pension::PersonCard &card, const QList<Pension::LedgerPeriod> &periods,
                   const Pension::Result &result, bool forecast);

// The card's insurance service as the user reads it: "22 г. 0 мес. 0 дн. на 01.01.2025", or
// "не указан".
QString insuranceText(const Pension::PersonCard &card);

} // namespace PensionReport
