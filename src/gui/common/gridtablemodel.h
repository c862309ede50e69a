#pragma once

#include "editor/subdivisioneditor.h"

#include <QAbstractTableModel>

// One table of the subdivision editor for a QTableView: view row r is grid row r + 1 (the grid's
// header row becomes the view's header). Writing a cell goes through the editor's one entry point.
class TGridTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TGridTableModel(TSubdivisionEditor &editor, GridKind kind, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    GridKind kind() const { return fKind; }
    TSubdivisionEditor &editor() const { return fEditor; }
    static int gridRow(const QModelIndex &index) { return index.row() + 1; }
    QModelIndex indexOf(int gridRow, int column) const { return index(gridRow - 1, column); }

private:
    // The box shown in a cell, if any.
    std::optional<TBoxType> boxAt(int column) const;

    TSubdivisionEditor &fEditor;
    GridKind fKind;
    TGrid &fGrid;
};
