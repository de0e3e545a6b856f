/*
 * Implements the base of both browser controls. makeItem gives each item a key in kParamRole from
 * a per-control counter that starts at 1, so 0 means no item. Each item's image, selected image
 * and overlay state are packed into one 64-bit value in kImagesRole. applyIcon builds a QIcon for
 * that value from the image list set by SetImageListEvent and caches one icon per distinct value;
 * a new image list clears the cache and re-applies every item's icon.
 */
#include "browser/ShellItemView.h"

#include "browser/shell/IconCache.h"

#include <QAccessible>
#include <QCoreApplication>

namespace vd::browser {

namespace {
constexpr int kParamRole = Qt::UserRole + 1;
// Image, selected image and state packed in one value: 24, 24 and 16 bits.
constexpr int kImagesRole = Qt::UserRole + 2;

quint64 packImages(int image, int selected, quint32 state) {
    // Image goes in bits 40–63, selected image in bits 16–39 and state in bits 0–15. A value
    // outside 0..0xFFFFFF is cut, so -1 reads back as 16777215. Example: image 3, selected 5 and
    // state 0x100 pack to (3 << 40) | (5 << 16) | 0x100.
    return (quint64(quint32(image) & 0xFFFFFF) << 40) |
           (quint64(quint32(selected) & 0xFFFFFF) << 16) | (state & 0xFFFF);
}
quint64 images(const QTreeWidgetItem* item) {
    return item->data(0, kImagesRole).toULongLong();
}
} // namespace

ShellItemView::ShellItemView(SetImageListEvent::Target target, QWidget* parent)
    : QTreeWidget(parent), target_(target) {
    setUniformRowHeights(true);
}

QTreeWidgetItem* ShellItemView::makeItem(const QStringList& texts) {
    auto* item = new QTreeWidgetItem(texts);
    item->setData(0, kParamRole, nextParam_++);
    return item;
}

qint64 ShellItemView::itemParam(const QTreeWidgetItem* item) {
    return item ? item->data(0, kParamRole).toLongLong() : 0;
}

void ShellItemView::setItem(QTreeWidgetItem* item, const ItemChange& change) {
    if (!item)
        return;
    if (change.setChildren)
        item->setChildIndicatorPolicy(change.hasChildren
                                          ? QTreeWidgetItem::ShowIndicator
                                          : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    if (change.setImages || change.setState) {
        // The unchanged parts are read back from the packed value, so a change to only the images,
        // or only the state, keeps the other.
        int image = itemImage(item), selected = itemSelectedImage(item);
        quint32 state = itemState(item);
        if (change.setImages) {
            image = change.image;
            selected = change.selectedImage;
        }
        if (change.setState)
            state = (state & ~change.stateMask) | (change.state & change.stateMask);
        item->setData(0, kImagesRole, packImages(image, selected, state));
        applyIcon(item);
    }
}

int ShellItemView::itemImage(const QTreeWidgetItem* item) {
    return int((images(item) >> 40) & 0xFFFFFF);
}

int ShellItemView::itemSelectedImage(const QTreeWidgetItem* item) {
    return int((images(item) >> 16) & 0xFFFFFF);
}

quint32 ShellItemView::itemState(const QTreeWidgetItem* item) {
    return quint32(images(item) & 0xFFFF);
}

void ShellItemView::applyIcon(QTreeWidgetItem* item) {
    if (!imageList_) {
        item->setIcon(0, QIcon());
        return;
    }
    // Items with the same images share one icon.
    const quint64 key = images(item);
    // The key is the whole packed value, so two items that differ only in overlay state get
    // separate icons.
    auto it = icons_.constFind(key);
    if (it == icons_.constEnd()) {
        const int size = imageList_->iconSize();
        const quint32 state = itemState(item);
        QIcon icon;
        icon.addPixmap(imageList_->icon(itemImage(item), state).pixmap(size), QIcon::Normal);
        icon.addPixmap(imageList_->icon(itemSelectedImage(item), state).pixmap(size),
                       QIcon::Selected);
        it = icons_.insert(key, icon);
    }
    item->setIcon(0, *it);
}

qintptr ShellItemView::notify(ControlNotifyEvent& notification) {
    // sendEvent is synchronous, so the result read here is the one the subclass procedure or
    // event() left in the event.
    QCoreApplication::sendEvent(this, &notification);
    return notification.result;
}

void ShellItemView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    if (hasFocus() || !QAccessible::isActive()) {
        QTreeWidget::currentChanged(current, previous);
        return;
    }
    // The tree view's own step reports the new current item as focused; the item view's step
    // and a repaint of the rows are all it does besides.
    QAbstractItemView::currentChanged(current, previous);
    viewport()->update();
}

bool ShellItemView::event(QEvent* event) {
    if (event->type() == SetImageListEvent::eventType()) {
        auto* e = static_cast<SetImageListEvent*>(event);
        if (e->target != target_)
            return true; // not this control's kind of image list
        // A null list leaves every item with an empty icon, through applyIcon's first branch.
        imageList_ = e->list;
        icons_.clear();
        if (imageList_)
            setIconSize(QSize(imageList_->iconSize(), imageList_->iconSize()));
        for (QTreeWidgetItemIterator it(this); *it; ++it)
            applyIcon(*it);
        return true;
    }
    // This point is reached only when no procedure took the notification; the result stays
    // whatever the event already carries.
    if (event->type() == ControlNotifyEvent::eventType())
        return true; // nobody took it: the control has nothing of its own to do
    return QTreeWidget::event(event);
}

void ShellItemView::sortChildItems(QTreeWidgetItem* parent,
                                   const std::function<int(qint64, qint64)>& compare) {
    if (!parent || parent->childCount() < 2)
        return;
    // Children that compare as 0 keep their old order, because the sort is stable.
    QList<QTreeWidgetItem*> children = parent->takeChildren();
    sortByKey(
        children, [](qint64 key) { return key; },
        [&](qint64 a, qint64 b) { return compare(a, b) < 0; });
    parent->addChildren(children);
}

} // namespace vd::browser
