#pragma once

// The folder tree: the namespace's folders from the Desktop down, each folder read at its
// node's first expansion, its subfolders sorted as the folder orders them. Selecting a node
// fills the file list with the folder's contents; right-clicking one opens its item menu.

#include "browser/cTVItemData.h"
#include "browser/shell/ShellFolder.h"

#include <QHash>
#include <functional>

class QObject;
class QTreeWidgetItem;

namespace vd::browser {

class ControlNotifyEvent;
class FolderTreeWidget;

// Fills the file list with a folder's contents: its fully qualified and relative lists.
using FillFileList = std::function<void(shell::ConstPidl pidlFQ, shell::ConstPidl pidlRel)>;

class FolderTree {
public:
    FolderTree(FolderTreeWidget* tree, FillFileList fillFileList);
    // Frees the data of nodes that are still there.
    ~FolderTree();
    FolderTree(const FolderTree&) = delete;
    FolderTree& operator=(const FolderTree&) = delete;

    FolderTreeWidget* tree() const { return tree_; }

    // Clears the tree and makes `root` its one top-level node, selected and expanded. Returns
    // the node, or null when it could not be made.
    QTreeWidgetItem* InitFolderTree(shell::ConstPidl root);
    // Removes every node; each deletion frees its node's data.
    void ClearFolderTree();
    // Adds a folder as the last child of `parentNode` (a top-level node when null).
    QTreeWidgetItem* AddFolderNode(QTreeWidgetItem* parentNode,
                                   const shell::ShellFolderPtr& parentFolder,
                                   shell::ConstPidl pidlFQ, shell::ConstPidl pidlRel);
    // Reads a folder's subfolders into its node, sorted; a folder without any (or one that
    // cannot be read, which is shown) loses its expand button.
    void ExpandFolderNode(shell::ConstPidl pidlFQ, QTreeWidgetItem* node);
    // Orders two nodes by their keys as `folder` orders their items by name.
    int CompareFolderNodes(qint64 param1, qint64 param2, shell::ShellFolder& folder);
    // The tree's notifications; the result goes back to the control (non-zero takes it).
    qintptr OnTreeNotify(QObject* window, ControlNotifyEvent& notify);

    // A node's data; null when it has none.
    cTVItemData* FolderNodeData(const QTreeWidgetItem* node);
    // The data of every live node, by its key.
    const QHash<qint64, cTVItemData>& FolderNodeTable() const { return nodes_; }

private:
    void freeNode(qint64 param);

    // The node of the tree with that item parameter, or none.
    QTreeWidgetItem* findNode(qint64 param) const;
    // Takes the node of an item that has gone (and its children) out of the tree; the list
    // that showed it, or its folder, shows the folder as it is now.
    void removeGoneNode(qint64 param);

    FolderTreeWidget* tree_;
    FillFileList fillFileList_;
    QHash<qint64, cTVItemData> nodes_;
};

} // namespace vd::browser
