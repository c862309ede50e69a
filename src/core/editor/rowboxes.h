#pragma once

#include "editor/columns.h"
#include "editor/grid.h"

#include <QList>

#include <array>

// The boxes of the two tables: the select box of each data row and the dismissal mark of an
// employee row, with the anchor of a Shift click.
class TRowBoxes {
public:
    // `modified` is set when a dismissal mark changes (the select boxes only mark rows for a command).
    TRowBoxes(TGrid &positions, TGrid &nameList, bool &modified);

    int boxState(TBoxType type, int row) const;
    void setBoxState(TBoxType type, int row, int state);
    // A click in the box column of `row`, with or without Shift.
    void clickBox(TBoxType type, int row, bool shift);
    // Rows whose select box is ticked, top to bottom.
    QList<int> tickedRows(GridKind kind) const;
    static TBoxType selectBoxOf(GridKind kind);
    // Forgets the anchors of Shift clicks (a new opening).
    void reset();

private:
    std::pair<TGrid *, int> boxCell(TBoxType type) const;
    void clickRange(TBoxType type, int row);

    TGrid &fPos;
    TGrid &fNl;
    bool &fModified;
    struct BoxAnchor {
        int start = -1;
        int finish = -1;
        int state = 0;
    };
    std::array<BoxAnchor, 3> fBox;
};
