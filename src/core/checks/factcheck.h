#pragma once

#include "model/records.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace checks {

class TTest;

// The actual number of a position against the name list, which the program can also count
// itself, and its staff rates against the rates worked. The name list is indexed by position
// once and read again after invalidate().
class TFactCheck {
public:
    explicit TFactCheck(TTest &test) : fTest(test) {}

    // The actual number of a position against the name list (written into the position with
    // needCalc) and its staff rates against the rates worked.
    void checkFact(int row, bool needCalc);
    // How the automatic count is written into a position (the editor's cell-edit entry point);
    // without one the cell is written directly.
    void setWriter(std::function<void(int row, const QString &count)> writer) { fWriter = std::move(writer); }
    // The name list or the positions changed: the next checkFact reads them again.
    void invalidate() { fIndex.valid = false; }
    // checkFact is writing a count: what the editor runs after that edit changes nothing it reads.
    bool writing() const { return fWriting; }

private:
    struct Index {
        bool valid = false;
        int employeeRows = 0;
        std::vector<QString> posK; // getPosCondition of each position row
        std::vector<bool> posOk;   // the row's period could be read
        QHash<QString, QList<int>> rowsByK, rowsByKC;
        QHash<QString, QList<int>> workers; // name-list rows by their position key
    };
    // Positions that share a row's key: with the same classes (their counts are summed) or split
    // by class.
    struct Duplicates {
        bool classSplit = false;
        bool duplicate = false;
        qint64 sum = 0;
        QStringList rows;
    };
    // What the name list holds for a position over its days.
    struct Worked {
        qint64 persons = 0;
        qint64 rateDays = 0; // thousandths of a rate × days
    };
    void buildIndex();
    void indexPositions();
    void indexWorkers();
    // A position checked while the name list has no rows for it (or the list is no original).
    void checkWithoutWorkers(int row, bool needCalc);
    Duplicates duplicatesOf(int row) const;
    Worked workedOn(int row, const TPeriod &period, const Duplicates &dups) const;
    void checkCount(int row, bool needCalc, const Duplicates &dups, qint64 counted);
    void checkStaffRates(int row, const TPeriod &period, qint64 rateDays);
    void write(int row, const QString &count);

    TTest &fTest;
    Index fIndex;
    bool fWriting = false;
    std::function<void(int, const QString &)> fWriter;
};

} // namespace checks
