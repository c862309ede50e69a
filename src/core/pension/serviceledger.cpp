/*
 * Turns a person's raw periods into counting lists. Each period is checked, then closed or
 * continued, and its old code is mapped to the current one. Its days go as weight-1 spans into the
 * whole-work list, the territory lists and the per-code lists. A period whose code has a full-rate
 * day is split there, and the later parts are gathered. Only after all periods are taken do those
 * parts count for their code, and only on days where the rates add up to one. The query methods
 * then unite and weight these lists on demand.
 */
#include "pension/serviceledger.h"

#include "app/datetext.h"

#include <QSet>

#include <cmath>

namespace Pension {

using ServiceCount::Span;

namespace {

// Territory markers may come either as a period's code or as its territory field, and are kept out
// of the list of codes.
const QString kRks = QStringLiteral("РКС");
const QString kMks = QStringLiteral("МКС");

QString spanText(const QDate &from, const QDate &to)
{
    // The two dates joined by an en dash, the form the warnings and the period texts use.
    return DateText::format(from) + QChar(0x2013) + DateText::format(to);
}

QString codeOf(const LedgerPeriod &p)
{
    return p.code.isEmpty() ? QStringLiteral("без кода") : QStringLiteral("код ") + p.code;
}

} // namespace

ServiceLedger::ServiceLedger(const Rules &rules, const PersonCard &card, const QList<LedgerPeriod> &periods,
                             const Query &query)
    : fRules(rules), fCard(card), fQuery(query)
{
    // The forecast horizon is the 70th birthday; with no birth date it stays invalid, and
    // takePeriod then never continues an open period.
    fHorizon = card.birthDate.isValid() ? card.birthDate.addYears(70) : QDate();
    fDataEnd = query.asOf.isValid() ? query.asOf : QDate::currentDate();
    fForecastFrom = query.forecastFrom.isValid() ? query.forecastFrom : fDataEnd.addDays(1);
    // Collects the parts from the full-rate day on that takePeriod hands back; a returned period
    // with an invalid start means nothing was left over.
    QList<LedgerPeriod> teachers;
    fWork.reserve(periods.size());
    for (const LedgerPeriod &p : periods)
        if (LedgerPeriod later = takePeriod(p); later.from.isValid())
            teachers << later;
    // Must follow the loop: full-rate days sum the rates of posts held at once across all
    // teachers' periods, so every period has to be in.
    keepFullRateOnly(teachers);
    // Reads fShown, which addSpan fills, so only periods that were taken give codes; codes without
    // a rule are kept too.
    collectCodes();
    if (card.insurance) {
        const QDate asOf = card.insuranceAsOf.isValid() ? card.insuranceAsOf : fDataEnd;
        // Work from the day after the insurance figure's date, open-ended and united so that
        // overlapping jobs add each day once.
        fInsuranceLater = ServiceCount::unite(ServiceCount::clip(fWork, asOf.addDays(1), {}));
    }
}

void ServiceLedger::collectCodes()
{
    for (auto it = fShown.cbegin(); it != fShown.cend(); ++it)
        if (it.key() != kRks && it.key() != kMks)
            fCodes << it.key();
    fCodes.sort();
}

QStringList ServiceLedger::periodTexts(const QString &code) const
{
    QStringList list;
    for (const Shown &p : fShown.value(code)) {
        // A continued period ends at the forecast horizon rather than a real date, so only its
        // start is shown.
        QString text = p.continued ? QStringLiteral("с %1 (прогноз продолжения)").arg(DateText::format(p.from))
                                   : spanText(p.from, p.to);
        if (!p.source.isEmpty())
            text += QStringLiteral(" (%1)").arg(p.source);
        list << text;
    }
    return list;
}

LedgerPeriod ServiceLedger::takePeriod(LedgerPeriod p)
{
    // The returned default period has an invalid start, which the constructor reads as nothing
    // left over.
    if (!p.from.isValid() || (p.to.isValid() && p.to < p.from)) {
        fWarnings << QStringLiteral("Период %1 (%2%3): %4 — период не учтен")
                         .arg(spanText(p.from, p.to), codeOf(p),
                              p.source.isEmpty() ? QString() : QStringLiteral(", ") + p.source,
                              p.from.isValid() ? QStringLiteral("окончание раньше начала")
                                               : QStringLiteral("нет даты начала"));
        return {};
    }
    // An open period is continued to the horizon only when forecasting is on and a horizon exists;
    // otherwise it is closed at the end of the data.
    const bool continued = !p.to.isValid() && fQuery.forecast && fHorizon.isValid();
    if (!p.to.isValid())
        p.to = continued ? fHorizon : fDataEnd;
    // A period closed at the end of the data may begin after it, e.g. begun 10.05 with data up to
    // 01.05; it is dropped without a warning.
    if (p.to < p.from)
        return {};
    p.forecast = p.forecast || continued;
    fForecast = fForecast || p.forecast;
    // Mapped before the rule lookup, so that the full-rate day comes from the current code's rule.
    mapOldCode(p);
    const Rule *rule = ruleOf(p.code);
    const QDate fullRate = rule ? rule->fullRateFrom : QDate();
    // With no full-rate day, or a period ending before it, the whole period is special service of
    // its code.
    if (!fullRate.isValid() || p.to < fullRate) {
        addSpan(p, p.to, true);
        return {};
    }
    // From the full-rate day on, the work counts for the code only where the rates add up to one.
    if (p.from < fullRate)
        addSpan(p, fullRate.addDays(-1), true);
    // The part from the full-rate day on counts only as general work for now and is handed back.
    // For example, 01.01–31.12 with a full-rate day of 01.09 gives 01.01–31.08 as special service
    // here and 01.09–31.12 to the caller.
    p.from = std::max(p.from, fullRate);
    addSpan(p, p.to, false);
    return p;
}

const Rule *ServiceLedger::ruleOf(const QString &code)
{
    // A one-entry cache, since a person's periods come in runs of one code; an empty code always
    // resets it to null.
    if (code != fLastCode || code.isEmpty()) {
        fLastCode = code;
        fLastRule = code.isEmpty() ? nullptr : fRules.find(code);
    }
    return fLastRule;
}

void ServiceLedger::mapOldCode(LedgerPeriod &p)
{
    // fLastCode holds a code already looked up in its current form, so a period carrying it needs
    // no mapping.
    if (p.code.isEmpty() || p.code == fLastCode)
        return;
    const QString current = fRules.currentCode(p.code);
    // The trimmed comparison keeps a code that differs only in spaces from being noted; fMapped
    // notes each old code once.
    if (current != p.code.trimmed() && !fMapped.contains(p.code)) {
        fMapped.insert(p.code);
        fNotes << QStringLiteral("Прежний код %1 учтен как %2.").arg(p.code.trimmed(), current);
    }
    p.code = current;
}

void ServiceLedger::addSpan(const LedgerPeriod &p, const QDate &to, bool special)
{
    const Span span{p.from, to, 1};
    fWork << span;
    // Only the piece reaching the period's own end is marked continued, so the earlier piece of a
    // split period shows as a plain span.
    const Shown shown{p.from, to, p.source, p.forecast && to == p.to};
    // A territory code makes the whole period territory work; otherwise the territory field
    // decides, so one period can count both for its code and for a territory.
    const bool codeIsTerritory = p.code == kRks || p.code == kMks;
    const QString territory = codeIsTerritory ? p.code : p.territory;
    if (territory == kRks || territory == kMks) {
        (territory == kRks ? fRks : fMks) << span;
        fShown[territory] << shown;
    }
    // Empty codes and territory codes count only as general work and territory.
    if (p.code.isEmpty() || codeIsTerritory)
        return;
    const Rule *rule = ruleOf(p.code);
    if (!rule && !fUnknown.contains(p.code))
        fUnknown << p.code;
    if (rule && rule->countsAsNorthern)
        fCountsNorthern << span;
    // A period's part from the full-rate day on is not added to its code here; keepFullRateOnly
    // adds only the days it keeps.
    if (special)
        fByCode[p.code] << span;
    fShown[p.code] << shown;
}

void ServiceLedger::keepFullRateOnly(const QList<LedgerPeriod> &teachers)
{
    if (teachers.isEmpty())
        return;
    const QList<Span> full = fullRateDays(teachers);
    QStringList left;
    for (const LedgerPeriod &p : teachers) {
        // Each teacher's period is cut to the full-rate days, and those days alone count for its
        // code.
        const QList<Span> kept = ServiceCount::intersect({Span{p.from, p.to, 1}}, full);
        fByCode[p.code] << kept;
        // A period whose kept days count less than the whole of it is named in the note with its
        // rate, written with a decimal comma.
        if (ServiceCount::counted(kept) < ServiceCount::countedDays(p.from, p.to))
            left << QStringLiteral("%1 (%2, ставка %3)")
                        .arg(spanText(p.from, p.to), p.code,
                             QString::number(p.rate).replace(QLatin1Char('.'), QLatin1Char(',')));
    }
    const QDate day = fRules.find(teachers.first().code)->fullRateFrom;
    if (!left.isEmpty())
        fNotes << QStringLiteral("Педагогическая работа с %1 учитывается только при полной ставке (сумма ставок не "
                                 "меньше 1); не учтены периоды на неполной ставке: %2.")
                      .arg(DateText::format(day), left.join(QStringLiteral("; ")));
}

// The days at a full rate. Rates of posts held at once in one list add up; the lists of one year
// (the year's, the quarters', …) repeat the same post, so between lists only the largest sum counts.
QList<Span> ServiceLedger::fullRateDays(const QList<LedgerPeriod> &teachers)
{
    // Grouped by source: within one list the rates of posts held at once add up. For example, 0.5
    // and 0.5 over the same days make 1 and count, while 0.75 in one list and 0.5 in another each
    // fall short.
    QMap<QString, QList<Span>> bySource;
    bool unknownRate = false;
    for (const LedgerPeriod &p : teachers) {
        unknownRate = unknownRate || p.rate <= 0;
        // A missing or non-positive rate is taken as 1, so such a period alone reaches the full
        // rate.
        bySource[p.source] << Span{p.from, p.to, p.rate > 0 ? p.rate : 1};
    }
    QList<Span> full;
    for (const QList<Span> &spans : std::as_const(bySource))
        full << ServiceCount::coveredWithTotal(spans, 1);
    if (unknownRate)
        fWarnings << QStringLiteral("Для части периодов педагогической работы ставка не указана — они учтены как "
                                    "работа на полную ставку");
    return ServiceCount::unite(full);
}

QList<Span> ServiceLedger::pool(const QStringList &codes, const QHash<QString, double> &multipliers) const
{
    QList<Span> spans;
    for (const QString &code : codes) {
        const double weight = multipliers.value(code, 1.0);
        for (Span s : fByCode.value(code)) {
            s.weight = weight;
            spans << s;
        }
    }
    // Where codes overlap, a day is counted once at the largest multiplier, e.g. ×1.5 and ×1 on
    // one day count 1.5.
    return ServiceCount::unite(spans);
}

QStringList ServiceLedger::northernCodes() const
{
    QStringList list;
    // Territories come first, and only those that have periods.
    for (const QString &t : {kRks, kMks})
        if (fShown.contains(t))
            list << t;
    for (const QString &code : fCodes) {
        const Rule *rule = fRules.find(code);
        if (rule && rule->countsAsNorthern)
            list << code;
    }
    return list;
}

QList<Span> ServiceLedger::northernPool(double mksWeight) const
{
    // Far North and northern-counting work keep weight 1 and equated areas take mksWeight; unite
    // counts an overlap day once at the higher weight.
    QList<Span> spans = fRks + fCountsNorthern;
    for (Span s : fMks) {
        s.weight = mksWeight;
        spans << s;
    }
    return ServiceCount::unite(spans);
}

Ymd ServiceLedger::serviceOf(const QString &code, const QDate &until) const
{
    const QList<Span> &spans = code == kRks ? fRks : code == kMks ? fMks : fByCode.value(code);
    // The floor with a small epsilon keeps a sum that lands just below a whole number from losing
    // a day.
    return Ymd::fromDays(
        int(std::floor(ServiceCount::counted(ServiceCount::unite(ServiceCount::clip(spans, {}, until))) + 1e-9)));
}

InsuranceCheck ServiceLedger::insurance(const std::optional<Ymd> &required) const
{
    InsuranceCheck check;
    check.checked = fCard.insurance.has_value();
    check.have = fCard.insurance.value_or(Ymd{});
    check.asOf = fCard.insuranceAsOf.isValid() ? fCard.insuranceAsOf : fDataEnd;
    // No requirement, no insurance figure on the card, or a figure already enough: met, with no
    // date.
    if (!required || !check.checked || check.have.toDays() >= required->toDays()) {
        check.met = true;
        return check;
    }
    // The insurance service grows by every day worked after the day it was given for.
    check.date = ServiceCount::reachDate(fInsuranceLater, required->toDays(), check.have.toDays());
    // An invalid date means the later work never makes up the rest, e.g. 3600 counted days held
    // and 5400 required, with less than 1800 worked after.
    check.met = check.date.isValid();
    return check;
}

} // namespace Pension
