/*
 * Adapts a TGrid to Qt's model interface by shifting every row by one, since grid row 0 holds the
 * column titles that headerData returns. The constructor relays each grid signal to the matching
 * model signal with the same shift, so a view stays in step with changes made through the editor.
 * data reads cells, box states and row colours from the grid and the editor's rules. setData and
 * flags both ask the same cell rules whether a cell may be written.
 */
#include "gui/common/gridtablemodel.h"

#include <QBrush>
#include <QColor>

TGridTableModel::TGridTableModel(TSubdivisionEditor &editor, GridKind kind, QObject *parent)
    : QAbstractTableModel(parent), fEditor(editor), fKind(kind), fGrid(editor.grid(kind))
{
    connect(&fGrid, &TGrid::cellChanged, this, [this](int row, int column) {
        // Grid row 5 is view row 4; columns need no shift.
        const QModelIndex i = index(row - 1, column);
        emit dataChanged(i, i);
    });
    connect(&fGrid, &TGrid::rowDecorationChanged, this,
            [this](int row) { emit dataChanged(index(row - 1, 0), index(row - 1, fGrid.columnCount() - 1)); });
    connect(&fGrid, &TGrid::rowsAboutToBeInserted, this,
            [this](int first, int last) { beginInsertRows(QModelIndex(), first - 1, last - 1); });
    connect(&fGrid, &TGrid::rowsInserted, this, [this] { endInsertRows(); });
    connect(&fGrid, &TGrid::rowsAboutToBeRemoved, this,
            [this](int first, int last) { beginRemoveRows(QModelIndex(), first - 1, last - 1); });
    connect(&fGrid, &TGrid::rowsRemoved, this, [this] { endRemoveRows(); });
    connect(&fGrid, &TGrid::aboutToReset, this, [this] { beginResetModel(); });
    connect(&fGrid, &TGrid::wasReset, this, [this] { endResetModel(); });
}

int TGridTableModel::rowCount(const QModelIndex &parent) const
{
    // The title row is not counted: a grid of 11 rows gives 10 view rows. A flat table gives child
    // indexes no rows.
    return parent.isValid() ? 0 : fGrid.rowCount() - 1;
}

int TGridTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : fGrid.columnCount();
}

std::optional<TBoxType> TGridTableModel::boxAt(int column) const
{
    // Column 0 of either table holds a selection box; the name list also has one in the fire
    // column.
    if (column == 0)
        return fKind == GridKind::Positions ? TBoxType::btPosSelect : TBoxType::btNlSelect;
    if (fKind == GridKind::NameList && column == NlCol::Fire)
        return TBoxType::btNlFire;
    return std::nullopt;
}

QVariant TGridTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = gridRow(index);
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return fGrid.cell(row, column);
    case Qt::CheckStateRole: {
        const auto box = boxAt(column);
        // Boxes are drawn in numbered rows only; the fire box belongs to the employee's first row.
        if (!box || fEditor.options().lightMode || fGrid.cell(row, 1).isEmpty())
            return {};
        // A name-list row whose data has rowType 2 gets no fire box.
        if (*box == TBoxType::btNlFire) {
            const TDBData *d = fGrid.data(row);
            if (d && d->rowType == 2)
                return {};
        }
        // Box state is kept by the editor per grid row, not in the cell text.
        return fEditor.boxes().boxState(*box, row) ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::BackgroundRole:
        if (fKind == GridKind::NameList &&
            fEditor.cells().nameListCellStyle(row, column) == TCellRules::CellStyle::EmployeeRow)
            return QBrush(QColor(192, 220, 192));
        return {};
    case Qt::ForegroundRole:
        if (fKind == GridKind::NameList &&
            fEditor.cells().nameListCellStyle(row, column) == TCellRules::CellStyle::Repeated)
            return QBrush(QColor(192, 192, 192));
        return {};
    default: return {};
    }
}

bool TGridTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    // A refused cell returns false and the view keeps its old text. The model never writes fGrid
    // itself; only the editor's setCell does.
    if (!fEditor.cells().isCellEditable(fKind, gridRow(index), index.column()))
        return false;
    fEditor.setCell(fKind, gridRow(index), index.column(), value.toString());
    // True is returned once setCell is called, whatever it does with the text.
    return true;
}

QVariant TGridTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return fGrid.cell(0, section);
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter | Qt::TextWordWrap);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags TGridTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled;
    // Box columns are neither selectable nor editable, so they never open an editor or join the
    // selection.
    if (boxAt(index.column()))
        return f;
    f |= Qt::ItemIsSelectable;
    // Editability follows the same rule setData checks, so a view never opens an editor that
    // setData would refuse.
    if (fEditor.cells().isCellEditable(fKind, gridRow(index), index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}
