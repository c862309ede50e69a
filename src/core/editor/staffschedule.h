#pragma once

#include "editor/checkhook.h"
#include "editor/postlist.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>

class TGrid;
struct EditorClassifiers;

// The staff schedule as the name list sees it: the post list built from the positions table and
// the comparison of a work period with it (the consistency check of lists of type "ИСХОДНЫЙ").
class TStaffSchedule {
public:
    TStaffSchedule(const TGrid &positions, const TGrid &nameList, const EditorClassifiers &classifiers);

    TPostList postList;
    bool needFullPostName = false; // one profession has several variants: offer the full names
    // Rebuilds postList from the positions; returns the names to offer (full or bare).
    QStringList getPostList();
    // Rebuilds postList only when the positions changed since it was last built (or never was: a
    // list left from the subdivision opened before must not decide this one's classes).
    void ensurePostList();
    // The positions changed: the next reader builds the post list again.
    void markStale() { fStale = true; }
    // The consistency of a work period with the positions (the post list must be current).
    StaffScheduleResult staffScheduleCheck(int row) const;

private:
    // The comparison of a work period depends only on the post list and on these columns of the
    // row; a name list repeats a few combinations over thousands of rows, so each is compared once
    // per post list (it is emptied whenever the post list is built again).
    struct StaffKey {
        QString post, basis1, basis2, basis3, utClass, list12, terrCond;
        friend bool operator==(const StaffKey &, const StaffKey &) = default;
        friend size_t qHash(const StaffKey &k, size_t seed = 0)
        {
            return qHashMulti(seed, k.post, k.basis1, k.basis2, k.basis3, k.utClass, k.list12, k.terrCond);
        }
    };
    StaffScheduleResult compareWithStaffSchedule(const StaffKey &k) const;
    StaffScheduleResult compareClass(const StaffKey &k, const QVarLengthArray<int, 16> &entries) const;

    const TGrid &fPos;
    const TGrid &fNl;
    const EditorClassifiers &fClassifiers;
    bool fStale = true;
    mutable QHash<StaffKey, StaffScheduleResult> fMemo;
};
