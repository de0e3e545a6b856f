// File browser benchmark: the folder tree and the file list on their real controls,
// subclassed as the program sets them up. For the tree: opening the browser on the Desktop,
// expanding a folder of 10,000 subfolders until its sorted children are painted (with a phase
// breakdown of the same work), and the heap our code adds per node beyond the QTreeWidgetItem
// Qt itself keeps. For the list: selecting a folder of 10,000 and one of 100,000 files until
// the list is filled, sorted and painted (with the longest time the event loop did not turn),
// re-sorting by column clicks, `ls -l` on the same folders, and a phase breakdown of a fill.
// Prints figures; asserts nothing.
//   QT_QPA_PLATFORM=offscreen build/bin/bench_browser [--tree | --list] [runs]

#include "BenchStats.h"

#include "browser/ControlEvents.h"
#include "browser/FileBrowser.h"
#include "browser/FileList.h"
#include "browser/FileListWidget.h"
#include "browser/FolderTree.h"
#include "browser/FolderTreeWidget.h"
#include "browser/shell/IconCache.h"
#include "browser/shell/Pidl.h"
#include "browser/shell/ShellAllocator.h"
#include "browser/shell/ShellFolder.h"

#include <QApplication>
#include <QCollator>
#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QMetaEnum>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <map>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace vd::browser;
using namespace vd::browser::shell;

