#pragma once

#include "app/error.h"
#include "model/records.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <vector>

// Statements of the subdivision editor: the classifier names of a list code, the uniqueness of a
// subdivision's number and section, and the save of one subdivision with everything under it.
namespace SubdivStore {

// The names the classifier of professions gives for a list code: those of the whole code, or, when
// it has none, those of its last part after "-" (list codes end in the profession's code).
QStringList okpdtrNames(const QString &listCode);

// Another subdivision of the list has this number and section (an empty section and none are the
// same). subdivId -1: a subdivision not stored yet.
bool subdivisionExists(int listId, const QString &num, const QString &sectionName, int subdivId);

// The values of one save, prepared by the editor. The subdivision's and the employees' values are
// as they are to be stored, NULL where the column stays empty; the positions and work periods are
// records whose text fields the save converts by their kind (numbers, dates). Keys of -1 insert.
struct Basis {
    QString name;
    int id = -1;        // the stored record of this slot, -1 for none
    bool stored = false; // the record already holds this name: nothing to write
};

struct SubdivRow {
    int subdiv_id = -1;
    int list_id = -1;
    int version = 0; // the version the editor opened (ignored for a new subdivision)
    QString num, name, discription, address;
    QVariant attDate, specDate;
    QString nav1Beg, nav1End, nav2Beg, nav2End, ot1Beg, ot1End, ot2Beg, ot2End;
    QString manufactureName, manufactureDiscr, sectionName, sectionDiscr;
    QStringList actTypes;
};

// The record's key and text fields are written; its basis names are not read (see basis).
struct PositionRow {
    TListPosition pos;
    std::array<Basis, 3> basis;
};

struct EmployeeRow {
    int empl_id = -1;
    QString num, fam, nam, ot, pensionDate, address;
    QVariant birthDate;
    int fired = 0;
};

struct PeriodRow {
    TWorkPeriod work;   // as PositionRow::pos
    int empl_id = -1;   // the employee, when already stored
    int emplWrite = -1; // else the index of the employee in SaveRequest::employees written before it
    std::array<Basis, 3> basis;
};

struct SaveRequest {
    SubdivRow subdiv;
    std::vector<int> deletedPositions; // position_id
    std::vector<int> deletedPeriods;   // period_id
    std::vector<int> deletedEmployees; // empl_id (with all their periods)
    std::vector<PositionRow> positions;
    std::vector<EmployeeRow> employees;
    std::vector<PeriodRow> periods;
};

// The keys the written rows have now, in the order of the request.
struct SaveResult {
    int subdiv_id = -1;
    int version = 0;                           // the subdivision's version after the save
    std::vector<std::array<int, 4>> positions; // position_id, then the three basis ids (-1: none)
    std::vector<int> employees;
    std::vector<std::array<int, 4>> periods; // period_id, then the three basis ids
};

// Writes the subdivision in one transaction: the card and its activity types, the deletions, the
// positions, employees and work periods with their basis records slot by slot. Nothing stays
// written when anything fails (SomratError with the engine's message); the request is not changed,
// so the caller keeps its keys as they were and may save again.
// The subdivision's version must still be the one of the request (someone else saved in between:
// RowVersion::StaleError), and its number and section must be free in the list at the moment of
// writing (SubdivisionTaken); a new subdivision needs its list to be there still (StaleError).
struct SubdivisionTaken : SomratError {
    SubdivisionTaken()
        : SomratError(QStringLiteral("Запись о подразделении с таким номером и таким участком уже существует!"))
    {}
};
SaveResult saveSubdivision(const SaveRequest &request);

} // namespace SubdivStore
