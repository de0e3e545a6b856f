/*
 * Fills a report list with the contents of one shell folder, keeps it sorted, and opens what the
 * user picks in it. FillFileList binds the folder, chooses the columns, enumerates the items into
 * a batch of the list widget, sorts them and selects the first. Each row's key maps in items_ to
 * an owned copy of the item's relative list, which sorting, comparing and opening look up. A
 * generation counter lets a newer fill, or cancelFill, stop an older one whenever events run.
 * ColumnClick and SortAscending change the sort settings kept on the widget and re-sort;
 * OnListNotify opens an item, a folder through the tree and a file through the navigate callback.
 */
#include "browser/FileList.h"

#include "browser/ControlEvents.h"
#include "browser/FileListWidget.h"
#include "browser/FolderTree.h"
#include "browser/FolderTreeWidget.h"
#include "browser/WaitCursor.h"
#include "browser/shell/IconCache.h"
#include "browser/shell/Pidl.h"
#include "browser/shell/ShellErrors.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTimeZone>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace vd::browser {

using namespace shell;

namespace {
// Bit 31 of a CompareFileItems sort parameter; the low bits hold the column.
constexpr quint32 kDescending = 0x80000000;
// A long fill lets events run this often, so the window keeps answering.
constexpr int kEventsEveryMs = 50;

// A 16-pixel arrow on a transparent ground, pointing up for ascending and down for descending,
// both filled in the same grey.
QIcon drawArrow(bool up) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    if (up) {
        path.moveTo(8, 4);
        path.lineTo(13, 11);
        path.lineTo(3, 11);
    } else {
        path.moveTo(3, 5);
        path.lineTo(13, 5);
        path.lineTo(8, 12);
    }
    path.closeSubpath();
    p.fillPath(path, QColor(90, 90, 90));
    return QIcon(pm);
}

// The columns used when the folder gives no details: Name, Size, Type and Modified at indices 0 to
// 3, which AddFileItem's column numbers rely on. The list is built once, on the first call.
const QList<FileListWidget::Column>& fixedColumns() {
    static const QList<FileListWidget::Column> columns = {
        {QStringLiteral("Name"), 220, Qt::AlignLeft},
        {QStringLiteral("Size"), 80, Qt::AlignRight},
        {QStringLiteral("Type"), 150, Qt::AlignLeft},
        {QStringLiteral("Modified"), 130, Qt::AlignLeft},
    };
    return columns;
}
} // namespace

// Slot 0 holds the ascending arrow and slot 1 the descending one, matching arrow() and
// SetHeaderIcons.
cLVHeaderSortIcons::cLVHeaderSortIcons() {
    arrows_[0] = drawArrow(true);
    arrows_[1] = drawArrow(false);
}

bool cLVHeaderSortIcons::SetHeaderIcons(int iActiveColumn, int iSortOrder) {
    if (!list_ || list_->columnCount() == 0)
        return false;
    // Every column is visited, so the arrow of a column sorted earlier is cleared.
    QTreeWidgetItem* header = list_->headerItem();
    for (int i = 0; i < list_->columnCount(); ++i)
        header->setIcon(i, i == iActiveColumn ? arrows_[iSortOrder != 0 ? 1 : 0] : QIcon());
    return true;
}

FileList::FileList(FileListWidget* list, FolderTree* tree, cLVHeaderSortIcons* headerIcons,
                   NavigateToPath navigate)
    : list_(list), tree_(tree), headerIcons_(headerIcons), navigate_(std::move(navigate)) {}

// items_ owns its relative lists; any it still holds are freed here.
FileList::~FileList() {
    for (Pidl& rel : items_)
        PidlFree(rel);
}

// Runs pending events, which may start a new fill or cancel this one. Returns true only if no fill
// has started since `generation` was taken.
bool FileList::letEventsRun(int generation) {
    QCoreApplication::processEvents();
    return generation == fillGeneration_;
}

