#pragma once

#include "app/ui.h"
#include "db/wizardstore.h"
#include "model/records.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

// The choice lists of the wizard's position pages and of the work period editor, read from the
// classifiers of the schema.
struct PositionChoices {
    QStringList bases;  // privilege bases
    QStringList list12; // all list codes
    QStringList list1;  // the codes that begin with "1"
    QStringList list2;  // the codes that begin with "2"
    QStringList changeTypes;
    QString tariffMark = QStringLiteral("ДТ");
    QStringList utClasses; // the working-conditions classes
};

// The list codes a row may take for its bases: all codes when they hold both "27-1" and "27-2", the
// list 1 codes for "27-1" alone, the list 2 codes for "27-2" alone, none (free text) otherwise.
QStringList listCodesForBases(const std::array<QString, 3> &bases, const PositionChoices &choices);
// Whether the bases demand a list code from listCodesForBases.
bool basesNeedListCode(const std::array<QString, 3> &bases);

// The key rule of the rate and hours fields (and of the staff count): digits, one point (a comma
// becomes one), Backspace and Enter. Returns the character to insert, or nothing when the key is
// refused. Backspace and Enter come back as they are.
std::optional<QChar> decimalKey(const QString &text, QChar key);
// The key rule of the actual count: digits, Backspace and Enter.
std::optional<QChar> digitKey(QChar key);

// The work period editor of the wizard: the stored periods of one employee and the fields of the
// period being edited, stored directly in the database. The window shows it and forwards every
// change; questions go through Ui.
class TPeriodEditor {
public:
    TPeriodEditor(Ui &ui, const PositionChoices &choices, const QDate &today = QDate::currentDate());

    // Set by the caller before show(): the employee (stored, so its key is known), the positions of
    // his subdivision in order (their professions are the profession choice, their bases and list
    // codes are copied on choosing one) and the list's reporting period (for the additional tariff).
    TEmployee empl;
    std::vector<TListPosition> positions;
    TPeriod reportingPeriod;
    // The employee's subdivision as the wizard holds it: each write of a period claims its version
    // (WizardStore::writeSubdivision) and leaves the new one there. None: versions are not checked.
    TSubdivision *subdiv = nullptr;
    // -1 while a new period is typed, else the stored period in the fields.
    int currPeriod_id = -1;

    // The fields of the period being edited.
    struct Fields {
        QString begDate, endDate, prof, post, list12, rate, hours;
        std::array<QString, 3> basis;
        bool operator==(const Fields &) const = default;
    };
    const Fields &fields() const { return fFields; }

    // What is invalid, for the red labels, and why, for the text beside them.
    struct Validity {
        bool prof = true, begDate = true, endDate = true, basis = true, list12 = true, rate = true, hours = true;
        // "prof", "begDate", "endDate", "basis", "list12", "rate", "hours" -> the reason.
        QHash<QString, QString> reasons;
        bool ok() const { return prof && begDate && endDate && basis && list12 && rate && hours; }
    };
    Validity isPeriodValid() const;
    // "Добавить период работы" is enabled exactly for a valid period.
    bool addEnabled() const { return isPeriodValid().ok(); }

    QStringList professions() const;
    // The list-code items for the bases in the fields.
    QStringList listCodeItems() const { return fListItems; }
    const QList<TWorkPeriod> &periods() const { return fPeriods; }
    // The row of the stored list that holds the period in the fields, -1 for a new one.
    int currentRow() const;

    void setBegDate(const QString &v) { fFields.begDate = v; }
    void setEndDate(const QString &v) { fFields.endDate = v; }
    void setPost(const QString &v) { fFields.post = v; }
    void setRate(const QString &v) { fFields.rate = v; }
    void setHours(const QString &v) { fFields.hours = v; }
    void setList12(const QString &v) { fFields.list12 = v; }
    // Refills the list-code items.
    void setBasis(int i, const QString &v);
    // Copies the bases and list code of the chosen profession's position (empties them for a text
    // that is no profession of the list).
    void setProfession(const QString &v);

    // Showing: reads the stored periods; loads the first one, or starts a new period.
    void show();
    // A stored period chosen in the list. The period in the fields is stored first when it is
    // valid; an unfinished one asks whether to drop it. False when the user keeps editing it.
    bool selectPeriod(int row);
    // "Добавить период работы": stores the valid period and starts a new one.
    bool addPeriod();
    // "Удалить период работы": asks, deletes the stored period in the fields, loads the first one
    // left or starts a new one. False when nothing was deleted.
    bool deletePeriod();
    // Closing: a valid period is stored; an unfinished one asks whether to drop it. False when the
    // user keeps the window open to finish it.
    bool close();

    // Starts a new period: the list's reporting period (the current year when none is set),
    // everything else empty.
    void resetPeriodFields();

private:
    void refreshListItems();
    void reloadPeriods();
    void loadRow(int row);
    // False (with the message shown) when the period could not be stored.
    bool storeCurrentPeriod();
    // The fields hold something typed that would be lost: a new period other than the fresh one,
    // or a stored period changed.
    bool hasUnsavedInput() const;
    // Before the fields are left: stores a valid period, asks about an unfinished one. False when
    // the user keeps editing.
    bool leaveFields();
    QString dopTariffFor() const;
    QString classFor(const QString &tariff) const;

    Ui &fUi;
    PositionChoices fChoices;
    QDate fToday;
    Fields fFields;
    Fields fLoadedFields; // the fields as loaded or reset, to tell whether anything was typed
    QStringList fListItems;
    QList<TWorkPeriod> fPeriods;
    TWorkPeriod fLoaded; // the stored period in the fields: the columns this window does not edit
};
