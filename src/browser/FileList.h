#pragma once

// The file list: the contents of the folder selected in the tree, in report view, sorted by
// the kept column and direction. Double-click or Enter descends into a folder (through the
// tree) or opens a file in the document pane; Backspace goes up; Ctrl+A selects everything.

#include "browser/shell/ShellFolder.h"

#include <QDateTime>
#include <QHash>
#include <QIcon>
#include <QLocale>
#include <functional>

class QObject;

namespace vd::browser {

class ControlNotifyEvent;
class FileListWidget;
class FolderTree;

// Opens a file's path in the document pane.
using NavigateToPath = std::function<void(const QByteArray& path)>;

// Puts an ascending or descending arrow on the header of the sorted column.
class cLVHeaderSortIcons {
public:
    cLVHeaderSortIcons();
    FileListWidget* ListView() const { return list_; }
    void setListView(FileListWidget* list) { list_ = list; }
    // The arrow on `iActiveColumn` (slot 1, descending, when `iSortOrder` is non-zero, else
    // slot 0), no picture on the others. False when no list is bound or it has no columns.
    bool SetHeaderIcons(int iActiveColumn, int iSortOrder);
    // The picture of a slot: 0 ascending, 1 descending.
    const QIcon& arrow(int slot) const { return arrows_[slot & 1]; }

private:
    FileListWidget* list_ = nullptr;
    QIcon arrows_[2];
};

class FileList {
public:
    FileList(FileListWidget* list, FolderTree* tree, cLVHeaderSortIcons* headerIcons,
             NavigateToPath navigate);
    ~FileList();
    FileList(const FileList&) = delete;
    FileList& operator=(const FileList&) = delete;

    // Clears the list and fills it with the folder's contents, sorted, the first selected.
    void FillFileList(shell::ConstPidl pidlFQ, shell::ConstPidl pidlRel);
    // Adds one item; returns its index.
    int AddFileItem(const shell::ShellFolderPtr& folder, shell::ConstPidl pidlFQ,
                    shell::ConstPidl pidlRel, bool details, bool fileSystem);
    // Removes every item and column and frees the items' lists.
    void ClearFileList();
    // Stops a fill under way (it lets events run; the browser may close meanwhile).
    void cancelFill() { ++fillGeneration_; }
    qintptr OnListNotify(QObject* window, ControlNotifyEvent& notify);
    void KeyDown(int key, Qt::KeyboardModifiers modifiers);
    void SelectAllFiles();

    // Sorting: a click on a column header, the sort with the current settings, the start-up
    // order, and the comparison of two items (bit 31 of `sortParam` for descending).
    void ColumnClick(int column);
    void ApplyListSort();
    void SortAscending();
    int CompareFileItems(qint64 param1, qint64 param2, quint32 sortParam);

    const QHash<qint64, shell::Pidl>& FileItemTable() const { return items_; }
    shell::ShellFolderPtr CurrentListFolder() const { return currentFolder_; }

    // "#,##0KB": the size in kilobytes rounded up, thousands grouped with the locale's
    // separator.
    static QString sizeText(quint64 bytes, const QLocale& locale = QLocale());
    // The local date in the locale's short form, a space, and the time without seconds.
    static QString FileTimeText(const QDateTime& time, const QLocale& locale = QLocale());

private:
    bool letEventsRun(int generation);
    void sortList();

    FileListWidget* list_;
    FolderTree* tree_;
    cLVHeaderSortIcons* headerIcons_;
    NavigateToPath navigate_;
    QHash<qint64, shell::Pidl> items_;
    shell::ShellFolderPtr currentFolder_;
    int fillGeneration_ = 0;
};

} // namespace vd::browser
