#pragma once

#include <QDate>
#include <QString>

#include <vector>

// The fund's СЗВ-К document: a person's service before 2002, which the reading of a year's files
// passes over (it holds no period of a reporting period) and a person's ledger takes as earlier
// periods.
//
// It is read as the СЗВ-СТАЖ document is: a person ЗЛ with СНИЛС and ФИО (Фамилия, Имя, Отчество),
// periods СтажевыйПериод with Период (С, По) and privileges ЛьготныйСтаж holding the code of
// special conditions ОУТ/Код, the territorial condition ТУ/Основание and the long-service code
// ВЛ/Основание with its rate ВЛ/ДоляСтавки. Elements are matched by their local names: the
// document is known by the namespace of its root, whatever prefixes and dates the fund gives the
// others.

struct SzvkPeriod {
    QString snils; // "ddd-ddd-ddd dd"
    QString fam, nam, ot;
    QDate from, to;
    QString code;      // special conditions, or the long-service code of a privilege without one
    QString territory; // "РКС", "МКС", "СЕЛО" or empty
    double rate = 0;   // the share of the rate of a long-service code
};

// Whether the file is an СЗВ-К document (by its root and the namespace that names the document).
bool isSzvkFile(const QString &path);

// The periods of the persons in the file (of the number snils alone when it is given), one per
// privilege code of a period and one without a code for a period that has none. A file that cannot
// be read, is not an СЗВ-К document or holds a date that is no date throws SomratError.
std::vector<SzvkPeriod> readSzvkPeriods(const QString &path, const QString &snils = QString());
