#include "editor/rowboxes.h"

#include "editor/columns.h"

TRowBoxes::TRowBoxes(TGrid &positions, TGrid &nameList, bool &modified)
    : fPos(positions), fNl(nameList), fModified(modified)
{}

TBoxType TRowBoxes::selectBoxOf(GridKind kind)
{
    return kind == GridKind::Positions ? TBoxType::btPosSelect : TBoxType::btNlSelect;
}

void TRowBoxes::reset()
{
    for (auto &b : fBox)
        b = BoxAnchor();
}

std::pair<TGrid *, int> TRowBoxes::boxCell(TBoxType type) const
{
    switch (type) {
    case TBoxType::btNlFire: return {&fNl, NlCol::Snils};
    case TBoxType::btNlSelect: return {&fNl, NlCol::Num};
    case TBoxType::btPosSelect: break;
    }
    return {&fPos, PosCol::Num};
}

int TRowBoxes::boxState(TBoxType type, int row) const
{
    const auto [g, column] = boxCell(type);
    return g->mark(row, column);
}

void TRowBoxes::setBoxState(TBoxType type, int row, int state)
{
    const auto [g, column] = boxCell(type);
    // Boxes belong to data rows (the ones with a running number); the fire box to employee rows.
    if (!g->isDataRow(row))
        return;
    if (type == TBoxType::btNlFire && (!g->data(row) || g->data(row)->rowType != 1))
        return;
    // The dismissal mark is stored with the employee; the select boxes only mark rows for a command.
    if (type == TBoxType::btNlFire && g->mark(row, column) != (state ? 1 : 0))
        fModified = true;
    g->setMark(row, column, state ? 1 : 0);
}

void TRowBoxes::clickBox(TBoxType type, int row, bool shift)
{
    const TGrid &g = *boxCell(type).first;
    if (!g.isDataRow(row) || g.cell(row, 1).isEmpty())
        return;
    if (type == TBoxType::btNlFire) {
        // The dismissal mark belongs to the employee, shown in his first row.
        const TDBData *d = g.data(row);
        if (!d || d->rowType != 1)
            return;
    }
    BoxAnchor &a = fBox[size_t(type)];
    if (!shift || a.start == -1) {
        setBoxState(type, row, 1 - boxState(type, row));
        a.start = row;
        a.finish = -1;
        a.state = boxState(type, row);
        return;
    }
    clickRange(type, row);
}

// A Shift click: the rows of the previous range that the new one leaves out go back to the opposite
// state; the new range from the anchor to this row takes the anchor's state. Rows outside both
// ranges keep their own state.
void TRowBoxes::clickRange(TBoxType type, int row)
{
    BoxAnchor &a = fBox[size_t(type)];
    const int prevFinish = a.finish;
    a.finish = row;
    if (prevFinish != -1) {
        const int lo = qMin(a.start, prevFinish), hi = qMax(a.start, prevFinish);
        const int nlo = qMin(a.start, row), nhi = qMax(a.start, row);
        for (int r = lo; r <= hi; ++r)
            if ((r < nlo || r > nhi) && r != a.start)
                setBoxState(type, r, 1 - a.state);
    }
    if (row != a.start) {
        const int lo = qMin(a.start, row), hi = qMax(a.start, row);
        for (int r = lo; r <= hi; ++r)
            setBoxState(type, r, a.state);
    }
}

QList<int> TRowBoxes::tickedRows(GridKind kind) const
{
    QList<int> rows;
    const TGrid &g = kind == GridKind::Positions ? fPos : fNl;
    const TBoxType box = selectBoxOf(kind);
    for (int r = 1; r < g.trailingRow(); ++r)
        if (boxState(box, r))
            rows << r;
    return rows;
}
