#pragma once

// The folder tree control: nodes with their keys and icons (see ShellItemView), which notifies
// expansion, selection, right-click and deletion.

#include "browser/ShellItemView.h"

#include <functional>

namespace vd::browser {

class FolderTreeWidget : public ShellItemView {
    Q_OBJECT
public:
    explicit FolderTreeWidget(QWidget* parent = nullptr);

    // Adds a node as the last child of `parent` (a top-level node when null). Each node gets a
    // key, unique among live nodes.
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const QString& text);
    // While a batch for `parent` is open, its new children are gathered and join the tree
    // together when the batch ends: a view re-laid out once, not once per child.
    void beginChildren(QTreeWidgetItem* parent);
    void endChildren();
    bool itemHasChildrenFlag(const QTreeWidgetItem* item) const;

    // Removes a node and its subtree; each node's deletion is notified first, children before
    // their parent.
    void removeNode(QTreeWidgetItem* item);
    // Orders a node's children (not deeper) by `compare` on their keys.
    void sortChildren(QTreeWidgetItem* parent, const std::function<int(qint64, qint64)>& compare);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QTreeWidgetItem* batchParent_ = nullptr;
    QList<QTreeWidgetItem*> batch_;
};

} // namespace vd::browser
