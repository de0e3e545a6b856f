#pragma once

// The folder tree control: a tree of nodes with a per-node key, icons from the shared image
// list, and notifications (expansion, selection, right-click, deletion) sent to itself as
// ControlNotifyEvent, where the subclassing registry picks them up.

#include <QTreeWidget>
#include <functional>

namespace vd::browser::shell {
class ImageList;
}

namespace vd::browser {

class ControlNotifyEvent;

class FolderTreeWidget : public QTreeWidget {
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
    // The node's key; 0 for none.
    static qint64 itemParam(const QTreeWidgetItem* item);

    // A change to a node's children flag, images and overlay state.
    struct ItemChange {
        bool setChildren = false;
        bool hasChildren = false;
        bool setImages = false;
        int image = 0;
        int selectedImage = 0;
        bool setState = false;
        quint32 state = 0;
        quint32 stateMask = 0;
    };
    void setItem(QTreeWidgetItem* item, const ItemChange& change);
    // The image indexes and state of a node.
    static int itemImage(const QTreeWidgetItem* item);
    static int itemSelectedImage(const QTreeWidgetItem* item);
    static quint32 itemState(const QTreeWidgetItem* item);
    bool itemHasChildrenFlag(const QTreeWidgetItem* item) const;

    // Removes a node and its subtree; each node's deletion is notified first, children before
    // their parent.
    void removeNode(QTreeWidgetItem* item);
    // Orders a node's children (not deeper) by `compare` on their keys.
    void sortChildren(QTreeWidgetItem* parent, const std::function<int(qint64, qint64)>& compare);

    const shell::ImageList* imageList() const { return imageList_; }
    // Sends a notification to the control and returns the result its handler gave.
    qintptr notify(ControlNotifyEvent& notification);

protected:
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void applyIcon(QTreeWidgetItem* item);
    const shell::ImageList* imageList_ = nullptr;
    QHash<quint64, QIcon> icons_;
    qint64 nextParam_ = 1;
    QTreeWidgetItem* batchParent_ = nullptr;
    QList<QTreeWidgetItem*> batch_;
};

} // namespace vd::browser
