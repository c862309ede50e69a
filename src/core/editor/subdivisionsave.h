#pragma once

#include "db/subdivstore.h"
#include "editor/grid.h"

#include <QString>
#include <QStringList>

#include <array>
#include <unordered_map>
#include <vector>

class TSubdivisionEditor;

// The save of the subdivision editor: the refusals before anything is written, the changed rows
// of the card and both tables in one transaction, and what the editor must know of the stored
// subdivision for the next save (the rows as loaded or saved, the deleted rows, the basis records,
// the version).
class TSubdivisionSave {
public:
    explicit TSubdivisionSave(TSubdivisionEditor &editor);

    // The save: the automatic tariff, the full check, the refusals (errors listed, warnings not
    // confirmed, a cell that must be a number or a date and is not, number and section already used)
    // and then every changed row in one transaction. False when refused or failed: nothing is
    // written then and the editor keeps its keys, so the next save writes every row once.
    // When another user saved the subdivision since this editor read it, the save is refused and
    // the user is offered to open it again (the edits are dropped only when the user agrees).
    bool saveSubdivision();
    // "Сохранить": saveSubdivision, then the snapshot, needUpdate and a fresh load of the list.
    bool save();
    // The first cell that cannot be stored as its column needs (a number, a date), as the message
    // that refuses the save; empty when every cell can be stored.
    QString unstorableCell() const;
    // The result of the window: a save happened during this opening.
    bool needUpdate = false;

    // Per row of each table: every cell and, last, the record's id (name list: column 26 holds the
    // fire flag as "-1" / "0", except in light mode).
    void takeTableSnapshot();
    bool rowUnchanged(GridKind kind, int row) const;
    // Whether the basis record `id` holds `name` in the database as far as this editor knows (it
    // loaded or wrote it): a changed row then leaves that record alone.
    bool basisStored(int id, const QString &name) const;
    // The basis records of a loaded row.
    void rememberLoaded(const std::array<int, 3> &ids, const std::array<QString, 3> &names);
    // Forgets the rows of the opening before (the deleted ones, the images).
    void resetOpening();
    // Forgets the basis records (a new subdivision, a list let go).
    void forgetStored() { fStoredBasis.clear(); }

    // Rows removed during this opening, for the save.
    std::vector<TDBData> posDeleted, namDeleted, namPeriodDeleted;
    // The stored version of the subdivision as this editor last read or wrote it: a save is refused
    // when the stored one has moved on (another user saved).
    int version() const { return fVersion; }
    void setVersion(int version) { fVersion = version; }

private:
    bool refused(const QString &message);
    bool refuseBeforeWriting();
    // The rows of the request, one function per table written.
    SubdivStore::SubdivRow subdivisionRow() const;
    void addDeleted(SubdivStore::SaveRequest &req) const;
    void addPositions(SubdivStore::SaveRequest &req, std::vector<int> &rows) const;
    void addEmployees(SubdivStore::SaveRequest &req, std::vector<int> &rows, std::vector<int> &writeOfRow) const;
    void addPeriods(SubdivStore::SaveRequest &req, std::vector<int> &rows, const std::vector<int> &writeOfRow) const;
    SubdivStore::Basis basisSlot(const QString &name, int id) const;
    bool write(const SubdivStore::SaveRequest &req, SubdivStore::SaveResult &res);
    // After the commit: the rows take their keys, the deleted ones are gone for good.
    void takeKeys(const SubdivStore::SaveRequest &req, const SubdivStore::SaveResult &res,
                  const std::vector<int> &posRows, const std::vector<int> &emplRows,
                  const std::vector<int> &periodRows);
    void rememberWritten(const std::array<SubdivStore::Basis, 3> &given, const std::array<int, 3> &ids);

    // A row as it was when the table was loaded or saved: its cells (shared with the grid until
    // either changes), the fire mark of a name-list row and the row's key.
    struct RowImage {
        QStringList cells;
        bool fireFlag = false; // the mark counts instead of the text of the fire column
        bool fired = false;
        int id = -1;
    };
    static RowImage rowImage(const TGrid &g, int row, bool fireFlag);

    TSubdivisionEditor &fEd;
    std::vector<RowImage> fPosImage, fNlImage;
    // Basis record → the name it holds, from the load and from every save since.
    std::unordered_map<int, QString> fStoredBasis;
    int fVersion = 0;
};