namespace {

constexpr int kSubfolders = 10000;

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void printStats(const char* what, const std::vector<double>& v) {
    const Stats s = stats(v);
    std::printf("  %-44s median %7.2f ms, min %7.2f, max %7.2f (%zu runs)\n", what, s.median, s.min,
                s.max, v.size());
}

// Counts the paint events of a widget, so that a figure "to painted" is known to include a
// paint of the rows.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Runs the posted layout and the pending paint of the rows; paints them now when nothing was
// pending.
void paintNow(QTreeWidget& tree) {
    PaintCounter counter;
    tree.viewport()->installEventFilter(&counter);
    QCoreApplication::processEvents();
    if (counter.paints == 0)
        tree.viewport()->repaint();
    tree.viewport()->removeEventFilter(&counter);
}

void showAndSettle(QTreeWidget& tree) {
    tree.resize(300, 700);
    tree.show();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

// Heap in use: small blocks in every arena plus the mmapped large ones.
qint64 heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return qint64(m.uordblks) + qint64(m.hblkhd);
}

// Names as people give them: numbers inside names (natural order matters), mixed case, spaces,
// non-ASCII letters, and a few hidden folders.
QByteArray folderName(int i) {
    const QByteArray n = QByteArray::number(i);
    switch (i % 8) {
    case 0:
        return "dir" + n;
    case 1:
        return "Dir" + n;
    case 2:
        return "Photos " + QByteArray::number(i % 97) + " - " + n;
    case 3:
        return "report_v" + QByteArray::number(i % 13) + "_" + n;
    case 4:
        return "ALBUM" + n;
    case 5:
        return QByteArray("\u00dcbersicht ") + n;
    case 6:
        return "track" + QByteArray::number(i % 10) + "-" + n;
    default:
        return (i % 64 == 7 ? "." : "") + QByteArray("notes") + n;
    }
}

// `parent`/big with kSubfolders subfolders: every tenth has a subfolder of its own (it gets an
// expand button), every tenth another has a file (looked into, no button), the rest are
// empty.
QByteArray makeBigFolder(const QByteArray& parent) {
    const QByteArray big = parent + "/big";
    ::mkdir(big.constData(), 0755);
    for (int i = 1; i <= kSubfolders; ++i) {
        const QByteArray dir = big + '/' + folderName(i);
        ::mkdir(dir.constData(), 0755);
        if (i % 10 == 0) {
            ::mkdir((dir + "/sub").constData(), 0755);
        } else if (i % 10 == 5) {
            const int fd = ::open((dir + "/notes.txt").constData(), O_CREAT | O_WRONLY, 0644);
            if (fd >= 0)
                ::close(fd);
        }
    }
    return big;
}

QTreeWidgetItem* childNamed(QTreeWidgetItem* parent, const QString& text) {
    for (int i = 0; parent && i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == text)
            return parent->child(i);
    return nullptr;
}

// 1. Opening the browser: the Desktop node selected and expanded with its children.
void benchOpen(int runs) {
    std::printf("Open the browser on the Desktop (OpenFileBrowser on a shown control)\n");
    FolderTreeWidget tree;
    showAndSettle(tree);
    FileBrowser browser(&tree);
    std::vector<double> toReturn, toPainted;
    double firstReturn = 0, firstPainted = 0;
    for (int run = 0; run <= runs; ++run) {
        const auto t0 = Clock::now();
        browser.OpenFileBrowser();
        const double returned = msSince(t0);
        paintNow(tree);
        const double painted = msSince(t0);
        if (run == 0) {
            firstReturn = returned;
            firstPainted = painted;
            QStringList names;
            QTreeWidgetItem* top = tree.topLevelItem(0);
            for (int i = 0; top && i < top->childCount(); ++i)
                names << top->child(i)->text(0);
            std::printf("  Desktop (%s, %s): %s\n",
                        top && top->isSelected() ? "selected" : "NOT selected",
                        top && top->isExpanded() ? "expanded" : "NOT expanded",
                        qPrintable(names.join(QStringLiteral(", "))));
        } else {
            toReturn.push_back(returned);
            toPainted.push_back(painted);
        }
        browser.CloseFileBrowser();
    }
    std::printf("  first open in the process: %.2f ms to return, %.2f ms to painted\n", firstReturn,
                firstPainted);
    printStats("later opens, to return:", toReturn);
    printStats("later opens, to painted:", toPainted);
    std::printf("  item lists still allocated after the last close: %lld\n",
                static_cast<long long>(ShellMalloc().liveBlocks()));
}

struct ExpandRun {
    double sorted;  // from expandItem to its return: children read, added and sorted
    double painted; // to the rows painted
    int children;
    int paints;
    double cpu;      // the process's CPU time over the same span, user and system
    long pageFaults; // minor page faults over the same span
};

struct Usage {
    double cpuMs;
    long minorFaults;
};
Usage usageNow() {
    struct rusage u;
    ::getrusage(RUSAGE_SELF, &u);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return {ms(u.ru_utime) + ms(u.ru_stime), u.ru_minflt};
}

// Expands the big folder's node on the browser's subclassed control: `root` (its parent)
// becomes the tree's root first.
ExpandRun expandOnce(FileBrowser& browser, ConstPidl root, PaintCounter& counter) {
    FolderTreeWidget& tree = *browser.folderTree().tree();
    QTreeWidgetItem* rootNode = browser.folderTree().InitFolderTree(root);
    paintNow(tree);
    QTreeWidgetItem* bigNode = childNamed(rootNode, QStringLiteral("big"));
    if (!bigNode)
        return {};
    const int paintsBefore = counter.paints;
    const Usage u0 = usageNow();
    const auto t0 = Clock::now();
    tree.expandItem(bigNode);
    const double sorted = msSince(t0);
    paintNow(tree);
    const double painted = msSince(t0);
    const Usage u1 = usageNow();
    return {sorted,
            painted,
            bigNode->childCount(),
            counter.paints - paintsBefore,
            u1.cpuMs - u0.cpuMs,
            u1.minorFaults - u0.minorFaults};
}

// 2. Expanding the folder of 10,000 subfolders through the subclassed control.
void benchExpand(FileBrowser& browser, ConstPidl root, int runs) {
    std::printf("Expand a folder of %d subfolders, to sorted children and to painted rows\n",
                kSubfolders);
    FolderTreeWidget& tree = *browser.folderTree().tree();
    PaintCounter counter;
    tree.viewport()->installEventFilter(&counter);
    std::vector<double> sorted, painted;
    for (int run = 0; run <= runs; ++run) {
        const ExpandRun r = expandOnce(browser, root, counter);
        if (run == 0) {
            std::printf("  %d children, %d paints of the rows after the expansion\n", r.children,
                        r.paints);
            QTreeWidgetItem* big = childNamed(tree.topLevelItem(0), QStringLiteral("big"));
            QStringList first;
            for (int i = 0; big && i < std::min(12, big->childCount()); ++i)
                first << big->child(i)->text(0);
            std::printf("  first rows: %s\n", qPrintable(first.join(QStringLiteral(" | "))));
            // Natural, case-insensitive order puts these as Dir1, dir8, Dir9, dir16, Dir17...
            QStringList dirs;
            for (int i = 0; big && i < big->childCount() && dirs.size() < 8; ++i)
                if (big->child(i)->text(0).startsWith(QStringLiteral("dir"), Qt::CaseInsensitive))
                    dirs << big->child(i)->text(0);
            std::printf("  first rows named dir*: %s\n",
                        qPrintable(dirs.join(QStringLiteral(" | "))));
            std::printf("  first expansion in the process: %.2f ms to sorted, %.2f ms to "
                        "painted\n",
                        r.sorted, r.painted);
        } else {
            sorted.push_back(r.sorted);
            painted.push_back(r.painted);
            if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
                std::printf("    run %d: %.1f ms to sorted, %.1f ms to painted (CPU %.0f ms, "
                            "%ld page faults)\n",
                            run, r.sorted, r.painted, r.cpu, r.pageFaults);
        }
    }
    printStats("later expansions, to sorted children:", sorted);
    printStats("later expansions, to painted rows:", painted);
    tree.viewport()->removeEventFilter(&counter);
}

struct Phases {
    double bindEnumerate = 0;
    double attributes = 0;
    double icons = 0;
    double names = 0;
    double makeNodes = 0;
    double addFolderNode = 0;
    double sortKeys = 0;
    double compareCold = 0;
    double compareWarm = 0;
    double sortChildren = 0;
    double takeReAdd = 0;
    double paint = 0;
    long comparisons = 0;
};

// A folder bound and listed (each item's relative and fully qualified list), then each
// item's attributes asked for: the first two phases of filling a tree node or the list.
struct Listing {
    ShellFolderPtr folder;
    std::vector<Pidl> rels, fqs;
    std::vector<quint32> attributes;
    double enumerateMs = 0;
    double attributesMs = 0;
};

Listing listFolder(ConstPidl folderFQ, quint32 contents, quint32 attributeMask) {
    Listing l;
    auto t0 = Clock::now();
    l.folder = BindFolder(DesktopFolder(), folderFQ);
    std::unique_ptr<EnumIdList> items;
    l.folder->EnumObjects(contents, items);
    Pidl rel = nullptr;
    Pidl fq = const_cast<Pidl>(folderFQ);
    while (items && items->Next(rel) == S_OK) {
        l.rels.push_back(rel);
        l.fqs.push_back(PidlJoin(fq, rel, false, false));
    }
    l.enumerateMs = msSince(t0);
    t0 = Clock::now();
    l.attributes.resize(l.rels.size());
    for (std::size_t i = 0; i < l.rels.size(); ++i) {
        l.attributes[i] = attributeMask;
        if (l.folder->GetAttributesOf(l.rels[i], l.attributes[i]) < 0)
            l.attributes[i] = 0;
    }
    l.attributesMs = msSince(t0);
    return l;
}

// The work of one expansion step by step, with a timer around each phase, on a control of its
// own that is not subclassed (its expansion reads nothing by itself), in the order the
// expansion does it. Attributes, icons and names are looked up once on their own; making the
// nodes without any lookup is timed on a second expanded node (then removed); AddFolderNode
// then does the whole of it. The sort is split into making the collation keys, the
// comparisons alone (on a fresh folder, which stats each item and makes its key at its first
// comparison, then again once all is known), the tree's own sort, and taking the sorted
// children out and putting them back.
Phases phasesOnce(ConstPidl root, ConstPidl bigFQ) {
    Phases p;
    FolderTreeWidget tree;
    showAndSettle(tree);
    SetImageListEvent attach(SetImageListEvent::Target::Tree, SystemImageList(SHGFI_SMALLICON));
    QCoreApplication::sendEvent(&tree, &attach);
    FolderTree folderTree(&tree, {});
    QTreeWidgetItem* rootNode = folderTree.InitFolderTree(root);
    const ShellFolderPtr rootFolder = BindFolder(DesktopFolder(), root);
    PidlPtr bigRel(PidlItemAt(bigFQ, -1));
    QTreeWidgetItem* bigNode = folderTree.AddFolderNode(rootNode, rootFolder, bigFQ, bigRel.get());
    tree.expandItem(bigNode); // nobody handles the notification: the node stays empty
    paintNow(tree);

    Listing listing = listFolder(bigFQ, SHCONTF_FOLDERS | SHCONTF_INCLUDEHIDDEN,
                                 SFGAO_HASSUBFOLDER | SFGAO_SHARE);
    const ShellFolderPtr folder = listing.folder;
    std::vector<Pidl>&rels = listing.rels, &fqs = listing.fqs;
    const std::vector<quint32>& attributes = listing.attributes;
    const std::size_t n = rels.size();
    p.bindEnumerate = listing.enumerateMs;
    p.attributes = listing.attributesMs;
    auto t0 = Clock::now();

    t0 = Clock::now();
    std::vector<std::pair<int, int>> icons(n);
    for (std::size_t i = 0; i < n; ++i)
        icons[i] = {ItemIconIndex(fqs[i], SHGFI_SMALLICON),
                    ItemIconIndex(fqs[i], SHGFI_SMALLICON | SHGFI_OPENICON)};
    p.icons = msSince(t0);

    t0 = Clock::now();
    QStringList names;
    for (std::size_t i = 0; i < n; ++i)
        names << ItemDisplayName(folder, rels[i], SHGDN_INFOLDER);
    p.names = msSince(t0);

    {
        // The node, its images and its data (two list copies in a table), lookups done.
        QTreeWidgetItem* other = tree.addNode(rootNode, QStringLiteral("other"));
        FolderTreeWidget::ItemChange hasChildren;
        hasChildren.setChildren = true;
        hasChildren.hasChildren = true;
        tree.setItem(other, hasChildren);
        tree.expandItem(other);
        paintNow(tree);
        QHash<qint64, cTVItemData> table;
        t0 = Clock::now();
        for (std::size_t i = 0; i < n; ++i) {
            FolderTreeWidget::ItemChange change;
            change.setChildren = true;
            change.hasChildren = attributes[i] & SFGAO_HASSUBFOLDER;
            change.setImages = true;
            change.image = icons[i].first;
            change.selectedImage = icons[i].second;
            QTreeWidgetItem* node = tree.addNode(other, names[int(i)]);
            tree.setItem(node, change);
            cTVItemData data;
            data.setPidlFQ(PidlCopy(fqs[i]));
            data.setPidlRel(PidlCopy(rels[i]));
            table.insert(FolderTreeWidget::itemParam(node), data);
        }
        p.makeNodes = msSince(t0);
        for (cTVItemData& d : table) {
            Pidl a = d.pidlFQ(), b = d.pidlRel();
            PidlFree(a);
            PidlFree(b);
        }
        tree.collapseItem(other);
        tree.removeNode(other);
        paintNow(tree);
    }

    t0 = Clock::now();
    for (std::size_t i = 0; i < n; ++i)
        folderTree.AddFolderNode(bigNode, folder, fqs[i], rels[i]);
    p.addFolderNode = msSince(t0);

    {
        QCollator collator;
        collator.setNumericMode(true);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        t0 = Clock::now();
        std::vector<QCollatorSortKey> keys;
        keys.reserve(n);
        for (const QString& name : names)
            keys.push_back(collator.sortKey(name));
        p.sortKeys = msSince(t0);
    }

    {
        std::vector<qint64> params;
        for (int i = 0; i < bigNode->childCount(); ++i)
            params.push_back(FolderTreeWidget::itemParam(bigNode->child(i)));
        const ShellFolderPtr fresh = BindFolder(DesktopFolder(), bigFQ);
        for (double* out : {&p.compareCold, &p.compareWarm}) {
            std::vector<qint64> order = params;
            long count = 0;
            t0 = Clock::now();
            std::stable_sort(order.begin(), order.end(), [&](qint64 a, qint64 b) {
                ++count;
                return folderTree.CompareFolderNodes(a, b, *fresh) < 0;
            });
            *out = msSince(t0);
            p.comparisons = count;
        }
    }

    t0 = Clock::now();
    tree.sortChildren(
        bigNode, [&](qint64 a, qint64 b) { return folderTree.CompareFolderNodes(a, b, *folder); });
    p.sortChildren = msSince(t0);

    t0 = Clock::now();
    const QList<QTreeWidgetItem*> sorted = bigNode->takeChildren();
    bigNode->addChildren(sorted);
    p.takeReAdd = msSince(t0);

    t0 = Clock::now();
    paintNow(tree);
    p.paint = msSince(t0);

    for (std::size_t i = 0; i < n; ++i) {
        PidlFree(rels[i]);
        PidlFree(fqs[i]);
    }
    return p;
}

void benchPhases(ConstPidl root, ConstPidl bigFQ, int runs) {
    std::printf("The same expansion phase by phase (a control of its own)\n");
    phasesOnce(root, bigFQ); // warm-up
    std::vector<double> bind, attrs, icons, names, make, add, keys, cold, warm, sort, takeAdd,
        paint, total;
    long comparisons = 0;
    for (int run = 0; run < runs; ++run) {
        const Phases p = phasesOnce(root, bigFQ);
        bind.push_back(p.bindEnumerate);
        attrs.push_back(p.attributes);
        icons.push_back(p.icons);
        names.push_back(p.names);
        make.push_back(p.makeNodes);
        add.push_back(p.addFolderNode);
        keys.push_back(p.sortKeys);
        cold.push_back(p.compareCold);
        warm.push_back(p.compareWarm);
        sort.push_back(p.sortChildren);
        takeAdd.push_back(p.takeReAdd);
        paint.push_back(p.paint);
        total.push_back(p.bindEnumerate + p.addFolderNode + p.sortChildren + p.paint);
        comparisons = p.comparisons;
    }
    printStats("bind and enumerate (and join the lists):", bind);
    printStats("attributes (GetAttributesOf):", attrs);
    printStats("icon indexes (ItemIconIndex, 2 per node):", icons);
    printStats("display names:", names);
    printStats("nodes, images and data, no lookups:", make);
    printStats("AddFolderNode (lookups and node):", add);
    printStats("collation keys of the names alone:", keys);
    std::printf("  comparisons per sort: %ld\n", comparisons);
    printStats("comparisons, fresh folder (stat, keys):", cold);
    printStats("comparisons, all known:", warm);
    printStats("sortChildren (comparisons, take, re-add):", sort);
    printStats("take the children and re-add them:", takeAdd);
    printStats("layout and paint:", paint);
    printStats("enumerate + add + sortChildren + paint:", total);
}

// 3. Heap per node: the expansion on a freshly opened browser (a new control and an empty
// node table; the process's own caches are warm from the runs before) against the same texts
// as bare QTreeWidgetItems. A second expansion on the same browser is shown too: a cleared
// table keeps its capacity, so that one does not pay for the table again.
void benchMemory(ConstPidl root) {
    std::printf("Heap per node (mallinfo2: in-use bytes of all arenas plus mmapped blocks)\n");
    FolderTreeWidget tree;
    showAndSettle(tree);
    FileBrowser browser(&tree);
    browser.OpenFileBrowser();
    paintNow(tree);
    FolderTree& folderTree = browser.folderTree();

    qint64 ours = 0, oursAgain = 0;
    int n = 0;
    // The texts as bytes: the bare items make their own strings from them, as the expansion
    // does from the names it reads (sharing the tree's strings would hide their cost).
    QList<QByteArray> texts;
    for (qint64* out : {&ours, &oursAgain}) {
        QTreeWidgetItem* rootNode = folderTree.InitFolderTree(root);
        paintNow(tree);
        QTreeWidgetItem* bigNode = childNamed(rootNode, QStringLiteral("big"));
        if (!bigNode)
            return;
        const qint64 before = heapInUse();
        tree.expandItem(bigNode);
        paintNow(tree);
        *out = heapInUse() - before;
        n = bigNode->childCount();
        texts.clear();
        for (int i = 0; i < n; ++i)
            texts << bigNode->child(i)->text(0).toUtf8();
    }
    if (n == 0)
        return;

    // Our parts, measured from the table itself.
    qint64 pidlBytes = 0, pidlUsable = 0;
    for (const cTVItemData& d : folderTree.FolderNodeTable()) {
        pidlBytes += PidlTotalSize(d.pidlFQ()) + PidlTotalSize(d.pidlRel());
        // Each block also carries the allocator's 8-byte chunk header.
        pidlUsable += qint64(malloc_usable_size(d.pidlFQ()) + malloc_usable_size(d.pidlRel())) +
                      2 * qint64(sizeof(size_t));
    }
    const int tableSize = int(folderTree.FolderNodeTable().size());
    qint64 table = 0;
    {
        // A table of the same size filled the same way (one insert per node, no reserve).
        const qint64 before = heapInUse();
        auto* copy = new QHash<qint64, cTVItemData>;
        for (qint64 key = 1; key <= tableSize; ++key)
            copy->insert(key, cTVItemData());
        table = heapInUse() - before;
        delete copy;
    }

    // Qt's own: a bare QTreeWidget, the same texts under one expanded top-level item, painted.
    qint64 bare = 0, packed = 0;
    {
        QTreeWidget plain;
        plain.setHeaderHidden(true);
        plain.setUniformRowHeights(true);
        showAndSettle(plain);
        auto* top = new QTreeWidgetItem(QStringList{QStringLiteral("big")});
        plain.addTopLevelItem(top);
        paintNow(plain);
        const qint64 before = heapInUse();
        for (const QByteArray& text : texts)
            top->addChild(new QTreeWidgetItem(QStringList{QString::fromUtf8(text)}));
        plain.expandItem(top);
        paintNow(plain);
        bare = heapInUse() - before;

        // What the control stores on each of its items beyond the text: the key, the packed
        // images and state, the shared icon and the expand-button policy.
        const QIcon icon = SystemImageList(SHGFI_SMALLICON)->icon(1);
        const qint64 beforeData = heapInUse();
        for (int i = 0; i < top->childCount(); ++i) {
            QTreeWidgetItem* item = top->child(i);
            item->setData(0, Qt::UserRole + 1, qint64(i + 1));
            item->setData(0, Qt::UserRole + 2, quint64(i) << 16);
            item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
            item->setIcon(0, icon);
        }
        packed = heapInUse() - beforeData;
    }

    const auto perNode = [n](qint64 bytes) { return double(bytes) / n; };
    std::printf("  nodes: %d (table entries %d, item lists still allocated %lld)\n", n, tableSize,
                static_cast<long long>(ShellMalloc().liveBlocks()));
    std::printf("  our expansion, total:                  %8.1f bytes per node\n", perNode(ours));
    std::printf("  (a second expansion, table reused:     %8.1f bytes per node)\n",
                perNode(oursAgain));
    std::printf("  bare QTreeWidgetItems, same texts:     %8.1f bytes per node\n", perNode(bare));
    std::printf("  beyond Qt's own (difference):          %8.1f bytes per node\n",
                perNode(ours - bare));
    std::printf("  of which, measured on their own:\n");
    std::printf("    node table (QHash<qint64, cTVItemData>): %6.1f bytes per node\n",
                perNode(table));
    std::printf("    two item lists: %.1f bytes of list, %.1f bytes of heap per node\n",
                perNode(pidlBytes), perNode(pidlUsable));
    std::printf("    key, images, icon on the item:       %6.1f bytes per node\n", perNode(packed));
    std::printf("    rest (unaccounted):                  %6.1f bytes per node\n",
                perNode(ours - bare - table - pidlUsable - packed));
}

// ---- The file list ----

constexpr int kListSmall = 10000;
constexpr int kListLarge = 100000;

// File names as people give them: numbers inside names (natural order matters), mixed case
// in names and extensions, spaces, non-ASCII letters, and about one in a hundred hidden.
QByteArray listFileName(int i) {
    const QByteArray n = QByteArray::number(i);
    QByteArray name;
    switch (i % 10) {
    case 0:
        name = "chapter" + n + ".txt";
        break;
    case 1:
        name = "Chapter " + QByteArray::number(i % 97) + " - " + n + ".TXT";
        break;
    case 2:
        name = "report_v" + QByteArray::number(i % 13) + "_" + n + ".pdf";
        break;
    case 3:
        name = "Scan" + n + ".PDF";
        break;
    case 4:
        name = "index" + n + ".html";
        break;
    case 5:
        name = QByteArray("\u00dcbersicht ") + n + ".docx";
        break;
    case 6:
        name = "notes-" + QByteArray::number(i % 10) + "-" + n + ".md";
        break;
    case 7:
        name = "IMG_" + n + ".JPG";
        break;
    case 8:
        name = "photo " + n + ".jpg";
        break;
    default:
        name = "Letter to Anna " + n + ".docx";
        break;
    }
    return (i % 97 == 5 ? "." : "") + name;
}

// The first bytes of a file of that kind, so that a look at the contents finds what the
// name says.
QByteArray listFileHead(int i) {
    switch (i % 10) {
    case 0:
    case 1:
    case 6:
        return "Chapter one. It was a bright cold day in April.\n";
    case 2:
    case 3:
        return "%PDF-1.5\n%\xe2\xe3\xcf\xd3\n";
    case 4:
        return "<!DOCTYPE html>\n<html><head><title>Index</title></head>\n";
    case 5:
    case 9:
        return QByteArray("PK\x03\x04\x14\x00\x06\x00", 8);
    default:
        return QByteArray("\xff\xd8\xff\xe0\x00\x10JFIF\x00", 11);
    }
}

// `parent`/`name` with `count` files: the head of their kind, then a hole up to a size
// between 0 and about 60 KB; modified at times spread over eight years.
QByteArray makeFileFolder(const QByteArray& parent, const QByteArray& name, int count) {
    const QByteArray dir = parent + '/' + name;
    ::mkdir(dir.constData(), 0755);
    for (int i = 1; i <= count; ++i) {
        const QByteArray path = dir + '/' + listFileName(i);
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        if (fd < 0)
            continue;
        if (i % 250 != 0) {
            const QByteArray head = listFileHead(i);
            if (::write(fd, head.constData(), size_t(head.size())) == head.size())
                (void)::ftruncate(fd, off_t(head.size() + (i * 7919LL) % 60000));
        }
        const time_t when = 1420070400 + time_t((i * 2654435761ULL) % (8ULL * 365 * 86400));
        const struct timespec times[2] = {{when, 0}, {when, 0}};
        ::futimens(fd, times);
        ::close(fd);
    }
    return dir;
}

// The application, timing the delivery of every event (outermost only) while asked to: the
// time a fill spends in the event turns it lets run (layouts, paints, timers). The controls'
// notifications are sent as events too and a fill runs inside one (the tree's selection
// change): those are passed through untimed, so that the events of the turns inside count.
class BenchApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        if (!timing || depth_ > 0 || event->type() == ControlNotifyEvent::eventType())
            return QApplication::notify(receiver, event);
        ++depth_;
        const auto t0 = Clock::now();
        const int type = event->type();
        const bool result = QApplication::notify(receiver, event);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        eventMs += ms;
        ++events;
        Kind& kind = kinds[{receiver->metaObject()->className(), type}];
        ++kind.count;
        kind.ms += ms;
        --depth_;
        return result;
    }
    void reset() {
        eventMs = 0;
        events = 0;
        kinds.clear();
    }
    // The kinds of event (receiver class, event type) that took longest, longest first.
    QString topKinds(int n) const {
        const QMetaEnum typeName = QMetaEnum::fromType<QEvent::Type>();
        std::vector<std::pair<double, QString>> all;
        for (auto it = kinds.cbegin(); it != kinds.cend(); ++it)
            all.emplace_back(it->second.ms,
                             QStringLiteral("%1 %2: %3 x, %4 ms")
                                 .arg(QString::fromLatin1(it->first.first))
                                 .arg(QString::fromLatin1(typeName.valueToKey(it->first.second)))
                                 .arg(it->second.count)
                                 .arg(qRound(it->second.ms)));
        std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a > b; });
        QStringList out;
        for (int i = 0; i < n && i < int(all.size()); ++i)
            out << all[std::size_t(i)].second;
        return out.join(QStringLiteral("; "));
    }
    static BenchApplication* instance() { return static_cast<BenchApplication*>(qApp); }
    bool timing = false;
    double eventMs = 0;
    long events = 0;
    struct Kind {
        long count = 0;
        double ms = 0;
    };
    std::map<std::pair<const char*, int>, Kind> kinds;

