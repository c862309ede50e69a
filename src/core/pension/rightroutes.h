#pragma once

#include "pension/serviceledger.h"

namespace Pension {

// One way to the right: a rule (or its reduced-age or children's variant) counted on the ledger.
struct Candidate {
    QString code; // the code whose rule it is
    QString point;
    QString source;
    QString note;
    bool verified = true;
    bool deferral = false;
    QString route;          // "полный стаж", "неполный стаж", …
    QStringList codes;      // the codes counted
    Ymd required;           // the special service required
    Ymd counted;            // the special service counted by the end of the data
    int ageMonths = -1;     // the age of the right; -1: any age
    int baseAgeMonths = -1; // before a reduction for partial service
    int shiftMonths = 0;    // the rise by appendix 6 in baseAgeMonths
    int shiftYear = 0;      // the year the old age falls in
    int reductionSteps = 0;
    int reductionMonths = 0; // per step
    Ymd step;
    std::optional<Ymd> insuranceRequired;
    InsuranceCheck insurance;
    QDate ageDate, serviceDate, rightDate, grantDate;
    int deferralMonths = 0;
    QString failure; // why the route gives no right
};

// Every route to the right that the person's ledger calls for, each counted to its dates.
class RightRoutes {
public:
    RightRoutes(const Rules &rules, const PersonCard &card, const ServiceLedger &ledger);
    QList<Candidate> evaluate() const;

private:
    QStringList calledRules() const;
    void keepPresentCodes(Candidate &c) const;
    QList<Candidate> routesOf(const Rule &rule) const;
    QList<Candidate> northernRoutes(const Rule &rule) const;
    Candidate childrenRoute(const Rule &rule) const;
    Candidate base(const Rule &rule, const QString &route) const;
    int shiftedAge(int years, bool shift, int *shiftMonths = nullptr, int *shiftYear = nullptr) const;
    void settle(Candidate &c, const QList<ServiceCount::Span> &pool) const;
    std::optional<Candidate> partialRoute(Candidate c, const QList<ServiceCount::Span> &pool,
                                          const SexTerms::Partial &partial, const Ymd &full) const;
    void finish(Candidate &c) const;

    const Rules &fRules;
    const PersonCard &fCard;
    const ServiceLedger &fLedger;
};

} // namespace Pension
