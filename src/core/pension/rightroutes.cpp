/*
 * Works out the candidate routes to an early pension for one person from the rules, the card and
 * the service ledger. evaluate picks the rules to try. For each it builds a full-service candidate
 * and, where the rule allows a reduced age with less service, a partial one. Northern rules are
 * handled separately, from the person's first northern code, together with the route for women
 * with two or more children. settle and partialRoute turn the service pools into dates. finish
 * then derives the insurance check, the date of right and the grant date from them.
 */
#include "pension/rightroutes.h"

#include <algorithm>

namespace Pension {

using ServiceCount::Span;

namespace {

QDate latest(std::initializer_list<QDate> dates)
{
    // Invalid dates are ignored, and with none valid the result is invalid. A route with no age
    // condition therefore gets its date of right from the service and insurance dates alone.
    QDate out;
    for (const QDate &d : dates)
        if (d.isValid() && (!out.isValid() || d > out))
            out = d;
    return out;
}

} // namespace

RightRoutes::RightRoutes(const Rules &rules, const PersonCard &card, const ServiceLedger &ledger)
    : fRules(rules), fCard(card), fLedger(ledger)
{}

QList<Candidate> RightRoutes::evaluate() const
{
    QList<Candidate> out;
    for (const QString &code : calledRules()) {
        const Rule &rule = *fRules.find(code);
        // Northern rules are taken only in the block after this loop.
        if (rule.northern)
            continue;
        if (rule.terms(fCard.sex).applies) {
            out << routesOf(rule);
        } else if (fLedger.has(code)) {
            Candidate c = base(rule, QStringLiteral("полный стаж"));
            c.codes = QStringList{code};
            c.failure = fCard.sex == Sex::Male ? QStringLiteral("пункт предусматривает право только для женщин")
                                               : QStringLiteral("пункт предусматривает право только для мужчин");
            out << c;
        }
    }
    // The northern rule of the territory the person worked in, the Far North first.
    if (fLedger.hasNorthern()) {
        // Only the first northern code's rule is tried, and only if it exists and is marked
        // northern.
        const QString territory = fLedger.northernCodes().constFirst();
        if (const Rule *rule = fRules.find(territory); rule && rule->northern)
            out << northernRoutes(*rule);
    }
    return out;
}

// The rules counted: those of the person's codes, and those that sum work of another point
// (List 1 work under List 2); codes of one point are counted under their own rules. In the order
// of their codes.
QStringList RightRoutes::calledRules() const
{
    QStringList called;
    for (const QString &code : fLedger.codes()) {
        const Rule *own = fRules.find(code);
        if (!own)
            continue;
        called << code;
        for (const QString &other : fRules.summedBy(code))
            if (fRules.find(other)->point != own->point)
                called << other;
    }
    // Sorting and then removing duplicates gives each rule once, in code order, whichever of the
    // person's codes called it.
    called.sort();
    called.removeDuplicates();
    return called;
}

// Only the codes the person has are named; an unverified rule of one of them makes the route
// unverified too (a surgeon's multiplier counted under the town rule).
void RightRoutes::keepPresentCodes(Candidate &c) const
{
    QStringList kept;
    for (const QString &code : c.codes) {
        if (!fLedger.has(code))
            continue;
        kept << code;
        const Rule *rule = fRules.find(code);
        // The candidate's own code never lowers verification here, since base already copied its
        // own rule's flag and note.
        if (rule && !rule->verified && code != c.code) {
            c.verified = false;
            c.note += (c.note.isEmpty() ? QString() : QStringLiteral("; ")) + rule->note;
        }
    }
    c.codes = kept;
}

Candidate RightRoutes::base(const Rule &rule, const QString &route) const
{
    Candidate c;
    c.code = rule.code;
    c.point = rule.point;
    c.source = rule.source;
    c.note = rule.note;
    c.verified = rule.verified;
    c.deferral = rule.deferral;
    c.route = route;
    c.insuranceRequired = rule.terms(fCard.sex).insurance;
    return c;
}

int RightRoutes::shiftedAge(int years, bool shift, int *shiftMonths, int *shiftYear) const
{
    // The shift is looked up for the year the unshifted age is reached. Someone born in year Y
    // with an age of 55 years looks up Y+55. Without a shift the months are zero.
    const int year = fCard.birthDate.year() + years;
    const int months = shift ? fRules.ageShiftMonths(year) : 0;
    if (shiftMonths)
        *shiftMonths = months;
    if (shiftYear)
        *shiftYear = year;
    return years * 12 + months;
}

QList<Candidate> RightRoutes::routesOf(const Rule &rule) const
{
    const SexTerms &terms = rule.terms(fCard.sex);
    Candidate full = base(rule, QStringLiteral("полный стаж"));
    // The full route pools the rule's code with both summable lists; the partial route below uses
    // only summable, not summableFull.
    full.codes = QStringList{rule.code} + rule.summable + rule.summableFull;
    full.required = terms.special;
    QHash<QString, double> multipliers = rule.multipliers;
    // The mixed terms replace both the required service and the multipliers as soon as the person
    // has any of the listed codes. The partial route then counts with the same multipliers.
    if (rule.mixed && std::any_of(rule.mixed->with.cbegin(), rule.mixed->with.cend(),
                                  [&](const QString &c) { return fLedger.has(c); })) {
        full.required = rule.mixed->special;
        multipliers = rule.mixed->multipliers;
        full.route = QStringLiteral("полный стаж, смешанная работа в городе и в сельской местности");
    }
    if (terms.age)
        full.ageMonths = full.baseAgeMonths = shiftedAge(*terms.age, rule.ageShift, &full.shiftMonths, &full.shiftYear);
    // The pool is built from every listed code; only afterwards does keepPresentCodes trim the
    // names shown.
    settle(full, fLedger.pool(full.codes, multipliers));
    keepPresentCodes(full);
    QList<Candidate> out{full};
    // With work going on, the reduced age can come before the full service does.
    if (terms.partial) {
        Candidate part = base(rule, QStringLiteral("неполный стаж, возраст снижен"));
        part.codes = QStringList{rule.code} + rule.summable;
        part.baseAgeMonths = shiftedAge(terms.partial->baseAge, rule.ageShift, &part.shiftMonths, &part.shiftYear);
        const QList<Span> pool = fLedger.pool(part.codes, multipliers);
        keepPresentCodes(part);
        if (auto p = partialRoute(part, pool, *terms.partial, terms.special))
            out << *p;
    }
    return out;
}

QList<Candidate> RightRoutes::northernRoutes(const Rule &rule) const
{
    QList<Candidate> out;
    const SexTerms &terms = rule.terms(fCard.sex);
    if (terms.applies) {
        // Work under the МКС requirement is weighted by the ratio of the two required services.
        // With 15 years required here and 20 under МКС, the weight is 0.75, so four such years
        // count as three.
        const double mksWeight = terms.specialMks ? double(terms.special.toDays()) / terms.specialMks->toDays() : 1;
        const QList<Span> pool = fLedger.northernPool(mksWeight);
        Candidate full = base(rule, QStringLiteral("полный стаж"));
        full.codes = fLedger.northernCodes();
        full.required = terms.special;
        if (terms.age)
            full.ageMonths = full.baseAgeMonths =
                shiftedAge(*terms.age, rule.ageShift, &full.shiftMonths, &full.shiftYear);
        settle(full, pool);
        out << full;
        if (terms.partial) {
            Candidate part = base(rule, QStringLiteral("неполный стаж, возраст снижен"));
            part.codes = full.codes;
            part.baseAgeMonths = shiftedAge(terms.partial->baseAge, rule.ageShift, &part.shiftMonths, &part.shiftYear);
            if (auto p = partialRoute(part, pool, *terms.partial, terms.special))
                out << *p;
        }
    }
    // The children route is added even when the ordinary northern terms do not apply to this
    // person.
    if (rule.children && fCard.sex == Sex::Female && fCard.twoChildren && rule.children->female.applies)
        out << childrenRoute(rule);
    return out;
}

Candidate RightRoutes::childrenRoute(const Rule &rule) const
{
    // The point, source, verification and insurance requirement come from the children terms
    // rather than the rule, and the age is whole years times 12 with no shift.
    const SexTerms &t = rule.children->female;
    const double mksWeight = t.specialMks ? double(t.special.toDays()) / t.specialMks->toDays() : 1;
    Candidate c = base(rule, QStringLiteral("женщина, родившая двух и более детей"));
    c.point = rule.children->point;
    c.source = rule.children->source;
    c.verified = rule.children->verified;
    c.codes = fLedger.northernCodes();
    c.required = t.special;
    c.insuranceRequired = t.insurance;
    if (t.age)
        c.ageMonths = c.baseAgeMonths = *t.age * 12;
    settle(c, fLedger.northernPool(mksWeight));
    return c;
}

void RightRoutes::settle(Candidate &c, const QList<Span> &pool) const
{
    const ServiceCount::Tally tally(pool);
    // The 1e-9 keeps a weighted total such as 364.9999999 from truncating to 364.
    c.counted = Ymd::fromDays(int(tally.countedUntil(fLedger.dataEnd()) + 1e-9));
    // An unreachable requirement leaves serviceDate invalid, which finish reports as a failure.
    c.serviceDate = tally.reachDate(c.required.toDays());
    // ageDate is set only for routes with an age condition.
    if (c.ageMonths >= 0)
        c.ageDate = fCard.birthDate.addMonths(c.ageMonths);
    finish(c);
}

std::optional<Candidate> RightRoutes::partialRoute(Candidate c, const QList<Span> &pool,
                                                   const SexTerms::Partial &partial, const Ymd &full) const
{
    const ServiceCount::Tally tally(pool);
    c.counted = Ymd::fromDays(int(tally.countedUntil(fLedger.dataEnd()) + 1e-9));
    c.required = partial.minimum;
    c.step = partial.step;
    c.reductionMonths = partial.reduceMonths;
    // The insurance service does not depend on the steps: its date is the same for all of them.
    const InsuranceCheck insurance = fLedger.insurance(c.insuranceRequired);
    int bestSteps = -1;
    QDate bestRight, bestService;
    // Each full step of service lowers the age: the earliest of the dates, one per number of steps.
    for (int n = 0; n * partial.step.toDays() < full.toDays(); ++n) {
        const QDate serviceDate = tally.reachDate(std::max(partial.minimum.toDays(), n * partial.step.toDays()));
        // Service that is never reached for n steps is not reached for more steps either, so the
        // loop stops.
        if (!serviceDate.isValid())
            break;
        const QDate ageDate = fCard.birthDate.addMonths(c.baseAgeMonths - n * partial.reduceMonths);
        // If insurance is not met, every right date stays invalid and no step is chosen.
        const QDate rightDate = insurance.met ? latest({ageDate, serviceDate, insurance.date}) : QDate();
        // Of equal dates the one with more steps: its age is the one the right rests on.
        if (rightDate.isValid() && (bestSteps < 0 || rightDate <= bestRight)) {
            bestSteps = n;
            bestRight = rightDate;
            bestService = serviceDate;
        }
        // Past the minimum each further step asks for more service, so its date only comes later
        // once the service, not the age, is what the date waits for.
        if (n * partial.step.toDays() >= partial.minimum.toDays() && ageDate.isValid() && serviceDate >= ageDate)
            break;
    }
    // The route takes the age of the chosen step count; finish then recomputes the date of right
    // from the same three dates.
    if (bestSteps >= 0) {
        c.reductionSteps = bestSteps;
        c.serviceDate = bestService;
        c.ageMonths = c.baseAgeMonths - bestSteps * partial.reduceMonths;
        c.ageDate = fCard.birthDate.addMonths(c.ageMonths);
        finish(c);
        return c;
    }
    // With a nonzero minimum the failed route is shown with its reason; without one the route is
    // dropped.
    if (partial.minimum.toDays() > 0) {
        c.failure = QStringLiteral("специального стажа меньше %1").arg(ymdWords(partial.minimum));
        return c;
    }
    return std::nullopt;
}

void RightRoutes::finish(Candidate &c) const
{
    // Insurance is checked first, so failed candidates carry it too.
    c.insurance = fLedger.insurance(c.insuranceRequired);
    // Missing special service is reported before missing insurance.
    if (!c.serviceDate.isValid()) {
        c.failure = QStringLiteral("специального стажа недостаточно");
        return;
    }
    if (!c.insurance.met) {
        c.failure = QStringLiteral("страхового стажа недостаточно");
        return;
    }
    c.rightDate = latest({c.ageDate, c.serviceDate, c.insurance.date});
    c.grantDate = c.rightDate;
    if (c.deferral) {
        // The deferral months depend on the year of the last day of service, the day before
        // serviceDate. The grant is the later of the right date and serviceDate plus those months,
        // so a deferral moves the grant only when that sum lies beyond the right date.
        c.deferralMonths = fRules.deferralMonths(c.serviceDate.addDays(-1).year());
        c.grantDate = latest({c.rightDate, c.serviceDate.addMonths(c.deferralMonths)});
    }
}

} // namespace Pension
