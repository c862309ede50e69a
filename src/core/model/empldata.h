#pragma once

#include "model/foundrow.h"

#include <QList>
#include <QString>
#include <QStringList>

// One work period of a person as the name-list import carries it from the file to the database:
// the readers (the fund's files, the text file, a spreadsheet of the name list) fill it, the import
// window shows it in its two tables, a column for each field (FoundCol), and the load writes it.
// The texts are kept as read: the load converts the dates and numbers, once, before it writes.
struct TEmplData {
    QString InsNum, Surname, Name, Patronymic, Code, Start, Finish, ListCode, AddCode, Rate, Profession, MonthsOrHours,
        DaysOrMinutes, PensionDate, Comment, TeacherHours, UtClass, Address, BirthDate, FiredInNextPeriod, ServiceBase,
        TerrCond;
    // What only a spreadsheet of the program's name list carries: the profession of the staff
    // schedule when it differs from the post, the third privilege code and the additional-tariff
    // mark; and an employee row without any work period. Empty (false) from every other reader.
    QString PostStaff, ThirdCode, DopTariff;
    bool NoPeriod = false;

    // The text of a column of the tables: FoundCol, or FoundExtra for the cells a spreadsheet adds
    // (NoPeriod reads "+"); empty for any other column.
    QString cell(int column) const;
    // The text of a column before FoundExtra::NoPeriod, without a copy; empty for any other column.
    const QString &text(int column) const;
    void setCell(int column, const QString &text);
    // The cells as the tables hold them: FoundCol::Count of them, and the FoundExtra cells after
    // them when any of those is set.
    QStringList cells() const;

    // The form a row takes once assigned to a subdivision, as the load writes it: a missing
    // profession becomes a single blank; teaching hours exclude the months, days and service basis;
    // without them, months or days (other than 0) with no service basis get
    // "ФАКТИЧЕСКИ-ОТРАБОТАННОЕ-ВРЕМЯ".
    void settle();

    bool operator==(const TEmplData &) const = default;
};

// Its members are all relocatable: a list of a hundred thousand of them grows in place instead of
// being copied whole into a new block (which would hold both for a moment).
Q_DECLARE_TYPEINFO(TEmplData, Q_RELOCATABLE_TYPE);

// A subdivision of the target list with the rows assigned to it, in the order of assignment.
struct TNameListOnSubdiv {
    int SubdivId = -1;
    QString SubdivNum;
    QString SectionName;
    QString Caption; // as the subdivision box shows it: "(num) name[, section]"
    QList<TEmplData> EmplDatas;

    void AddEmployee(const TEmplData &d) { EmplDatas.append(d); }
};
