/*
 * Turns a tree-widget view into a flat, sortable report list whose rows can be gathered in a batch
 * before they join the view. Indices count the shown rows first and then the batched rows, so
 * addItem, itemAt and setSubItem work the same inside and outside a batch. reorder sorts the batch
 * in place while one is open; otherwise it takes every row out and puts them back in the new
 * order. Enter and left double-clicks become notifications, other keys go out as keyDown, and
 * header clicks as columnClick.
 */
#include "browser/FileListWidget.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <utility>

namespace vd::browser {

FileListWidget::FileListWidget(QWidget* parent)
    : ShellItemView(SetImageListEvent::Target::List, parent) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Ordering is done only through sortItems, never by the view itself.
    setSortingEnabled(false);
    // Every row is one line with a small icon: the view then lays out only what it shows,
    // not every row of a folder of a hundred thousand files.
    setUniformRowHeights(true);
    setAccessibleName(QStringLiteral("Files"));
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(false);
    setColumnCount(0);
    connect(header(), &QHeaderView::sectionClicked, this, &FileListWidget::columnClick);
}

// Every tag resets to empty, which ColumnClick reads as ascending; with no columns the header is
// hidden.
void FileListWidget::setColumns(const QList<Column>& columns) {
    columns_ = columns;
    tags_ = QStringList();
    for (int i = 0; i < columns.size(); ++i)
        tags_ << QString();
    setColumnCount(int(columns.size()));
    QStringList titles;
    for (const Column& c : columns)
        titles << c.title;
    setHeaderLabels(titles);
    for (int i = 0; i < columns.size(); ++i) {
        setColumnWidth(i, columns[i].width);
        headerItem()->setTextAlignment(i, columns[i].alignment | Qt::AlignVCenter);
    }
    header()->setVisible(!columns.isEmpty());
}

void FileListWidget::setColumnTag(int i, const QString& tag) {
    if (i >= 0 && i < tags_.size())
        tags_[i] = tag;
}

// Rows still in the batch belong to no view, so they are deleted here.
FileListWidget::~FileListWidget() {
    qDeleteAll(batch_);
}

int FileListWidget::addItem(const QString& text) {
    QTreeWidgetItem* item = makeItem({text});
    if (batchOpen_)
        batch_ << item;
    else
        addTopLevelItem(item);
    // The index counts batched rows too: with 3 rows shown and 2 batched, the new row gets index
    // 5.
    return itemCount() - 1;
}

void FileListWidget::beginItems() {
    // A batch still open is closed first, so its rows join the view before a new batch starts.
    endItems();
    batchOpen_ = true;
}

void FileListWidget::endItems() {
    batchOpen_ = false;
    if (batch_.isEmpty())
        return;
    // batch_ is emptied before the rows are added, so itemAt and itemCount never count them twice.
    const QList<QTreeWidgetItem*> items = std::exchange(batch_, {});
    addTopLevelItems(items);
}

QTreeWidgetItem* FileListWidget::itemAt(int index) const {
    const int shown = topLevelItemCount();
    // Indices past the shown rows reach into the batch; an index past every row gives null.
    if (index < shown)
        return topLevelItem(index);
    return batch_.value(index - shown, nullptr);
}

void FileListWidget::setSubItem(int index, int column, const QString& text) {
    QTreeWidgetItem* item = itemAt(index);
    // Column 0 is the name set by addItem and is never changed here; unknown rows and columns are
    // ignored.
    if (!item || column < 1 || column >= columns_.size())
        return;
    item->setText(column, text);
    item->setTextAlignment(column, columns_[column].alignment | Qt::AlignVCenter);
}

void FileListWidget::clearAll() {
    batchOpen_ = false;
    // Batched rows are deleted by hand, since the view's clear never held them.
    qDeleteAll(std::exchange(batch_, {}));
    clear();
    setColumns({});
}

void FileListWidget::sortItems(const std::function<int(qint64, qint64)>& compare) {
    // The keys themselves serve as the sort keys.
    sortItems([](qint64 key) { return key; },
              [&](qint64 a, qint64 b) { return compare(a, b) < 0; });
}

void FileListWidget::reorder(const std::function<void(QList<QTreeWidgetItem*>&)>& order) {
    if (batchOpen_) {
        // While a batch is open, only its rows are ordered; shown rows stay where they are.
        order(batch_);
        return;
    }
    if (topLevelItemCount() < 2)
        return;
    QTreeWidgetItem* current = currentItem();
    const QList<QTreeWidgetItem*> selected = selectedItems();
    // Taking every row out lets the whole order be rebuilt in one pass.
    QList<QTreeWidgetItem*> items = invisibleRootItem()->takeChildren();
    order(items);
    invisibleRootItem()->addChildren(items);
    // Taking the items out lost the selection: it comes back as it was.
    for (QTreeWidgetItem* item : selected)
        item->setSelected(true);
    if (current)
        setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
}

void FileListWidget::selectOnly(int index) {
    // Only shown rows can be chosen; an index that reaches into the batch does nothing.
    QTreeWidgetItem* item = topLevelItem(index);
    if (!item)
        return;
    clearSelection();
    setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollToItem(item, QAbstractItemView::EnsureVisible);
}

int FileListWidget::focusedSelectedIndex() const {
    QTreeWidgetItem* item = currentItem();
    return item && item->isSelected() ? indexOfTopLevelItem(item) : -1;
}

void FileListWidget::keyPressEvent(QKeyEvent* event) {
    // Enter becomes a notification and is not sent on as keyDown.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        ControlNotifyEvent n(ControlNotifyEvent::Code::Return);
        notify(n);
        event->accept();
        return;
    }
    emit keyDown(event->key(), event->modifiers());
    // Backspace and Ctrl+A are consumed after keyDown, so the view's own key handling does not
    // also act on them.
    if (event->key() == Qt::Key_Backspace ||
        (event->key() == Qt::Key_A && (event->modifiers() & Qt::ControlModifier))) {
        event->accept();
        return;
    }
    ShellItemView::keyPressEvent(event);
}

void FileListWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    // The notification carries the screen position, which the listener maps back to a row; the
    // view still gets the event as well.
    if (event->button() == Qt::LeftButton) {
        ControlNotifyEvent n(ControlNotifyEvent::Code::DblClick);
        n.point = event->globalPosition().toPoint();
        notify(n);
    }
    ShellItemView::mouseDoubleClickEvent(event);
}

} // namespace vd::browser