private:
    int depth_ = 0;
};

// The event loop's turns while it runs: a 0-ms repeating timer fires at every turn, and the
// longest time between two turns (or from the start to the first, or from the last to the
// stop) is the longest the window did not answer.
class TurnGaps : public QObject {
public:
    TurnGaps() {
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            ++turns;
            note();
        });
    }
    void start() {
        turns = 0;
        maxGap = 0;
        maxGapEnd = 0;
        longGaps.clear();
        start_ = last_ = Clock::now();
        timer_.start(0);
    }
    void stop() {
        note();
        timer_.stop();
    }
    int turns = 0;
    double maxGap = 0;    // ms
    double maxGapEnd = 0; // ms from the start to the end of the longest gap
    QStringList longGaps; // every gap over 100 ms: "length@end" in ms from the start

private:
    void note() {
        const auto now = Clock::now();
        const double gap = std::chrono::duration<double, std::milli>(now - last_).count();
        const double end = std::chrono::duration<double, std::milli>(now - start_).count();
        if (gap > maxGap) {
            maxGap = gap;
            maxGapEnd = end;
        }
        if (gap > 100)
            longGaps << QStringLiteral("%1@%2").arg(qRound(gap)).arg(qRound(end));
        last_ = now;
    }
    QTimer timer_;
    Clock::time_point start_, last_;
};

