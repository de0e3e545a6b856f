#pragma once

// What the folder tree and the file list share: items with a key unique among live items,
// images from the shared image list with an overlay, and notifications sent to the control
// itself as ControlNotifyEvent, where the subclassing registry picks them up.

#include "browser/ControlEvents.h"

#include <QHash>
#include <QIcon>
#include <QTreeWidget>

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

protected:
    // A new item with its key, not yet in the control.
    QTreeWidgetItem* makeItem(const QStringList& texts);
    bool event(QEvent* event) override;

private:
    void applyIcon(QTreeWidgetItem* item);
    SetImageListEvent::Target target_;
    const shell::ImageList* imageList_ = nullptr;
    QHash<quint64, QIcon> icons_;
    qint64 nextParam_ = 1;
};

} // namespace vd::browser
