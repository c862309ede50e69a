#pragma once

#include "pension/pensionright.h"

#include <QDate>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace Pension {

// The data file of rules beside the classifiers.
inline const QString kPensionRulesFile = QStringLiteral("pensionrules.json");

// What one sex needs under a rule. A rule that does not apply to a sex has `applies` false.
struct SexTerms {
    // The age reduced for the service worked when it is short of the full requirement: baseAge
    // minus reduceMonths for every full `step` of service, from `minimum` of service on.
    struct Partial {
        Ymd minimum;
        int baseAge = 0;
        Ymd step;
        int reduceMonths = 0;
    };
    bool applies = false;
    std::optional<int> age;        // years; none: the right comes at any age
    Ymd special;                   // special service required (for the north: in the Far North)
    std::optional<Ymd> specialMks; // the north: the same requirement in equated areas
    std::optional<Ymd> insurance;  // none: not required
    std::optional<Partial> partial;
};

// The requirement and the multipliers used when the counted work mixes town and rural work.
struct MixedWork {
    QStringList with; // the codes whose presence makes the work mixed
    Ymd special;
    QHash<QString, double> multipliers;
};

struct Rule {
    // The second rule of the northern codes, for women with two or more children.
    struct Children {
        QString point;
        QString source;
        bool verified = true;
        SexTerms female;
    };
    QString code;
    QString point;  // "30.1.2"
    QString source; // "400-ФЗ ст. 30 ч. 1 п. 2"
    bool verified = true;
    QString note; // what makes an unverified rule uncertain
    SexTerms male, female;
    QStringList summable;     // codes counted with this one on every route
    QStringList summableFull; // codes counted with it on the full-service route only
    QHash<QString, double> multipliers;
    std::optional<MixedWork> mixed;
    bool ageShift = false;         // the ages rise by the appendix 6 table
    bool deferral = false;         // the grant is deferred by the appendix 7 table
    bool northern = false;         // a territorial condition (the Far North or equated areas)
    bool countsAsNorthern = false; // the work counts as work in the Far North
    QDate fullRateFrom;            // from this day only work at a full rate counts
    std::optional<Children> children;

    const SexTerms &terms(Sex sex) const { return sex == Sex::Female ? female : male; }
};

// The rules of every code, loaded from the data file. Old codes ("ЗП12Б") map to the current
// ones ("27-2").
class Rules {
public:
    Rules() = default;

    // Throws SomratError naming the file and the place when it cannot be read or is not right.
    static Rules load(const QString &path);
    // The data file of the program folder (or the installed one), read once and kept.
    static const Rules &standard();

    // The current code for an old one; any other code as it is (trimmed).
    QString currentCode(const QString &code) const;
    // The rule of a code (old codes mapped); nullptr when there is none.
    const Rule *find(const QString &code) const;
    // "Правило для кода … не задано".
    static QString unknownCodeReason(const QString &code);

    // Months added to an age whose old value falls in the year (appendix 6); 0 before the table.
    int ageShiftMonths(int year) const { return tableValue(fAgeShift, year); }
    // Months the grant is deferred after the year the special service is complete (appendix 7).
    int deferralMonths(int year) const { return tableValue(fDeferral, year); }
    // The individual pension coefficient required for a grant in the year; 0 before the scale.
    double ipkRequired(int year) const;

    QStringList codes() const { return fRules.keys(); }
    // Every rule, in the order of their codes.
    const QMap<QString, Rule> &all() const { return fRules; }
    // The codes whose rules count work of this code beside their own ("27-2" for "27-1").
    QStringList summedBy(const QString &code) const { return fSummedBy.value(code); }
    QMap<QString, QString> oldCodes() const { return fOldCodes; }
    QString path() const { return fPath; }

private:
    friend class RulesReader;
    static int tableValue(const QMap<int, int> &table, int year);

    QString fPath;
    QMap<QString, Rule> fRules;
    QMap<QString, QString> fOldCodes;
    QMap<int, int> fAgeShift;
    QMap<int, int> fDeferral;
    QMap<int, double> fIpk;
    QMap<QString, QStringList> fSummedBy;
};

} // namespace Pension
