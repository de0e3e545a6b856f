#include "browser/FolderTreeWidget.h"

#include "browser/ControlEvents.h"
#include "browser/shell/IconCache.h"
#include "browser/shell/ShellTypes.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <algorithm>

namespace vd::browser {

namespace {
constexpr int kParamRole = Qt::UserRole + 1;
// Image, selected image and state packed in one value: 24, 24 and 16 bits.
constexpr int kImagesRole = Qt::UserRole + 2;

quint64 packImages(int image, int selected, quint32 state) {
    return (quint64(quint32(image) & 0xFFFFFF) << 40) |
           (quint64(quint32(selected) & 0xFFFFFF) << 16) | (state & 0xFFFF);
}
quint64 images(const QTreeWidgetItem* item) {
    return item->data(0, kImagesRole).toULongLong();
}
} // namespace

FolderTreeWidget::FolderTreeWidget(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setUniformRowHeights(true);
    setAccessibleName(QStringLiteral("Folders"));
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        ControlNotifyEvent n(ControlNotifyEvent::Code::ItemExpanding);
        n.item = item;
        notify(n);
    });
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
                if (!current)
                    return;
                ControlNotifyEvent n(ControlNotifyEvent::Code::SelChanged);
                n.item = current;
                n.oldItem = previous;
                notify(n);
            });
}

QTreeWidgetItem* FolderTreeWidget::addNode(QTreeWidgetItem* parent, const QString& text) {
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setData(0, kParamRole, nextParam_++);
    if (parent && parent == batchParent_)
        batch_ << item;
    else if (parent)
        parent->addChild(item);
    else
        addTopLevelItem(item);
    return item;
}

void FolderTreeWidget::beginChildren(QTreeWidgetItem* parent) {
    endChildren();
    batchParent_ = parent;
}

void FolderTreeWidget::endChildren() {
    if (batchParent_ && !batch_.isEmpty())
        batchParent_->addChildren(batch_);
    batchParent_ = nullptr;
    batch_.clear();
}

qint64 FolderTreeWidget::itemParam(const QTreeWidgetItem* item) {
    return item ? item->data(0, kParamRole).toLongLong() : 0;
}

void FolderTreeWidget::setItem(QTreeWidgetItem* item, const ItemChange& change) {
    if (!item)
        return;
    if (change.setChildren)
        item->setChildIndicatorPolicy(change.hasChildren
                                          ? QTreeWidgetItem::ShowIndicator
                                          : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    if (change.setImages || change.setState) {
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

int FolderTreeWidget::itemImage(const QTreeWidgetItem* item) {
    return int((images(item) >> 40) & 0xFFFFFF);
}

int FolderTreeWidget::itemSelectedImage(const QTreeWidgetItem* item) {
    return int((images(item) >> 16) & 0xFFFFFF);
}

quint32 FolderTreeWidget::itemState(const QTreeWidgetItem* item) {
    return quint32(images(item) & 0xFFFF);
}

bool FolderTreeWidget::itemHasChildrenFlag(const QTreeWidgetItem* item) const {
    return item && (item->childCount() > 0 ||
                    item->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator);
}

void FolderTreeWidget::applyIcon(QTreeWidgetItem* item) {
    if (!imageList_) {
        item->setIcon(0, QIcon());
        return;
    }
    // Nodes with the same images share one icon.
    const quint64 key = images(item);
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
    delete item;
}

void FolderTreeWidget::sortChildren(QTreeWidgetItem* parent,
                                    const std::function<int(qint64, qint64)>& compare) {
    if (!parent || parent->childCount() < 2)
        return;
    const QList<QTreeWidgetItem*> children = parent->takeChildren();
    // Each node's key is read once, not at every comparison.
    std::vector<std::pair<qint64, QTreeWidgetItem*>> keyed;
    keyed.reserve(children.size());
    for (QTreeWidgetItem* child : children)
        keyed.emplace_back(itemParam(child), child);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [&](const auto& a, const auto& b) { return compare(a.first, b.first) < 0; });
    QList<QTreeWidgetItem*> sorted;
    sorted.reserve(children.size());
    for (const auto& k : keyed)
        sorted << k.second;
    parent->addChildren(sorted);
}

qintptr FolderTreeWidget::notify(ControlNotifyEvent& notification) {
    QCoreApplication::sendEvent(this, &notification);
    return notification.result;
}

bool FolderTreeWidget::event(QEvent* event) {
    if (event->type() == SetImageListEvent::eventType()) {
        imageList_ = static_cast<SetImageListEvent*>(event)->list;
        icons_.clear();
        if (imageList_)
            setIconSize(QSize(imageList_->iconSize(), imageList_->iconSize()));
        for (QTreeWidgetItemIterator it(this); *it; ++it)
            applyIcon(*it);
        return true;
    }
    if (event->type() == ControlNotifyEvent::eventType())
        return true; // nobody took it: the control has nothing of its own to do
    return QTreeWidget::event(event);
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
