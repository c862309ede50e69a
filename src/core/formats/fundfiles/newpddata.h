#pragma once

#include "model/empldata.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

// The roots of the fund's current individual-information files: "ЭДТВН", and "ЭДПФР" and "ЭДСФР"
// as the fund's name has read since (before and after 2023).
bool isExchangeRoot(const QString &qualifiedName);
inline const QString kLegacyRoot = QStringLiteral("ФайлТВН");

// One privileged period of one person, read from an individual-information file of the format in
// force since 2017 (root ЭДТВН, ЭДПФР or ЭДСФР; documents СЗВ-СТАЖ, СЗВ-КОРР, СЗВ-ИСХ).
struct TNewPdData {
    QString InsNum;
    QString Name;
    QString Surname;
    QString Patronymic;
    QDate PeriodStart; // null when the file gives none
    QDate PeriodEnd;
    QString ProfessionCode;
    int DaysAndMinutes = 0;
    int MonthsAndHours = 0;
    QString Rate;
    double Hours = 0; // teaching hours: hours + minutes / 60
    QString Comment;
    QString FirstBase;  // special working conditions code
    QString SecondBase; // long-service code
    QString StagCalcBase;
    QString FTerrCond; // "СЕЛО" or empty

    // Reads the file. The document kind (СЗВ-СТАЖ, СЗВ-КОРР or СЗВ-ИСХ) comes from the root's
    // default namespace, which names it; when it does not, from the path: a path naming several is
    // read as each, and the last one counts. Only the records that carry a privilege code are
    // kept. The file is read as a stream, one person at a time. Refusals go to error and give no
    // list. A value that does not convert, and an element of the periods in a namespace of no known
    // family, throw SomratError.
    static std::optional<std::vector<TNewPdData>> LoadFromNewPD(const QString &fileName, QString &error);
};

// The found rows of the records that carry a privilege code, in order.
void ShowNewPdData(const std::optional<std::vector<TNewPdData>> &list, QList<TEmplData> &rows);

// Membership in the teacher bases, letter case ignored.
bool isTeacherBasis(const QString &code);
