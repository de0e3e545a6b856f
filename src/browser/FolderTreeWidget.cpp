/*
 * Wraps a QTreeWidget as the folder tree control and turns Qt's expansion, current-item, deletion
 * and context-menu activity into ControlNotifyEvent notifications sent through notify(). Children
 * added between beginChildren and endChildren are held in batch_ and attached to their parent in
 * one call. Right-button presses are swallowed, so only the context-menu path reacts to them.
 * removeNode notifies every node of a subtree before any of it is deleted.
 */
#include "browser/FolderTreeWidget.h"

#include "browser/ControlEvents.h"
#include "browser/shell/IconCache.h"
#include "browser/shell/ShellTypes.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QMouseEvent>

namespace vd::browser {

FolderTreeWidget::FolderTreeWidget(QWidget* parent)
    : ShellItemView(SetImageListEvent::Target::Tree, parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setAccessibleName(QStringLiteral("Folders"));
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);
    // Qt emits this after it has expanded the item, on every expansion and not only the first.
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        ControlNotifyEvent n(ControlNotifyEvent::Code::ItemExpanding);
        n.item = item;
        notify(n);
    });
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
                // A null current item, as when the tree is cleared, sends nothing.
                if (!current)
                    return;
                ControlNotifyEvent n(ControlNotifyEvent::Code::SelChanged);
                n.item = current;
                n.oldItem = previous;
                notify(n);
            });
}

QTreeWidgetItem* FolderTreeWidget::addNode(QTreeWidgetItem* parent, const QString& text) {
    QTreeWidgetItem* item = makeItem({text});
    // A child of the open batch's parent is only gathered here: until endChildren it has no parent
    // and is not in the tree.
    if (parent && parent == batchParent_)
        batch_ << item;
    else if (parent)
        parent->addChild(item);
    else
        addTopLevelItem(item);
    return item;
}

void FolderTreeWidget::beginChildren(QTreeWidgetItem* parent) {
    // Any batch still open is attached first, so at most one batch is ever pending.
    endChildren();
    batchParent_ = parent;
}

void FolderTreeWidget::endChildren() {
    if (batchParent_ && !batch_.isEmpty())
        batchParent_->addChildren(batch_);
    batchParent_ = nullptr;
    batch_.clear();
}

bool FolderTreeWidget::itemHasChildrenFlag(const QTreeWidgetItem* item) const {
    // A node whose indicator is forced on still counts as having children before any child has
    // been added.
    return item && (item->childCount() > 0 ||
                    item->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator);
}

void FolderTreeWidget::removeNode(QTreeWidgetItem* item) {
    if (!item)
        return;
    // Children first, then the node itself, while every node is still alive.
    std::function<void(QTreeWidgetItem*)> notifyDeletion = [&](QTreeWidgetItem* node) {
        for (int i = 0; i < node->childCount(); ++i)
            notifyDeletion(node->child(i));
        ControlNotifyEvent n(ControlNotifyEvent::Code::DeleteItem);
        n.oldItem = node;
        notify(n);
    };
    notifyDeletion(item);
    // Deleting the item detaches it from its parent and deletes its children with it.
    delete item;
}

void FolderTreeWidget::sortChildren(QTreeWidgetItem* parent,
                                    const std::function<int(qint64, qint64)>& compare) {
    if (!parent || parent->childCount() < 2)
        return;
    sortChildItems(parent, compare);
}

void FolderTreeWidget::mousePressEvent(QMouseEvent* event) {
    // A right-click opens the node's menu without selecting it (which would refill the list).
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void FolderTreeWidget::contextMenuEvent(QContextMenuEvent* event) {
    ControlNotifyEvent n(ControlNotifyEvent::Code::RClick);
    // The notification carries no item, only a global point, so the handler has to find the node
    // from where the menu was asked for.
    n.point = event->globalPos();
    // From the keyboard (the menu key), the menu belongs to the selected node.
    if (event->reason() == QContextMenuEvent::Keyboard && currentItem())
        n.point = viewport()->mapToGlobal(visualItemRect(currentItem()).center());
    if (notify(n) == 0)
        QTreeWidget::contextMenuEvent(event);
    // Taken either way: an ignored event would travel from the viewport up to this control
    // again and open a second menu.
    event->accept();
}

} // namespace vd::browser
