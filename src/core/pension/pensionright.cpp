/*
 * Computes the date of the early-pension right for one person. computeRight builds a ServiceLedger
 * from the periods, records the ledger's forecast state and warnings, and checks that sex and
 * birth date are known. Only then does it evaluate the RightRoutes candidates and choose the one
 * with the earliest right. The Result gets the point, dates, service per code and territory, flags
 * and, when the query asks for it, the explanation. The file also turns sex and years-months-days
 * into text and back.
 */
#include "pension/pensionright.h"

#include "app/datetext.h"
#include "app/plural.h"
#include "pension/pensionrules.h"
#include "pension/rightexplanation.h"
#include "pension/rightroutes.h"
#include "pension/serviceledger.h"

#include <cmath>

namespace Pension {

QString sexText(Sex sex)
{
    switch (sex) {
    case Sex::Male: return QStringLiteral("М");
    case Sex::Female: return QStringLiteral("Ж");
    case Sex::Unknown: break;
    }
    return {};
}

Sex sexFromText(const QString &text)
{
    const QString t = text.trimmed().toUpper();
    // Either the Cyrillic "М" or the Latin "M" means male; for female, only "Ж" is accepted.
    if (t == QStringLiteral("М") || t == QLatin1String("M"))
        return Sex::Male;
    if (t == QStringLiteral("Ж"))
        return Sex::Female;
    return Sex::Unknown;
}

Sex sexFromPatronymic(const QString &patronymic)
{
    // ё is folded to е before the endings are tested, and the male endings are tested first.
    const QString p = patronymic.trimmed().toLower().replace(QStringLiteral("ё"), QStringLiteral("е"));
    for (const char *end : {"ич", "оглы"})
        if (p.endsWith(QString::fromUtf8(end)))
            return Sex::Male;
    for (const char *end : {"вна", "чна", "шна", "кызы"})
        if (p.endsWith(QString::fromUtf8(end)))
            return Sex::Female;
    return Sex::Unknown;
}

Ymd Ymd::fromDays(int days)
{
    // Uses 360-day years and 30-day months: 400 days give 1 year, 1 month and 10 days.
    return {days / 360, days % 360 / 30, days % 30};
}

QString Ymd::text() const
{
    return QStringLiteral("%1-%2-%3").arg(years).arg(months).arg(days);
}

QString ymdWords(const Ymd &ymd)
{
    QStringList parts;
    if (ymd.years)
        parts << countRu(ymd.years, QStringLiteral("год"), QStringLiteral("года"), QStringLiteral("лет"));
    if (ymd.months)
        parts << countRu(ymd.months, QStringLiteral("месяц"), QStringLiteral("месяца"), QStringLiteral("месяцев"));
    // Zero years and months are skipped, but a value that is all zero still shows the day count,
    // so the text is never empty.
    if (ymd.days || parts.isEmpty())
        parts << countRu(ymd.days, QStringLiteral("день"), QStringLiteral("дня"), QStringLiteral("дней"));
    return parts.join(QLatin1Char(' '));
}

QString ageWords(int months)
{
    return ymdWords({months / 12, months % 12, 0});
}

namespace {

// The codes and territories with their service, up to `until`.
QList<CodeService> serviceList(const ServiceLedger &ledger, const QDate &until)
{
    QList<CodeService> list;
    QStringList codes = ledger.codes();
    for (const QString &t : {QStringLiteral("РКС"), QStringLiteral("МКС")})
        if (ledger.hasPeriods(t))
            codes << t;
    for (const QString &code : codes)
        list << CodeService{code, ledger.serviceOf(code, until)};
    return list;
}

// The route with the earliest right; among routes without one, the first.
const Candidate *earliest(const QList<Candidate> &candidates)
{
    const Candidate *best = nullptr;
    // Candidates without a valid date are never chosen; when no candidate has one, the result is
    // nullptr.
    for (const Candidate &c : candidates)
        if (c.rightDate.isValid() && (!best || c.rightDate < best->rightDate))
            best = &c;
    return best;
}

bool personKnown(const PersonCard &card, Result &r)
{
    if (card.sex == Sex::Unknown) {
        r.flags << QStringLiteral("не указан пол");
        r.steps << QStringLiteral("Пол работника не указан — дата права не рассчитывается: укажите пол в карточке.");
    }
    if (!card.birthDate.isValid()) {
        r.flags << QStringLiteral("нет даты рождения");
        r.steps << QStringLiteral("Дата рождения не известна — дата права не рассчитывается.");
    }
    return card.sex != Sex::Unknown && card.birthDate.isValid();
}

void flagLedger(const ServiceLedger &ledger, Result &r)
{
    r.forecast = ledger.forecast();
    r.warnings = ledger.warnings();
    for (const QString &code : ledger.unknownCodes()) {
        r.flags << Rules::unknownCodeReason(code);
        r.warnings << Rules::unknownCodeReason(code);
    }
    if (r.forecast)
        r.flags << QStringLiteral("прогноз");
}

// The sentences on the ledger: the basis, the person, the service per code and territory.
QStringList ledgerSteps(const ServiceLedger &ledger, const PersonCard &card, const QList<CodeService> &service,
                        const QDate &until, bool known)
{
    QStringList steps{basisSentence(ledger)};
    if (known)
        steps << personSentence(card);
    return steps << serviceSentences(ledger, service, until) << ledger.notes();
}

void fillChosen(const Rules &rules, const Candidate &c, Result &r)
{
    r.point = c.point;
    r.rule = c.code;
    r.rightDate = c.rightDate;
    r.grantDate = c.grantDate;
    r.verified = c.verified;
    if (!c.verified)
        r.flags << QStringLiteral("требует проверки");
    r.ipkRequiredExact = rules.ipkRequired(c.grantDate.year());
    // Rounded up with a small tolerance, so 23.4 gives 24, while a 24 carrying a tiny
    // floating-point excess stays 24.
    r.ipkRequired = int(std::ceil(r.ipkRequiredExact - 1e-9));
}

} // namespace

Result computeRight(const Rules &rules, const PersonCard &card, const QList<LedgerPeriod> &periods, const Query &query)
{
    Result r;
    const ServiceLedger ledger(rules, card, periods, query);
    flagLedger(ledger, r);
    const bool known = personKnown(card, r);
    const QList<Candidate> candidates = known ? RightRoutes(rules, card, ledger).evaluate() : QList<Candidate>{};
    const Candidate *chosen = earliest(candidates);
    QDate until = ledger.dataEnd();
    // In a forecast, the service is counted up to the day before the chosen right date whenever
    // that day lies beyond the end of the data.
    if (chosen && ledger.forecast() && chosen->rightDate.addDays(-1) > until)
        until = chosen->rightDate.addDays(-1);
    r.service = serviceList(ledger, until);
    if (chosen) {
        fillChosen(rules, *chosen, r);
    } else if (known) {
        r.flags << QStringLiteral("нет права на досрочную пенсию");
    }
    // Flagged only when the chosen route needs insurance service and that service was not checked.
    if (chosen && !chosen->insurance.checked && chosen->insuranceRequired) {
        r.insuranceChecked = false;
        r.flags << QStringLiteral("страховой стаж не указан");
    }
    // Without explain, the reasons that personKnown wrote are dropped along with the other steps.
    if (!query.explain) {
        r.steps.clear();
        return r;
    }
    const QStringList steps = ledgerSteps(ledger, card, r.service, until, known);
    // The resulting order is: basis, then the reasons for no date from personKnown, then the
    // person and service sentences and the ledger notes.
    r.steps = steps.mid(0, 1) + r.steps + steps.mid(1); // the reasons for no date right after the basis
    if (known)
        r.steps << consideredSentences(candidates, chosen);
    if (known && !chosen)
        r.steps << noRightSentence(candidates);
    if (chosen)
        r.steps << chosenSentences(*chosen, r);
    return r;
}

} // namespace Pension
