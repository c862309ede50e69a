#pragma once

#include "model/records.h"
#include "nameimport/namecopy.h"

#include <QDialog>
#include <QTreeWidget>

#include <memory>

class QPushButton;
class TProcessForm;
class Ui;

// A tree of the name-list copy window: passes drags and drops to the window's rules.
class TNLTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit TNLTree(bool acceptsDrops, QWidget *parent = nullptr);
    // Decides a drop of the dragged node on the node under the pointer; nullptr refuses all.
    std::function<bool(QTreeWidgetItem *dragged, QTreeWidgetItem *target)> canDrop, drop;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QTreeWidgetItem *draggedItem(const QDropEvent *event) const;
    bool fAcceptsDrops;
};

// "Загрузка поименного списка из другого Перечня": the name lists of the source list (left) are
// dragged onto subdivisions of the target list (right) and copied there.
class TNLLoadFromOtherList : public QDialog {
    Q_OBJECT
public:
    TNLLoadFromOtherList(Ui &ui, QWidget *parent = nullptr);
    ~TNLLoadFromOtherList() override;

    int from_listId = -1;
    int to_listId = -1;

    // What a node of either tree carries.
    enum NodeKind { RootNode = 0, SubdivNode = 1, NameListNode = 2, OwnNamesNode = 3 };
    static NodeKind kind(const QTreeWidgetItem *item);

    // A drop is taken when the dragged node is the current node of its tree and is a name list,
    // and the node under the pointer is a subdivision of the right tree with fewer than two
    // child nodes.
    bool canDrop(QTreeWidgetItem *dragged, QTreeWidgetItem *target) const;
    bool drop(QTreeWidgetItem *dragged, QTreeWidgetItem *target);
    // Delete in the right tree: takes a dropped name list away; the target's own nodes stay.
    void removeSelected();
    // Loads both lists into the trees; called before the window is shown.
    void reload();

    QTreeWidget *twFrom() const { return fFrom; }
    QTreeWidget *twTo() const { return fTo; }
    QPushButton *bStart, *bCancel;

public slots:
    void bStartClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillTree(QTreeWidget *tree, const TTheList &org, bool source);

    Ui &fUi;
    TNLTree *fFrom, *fTo;
    std::unique_ptr<TProcessForm> fProgress;
    TTheList fromOrg, toOrg;
    QList<TNLCopyData> toCopyList;
};
