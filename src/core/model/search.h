#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The employee search and the retirement list: what the user asks for, what is found, and the
// condition line of their printouts.

// What the employee search looks for. Each criterion is a mask as typed: "*" stands for any run of
// characters, every other character for itself, letter case does not matter. An empty criterion
// asks for nothing, so an employee whose stored value is missing is found as well.
struct FindCriteria {
    QString num;    // insurance number
    QString fam;    // surname
    QString nam;    // first name
    QString ot;     // patronymic
    QString basis;  // a privilege basis of the work period
    QString list12; // the list position code of the work period

    // Blanks around a criterion are not part of it.
    FindCriteria trimmed() const;
    bool isEmpty() const;
};

// One row of the search result: a subdivision, an employee, a profession and a list code for which
// at least one work period has a privilege basis that fits the criteria.
struct FoundEmployee {
    QString name;   // subdivision
    QString sName;  // section of the subdivision
    QString num;
    QString fam;
    QString nam;
    QString ot;
    QString post;   // profession by the staff schedule
    QString bases;  // the privilege bases of work period p_id in stored order, separated by blanks
    QString list12;
    int s_id = -1;
    int e_id = -1;
    int p_id = -1; // one work period of the group: the first stored
};

// One row of the retirement list: one employee.
struct PensionEmployee {
    QString name;
    QString sName;
    QString num;
    QString fam;
    QString nam;
    QString ot;
    QString pens;  // the pension date as stored
    QString birth; // the birth date as stored (empty for none)
    QString age;   // whole years on the pension date; empty without a birth date
    QString posts; // the professions of the work periods, each once, joined with "; "
    QString bases; // the privilege bases of the work periods, each once, joined with blanks
    // The date of the right computed from the person's service, the date of the grant and the point
    // of the law ("30.1.2"); empty when there is no right or it was not computed.
    QString right;
    QString grant;
    QString point;
    bool differs = false; // a pension date is typed and it is not the computed date of the right
    int s_id = -1;
    int e_id = -1;
};

// Whole years from birth to a day; nothing when the birth date is no date or after the day.
std::optional<int> ageOn(const QString &birth, const QDate &day);

namespace SearchTexts {
// "Найдено N записей" with the noun that fits the number.
QString foundText(qint64 count);
// Said when nothing is found.
QString notFoundText();
// The condition line of the search printout: the criteria given, or that all records are listed.
QString findCondition(const FindCriteria &criteria);
// The condition line of the retirement printout: "в период с DD.MM.YYYY по DD.MM.YYYY".
QString pensionCondition(const QDate &from, const QDate &to);
// The column captions of the retirement list: the seven of the window, then the birth date, the age
// on the pension date, the professions and the privilege bases, then the computed date of the right,
// of the grant and the point of the law.
QStringList pensionHeaders();
// A row of the retirement list as texts, in the order of pensionHeaders().
QStringList pensionRow(const PensionEmployee &r);
} // namespace SearchTexts
