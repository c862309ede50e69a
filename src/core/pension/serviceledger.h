#pragma once

#include "pension/pensionrules.h"
#include "pension/servicecount.h"

#include <QHash>
#include <QMap>
#include <QSet>

namespace Pension {

// What the insurance service says for one requirement.
struct InsuranceCheck {
    bool checked = false; // false: the card holds no insurance service, the condition is taken as met
    bool met = false;
    QDate date; // the first day it is met; invalid when met before the data or never
    Ymd have;   // as of `asOf`
    QDate asOf;
};

// A person's ledger made ready for counting: old codes mapped to current ones, periods that end
// before they begin set aside with a warning, open periods continued (forecast) or closed at the
// end of the data, teachers' work after the full-rate day kept only where the rates add up to one.
class ServiceLedger {
public:
    ServiceLedger(const Rules &rules, const PersonCard &card, const QList<LedgerPeriod> &periods, const Query &query);

    // The current codes of the periods (territories apart), sorted.
    const QStringList &codes() const { return fCodes; }
    bool has(const QString &code) const { return fCodes.contains(code); } // a few codes: no hashing
    bool hasNorthern() const { return !fRks.isEmpty() || !fMks.isEmpty(); }
    // The united days of the codes, each counted with its multiplier (1 when it has none).
    QList<ServiceCount::Span> pool(const QStringList &codes, const QHash<QString, double> &multipliers) const;
    // Northern work in Far North years: equated areas count `mksWeight`, work of codes that count
    // as northern counts as the Far North.
    QList<ServiceCount::Span> northernPool(double mksWeight) const;
    // The territories and the codes that make up the northern pool: "РКС", "МКС", "27-2", …
    QStringList northernCodes() const;
    // The service of one code or territory, united, up to `until` (inclusive; invalid: all of it).
    Ymd serviceOf(const QString &code, const QDate &until) const;
    // The periods of a code or territory as "DD.MM.YYYY–DD.MM.YYYY (source)".
    QStringList periodTexts(const QString &code) const;
    bool hasPeriods(const QString &code) const { return fShown.contains(code); }
    InsuranceCheck insurance(const std::optional<Ymd> &required) const;

    QDate dataEnd() const { return fDataEnd; }
    bool forecast() const { return fForecast; }
    QDate forecastFrom() const { return fForecastFrom; }
    QStringList warnings() const { return fWarnings; }
    QStringList unknownCodes() const { return fUnknown; }
    // Sentences about the ledger itself: old codes mapped, teachers' periods left out.
    QStringList notes() const { return fNotes; }

private:
    // Counts one period; gives back its part from the full-rate day on when its code has one.
    LedgerPeriod takePeriod(LedgerPeriod period);
    void mapOldCode(LedgerPeriod &period);
    // The rule of a current code; the periods of a person come in runs of one code.
    const Rule *ruleOf(const QString &code);
    void addSpan(const LedgerPeriod &period, const QDate &to, bool special);
    void keepFullRateOnly(const QList<LedgerPeriod> &teachers);
    QList<ServiceCount::Span> fullRateDays(const QList<LedgerPeriod> &teachers);
    void collectCodes();

    const Rules &fRules;
    const PersonCard &fCard;
    const Query &fQuery;
    // A person has a few codes: ordered maps of them beat hashing.
    QMap<QString, QList<ServiceCount::Span>> fByCode;
    // A period as the explanation names it; the texts are made only when asked for.
    struct Shown {
        QDate from, to;
        QString source;
        bool continued = false;
    };
    QMap<QString, QList<Shown>> fShown;
    QStringList fCodes;
    QList<ServiceCount::Span> fInsuranceLater; // work after the day the insurance service is given for
    QList<ServiceCount::Span> fRks, fMks, fCountsNorthern, fWork;
    QDate fDataEnd, fForecastFrom, fHorizon;
    bool fForecast = false;
    QStringList fWarnings, fUnknown, fNotes;
    QSet<QString> fMapped;
    QString fLastCode;
    const Rule *fLastRule = nullptr;
};

} // namespace Pension