// The tree and the list in one window, as the main window holds them; the list wide enough
// for its four columns. The browser is opened (on the Desktop) as the program does it.
struct ListWindow {
    QWidget window;
    FolderTreeWidget* tree;
    FileListWidget* list;
    std::unique_ptr<FileBrowser> browser;
    ListWindow() {
        window.resize(960, 760);
        tree = new FolderTreeWidget(&window);
        tree->setGeometry(10, 30, 300, 700);
        list = new FileListWidget(&window);
        list->setGeometry(320, 30, 620, 700);
        window.show();
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        browser = std::make_unique<FileBrowser>(tree, list, [](const QByteArray&) {});
        browser->OpenFileBrowser();
        paintNow(*list);
    }
    FileList& fileList() { return *browser->fileList(); }
};

// Pairs of neighbours the list's own comparison puts the other way round: 0 when sorted.
int outOfOrder(FileList& fileList, const FileListWidget& list) {
    const quint32 param = quint32(list.SortKey) | (list.SortOrder ? 0x80000000u : 0);
    int bad = 0;
    for (int i = 1; i < list.itemCount(); ++i)
        if (fileList.CompareFileItems(ShellItemView::itemParam(list.itemAt(i - 1)),
                                      ShellItemView::itemParam(list.itemAt(i)), param) > 0)
            ++bad;
    return bad;
}

