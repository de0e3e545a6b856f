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
    QTreeWidgetItem* itemAt(int index) const { return topLevelItem(index); }
    int itemCount() const { return topLevelItemCount(); }
    void setSubItem(int index, int column, const QString& text);
    // Removes every item and every column.
    void clearAll();
    // Orders the items by `compare` on their keys.
    void sortItems(const std::function<int(qint64, qint64)>& compare);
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
    QList<Column> columns_;
    QStringList tags_;
};

} // namespace vd::browser