void FileList::FillFileList(ConstPidl pidlFQ, ConstPidl pidlRel) {
    WaitCursor wait;
    // A fill that starts while this one lets events run wins: this one then stops, so that
    // the list never mixes two folders' items.
    const int generation = ++fillGeneration_;
    // The caller's lists may be freed by events this fill lets run, so the fill works on its own
    // copies, which are freed when they go out of scope.
    PidlPtr ownFQ(PidlCopy(pidlFQ)), ownRel(PidlCopy(pidlRel));
    if (!ownFQ || !ownRel)
        return;
    const ShellFolderPtr folder = BindFolder(DesktopFolder(), ownFQ.get());
    bool fileSystem = false;
    // A folder counts as file system only if its parent reports SFGAO_FILESYSTEM for it. A parent
    // that does not bind, or a failed query, leaves it false.
    if (const ShellFolderPtr parent = BindParentFolder(ownFQ.get(), true)) {
        quint32 attributes = SFGAO_FILESYSTEM;
        fileSystem = parent->GetAttributesOf(ownRel.get(), attributes) >= 0 &&
                     (attributes & SFGAO_FILESYSTEM);
    }
    // Clearing lets events run, so the generation is checked straight after.
    ClearFileList();
    if (!letEventsRun(generation))
        return;

    const bool details = folder->hasDetails();
    // With details, the one column comes from the folder's column 0. Format 1 right-aligns, 2
    // centres and anything else aligns left. The width counts 11 pixels per character, so a
    // 20-character column is 220 pixels wide.
    if (details) {
        ShellFolder::ColumnDetails column;
        if (folder->GetDetailsOf(nullptr, 0, column) == S_OK) {
            const Qt::Alignment align = column.format == 1   ? Qt::AlignRight
                                        : column.format == 2 ? Qt::AlignHCenter
                                                             : Qt::AlignLeft;
            list_->setColumns({{column.title, column.chars * 11, align}});
        }
    } else {
        const QList<FileListWidget::Column>& fixed = fixedColumns();
        // Outside the file system only Name and Type are shown, and Type then sits at index 1,
        // where AddFileItem puts the type name.
        list_->setColumns(fileSystem ? fixed : QList<FileListWidget::Column>{fixed[0], fixed[2]});
    }

    std::unique_ptr<EnumIdList> items;
    const HResult listed =
        folder->EnumObjects(SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN, items);
    // A failed enumeration is reported and ends the fill. Reporting may let events run, hence the
    // generation check.
    if (!CheckHResult(listed) || generation != fillGeneration_)
        return;
    Pidl fq = ownFQ.get();
    Pidl rel = nullptr;
    HResult r;
    // The rows join the list together, sorted: the view then lays them out once.
    list_->beginItems();
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    // Each relative list that Next hands back is freed after use; AddFileItem keeps its own copy.
    while ((r = items->Next(rel)) == S_OK) {
        if (Pidl itemFQ = PidlJoin(fq, rel, false, false)) {
            AddFileItem(folder, itemFQ, rel, details, fileSystem);
            PidlFree(itemFQ);
        }
        PidlFree(rel);
        // Events run about every 50 ms. A newer fill then ends this one, and its gathered rows are
        // left for the next fill's clear.
        if (sinceEvents.elapsed() > kEventsEveryMs) {
            if (!letEventsRun(generation))
                return;
            sinceEvents.restart();
        }
    }
    // Reports how the enumeration ended, then rechecks the generation, since reporting may let
    // events run.
    CheckHResult(r);
    if (generation != fillGeneration_)
        return;
    // An empty folder closes the batch and returns, leaving currentFolder_ as it was.
    if (list_->itemCount() == 0) {
        list_->endItems();
        return;
    }
    // Set before sorting, since sortList takes its keys from this folder.
    currentFolder_ = folder;
    headerIcons_->SetHeaderIcons(list_->SortKey, list_->SortOrder);
    list_->clearSelection();
    // The sort runs on the still-open batch, so the rows join the view already in order.
    sortList();
    list_->endItems();
    // selectOnly only reaches shown rows, so it has to follow endItems. Events run first, and a
    // newer fill skips the selection.
    if (!letEventsRun(generation))
        return;
    list_->selectOnly(0);
}

// Adds the name row, then fills the other columns according to the folder's kind, sets the icon
// and overlay, and records the item's relative list under the row's key.
int FileList::AddFileItem(const ShellFolderPtr& folder, ConstPidl pidlFQ, ConstPidl pidlRel,
                          bool details, bool fileSystem) {
    quint32 attributes = SFGAO_FOLDER | SFGAO_SHARE | SFGAO_LINK;
    // A failed attribute query makes the item a plain one: no folder bit and no overlay.
    if (folder->GetAttributesOf(pidlRel, attributes) < 0)
        attributes = 0;
    const int index = list_->addItem(ItemDisplayName(folder, pidlRel, SHGDN_INFOLDER));
    if (details) {
        // Column 0 holds the name from addItem, so details start at column 1.
        for (int i = 1; i < list_->columnCount(); ++i) {
            ShellFolder::ColumnDetails text;
            if (folder->GetDetailsOf(pidlRel, i, text) == S_OK)
                list_->setSubItem(index, i, text.title);
        }
    } else if (fileSystem) {
        // The folder keeps what GetAttributesOf found: one look at each file gives its type,
        // size, date and icon.
        list_->setSubItem(index, 2, folder->itemTypeName(pidlRel));
        // Folders get a type but no size or date.
        if (!(attributes & SFGAO_FOLDER)) {
            const ShellFolder::ItemFacts facts = folder->itemFacts(pidlRel);
            if (facts.found) {
                // The modification time arrives in nanoseconds. Dividing by 10^9 gives whole
                // seconds, read as UTC; FileTimeText then shows them in local time.
                list_->setSubItem(index, 1, sizeText(quint64(facts.size)));
                list_->setSubItem(index, 3,
                                  FileTimeText(QDateTime::fromSecsSinceEpoch(
                                      facts.modifiedNs / 1000000000, QTimeZone::utc())));
            }
        }
    } else {
        list_->setSubItem(index, 1, ItemTypeName(pidlFQ));
    }
    ShellItemView::ItemChange change;
    change.setImages = true;
    // File-system items without details get the icon of their type; all other items get their own
    // small icon.
    change.image = change.selectedImage = fileSystem && !details
                                              ? TypeIconIndex(folder->itemType(pidlRel))
                                              : ItemIconIndex(pidlFQ, SHGFI_SMALLICON);
    // A shared item shows the share overlay even when it is also a link.
    if (attributes & (SFGAO_SHARE | SFGAO_LINK)) {
        change.setState = true;
        change.stateMask = kOverlayMask;
        change.state = (attributes & SFGAO_SHARE) ? kOverlayShare : kOverlayLink;
    }
    list_->setItem(list_->itemAt(index), change);
    // The map owns this copy until ClearFileList or the destructor frees it.
    items_.insert(ShellItemView::itemParam(list_->itemAt(index)), PidlCopy(pidlRel));
    return index;
}