QString rowText(const FileListWidget& list, int i) {
    QStringList cells;
    for (int c = 0; c < list.columnCount(); ++c)
        cells << list.itemAt(i)->text(c);
    return cells.join(QStringLiteral(" / "));
}

struct FillRun {
    int currentChanges; // times the list's current item changed during the fill
    double eventMs;     // time delivering events during the fill (and its paint)
    long events;
    double leave;   // selecting the parent: the previous list cleared, the parent's filled
    double filled;  // from selecting the node to setCurrentItem's return
    double painted; // to the sorted rows painted
    int items;
    int paints;
    int turns;
    double maxGap;
    double maxGapEnd;
    QString longGaps;
    QString topEvents; // the kinds of event that took longest
    double cpu;
};

// Selects the parent's node (which clears the list and fills it with the parent's few
// items), then times the selection of the folder's node until its items are listed, sorted
// and painted. The sort is reset to name, ascending, before, as in a freshly opened browser.
FillRun fillOnce(ListWindow& w, QTreeWidgetItem* parentNode, QTreeWidgetItem* node,
                 PaintCounter& counter, TurnGaps& gaps) {
    FillRun r{};
    auto t0 = Clock::now();
    w.tree->setCurrentItem(parentNode);
    paintNow(*w.list);
    r.leave = msSince(t0);
    w.list->SortKey = 0;
    w.list->SortOrder = 0;
    const int paintsBefore = counter.paints;
    const QMetaObject::Connection changes =
        QObject::connect(w.list, &QTreeWidget::currentItemChanged, w.list,
                         [&r](QTreeWidgetItem*, QTreeWidgetItem*) { ++r.currentChanges; });
    const Usage u0 = usageNow();
    BenchApplication* app = BenchApplication::instance();
    app->reset();
    app->timing = true;
    gaps.start();
    t0 = Clock::now();
    w.tree->setCurrentItem(node);
    r.filled = msSince(t0);
    paintNow(*w.list);
    r.painted = msSince(t0);
    gaps.stop();
    app->timing = false;
    r.eventMs = app->eventMs;
    r.events = app->events;
    r.topEvents = app->topKinds(4);
    QObject::disconnect(changes);
    r.cpu = usageNow().cpuMs - u0.cpuMs;
    r.items = w.list->itemCount();
    r.paints = counter.paints - paintsBefore;
    r.turns = gaps.turns;
    r.maxGap = gaps.maxGap;
    r.maxGapEnd = gaps.maxGapEnd;
    r.longGaps = gaps.longGaps.join(QStringLiteral(", "));
    return r;
}

// 4. Filling the list with a folder of `count` files by selecting its node in the tree.
void benchFill(ListWindow& w, QTreeWidgetItem* parentNode, QTreeWidgetItem* node, int count,
               int runs) {
    std::printf("Fill the list with a folder of %d files: select its node, to sorted rows "
                "painted\n",
                count);
    PaintCounter counter;
    w.list->viewport()->installEventFilter(&counter);
    TurnGaps gaps;
    std::vector<double> leave, filled, painted, maxGap, eventMs;
    for (int run = 0; run <= runs; ++run) {
        const FillRun r = fillOnce(w, parentNode, node, counter, gaps);
        if (run == 0) {
            int hidden = 0;
            for (int i = 0; i < w.list->itemCount(); ++i)
                if (w.list->itemAt(i)->text(0).startsWith(QLatin1Char('.')))
                    ++hidden;
            std::printf("  %d items (%d hidden), %d columns, %d out of order, %d paints of the "
                        "rows during and after the fill\n",
                        r.items, hidden, w.list->columnCount(), outOfOrder(w.fileList(), *w.list),
                        r.paints);
            for (int i = 0; i < std::min(3, w.list->itemCount()); ++i)
                std::printf("  row %d: %s\n", i, qPrintable(rowText(*w.list, i)));
            QStringList chapters;
            for (int i = 0; i < w.list->itemCount() && chapters.size() < 6; ++i)
                if (w.list->itemAt(i)->text(0).startsWith(QStringLiteral("chapter"),
                                                          Qt::CaseInsensitive))
                    chapters << w.list->itemAt(i)->text(0);
            std::printf("  first rows named chapter*: %s\n",
                        qPrintable(chapters.join(QStringLiteral(" | "))));
            std::printf("  first fill in the process: %.1f ms to filled, %.1f ms to painted, "
                        "longest gap between event-loop turns %.1f ms\n",
                        r.filled, r.painted, r.maxGap);
            continue;
        }
        leave.push_back(r.leave);
        filled.push_back(r.filled);
        painted.push_back(r.painted);
        maxGap.push_back(r.maxGap);
        eventMs.push_back(r.eventMs);
        std::printf("    run %d: %.1f ms to filled, %.1f ms to painted (CPU %.0f ms); %d "
                    "event-loop turns, longest gap %.1f ms, ending %.1f ms after the start; "
                    "current item changed %d times; %ld events delivered in %.0f ms; gaps over "
                    "100 ms (length@end): %s\n",
                    run, r.filled, r.painted, r.cpu, r.turns, r.maxGap, r.maxGapEnd,
                    r.currentChanges, r.events, r.eventMs,
                    r.longGaps.isEmpty() ? "none" : qPrintable(r.longGaps));
        if (run == 1)
            std::printf("      the events that took longest (receiver, type): %s\n",
                        qPrintable(r.topEvents));
    }
    printStats("leave it for its parent (clear, fill 2):", leave);
    printStats("later fills, to filled:", filled);
    printStats("later fills, to painted:", painted);
    printStats("longest gap between event-loop turns:", maxGap);
    printStats("delivering events during the fill:", eventMs);
    w.list->viewport()->removeEventFilter(&counter);
}

