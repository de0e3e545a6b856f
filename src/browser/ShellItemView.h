#pragma once

// What the folder tree and the file list share: items with a key unique among live items,
// images from the shared image list with an overlay, and notifications sent to the control
// itself as ControlNotifyEvent, where the subclassing registry picks them up.

#include "browser/ControlEvents.h"

#include <QHash>
#include <QIcon>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <vector>

namespace vd::browser::shell {
class ImageList;
}

namespace vd::browser {

class ShellItemView : public QTreeWidget {
    Q_OBJECT
public:
    // `target` names the kind of image-list change this control takes.
    ShellItemView(SetImageListEvent::Target target, QWidget* parent);

    // The item's key; 0 for none.
    static qint64 itemParam(const QTreeWidgetItem* item);

    // A change to an item's children flag, images and overlay state.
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
    static int itemImage(const QTreeWidgetItem* item);
    static int itemSelectedImage(const QTreeWidgetItem* item);
    static quint32 itemState(const QTreeWidgetItem* item);

    const shell::ImageList* imageList() const { return imageList_; }
    // Sends a notification to the control and returns the result its handler gave.
    qintptr notify(ControlNotifyEvent& notification);

    // Orders items stably by `less` on a sort key made once per item from the item's key, so
    // that a comparison looks nothing up.
    template <typename KeyOf, typename Less>
    static void sortByKey(QList<QTreeWidgetItem*>& items, KeyOf keyOf, Less less) {
        using Key = decltype(keyOf(qint64()));
        std::vector<std::pair<Key, QTreeWidgetItem*>> keyed;
        keyed.reserve(items.size());
        for (QTreeWidgetItem* item : items)
            keyed.emplace_back(keyOf(itemParam(item)), item);
        std::stable_sort(keyed.begin(), keyed.end(),
                         [&](const auto& a, const auto& b) { return less(a.first, b.first); });
        for (qsizetype i = 0; i < items.size(); ++i)
            items[i] = keyed[std::size_t(i)].second;
    }
    // Takes `parent`'s children out at once, orders them stably by `compare` on their keys
    // and puts them back: one removal and one insertion, however many children there are.
    static void sortChildItems(QTreeWidgetItem* parent,
                               const std::function<int(qint64, qint64)>& compare);

protected:
    // A new item with its key, not yet in the control.
    QTreeWidgetItem* makeItem(const QStringList& texts);
    bool event(QEvent* event) override;
    // The current item changes without telling screen readers that the control has the
    // keyboard, unless it has: the file list follows the tree (and the tree the list) as the
    // user moves in the other, and a screen reader would read the control the user is not in.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void applyIcon(QTreeWidgetItem* item);
    SetImageListEvent::Target target_;
    const shell::ImageList* imageList_ = nullptr;
    QHash<quint64, QIcon> icons_;
    qint64 nextParam_ = 1;
};

} // namespace vd::browser
