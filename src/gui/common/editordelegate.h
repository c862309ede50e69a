#pragma once

#include "editor/subdivisioneditor.h"

#include <QStyledItemDelegate>

#include <functional>

// The cell editors of the subdivision editor's tables: combo boxes with the classifiers, masked
// dates, the class selector and text fields that type through the editor's key filter.
class TEditorDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TEditorDelegate(QObject *parent = nullptr) : QStyledItemDelegate(parent) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    // A cell too narrow for its text shows the whole text as a hint.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
    // The current cell of a choice column is drawn as its drop-down control, so the user sees there
    // is a list; a click on its arrow opens the list.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // The items the cell's combo box offers, or nothing when the cell is edited as text.
    static std::optional<QStringList> comboItems(TSubdivisionEditor &ed, GridKind kind, int row, int column);
    static bool isDateColumn(GridKind kind, int column);
    // Whether the cell is edited with a drop-down list (without building the list).
    static bool isChoiceCell(TSubdivisionEditor &ed, GridKind kind, int row, int column);
    // Opens the cell's editor with its list shown (the arrow of the cell, Alt+Down, F4). Escape
    // in that list closes it with the cell as it was. False when the cell has no list.
    static bool openChoiceList(QAbstractItemView *view, const QModelIndex &index);

protected:
    // What a drop-down editor runs when Escape closed the list the table opened: the cell closes.
    std::function<void()> closeOnCancel(QWidget *editor) const;
    // Enter commits the cell and moves on to the next column in one press; Tab commits an editor
    // holding an empty or partly typed mask as well.
    bool eventFilter(QObject *editor, QEvent *event) override;
};