// 5. Re-sorting by column clicks: after each fill (name, ascending) Size, Size again
// (descending), Type, Type again, Modified, Modified again, Name, Name again. The first click
// on Size makes the folder stat every item for its size and date, the first on Type look up
// every item's type name; the folder keeps both for the later sorts.
void benchColumnClicks(ListWindow& w, QTreeWidgetItem* parentNode, QTreeWidgetItem* node, int count,
                       int runs) {
    std::printf("Re-sort the %d items by column clicks (ColumnClick), to sorted and to painted\n",
                count);
    static const char* const kTitles[] = {"Name", "Size", "Type", "Modified"};
    const int order[] = {1, 2, 3, 0};
    PaintCounter counter;
    TurnGaps gaps;
    std::vector<double> sorted[4][2], painted[4][2];
    for (int run = 0; run <= runs; ++run) {
        fillOnce(w, parentNode, node, counter, gaps);
        for (int column : order) {
            for (int click = 0; click < 2; ++click) {
                // Where the current item is before the click, and how often the sort moves it.
                const int currentRow = w.list->indexOfTopLevelItem(w.list->currentItem());
                int changes = 0;
                const QMetaObject::Connection counting =
                    QObject::connect(w.list, &QTreeWidget::currentItemChanged, w.list,
                                     [&changes](QTreeWidgetItem*, QTreeWidgetItem*) { ++changes; });
                const auto t0 = Clock::now();
                w.fileList().ColumnClick(column);
                const double s = msSince(t0);
                paintNow(*w.list);
                const double p = msSince(t0);
                QObject::disconnect(counting);
                if (run == 0) {
                    std::printf("  %s, %s: %d out of order, first row %s\n", kTitles[column],
                                w.list->SortOrder ? "descending" : "ascending",
                                outOfOrder(w.fileList(), *w.list), qPrintable(rowText(*w.list, 0)));
                    std::printf("    the current item was at row %d and changed %d times; "
                                "%.0f ms to painted\n",
                                currentRow, changes, p);
                    continue;
                }
                sorted[column][click].push_back(s);
                painted[column][click].push_back(p);
            }
        }
    }
    for (int column : order) {
        for (int click = 0; click < 2; ++click) {
            char what[80];
            std::snprintf(what, sizeof what, "%s %s, to sorted:", kTitles[column],
                          click == 0 ? "ascending (1st click)" : "descending (2nd)");
            printStats(what, sorted[column][click]);
            std::snprintf(what, sizeof what, "%s %s, to painted:", kTitles[column],
                          click == 0 ? "ascending (1st click)" : "descending (2nd)");
            printStats(what, painted[column][click]);
        }
    }
}

// The parts of a re-sort on their own, after a fresh fill: the comparisons of every column
// alone (a stable sort of the item keys with the list's own comparison, the first time on the
// folder the fill bound, then again with everything known), and the control's sortItems with
// a comparison that finds every pair equal (so only taking the items out and putting them
// back in the same order) with the current item at different rows.
void benchSortParts(ListWindow& w, QTreeWidgetItem* parentNode, QTreeWidgetItem* node, int n,
                    int runs) {
    std::printf("The parts of a re-sort on their own\n");
    static const char* const kTitles[] = {"Name", "Size", "Type", "Modified"};
    const int order[] = {1, 2, 3, 0};
    PaintCounter counter;
    TurnGaps gaps;
    std::vector<double> cold[4], warm[4];
    const std::vector<int> rows = {-1, 0, 100, 1000, n / 2, n - 1};
    std::vector<std::vector<double>> takeReAdd(rows.size());
    for (int run = 0; run < runs; ++run) {
        fillOnce(w, parentNode, node, counter, gaps);
        std::vector<qint64> keys;
        for (int i = 0; i < w.list->itemCount(); ++i)
            keys.push_back(ShellItemView::itemParam(w.list->itemAt(i)));
        for (int column : order) {
            for (std::vector<double>* out : {&cold[column], &warm[column]}) {
                std::vector<qint64> sorted = keys;
                const auto t0 = Clock::now();
                std::stable_sort(sorted.begin(), sorted.end(), [&](qint64 a, qint64 b) {
                    return w.fileList().CompareFileItems(a, b, quint32(column)) < 0;
                });
                out->push_back(msSince(t0));
            }
        }
        for (std::size_t k = 0; k < rows.size(); ++k) {
            w.list->setCurrentItem(rows[k] < 0 ? nullptr : w.list->itemAt(rows[k]));
            const auto t0 = Clock::now();
            w.list->sortItems([](qint64, qint64) { return 0; });
            takeReAdd[k].push_back(msSince(t0));
        }
    }
    for (int column : order) {
        char what[80];
        std::snprintf(what, sizeof what, "comparisons alone, %s, first:", kTitles[column]);
        printStats(what, cold[column]);
        std::snprintf(what, sizeof what, "comparisons alone, %s, all known:", kTitles[column]);
        printStats(what, warm[column]);
    }
    for (std::size_t k = 0; k < rows.size(); ++k) {
        char what[80];
        if (rows[k] < 0)
            std::snprintf(what, sizeof what, "take out, re-add; no current item:");
        else
            std::snprintf(what, sizeof what, "take out, re-add; current at row %d:", rows[k]);
        printStats(what, takeReAdd[k]);
    }
}

// 6. The floor: `ls -l` on the same folder (through the shell, output to /dev/null), against
// the shell starting and running nothing.
void benchLs(const QByteArray& dir, int runs) {
    std::printf("ls -l %s > /dev/null (through sh -c)\n", dir.constData());
    const auto timeCommand = [](const QByteArray& command) {
        const auto t0 = Clock::now();
        const int status = std::system(command.constData());
        const double ms = msSince(t0);
        return status == 0 ? ms : -1.0;
    };
    std::vector<double> shell, ls;
    timeCommand("ls -l '" + dir + "' > /dev/null"); // warm-up
    for (int run = 0; run < runs; ++run) {
        shell.push_back(timeCommand("true"));
        ls.push_back(timeCommand("ls -l '" + dir + "' > /dev/null"));
    }
    printStats("sh -c true (the shell alone):", shell);
    printStats("ls -l:", ls);
}

struct ListPhases {
    double bindEnumerate = 0;
    double attributes = 0;
    double names = 0;
    double typeNames = 0;
    double mimeByName = 0;
    double mimeDefault = 0;
    double mimeComment = 0;
    double stat = 0;
    double sizeTexts = 0;
    double timeTexts = 0;
    double toLocalTime = 0;
    double timeFormat = 0;
    double localeTexts = 0;
    double icons = 0;
    double addItems = 0;
    double addFileItem = 0;
    double compareCold = 0;
    double compareWarm = 0;
    double sort = 0;
    double takeReAdd = 0;
    bool currentWhenSorting = false;
    double paint = 0;
    double clear = 0;
    long comparisons = 0;
};

