/*
 * Shows the shell namespace as a folder tree that is read lazily, one level each time a node first
 * expands. Each node's key maps in nodes_ to cTVItemData holding owned copies of its full and
 * relative lists; AddFolderNode creates that entry, and freeNode frees it on the DeleteItem
 * notification. OnTreeNotify turns expansion into ExpandFolderNode, a selection change into a call
 * to the fill callback, and a right-click into a context menu, after which a folder that no longer
 * exists is removed. Callbacks and error boxes can let events run and delete nodes, so the code
 * works on copies of lists and looks nodes up again by key.
 */
#include "browser/FolderTree.h"

#include "browser/ControlEvents.h"
#include "browser/FolderTreeWidget.h"
#include "browser/WaitCursor.h"
#include "browser/shell/ContextMenu.h"
#include "browser/shell/IconCache.h"
#include "browser/shell/Pidl.h"
#include "browser/shell/ShellErrors.h"
#include "browser/shell/ShellFolder.h"

#include <cerrno>
#include <functional>
#include <sys/stat.h>

namespace vd::browser {

using namespace shell;

FolderTree::FolderTree(FolderTreeWidget* tree, FillFileList fillFileList)
    : tree_(tree), fillFileList_(std::move(fillFileList)) {}

namespace {
// Frees both lists and clears the pointers, so the data no longer refers to freed lists.
void freeLists(cTVItemData& data) {
    Pidl rel = data.pidlRel(), fq = data.pidlFQ();
    PidlFree(rel);
    PidlFree(fq);
    data.setPidlRel(nullptr);
    data.setPidlFQ(nullptr);
}
} // namespace

// The lists of nodes still recorded are freed here.
FolderTree::~FolderTree() {
    for (cTVItemData& data : nodes_)
        freeLists(data);
}

// Clears the tree, then adds the root as the one top-level node, named relative to its parent.
// Returns null when the root has no last item, its parent does not bind, or the node is not added.
QTreeWidgetItem* FolderTree::InitFolderTree(ConstPidl root) {
    ClearFolderTree();
    // The root's last item, at index -1, is its name within its parent. It is freed below, since
    // AddFolderNode copies it.
    Pidl rel = PidlItemAt(root, -1);
    if (!rel)
        return nullptr;
    QTreeWidgetItem* node = nullptr;
    if (ShellFolderPtr parent = BindParentFolder(root, true))
        node = AddFolderNode(nullptr, parent, root, rel);
    if (node) {
        // Selecting fills the file list with the root's contents; expanding reads its
        // subfolders.
        tree_->setCurrentItem(node);
        tree_->expandItem(node);
    }
    PidlFree(rel);
    return node;
}

void FolderTree::ClearFolderTree() {
    // Always takes index 0 until no top-level node remains, collapsing each one before it is
    // removed.
    while (tree_->topLevelItemCount() > 0) {
        QTreeWidgetItem* top = tree_->topLevelItem(0);
        tree_->collapseItem(top);
        tree_->removeNode(top);
    }
}

// Adds a node under parentNode for an item of parentFolder, with closed and open icons and a share
// overlay. The expander shows only if the folder reports subfolders, so nothing is read before the
// node expands. The node's data holds copies of both lists; the caller keeps its own.
QTreeWidgetItem* FolderTree::AddFolderNode(QTreeWidgetItem* parentNode,
                                           const ShellFolderPtr& parentFolder, ConstPidl pidlFQ,
                                           ConstPidl pidlRel) {
    quint32 attributes = SFGAO_HASSUBFOLDER | SFGAO_SHARE;
    // A failed query gives no expander and no overlay.
    if (parentFolder->GetAttributesOf(pidlRel, attributes) < 0)
        attributes = 0;
    FolderTreeWidget::ItemChange change;
    change.setChildren = true;
    change.hasChildren = attributes & SFGAO_HASSUBFOLDER;
    change.setImages = true;
    change.image = ItemIconIndex(pidlFQ, SHGFI_SMALLICON);
    change.selectedImage = ItemIconIndex(pidlFQ, SHGFI_SMALLICON | SHGFI_OPENICON);
    if (attributes & SFGAO_SHARE) {
        change.setState = true;
        change.stateMask = kOverlayMask;
        change.state = kOverlayShare;
    }
    QTreeWidgetItem* node =
        tree_->addNode(parentNode, ItemDisplayName(parentFolder, pidlRel, SHGDN_INFOLDER));
    tree_->setItem(node, change);
    cTVItemData data;
    data.setPidlFQ(PidlCopy(pidlFQ));
    data.setPidlRel(PidlCopy(pidlRel));
    nodes_.insert(FolderTreeWidget::itemParam(node), data);
    return node;
}

void FolderTree::ExpandFolderNode(ConstPidl pidlFQ, QTreeWidgetItem* node) {
    WaitCursor wait;
    // A failure box lets events run, and they may delete the node: its lists are copied, and
    // the node is looked up again by its key after a box.
    const qint64 param = FolderTreeWidget::itemParam(node);
    const auto alive = [this, param] { return nodes_.contains(param); };
    PidlPtr ownFQ(PidlCopy(pidlFQ));
    if (!ownFQ)
        return;
    const ShellFolderPtr folder = BindFolder(DesktopFolder(), ownFQ.get());
    std::unique_ptr<EnumIdList> items;
    int added = 0;
    // Only folders, hidden ones included, become children.
    const bool readable =
        CheckHResult(folder->EnumObjects(SHCONTF_FOLDERS | SHCONTF_INCLUDEHIDDEN, items));
    // The failure report may have let events delete the node.
    if (!alive())
        return;
    if (readable) {
        Pidl fq = ownFQ.get();
        Pidl rel = nullptr;
        HResult r;
        // The children are gathered and join the node together.
        tree_->beginChildren(node);
        while ((r = items->Next(rel)) == S_OK) {
            if (Pidl childFQ = PidlJoin(fq, rel, false, false)) {
                if (AddFolderNode(node, folder, childFQ, rel))
                    ++added;
                PidlFree(childFQ);
            }
            PidlFree(rel);
        }
        tree_->endChildren();
        // A folder that fails while it is read shows why; what was read stays.
        CheckHResult(r);
        if (!alive())
            return;
    }
    // Children are ordered by the folder's column 0 comparison.
    if (added > 0) {
        tree_->sortChildren(node, [this, &folder](qint64 a, qint64 b) {
            return CompareFolderNodes(a, b, *folder);
        });
        return;
    }
    // When nothing was added, because the folder is empty or could not be read, the expander is
    // removed.
    FolderTreeWidget::ItemChange noChildren;
    noChildren.setChildren = true;
    noChildren.hasChildren = false;
    tree_->setItem(node, noChildren);
}

// Returns the signed low word of CompareIDs on the relative lists; unknown keys or a failed call
// count as equal.
int FolderTree::CompareFolderNodes(qint64 param1, qint64 param2, ShellFolder& folder) {
    const auto a = nodes_.constFind(param1), b = nodes_.constFind(param2);
    if (a == nodes_.constEnd() || b == nodes_.constEnd())
        return 0;
    const HResult r = folder.CompareIDs(0, a->pidlRel(), b->pidlRel());
    return r < 0 ? 0 : SignedLowWord(r);
}

// Returns a pointer into nodes_, which stays valid only until nodes_ gains or loses an entry.
// Callers therefore copy the lists before calls that can change the tree.
cTVItemData* FolderTree::FolderNodeData(const QTreeWidgetItem* node) {
    auto it = nodes_.find(FolderTreeWidget::itemParam(node));
    return it == nodes_.end() ? nullptr : &*it;
}

// Keys without an entry are ignored, so freeing the same node twice does nothing.
void FolderTree::freeNode(qint64 param) {
    auto it = nodes_.find(param);
    if (it == nodes_.end())
        return;
    freeLists(*it);
    nodes_.erase(it);
}

QTreeWidgetItem* FolderTree::findNode(qint64 param) const {
    // Searches depth first through every node, starting from each top-level one; returns null when
    // no node has the key.
    std::function<QTreeWidgetItem*(QTreeWidgetItem*)> find = [&](QTreeWidgetItem* node) {
        if (FolderTreeWidget::itemParam(node) == param)
            return node;
        for (int i = 0; i < node->childCount(); ++i)
            if (QTreeWidgetItem* found = find(node->child(i)))
                return found;
        return static_cast<QTreeWidgetItem*>(nullptr);
    };
    for (int i = 0; i < tree_->topLevelItemCount(); ++i)
        if (QTreeWidgetItem* found = find(tree_->topLevelItem(i)))
            return found;
    return nullptr;
}

// Only nodes that are still recorded and lie below the root are removed.
void FolderTree::removeGoneNode(qint64 param) {
    QTreeWidgetItem* node = nodes_.contains(param) ? findNode(param) : nullptr;
    if (!node || !node->parent())
        return;
    QTreeWidgetItem* parent = node->parent();
    bool showsIt = false;
    // True when the current node is the node itself or one of its descendants.
    for (QTreeWidgetItem* n = tree_->currentItem(); n; n = n->parent())
        showsIt = showsIt || n == node;
    const bool showsParent = tree_->currentItem() == parent;
    // The list shows the folder that held it, read again.
    if (showsIt)
        tree_->setCurrentItem(parent);
    tree_->removeNode(node);
    // When the parent was already current, no selection change happens, so the list is refilled by
    // hand. The fill gets copies, since it may let events run.
    if (showsParent && fillFileList_)
        if (cTVItemData* data = FolderNodeData(parent)) {
            PidlPtr fq(PidlCopy(data->pidlFQ())), rel(PidlCopy(data->pidlRel()));
            fillFileList_(fq.get(), rel.get());
        }
}

qintptr FolderTree::OnTreeNotify(QObject*, ControlNotifyEvent& notify) {
    switch (notify.code) {
    case ControlNotifyEvent::Code::ItemExpanding:
        // A folder is read once: a node that has children already is left alone.
        if (notify.item && notify.item->childCount() == 0)
            if (cTVItemData* data = FolderNodeData(notify.item))
                ExpandFolderNode(data->pidlFQ(), notify.item);
        return 0;
    case ControlNotifyEvent::Code::SelChanged:
        if (cTVItemData* data = FolderNodeData(notify.item))
            if (fillFileList_) {
                // The list may let events run while it fills, and they may delete this
                // node: hand it copies.
                PidlPtr fq(PidlCopy(data->pidlFQ())), rel(PidlCopy(data->pidlRel()));
                fillFileList_(fq.get(), rel.get());
            }
        return 0;
    case ControlNotifyEvent::Code::RClick: {
        QTreeWidgetItem* hit = tree_->itemAt(tree_->viewport()->mapFromGlobal(notify.point));
        cTVItemData* data = FolderNodeData(hit);
        // Clicks on empty space and on the Desktop node are ignored.
        if (!data || PidlIsDesktop(data->pidlFQ()))
            return 0;
        const ShellFolderPtr folder = BindParentFolder(data->pidlFQ(), true);
        if (!folder)
            return 0;
        // The menu's commands may change the tree: work on copies of the node's lists.
        PidlPtr rel(PidlCopy(data->pidlRel()));
        const ConstPidl items[] = {rel.get()};
        // The key and the path are taken before the menu runs, since its commands may delete the
        // node and free its data.
        const qint64 param = FolderTreeWidget::itemParam(hit);
        const QByteArray path = PidlToPath(data->pidlFQ());
        // When the menu is not shown, the notification returns 1 and nothing is checked.
        if (!ShowItemContextMenu(tree_, folder, 1, items, notify.point))
            return 1;
        // A folder the command took away (to the wastebasket) leaves the tree and the list.
        struct stat st;
        // Only ENOENT counts as gone; other lstat errors leave the node where it is.
        if (!path.isEmpty() && ::lstat(path.constData(), &st) != 0 && errno == ENOENT)
            removeGoneNode(param);
        return 0;
    }
    case ControlNotifyEvent::Code::DeleteItem:
        // Frees the data of each deleted node, found by the old item's key.
        freeNode(FolderTreeWidget::itemParam(notify.oldItem));
        return 0;
    // Double-click and Enter need no action in the tree.
    case ControlNotifyEvent::Code::DblClick:
    case ControlNotifyEvent::Code::Return:
        break;
    }
    return 0;
}

} // namespace vd::browser
