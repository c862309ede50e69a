/*
 * Shows two lists' subdivisions as trees side by side; name lists of the left list's subdivisions
 * are dropped onto subdivisions of the right list, and the start button copies their employees
 * there. TNLTree only turns drag events into calls to its canDrop and drop callbacks, which the
 * dialog binds to its own checks. Each node stores its kind, subdivision id and, for a name list,
 * its source subdivision's index in item data roles. reload fills the trees once from_listId and
 * to_listId are set; bStartClick reads the right tree back into toCopyList, whose entries point
 * into fromOrg.
 */
#include "gui/imports/nlloadform.h"

#include "app/error.h"
#include "app/plural.h"
#include "app/ui.h"
#include "gui/common/processform.h"

#include <QDragMoveEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {
// Item data roles: the node kind on every node, and the subdivision id on subdivision and
// name-list nodes.
constexpr int kKindRole = Qt::UserRole;
constexpr int kSubdivRole = Qt::UserRole + 1;
constexpr int kSourceRole = Qt::UserRole + 2; // index of the source subdivision of a name list
} // namespace

// Both trees start drags and receive drag events; acceptsDrops decides whether this tree can take
// a drop at all, so the left tree refuses every drop.
TNLTree::TNLTree(bool acceptsDrops, QWidget *parent) : QTreeWidget(parent), fAcceptsDrops(acceptsDrops)
{
    setHeaderHidden(true);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

// The dragged node is the current item of the tree where the drag began; a drag from any other
// kind of widget gives null.
QTreeWidgetItem *TNLTree::draggedItem(const QDropEvent *event) const
{
    auto *source = qobject_cast<QTreeWidget *>(event->source());
    return source ? source->currentItem() : nullptr;
}

void TNLTree::dragEnterEvent(QDragEnterEvent *event)
{
    // Any tree's drag may enter; the test for each position is in dragMoveEvent.
    if (qobject_cast<QTreeWidget *>(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TNLTree::dragMoveEvent(QDragMoveEvent *event)
{
    QTreeWidgetItem *target = itemAt(event->position().toPoint());
    // Accepted, as a copy, only when this tree takes drops, the callback is set and it approves
    // the node under the cursor.
    if (fAcceptsDrops && canDrop && canDrop(draggedItem(event), target)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TNLTree::dropEvent(QDropEvent *event)
{
    QTreeWidgetItem *target = itemAt(event->position().toPoint());
    // The dragged node stays where it was: the drop adds a copy, never moves.
    if (fAcceptsDrops && drop && drop(draggedItem(event), target)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

TNLLoadFromOtherList::TNLLoadFromOtherList(Ui &ui, QWidget *parent) : QDialog(parent), fUi(ui)
{
    setObjectName(QStringLiteral("TNLLoadFromOtherList"));
    setWindowTitle(QStringLiteral("Загрузка поименного списка из другого Перечня"));
    setModal(true);
    resize(900, 560);
    fProgress = std::make_unique<TProcessForm>(this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        QStringLiteral("Перетащите поименные списки, которые нужно загрузить, из левого в правый Перечень"), this));
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    auto pane = [&](const QString &caption, TNLTree *&tree, bool right, const QString &name) {
        auto *w = new QWidget(splitter);
        auto *l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new QLabel(caption, w));
        tree = new TNLTree(right, w);
        tree->setObjectName(name);
        l->addWidget(tree, 1);
        splitter->addWidget(w);
    };
    pane(QStringLiteral("  Перечень, из которого загружаем"), fFrom, false, QStringLiteral("twFrom"));
    pane(QStringLiteral("  Перечень, в который загружаем"), fTo, true, QStringLiteral("twTo"));
    splitter->setChildrenCollapsible(false);
    layout->addWidget(splitter, 1);
    for (TNLTree *t : {fFrom, fTo}) {
        t->canDrop = [this](QTreeWidgetItem *d, QTreeWidgetItem *target) { return canDrop(d, target); };
        t->drop = [this](QTreeWidgetItem *d, QTreeWidgetItem *target) { return drop(d, target); };
    }
    fTo->installEventFilter(this);
    layout->addWidget(new QLabel(
        QStringLiteral("Для удаления ошибочно добавленного поименного списка используйте клавишу Delete"), this));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    bStart = new QPushButton(QStringLiteral("Начать загрузку"), this);
    bStart->setObjectName(QStringLiteral("bStart"));
    bCancel = new QPushButton(QStringLiteral("Отмена"), this);
    bStart->setAutoDefault(false);
    bCancel->setAutoDefault(false);
    buttons->addWidget(bStart);
    buttons->addWidget(bCancel);
    layout->addLayout(buttons);
    connect(bStart, &QPushButton::clicked, this, &TNLLoadFromOtherList::bStartClick);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TNLLoadFromOtherList::~TNLLoadFromOtherList() = default;

// A null item counts as RootNode, so callers can pass an item that may be missing.
TNLLoadFromOtherList::NodeKind TNLLoadFromOtherList::kind(const QTreeWidgetItem *item)
{
    return item ? NodeKind(item->data(0, kKindRole).toInt()) : RootNode;
}

// Builds a root with the list's number and name, one node per subdivision, and under each
// subdivision with employees a single node counting them. In the source tree that node can be
// dragged and keeps the subdivision's index i; in the target it marks a subdivision that already
// has employees.
void TNLLoadFromOtherList::fillTree(QTreeWidget *tree, const TTheList &org, bool source)
{
    auto *root = new QTreeWidgetItem(tree, {org.num + QLatin1Char(' ') + org.name});
    root->setData(0, kKindRole, RootNode);
    root->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    for (std::size_t i = 0; i < org.subdiv.size(); ++i) {
        const TSubdivision &s = org.subdiv[i];
        auto *node = new QTreeWidgetItem(root, {s.getName()});
        node->setData(0, kKindRole, SubdivNode);
        node->setData(0, kSubdivRole, s.subdiv_id);
        node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // A subdivision without employees gets no child node, which leaves it free to take a drop.
        if (s.empl.empty())
            continue;
        auto *names = new QTreeWidgetItem(node, {countRu(qint64(s.empl.size()), QStringLiteral("человек"),
                                                         QStringLiteral("человека"), QStringLiteral("человек"))});
        if (source) {
            names->setData(0, kKindRole, NameListNode);
            names->setData(0, kSubdivRole, s.subdiv_id);
            names->setData(0, kSourceRole, int(i));
            names->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        } else {
            names->setData(0, kKindRole, OwnNamesNode); // the target's own employees: carries nothing
            names->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        }
    }
    tree->expandAll();
}

// Both trees and both lists are cleared before loading, so nothing from the previous pair remains;
// an id of -1 leaves its side empty.
void TNLLoadFromOtherList::reload()
{
    fFrom->clear();
    fTo->clear();
    toCopyList.clear();
    fromOrg = TTheList();
    toOrg = TTheList();
    try {
        if (from_listId != -1) {
            loadWholeList(from_listId, fromOrg, *fProgress);
            fillTree(fFrom, fromOrg, true);
        }
        if (to_listId != -1) {
            loadWholeList(to_listId, toOrg, *fProgress);
            fillTree(fTo, toOrg, false);
        }
    } catch (const SomratError &e) {
        fUi.error(e.message());
    }
}

// Accepts only a name-list node that is still its tree's current item, dropped on a subdivision
// node (not the root) of the right tree with fewer than two children. A subdivision holding its
// own employees and one dropped list has two children and refuses any more.
bool TNLLoadFromOtherList::canDrop(QTreeWidgetItem *dragged, QTreeWidgetItem *target) const
{
    if (!dragged || !target || kind(dragged) != NameListNode)
        return false;
    if (dragged != dragged->treeWidget()->currentItem())
        return false;
    return target->treeWidget() == fTo && kind(target) == SubdivNode && target->parent() != nullptr &&
           target->childCount() < 2;
}

// The copy keeps all three roles and the flags, so bStartClick reads it as a name list; dark blue
// marks the nodes added by a drop.
bool TNLLoadFromOtherList::drop(QTreeWidgetItem *dragged, QTreeWidgetItem *target)
{
    if (!canDrop(dragged, target))
        return false;
    auto *copy = new QTreeWidgetItem(target, {dragged->text(0)});
    for (int role : {kKindRole, kSubdivRole, kSourceRole})
        copy->setData(0, role, dragged->data(0, role));
    copy->setFlags(dragged->flags());
    copy->setForeground(0, QBrush(Qt::darkBlue));
    target->setExpanded(true);
    return true;
}

// Only name-list nodes are deleted. In the right tree those are only dropped copies, since its
// own-employee nodes have another kind and subdivisions are left alone.
void TNLLoadFromOtherList::removeSelected()
{
    QTreeWidgetItem *item = fTo->currentItem();
    if (kind(item) == NameListNode)
        delete item;
}

bool TNLLoadFromOtherList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == fTo && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        removeSelected();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Walks the right tree from root to subdivisions to their children and collects each dropped list
// as (target subdivision id, pointer to the source subdivision's employees), skipping source
// indexes outside fromOrg. With nothing to copy it says so; otherwise the user confirms the
// totals, so lists of 10 and 5 employees give 15 in 2 lists.
void TNLLoadFromOtherList::bStartClick()
{
    toCopyList.clear();
    int total = 0, lists = 0;
    if (QTreeWidgetItem *root = fTo->topLevelItem(0)) {
        for (int i = 0; i < root->childCount(); ++i) {
            QTreeWidgetItem *subdiv = root->child(i);
            for (int j = 0; j < subdiv->childCount(); ++j) {
                QTreeWidgetItem *n = subdiv->child(j);
                if (kind(n) != NameListNode)
                    continue;
                const std::size_t source = std::size_t(n->data(0, kSourceRole).toInt());
                if (source >= fromOrg.subdiv.size())
                    continue;
                ++lists;
                total += int(fromOrg.subdiv[source].empl.size());
                // These pointers into fromOrg hold only until reload replaces it.
                toCopyList.append({subdiv->data(0, kSubdivRole).toInt(), &fromOrg.subdiv[source].empl});
            }
        }
    }
    if (total == 0) {
        fUi.information(QStringLiteral("Нечего загружать!"));
        return;
    }
    if (!fUi.confirmOkCancel(copyQuestion(total, lists)))
        return;
    // A failing copy is reported as having written nothing, and the dialog stays open.
    try {
        copyNameLists(toCopyList);
    } catch (const SomratError &e) {
        fUi.error(QStringLiteral("Поименный список не загружен: ни один работник и ни один период не записаны.\n\r") +
                  e.message());
        return;
    }
    accept();
}