// A list control of its own, not subclassed, with the icons attached and the four columns a
// folder of the file system gets.
void setUpList(FileListWidget& list) {
    list.resize(620, 700);
    list.show();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    SetImageListEvent attach(SetImageListEvent::Target::List, SystemImageList(SHGFI_SMALLICON));
    QCoreApplication::sendEvent(&list, &attach);
    list.setColumns({{QStringLiteral("Name"), 220, Qt::AlignLeft},
                     {QStringLiteral("Size"), 80, Qt::AlignRight},
                     {QStringLiteral("Type"), 150, Qt::AlignLeft},
                     {QStringLiteral("Modified"), 130, Qt::AlignLeft}});
    paintNow(list);
}

// The work of one fill step by step, with a timer around each phase, in the order the fill
// does it, without letting events run: each lookup once on its own for every item, then the
// items made with everything known, then the same items made by FileList::AddFileItem
// (lookups and item together) on a second control, the sort by name with the folder that
// listed them (whose collation keys are made at the first comparisons), the paint, and the
// clearing of the list.
ListPhases listPhasesOnce(ConstPidl folderFQ) {
    ListPhases p;
    FileListWidget list;
    setUpList(list);

    Listing listing =
        listFolder(folderFQ, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN,
                   SFGAO_FOLDER | SFGAO_SHARE | SFGAO_LINK);
    const ShellFolderPtr folder = listing.folder;
    std::vector<Pidl>&rels = listing.rels, &fqs = listing.fqs;
    const std::vector<quint32>& attributes = listing.attributes;
    const std::size_t n = rels.size();
    p.bindEnumerate = listing.enumerateMs;
    p.attributes = listing.attributesMs;
    auto t0 = Clock::now();

    t0 = Clock::now();
    QStringList names;
    for (std::size_t i = 0; i < n; ++i)
        names << ItemDisplayName(folder, rels[i], SHGDN_INFOLDER);
    p.names = msSince(t0);

    t0 = Clock::now();
    QStringList types;
    for (std::size_t i = 0; i < n; ++i)
        types << ItemTypeName(fqs[i]);
    p.typeNames = msSince(t0);

    // What a type name is made of: the type from the name alone, the type as ItemTypeName
    // asks for it (the name, and the contents when the name is ambiguous), its description.
    {
        static QMimeDatabase db;
        QStringList paths;
        for (std::size_t i = 0; i < n; ++i)
            paths << pathText(PidlToPath(fqs[i]));
        QList<QMimeType> found;
        t0 = Clock::now();
        for (const QString& path : paths)
            found << db.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
        p.mimeByName = msSince(t0);
        found.clear();
        t0 = Clock::now();
        for (const QString& path : paths)
            found << db.mimeTypeForFile(path);
        p.mimeDefault = msSince(t0);
        int chars = 0;
        t0 = Clock::now();
        for (const QMimeType& type : found)
            chars += int(type.comment().size());
        p.mimeComment = msSince(t0);
    }

    t0 = Clock::now();
    std::vector<qint64> sizes(n), times(n);
    for (std::size_t i = 0; i < n; ++i) {
        const QByteArray path = PidlToPath(fqs[i]);
        struct stat st;
        if (!path.isEmpty() && ::stat(path.constData(), &st) == 0) {
            sizes[i] = st.st_size;
            times[i] = st.st_mtim.tv_sec;
        }
    }
    p.stat = msSince(t0);

    t0 = Clock::now();
    QStringList sizeTexts;
    for (std::size_t i = 0; i < n; ++i)
        sizeTexts << FileList::sizeText(quint64(sizes[i]));
    p.sizeTexts = msSince(t0);

    t0 = Clock::now();
    QStringList timeTexts;
    for (std::size_t i = 0; i < n; ++i)
        timeTexts << FileList::FileTimeText(QDateTime::fromSecsSinceEpoch(times[i]));
    p.timeTexts = msSince(t0);

    // What a date text is made of: the conversion to local time, the locale's short time
    // format with the seconds taken out (a regular expression), and the two texts.
    {
        const QLocale locale;
        std::vector<QDateTime> local;
        local.reserve(n);
        t0 = Clock::now();
        for (std::size_t i = 0; i < n; ++i)
            local.push_back(QDateTime::fromSecsSinceEpoch(times[i]).toLocalTime());
        p.toLocalTime = msSince(t0);
        QString format;
        t0 = Clock::now();
        for (std::size_t i = 0; i < n; ++i) {
            format = locale.timeFormat(QLocale::ShortFormat);
            format.remove(QRegularExpression(QStringLiteral("[:.]?ss?")));
        }
        p.timeFormat = msSince(t0);
        QStringList texts;
        t0 = Clock::now();
        for (std::size_t i = 0; i < n; ++i)
            texts << locale.toString(local[i].date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                         locale.toString(local[i].time(), format);
        p.localeTexts = msSince(t0);
    }

    t0 = Clock::now();
    std::vector<int> icons(n);
    for (std::size_t i = 0; i < n; ++i)
        icons[i] = ItemIconIndex(fqs[i], SHGFI_SMALLICON);
    p.icons = msSince(t0);

    // The items with every text and image known: the item, three sub-item texts, the
    // images (and overlay) and the table entry with a copy of the item's list.
    QHash<qint64, Pidl> table;
    t0 = Clock::now();
    for (std::size_t i = 0; i < n; ++i) {
        const int index = list.addItem(names[int(i)]);
        list.setSubItem(index, 2, types[int(i)]);
        if (!(attributes[i] & SFGAO_FOLDER)) {
            list.setSubItem(index, 1, sizeTexts[int(i)]);
            list.setSubItem(index, 3, timeTexts[int(i)]);
        }
        ShellItemView::ItemChange change;
        change.setImages = true;
        change.image = change.selectedImage = icons[i];
        if (attributes[i] & (SFGAO_SHARE | SFGAO_LINK)) {
            change.setState = true;
            change.stateMask = kOverlayMask;
            change.state = (attributes[i] & SFGAO_SHARE) ? kOverlayShare : kOverlayLink;
        }
        list.setItem(list.itemAt(index), change);
        table.insert(ShellItemView::itemParam(list.itemAt(index)), PidlCopy(rels[i]));
    }
    p.addItems = msSince(t0);

    {
        FileListWidget other;
        setUpList(other);
        cLVHeaderSortIcons headerIcons;
        FileList fileList(&other, nullptr, &headerIcons, {});
        t0 = Clock::now();
        for (std::size_t i = 0; i < n; ++i)
            fileList.AddFileItem(folder, fqs[i], rels[i], false, true);
        p.addFileItem = msSince(t0);
    }

    {
        // The comparisons alone, on a folder that has listed its items but made no collation
        // key yet, then again with every key made.
        const ShellFolderPtr fresh = BindFolder(DesktopFolder(), folderFQ);
        std::unique_ptr<EnumIdList> again;
        fresh->EnumObjects(SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN, again);
        Pidl item = nullptr;
        while (again && again->Next(item) == S_OK)
            PidlFree(item);
        for (double* out : {&p.compareCold, &p.compareWarm}) {
            std::vector<Pidl> order = rels;
            t0 = Clock::now();
            std::stable_sort(order.begin(), order.end(), [&](Pidl a, Pidl b) {
                const HResult r = fresh->CompareIDs(0, a, b);
                return r >= 0 && SignedLowWord(r) < 0;
            });
            *out = msSince(t0);
        }
    }

    p.currentWhenSorting = list.currentItem() != nullptr;
    long count = 0;
    t0 = Clock::now();
    // As the list sorts: a comparison key made once per item, then keys compared.
    list.sortItems([&](qint64 key) { return folder->compareKey(0, table.value(key)); },
                   [&](const ShellFolder::CompareKey& a, const ShellFolder::CompareKey& b) {
                       ++count;
                       return ShellFolder::compareKeys(a, b) < 0;
                   });
    p.sort = msSince(t0);
    p.comparisons = count;

    // Taking the items out and putting them back alone: a sort that finds every pair equal.
    t0 = Clock::now();
    list.sortItems([](qint64, qint64) { return 0; });
    p.takeReAdd = msSince(t0);

    t0 = Clock::now();
    paintNow(list);
    p.paint = msSince(t0);

    t0 = Clock::now();
    list.clear();
    p.clear = msSince(t0);

    for (Pidl& r : table)
        PidlFree(r);
    for (std::size_t i = 0; i < n; ++i) {
        PidlFree(rels[i]);
        PidlFree(fqs[i]);
    }
    return p;
}

void benchListPhases(ConstPidl folderFQ, int count, int runs) {
    std::printf("The same fill of %d files phase by phase (a control of its own, no event "
                "turns)\n",
                count);
    listPhasesOnce(folderFQ); // warm-up
    std::vector<double> bind, attrs, names, types, mimeByName, mimeDefault, mimeComment, stat,
        sizeTexts, timeTexts, toLocal, timeFormat, localeTexts, icons, add, addFileItem, cold, warm,
        sort, takeReAdd, paint, clear, total;
    long comparisons = 0;
    bool current = false;
    for (int run = 0; run < runs; ++run) {
        const ListPhases p = listPhasesOnce(folderFQ);
        bind.push_back(p.bindEnumerate);
        attrs.push_back(p.attributes);
        names.push_back(p.names);
        types.push_back(p.typeNames);
        mimeByName.push_back(p.mimeByName);
        mimeDefault.push_back(p.mimeDefault);
        mimeComment.push_back(p.mimeComment);
        stat.push_back(p.stat);
        sizeTexts.push_back(p.sizeTexts);
        timeTexts.push_back(p.timeTexts);
        toLocal.push_back(p.toLocalTime);
        timeFormat.push_back(p.timeFormat);
        localeTexts.push_back(p.localeTexts);
        icons.push_back(p.icons);
        add.push_back(p.addItems);
        addFileItem.push_back(p.addFileItem);
        cold.push_back(p.compareCold);
        warm.push_back(p.compareWarm);
        sort.push_back(p.sort);
        takeReAdd.push_back(p.takeReAdd);
        current = p.currentWhenSorting;
        paint.push_back(p.paint);
        clear.push_back(p.clear);
        total.push_back(p.bindEnumerate + p.addFileItem + p.sort + p.paint);
        comparisons = p.comparisons;
    }
    printStats("bind and enumerate (and join the lists):", bind);
    printStats("attributes (GetAttributesOf):", attrs);
    printStats("display names:", names);
    printStats("type names (ItemTypeName):", types);
    printStats("  type from the name alone:", mimeByName);
    printStats("  type from name, contents if ambiguous:", mimeDefault);
    printStats("  the type's description (comment):", mimeComment);
    printStats("path and stat (size, date):", stat);
    printStats("size texts (sizeText):", sizeTexts);
    printStats("date texts (FileTimeText):", timeTexts);
    printStats("  to local time:", toLocal);
    printStats("  short time format without seconds:", timeFormat);
    printStats("  date and time texts:", localeTexts);
    printStats("icon indexes (ItemIconIndex):", icons);
    printStats("items, texts, images, table; no lookups:", add);
    printStats("AddFileItem (lookups and item):", addFileItem);
    std::printf("  comparisons per sort: %ld\n", comparisons);
    printStats("comparisons alone, keys made:", cold);
    printStats("comparisons alone, all known:", warm);
    std::printf("  the list had %s when sorted\n", current ? "a current item" : "no current item");
    printStats("sort by name (sortItems, keys made):", sort);
    printStats("take out, re-add alone (no current item):", takeReAdd);
    printStats("layout and paint:", paint);
    printStats("enumerate + AddFileItem + sort + paint:", total);
    printStats("clear the list (leaving the folder):", clear);
}

// The file list part: a temporary folder with folders of 10,000 and 100,000 files; the tree
// rooted at it (InitFolderTree, which selects it and lists its two folders), then each
// folder's node selected as a user selects it.
int benchList(int runs) {
    QTemporaryDir temp;
    if (!temp.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const QByteArray base = QFile::encodeName(temp.path());
    auto t0 = Clock::now();
    const QByteArray small = makeFileFolder(base, "files10k", kListSmall);
    const QByteArray large = makeFileFolder(base, "files100k", kListLarge);
    std::printf("Made %d and %d files in %s in %.0f ms\n", kListSmall, kListLarge, base.constData(),
                msSince(t0));
    PidlPtr root(PidlFromPath(base));
    PidlPtr smallFQ(PidlFromPath(small));
    PidlPtr largeFQ(PidlFromPath(large));
    const int largeRuns = std::min(runs, 5);
    {
        ListWindow w;
        QTreeWidgetItem* rootNode = w.browser->folderTree().InitFolderTree(root.get());
        paintNow(*w.tree);
        QTreeWidgetItem* smallNode = childNamed(rootNode, QStringLiteral("files10k"));
        QTreeWidgetItem* largeNode = childNamed(rootNode, QStringLiteral("files100k"));
        if (!smallNode || !largeNode) {
            std::fprintf(stderr, "the folders are not in the tree\n");
            return 1;
        }
        // Both fills first, then the re-sorts of the small folder.
        benchFill(w, rootNode, smallNode, kListSmall, runs);
        benchFill(w, rootNode, largeNode, kListLarge, largeRuns);
        benchColumnClicks(w, rootNode, smallNode, kListSmall, runs);
        benchSortParts(w, rootNode, smallNode, kListSmall, std::min(runs, 3));
        w.browser->CloseFileBrowser();
    }
    benchLs(small, runs);
    benchLs(large, largeRuns);
    benchListPhases(smallFQ.get(), kListSmall, std::min(runs, 5));
    benchListPhases(largeFQ.get(), kListLarge, std::min(runs, 3));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    BenchApplication app(argc, argv);
    int runs = 9;
    bool tree = true, list = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--list") == 0)
            tree = false;
        else if (std::strcmp(argv[i], "--tree") == 0)
            list = false;
        else
            runs = std::max(1, atoi(argv[i]));
    }
    FileIconInit(true);
    std::printf("Locale %s (names are ordered by its collation)\n", qPrintable(QLocale().name()));

    if (tree) {
        benchOpen(runs);

        QTemporaryDir temp;
        if (!temp.isValid()) {
            std::fprintf(stderr, "no temporary folder\n");
            return 1;
        }
        const QByteArray base = QFile::encodeName(temp.path());
        const auto tMake = Clock::now();
        const QByteArray big = makeBigFolder(base);
        std::printf("Made %d subfolders in %s in %.0f ms\n", kSubfolders, big.constData(),
                    msSince(tMake));
        PidlPtr root(PidlFromPath(base));
        PidlPtr bigFQ(PidlFromPath(big));

        FolderTreeWidget tree;
        showAndSettle(tree);
        FileBrowser browser(&tree);
        browser.OpenFileBrowser();

        benchExpand(browser, root.get(), runs);
        benchPhases(root.get(), bigFQ.get(), runs);
        browser.CloseFileBrowser();
        benchMemory(root.get());
    }
    if (list)
        return benchList(runs);
    return 0;
}