// Frees every owned list before dropping the keys, then removes the rows, any open batch and the
// columns. Pending events run afterwards, so a caller in the middle of a fill must recheck its
// generation.
void FileList::ClearFileList() {
    for (Pidl& rel : items_)
        PidlFree(rel);
    items_.clear();
    list_->clearAll();
    QCoreApplication::processEvents();
}

// Returns the signed low word of CompareIDs for the column in the low bits, negated when bit 31 is
// set; for example, 0x80000002 compares by column 2 in descending order. Unknown keys, no current
// folder or a failed comparison give 0 (equal).
int FileList::CompareFileItems(qint64 param1, qint64 param2, quint32 sortParam) {
    const auto a = items_.constFind(param1), b = items_.constFind(param2);
    if (!currentFolder_ || a == items_.constEnd() || b == items_.constEnd())
        return 0;
    const HResult r = currentFolder_->CompareIDs(int(sortParam & ~kDescending), *a, *b);
    if (r < 0)
        return 0;
    const int d = SignedLowWord(r);
    return (sortParam & kDescending) ? -d : d;
}

void FileList::ColumnClick(int column) {
    // A click on the sorted column flips the direction its header remembers; a click on
    // another column sorts it in the direction its header remembers (ascending when fresh).
    if (column == list_->SortKey)
        list_->setColumnTag(column, QString::number(~list_->columnTag(column).toInt()));
    // The tag holds 0 or -1. An empty tag reads as 0, which is ascending; ~0 is -1, and abs turns
    // it into 1, descending; ~-1 flips back to 0.
    list_->SortOrder = std::abs(list_->columnTag(column).toInt());
    list_->SortKey = column;
    ApplyListSort();
}

void FileList::ApplyListSort() {
    // The arrows follow the new settings before the rows are reordered.
    headerIcons_->SetHeaderIcons(list_->SortKey, list_->SortOrder);
    sortList();
}

void FileList::sortList() {
    // The order of CompareFileItems with the current settings, from keys made once per item.
    const int column = list_->SortKey;
    const bool descending = list_->SortOrder != 0;
    const ShellFolderPtr folder = currentFolder_;
    list_->sortItems(
        [&](qint64 param) {
            const auto stored = items_.constFind(param);
            // Items with no stored list, or no current folder, get a default key.
            return folder && stored != items_.constEnd() ? folder->compareKey(column, *stored)
                                                         : ShellFolder::CompareKey();
        },
        [&](const ShellFolder::CompareKey& a, const ShellFolder::CompareKey& b) {
            const int d = ShellFolder::compareKeys(a, b);
            // A strict ordering for the sort, using greater-than when descending.
            return descending ? d > 0 : d < 0;
        });
}

// Keeps the sort column and sets the order to ascending; the column's tag is left unchanged.
void FileList::SortAscending() {
    list_->SortOrder = 0;
    ApplyListSort();
}

void FileList::SelectAllFiles() {
    list_->selectAll();
}

// Ctrl+A selects every row. Backspace makes the parent of the tree's current node current; a
// top-level node has no parent, so nothing happens.
void FileList::KeyDown(int key, Qt::KeyboardModifiers modifiers) {
    if ((modifiers & Qt::ControlModifier) && key == Qt::Key_A) {
        SelectAllFiles();
        return;
    }
    if (key != Qt::Key_Backspace)
        return;
    FolderTreeWidget* tree = tree_->tree();
    if (QTreeWidgetItem* current = tree->currentItem())
        if (QTreeWidgetItem* parent = current->parent())
            tree->setCurrentItem(parent);
}

