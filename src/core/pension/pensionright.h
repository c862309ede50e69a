#pragma once

// pension/: a person's service ledger across every stored list and the date of the right to early
// pension computed from it, with the explanation of each step.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Pension {

enum class Sex { Unknown, Male, Female };

// "М", "Ж" or an empty text.
QString sexText(Sex sex);
// From "М"/"Ж" (either case, Latin M too); Unknown for anything else.
Sex sexFromText(const QString &text);
// Taken from the patronymic's ending: "…вич", "…ич", "оглы" male; "…вна", "…чна", "…шна", "кызы"
// female; Unknown when the ending says nothing.
Sex sexFromPatronymic(const QString &patronymic);

// A length of service counted as the pension rules count it: 30 days a month, 12 months a year.
struct Ymd {
    int years = 0;
    int months = 0;
    int days = 0;
    static Ymd fromDays(int days); // 360-day years, 30-day months
    int toDays() const { return years * 360 + months * 30 + days; }
    QString text() const; // "Y-M-D", e.g. "12-6-0"
};

// A length in words: "12 лет 6 месяцев", "7 лет 8 месяцев 3 дня", "0 дней".
QString ymdWords(const Ymd &ymd);
// An age in months in words: "56 лет 8 месяцев".
QString ageWords(int months);

// One period of a person's ledger. Dates are inclusive; an invalid `to` means the period goes on
// (a forecast "в тех же условиях").
struct LedgerPeriod {
    QDate from;
    QDate to;
    QString code;      // the code of special conditions as stored: "27-2", "ЗП12Б", "27-ПД"; may be empty
    QString territory; // "РКС", "МКС" or empty
    double rate = 0;   // the rate of the post where it matters (teachers); 0 when not known
    QString source;    // where it comes from, as the user reads it ("перечень за 2024 год, …", "файл …", "введен вручную")
    bool typed = false;    // an earlier period entered or imported by the user ("Периоды до начала учета")
    bool forecast = false; // continued past the recorded data
};

// What the employer knows of a person beyond the lists.
struct PersonCard {
    QString snils;
    QString fam, nam, ot;
    Sex sex = Sex::Unknown;
    bool sexTyped = false; // chosen by the user, not taken from the patronymic
    QDate birthDate;
    std::optional<Ymd> insurance; // insurance service as of insuranceAsOf, typed by the user
    QDate insuranceAsOf;
    bool twoChildren = false; // "имеет двух и более детей"
};

struct Query {
    QDate asOf;              // "по данным на …": the day the recorded data end
    bool forecast = true;    // continue the latest periods of an employee not dismissed
    QDate forecastFrom;      // the first day assumed
    bool explain = true;     // false: no steps, for a row of a list that shows only the dates and flags
};

struct CodeService {
    QString code;
    Ymd service;
};

struct Result {
    QString point;               // article.part.item, "30.1.2", "32.1.6"; empty when there is no right
    QList<CodeService> service;  // special service per counted code
    QDate rightDate;             // invalid when there is no right or it cannot be computed
    QDate grantDate;             // rightDate plus the deferral where the rules defer it
    bool forecast = false;       // the result assumes work "в тех же условиях" from forecastFrom
    QStringList flags;           // short reasons for the row: "нет даты рождения", "требует проверки", …
    QStringList steps;           // the explanation, one sentence a step
    QStringList warnings;        // what the user should look at (a period ending before it starts, …)
    int ipkRequired = 0;         // the individual pension coefficient required in the grant year (a reminder only),
                                 // rounded up to a whole number; ipkRequiredExact holds the value of the scale
    double ipkRequiredExact = 0; // 30, 28.2, …; 0 when there is no grant date
    QString rule;                // the code whose rule was chosen ("27-2"); empty when there is no right
    bool verified = true;        // false: the chosen rule "требует проверки"
    bool insuranceChecked = true; // false: the card holds no insurance service, the condition was taken as met
};

class Rules; // pensionrules.h: the data file of rules, one entry per code

// The date of the right for one person: the card, every period of the ledger (recorded, typed and,
// with a forecast, continued), counted against the rules.
Result computeRight(const Rules &rules, const PersonCard &card, const QList<LedgerPeriod> &periods, const Query &query);

} // namespace Pension
