#pragma once

#include "model/records.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <span>

// Rules that depend on the privilege-basis codes, read once at start-up from the additional
// classifier file "perech-vbzt-additional.xml". The codes themselves live in the list schema.
//
// Dates: an empty begin or end counts as the zero date 30.12.1899 (TPeriod does that); a date
// text that is no date is kept as text and raises SomratError when a rule first needs it.

// The basis slots of one row, empty slots included.
using Bases = std::span<const QString>;

class TLgot {
public:
    QString name;                          // the code, compared exactly
    TPeriod period;                        // validity
    std::optional<QStringList> fExclusion; // list positions exempt from the tariff; made on first entry
    QStringList FUTClasses;                // working-condition classes that go with the basis

    TLgot() = default;
    explicit TLgot(QString code, QString beg = QString(), QString end = QString())
        : name(std::move(code)), period(std::move(beg), std::move(end))
    {}

    void addExclusion(const QString &listPosition);

    // The basis covers p: p begins on or after the basis begins and ends on or before it ends.
    // A basis without end date covers no period that ends after the zero date.
    bool checkPeriod(const TPeriod &p) const;
    // In force in the year: the begin's year <= year <= the end's year (no end: no limit).
    bool isActual(int year) const;
};

// Codes that replaced one another over time, in file order.
class TSameLgot {
public:
    QList<TLgot> lgots;
    bool hasBasis(const QString &basis) const;
};

class TSameLgotGroup {
public:
    QList<TSameLgot> group;

    // The code to use for basis in year: basis itself when no group holds it, the member in
    // force in that year when one is found, empty when the groups that hold basis have nothing
    // in force then.
    QString getActual(const QString &basis, int year) const;
};

class TDopTariffLgotGroup {
public:
    QString versionFormat;
    QList<TLgot> group;  // bases that need the additional tariff, in file order
    QStringList fValues; // the tariff classifier of the schema, attached by the subdivision editor

    void addLgot(TLgot lgot) { group.append(std::move(lgot)); }

    // Some basis of the row needs the tariff in period. listPosition is not consulted.
    bool NeedsAT(Bases bases, const TPeriod &period, const QString &listPosition = QString()) const;
    // The row's list position is exempt for one of its bases, whatever the validity.
    bool Exclusion(Bases bases, const QString &listPosition) const;
    // Classes of working conditions allowed for the row: those of the first basis (in slot
    // order) that has a tariff basis covering period with classes. listPosition is not consulted.
    QStringList GetUtClasses(Bases bases, const TPeriod &period, const QString &listPosition = QString()) const;
    // The tariff value to fill in: the last classifier value, empty without one.
    QString getValue() const { return fValues.isEmpty() ? QString() : fValues.last(); }

    const QString &getVersionFormat() const { return versionFormat; }
    void setVersionFormat(const QString &version) { versionFormat = version; }
};

// The contents of one additional classifier file.
struct BasisRules {
    TSameLgotGroup sameLgotGroups;
    TDopTariffLgotGroup dopTariffLgots;
    // One entry per incomplete-rate warning: its ЛьготноеОснование, Код and ОснованиеВыслуги
    // joined with ";".
    QStringList rateWarnings;
    // What the log should know: missing sections, dates that are no dates.
    QStringList notes;
    bool hasSameLgotSection = false;
    bool hasDopTariffSection = false;
    bool hasRateWarningSection = false;
};

inline const QString kAdditionalClassifierFile = QStringLiteral("perech-vbzt-additional.xml");

// Reads an additional classifier file. Throws SomratError (with the place in the file) when it
// is missing, unreadable or not well-formed. A missing section leaves its rules empty and is
// named in notes.
BasisRules readBasisRules(const QString &path);

// The shared rule objects of the run.
TSameLgotGroup &SameLgotGroups();
TDopTariffLgotGroup &DopTariffLgots();
QStringList &RateWarnings();

// Fills the shared objects from the additional classifier file of the program folder and logs
// what it loaded. A missing or broken file is logged and leaves all rules empty; a missing
// section leaves its own rules empty. Never throws: the program runs on without the rules.
// The tariff classifier values already attached to DopTariffLgots are kept.
void loadBasisRules();