// Handles only double-click and Enter: the row comes from the point under the cursor or from the
// focused selected row. Any other code returns 0.
qintptr FileList::OnListNotify(QObject*, ControlNotifyEvent& notify) {
    int index = -1;
    if (notify.code == ControlNotifyEvent::Code::DblClick) {
        QTreeWidgetItem* hit =
            list_->QTreeWidget::itemAt(list_->viewport()->mapFromGlobal(notify.point));
        index = hit ? list_->indexOfTopLevelItem(hit) : -1;
    } else if (notify.code == ControlNotifyEvent::Code::Return) {
        index = list_->focusedSelectedIndex();
    } else {
        return 0;
    }
    if (index < 0 || !currentFolder_)
        return 0;
    QTreeWidgetItem* item = list_->itemAt(index);
    const auto stored = items_.constFind(ShellItemView::itemParam(item));
    if (stored == items_.constEnd())
        return 0;
    // Works on a copy of the row's list, since the error reports below may let events run.
    PidlPtr rel(PidlCopy(*stored));
    quint32 attributes = SFGAO_FOLDER;
    // A failed attribute query means the item may be gone. lstat decides what is reported: its
    // errno, or E_FAIL when the item still exists.
    if (currentFolder_->GetAttributesOf(rel.get(), attributes) < 0) {
        // Gone since the list was filled: say so rather than open something else.
        struct stat st;
        const QByteArray path = currentFolder_->childPath(rel.get());
        CheckHResult(::lstat(path.constData(), &st) != 0 ? hresultFromErrno(errno) : E_FAIL);
        return 0;
    }
    FolderTreeWidget* tree = tree_->tree();
    QTreeWidgetItem* node = tree->currentItem();
    // Folders open through the tree: its current node is expanded, and the child whose relative
    // list matches in size and bytes becomes current. If no child matches, the selection stays.
    if (attributes & SFGAO_FOLDER) {
        if (!node)
            return 0;
        // The tree's child for the same item: two names can show alike (bytes that are not
        // UTF-8, a "Home" folder on the Desktop beside the home folder).
        tree->expandItem(node);
        const quint32 size = PidlTotalSize(rel.get());
        for (int i = 0; i < node->childCount(); ++i) {
            const cTVItemData* child = tree_->FolderNodeData(node->child(i));
            if (child && PidlTotalSize(child->pidlRel()) == size &&
                std::memcmp(child->pidlRel(), rel.get(), size) == 0) {
                tree->setCurrentItem(node->child(i));
                break;
            }
        }
        return 0;
    }
    // For files, the path joins the current tree node's full list with the item's list, since the
    // list shows that node's folder.
    cTVItemData* data = tree_->FolderNodeData(node);
    if (!data)
        return 0;
    Pidl folderFQ = data->pidlFQ();
    Pidl r = rel.get();
    const PidlPtr full(PidlJoin(folderFQ, r, false, false));
    const QByteArray path = PidlToPath(full.get());
    struct stat st;
    // The existence check runs only when the item has a path; a file that has vanished is reported
    // and not opened.
    if (!path.isEmpty() && ::lstat(path.constData(), &st) != 0) {
        CheckHResult(hresultFromErrno(errno));
        return 0;
    }
    if (navigate_)
        navigate_(path);
    return 0;
}

// Kilobytes round up: 0 bytes gives 0KB, 1 and 1024 give 1KB, 1025 gives 2KB, and 1,500,000 gives
// 1465, shown as "1,465KB" with a comma separator.
QString FileList::sizeText(quint64 bytes, const QLocale& locale) {
    const quint64 k = bytes / 1024 + (bytes % 1024 ? 1 : 0);
    // Grouped even where the locale leaves numbers ungrouped by default (the C locale).
    QLocale grouped = locale;
    grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
    return grouped.toString(k) + QStringLiteral("KB");
}

QString FileList::FileTimeText(const QDateTime& time, const QLocale& locale) {
    // The format without seconds is worked out once per locale format: a folder's dates all
    // use the same one.
    static QString shortFormat;
    static QString timeFormat;
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    // The cache is rebuilt when the locale's short format changes or nothing is cached yet.
    if (format != shortFormat || timeFormat.isEmpty()) {
        shortFormat = format;
        timeFormat = format;
        // Some locales put seconds even in their short form: they go.
        timeFormat.remove(QRegularExpression(QStringLiteral("[:.]?ss?")));
    }
    // The date and the time both come from one local conversion, so they always describe the same
    // local moment.
    const QDateTime local = time.toLocalTime();
    return locale.toString(local.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(local.time(), timeFormat);
}

} // namespace vd::browser
