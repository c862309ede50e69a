#pragma once

#include "model/foundrow.h"

#include <QList>
#include <QString>

// One employee period assigned to a subdivision, kept until the name list is loaded.
struct TEmplData {
    QString InsNum, Surname, Name, Patronymic, Code, Start, Finish, ListCode, AddCode, Rate, Profession, MonthsOrHours,
        DaysOrMinutes, PensionDate, Comment, TeacherHours, UtClass, Address, BirthDate, FiredInNextPeriod, ServiceBase,
        TerrCond;
    // What only a spreadsheet of the program's name list carries: the profession of the staff
    // schedule when it differs from the post, the third privilege code and the additional-tariff
    // mark; and an employee row without any work period. Empty (false) from every other reader.
    QString PostStaff, ThirdCode, DopTariff;
    bool NoPeriod = false;

    // The one way to build it. A missing profession becomes a single blank. Teaching hours exclude
    // the months, days and service basis; without them, months or days (other than 0) with no
    // service basis get "ФАКТИЧЕСКИ-ОТРАБОТАННОЕ-ВРЕМЯ".
    static TEmplData From(const QString &InsNum, const QString &Surname, const QString &Name, const QString &Patronymic,
                          const QString &Code, const QString &AddCode, const QString &Start, const QString &Finish,
                          const QString &ListCode, const QString &Rate, const QString &Profession,
                          const QString &MonthsOrHours, const QString &DaysOrMinutes, const QString &PensionDate,
                          const QString &Comment, const QString &TeacherHours, const QString &UtClass,
                          const QString &Address, const QString &BirthDate, const QString &FiredInNextPeriod,
                          const QString &ServiceBase, const QString &TerrCond);
    // From the cells of a found row.
    static TEmplData fromRow(const FoundRow &row);
    // Back to the 22 cells, as the table of assigned rows shows it.
    FoundRow toRow() const;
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
