#pragma once

#include "db/bulkstatement.h"
#include "model/records.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

#include <memory>

// The statements of the name-list import: the subdivisions offered in the import dialog and the
// writes of the merge. The caller runs the writes in one transaction (NameStore::Writer must be
// destroyed before that transaction ends).
namespace NameStore {

struct Subdiv {
    int subdiv_id = -1;
    QString num;
    QString name;
    QString sectionName;
};

// The subdivisions of a list by name and section.
QList<Subdiv> subdivisions(int listId);
int subdivisionCount(int listId);

// One basis row of a position of a subdivision.
struct PositionBasis {
    QString profession;
    QString basis;
};

// A position of a subdivision with what a work period takes from it; the first three basis codes
// in the order they were stored, the classes as the positions table writes them.
struct StaffPosition {
    QString profession;
    TPostValues values;
};

struct NewEmployee {
    QString num, fam, nam, ot, pensionDate, address, birthDate;
    bool fired = false;
};

struct NewPeriod {
    qint64 empl_id = -1;
    QString begDate, endDate;
    QVariant post; // stored in post, and in post_staff unless postStaff is given
    std::optional<QVariant> postStaff;
    QString list12;
    QVariant rate, factMH, factDM;
    QString stagCalcBasis;
    QVariant comment, hours, utClass, dopTariff;
    QString terrCond;
};

class Writer {
public:
    Writer();
    ~Writer();
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    // An employee as the merge finds him: his key and his name as stored.
    struct StoredEmployee {
        qint64 id = -1;
        QString fam, nam, ot;
    };
    // The employees of a subdivision by insurance number, letter case ignored; of several with one
    // number the first stored one.
    QHash<QString, StoredEmployee> employeesByNumber(int subdivId);
    // An insurance number stored with other separators is the same number.
    static QString numberKey(const QString &num);
    qint64 insertEmployee(int subdivId, const NewEmployee &e);

    // Whether the employee has a period with these dates, list code and profession (letter case
    // ignored) whose bases include firstCode; for an empty firstCode, a period without any basis.
    bool hasSamePeriod(qint64 emplId, const QString &begDate, const QString &endDate, const QString &list12,
                       const QString &firstCode, const QString &post);

    // The basis rows of the positions of a subdivision with this list code, by position.
    QList<PositionBasis> positionBases(int subdivId, const QString &list12);
    // Every position of a subdivision, in the order they were stored.
    QList<StaffPosition> staffPositions(int subdivId);

    qint64 insertPeriod(const NewPeriod &p);
    void insertBasis(qint64 periodId, const QString &name);

private:
    std::unique_ptr<BulkStatement> fEmployees, fInsertEmployee, fSamePeriod, fPositions, fStaff, fInsertPeriod,
        fInsertBasis;
};

} // namespace NameStore
