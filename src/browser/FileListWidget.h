#pragma once

// The file list control: a report view of items with their keys and icons (see
// ShellItemView), columns with titles, widths, alignments and per-column tags, the sort
// settings, and notifications for double-click and Enter. Keys and column clicks are handed
// to whoever listens.

#include "browser/ShellItemView.h"

#include <functional>

namespace vd::browser {

class FileListWidget : public ShellItemView {
    Q_OBJECT
public:
    explicit FileListWidget(QWidget* parent = nullptr);
    ~FileListWidget() override;

    struct Column {
        QString title;
        int width = 100; // pixels
        Qt::Alignment alignment = Qt::AlignLeft;
    };
    // Replaces every column; the new ones have empty tags.
    void setColumns(const QList<Column>& columns);
    int columnCount() const { return columns_.size(); }
    const Column& column(int i) const { return columns_[i]; }
    // The text a column header keeps (the direction it was last sorted in).
    QString columnTag(int i) const { return tags_.value(i); }
    void setColumnTag(int i, const QString& tag);

    // Adds an item at the end; returns its index.
    int addItem(const QString& text);
    // While a batch is open, new items are gathered (they count, and can be changed and
    // sorted, as items of the list) and join the list together when the batch ends: the view
    // lays out and paints the rows once, not once for every slice of a long fill.
    void beginItems();
    void endItems();
    QTreeWidgetItem* itemAt(int index) const;
    int itemCount() const { return topLevelItemCount() + int(batch_.size()); }
    void setSubItem(int index, int column, const QString& text);
    // Removes every item (gathered ones too, closing the batch) and every column.
    void clearAll();
    // Orders the items by `compare` on their keys.
    void sortItems(const std::function<int(qint64, qint64)>& compare);
    // Orders the items by `less` on a sort key made once per item from its key.
    template <typename KeyOf, typename Less> void sortItems(KeyOf keyOf, Less less) {
        reorder([&](QList<QTreeWidgetItem*>& items) { sortByKey(items, keyOf, less); });
    }
    // Selects, focuses and shows the item at `index`, with no other item selected.
    void selectOnly(int index);
    // The first item that is both focused and selected, or -1.
    int focusedSelectedIndex() const;

    // The sort settings: column (0-based) and order (0 ascending, 1 descending).
    int SortKey = 0;
    int SortOrder = 0;

signals:
    // A key pressed in the list, before the list acts on it.
    void keyDown(int key, Qt::KeyboardModifiers modifiers);
    // A click on a column header (0-based).
    void columnClick(int column);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // Lets `order` arrange every item (the batch's while one is open), keeping the selection
    // and the current item.
    void reorder(const std::function<void(QList<QTreeWidgetItem*>&)>& order);

    QList<Column> columns_;
    QStringList tags_;
    bool batchOpen_ = false;
    QList<QTreeWidgetItem*> batch_;
};

} // namespace vd::browser
