#pragma once

#include "model/records.h"

#include <QDate>
#include <QString>
#include <QStringList>

// The card of a list and its organisation as the main window edits it: the values of the card
// controls plus the officials and activity types kept beside them. The window shows it; the
// checks, the default year and the list record built from it live here.
class TListCard {
public:
    // The fields a failed check sends the user to.
    enum Field {
        NoField,
        ListType,
        Coord,
        Name,
        Year,
        Period,
        RegNum,
        ActivityType,
        OrgType,
        Boss,
        BossOK,
        Nav1Beg,
        Nav1End,
        Nav2Beg,
        Nav2End,
        Ot1Beg,
        Ot1End,
        Ot2Beg,
        Ot2End,
    };

    // The help the window gives after a failed check, besides the focus.
    enum Action {
        NoAction = -1,
        OpenListTypes = 1,
        OpenCoord = 2,
        OpenActivityDialog = 3,
        OpenOrgTypes = 4,
        OpenBossOKDialog = 5,
        OpenBossDialog = 6,
        OpenPeriods = 7,
    };

    struct CheckResult {
        QString message; // empty: every check passed
        Field focus = NoField;
        Action action = NoAction;
        bool selectText = false; // select the field's text rather than only focus it
        bool ok() const { return message.isEmpty(); }
    };

    int list_id = -1;
    int version = 0; // the stored version of the card when it was read (db/rowversion.h)
    QString listType;
    int coordIndex = 0; // 0 "Нет", 1 "Да", -1 none chosen
    QString year;
    int periodIndex = -1; // 0..3 for "I квартал" … "год", -1 none
    bool isProgrTotal = false;
    QString name;
    QString regNum;
    QString orgType;
    QString address;
    QStringList selActivityType;
    TOfficial dir, bossOK, bossPK;
    // The eight period fields as typed (the empty mask counts as empty).
    QString nav1Beg, nav1End, nav2Beg, nav2End;
    QString ot1Beg, ot1End, ot2Beg, ot2End;

    // Entries of the list-type and organisation-type choices (from the schema).
    QStringList listTypes;
    QStringList orgTypes;

    int periodCode() const;
    void setPeriodCode(int code); // 3, 6, 9, 12; anything else chooses nothing

    // The checks before saving, in order; the first failure wins.
    CheckResult checkFields() const;

    // Whether the user's values are the same: everything the card shows and stores, without the
    // keys and the classifier entries. Empty date fields compare equal however they are written.
    bool sameValues(const TListCard &other) const;

    // A new list record from the card: officials with name and post only, no address, agreement,
    // check status or description; today's date as the drawing-up date.
    TTheList getOrg(const QDate &today = QDate::currentDate()) const;
    // Puts the card's values into a loaded list record (name, numbers, type, reporting period,
    // organisation type and address, activity types, seasons), so that what is checked against the
    // list is the card as the user sees it, saved or not. Keys, officials and subdivisions stay.
    void applyTo(TTheList &org) const;

    // Empties the card for a new list; the year is the current one, or the previous one in the
    // first quarter (the report then usually concerns the year just ended).
    void clear(const QDate &today = QDate::currentDate());

    static QString defaultReportingYear(const QDate &today);
};

// A whole number as the year field may hold it: leading blanks allowed, nothing after the digits.
bool isWholeNumberText(const QString &text);

// Reporting years the program accepts: a year outside them is a typing slip ("0000", "9999").
constexpr int kFirstReportingYear = 1990;
constexpr int kLastReportingYear = 2100;

// A whole number within the accepted reporting years.
bool isPlausibleReportingYear(const QString &text);

// "Вы неверно заполнили поле отчетный год!" and "Выберите отчетный период!".
QString badYearMessage();
QString noPeriodMessage();

// Why a list cannot be made for this year and period code (3, 6, 9 or 12), or empty. Every place
// that creates a list (the card, a new reporting period, the console) refuses the same way.
QString reportingTargetRefusal(const QString &year, int periodCode);

// One begin/end date pair of the card. Empty when the pair is fine.
TListCard::CheckResult checkDatePair(const QString &beg, const QString &end, const QString &name,
                                     TListCard::Field begField, TListCard::Field endField);

// The officials dialog accepts all three fields empty, or any values with a name.
// Returns the refusal message, or empty.
QString officialAcceptance(const QString &fio, const QString &post, const QString &phone);

// The activity choice: all types on the left, the chosen ones on the right in the order chosen.
class TActivityChoice {
public:
    void filllstAll(const QStringList &all);
    // Moves the type from the left to the end of the right list; a type not on the left is ignored.
    void selectActivity(const QString &name);
    // Move the item at the index; the message when nothing is selected (index < 0), else empty.
    QString choose(int leftIndex);
    QString remove(int rightIndex);

    const QStringList &lstAll() const { return fAll; }
    const QStringList &getlstSelected() const { return fSelected; }
    // Every chosen type followed by one blank.
    QString getSelectedAsString() const;

private:
    QStringList fAll;
    QStringList fSelected;
};
