#pragma once

#include "pension/rightroutes.h"

// The sentences that explain a computed right to a person at HR, one a step.
namespace Pension {

// "Расчет по данным на …" or the forecast's assumption.
QString basisSentence(const ServiceLedger &ledger);
QString personSentence(const PersonCard &card);
// The periods and the service counted for each code and territory.
QStringList serviceSentences(const ServiceLedger &ledger, const QList<CodeService> &service, const QDate &until);
// Every route considered, with its outcome, and which was chosen.
QStringList consideredSentences(const QList<Candidate> &candidates, const Candidate *chosen);
QString noRightSentence(const QList<Candidate> &candidates);
// The age, the service dates, the date of right, the deferral, the grant and the reminders.
QStringList chosenSentences(const Candidate &c, const Result &r);

} // namespace Pension
