// File browser benchmark: the folder tree on its real control, subclassed as the program sets
// it up. Measures opening the browser on the Desktop, expanding a folder of 10,000 subfolders
// until its sorted children are painted (with a phase breakdown of the same work), and the
// heap our code adds per node beyond the QTreeWidgetItem Qt itself keeps. Prints figures;
// asserts nothing.
//   QT_QPA_PLATFORM=offscreen build/bin/bench_browser [runs]

#include "BenchStats.h"

#include "browser/ControlEvents.h"
#include "browser/FileBrowser.h"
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
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <malloc.h>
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

    auto t0 = Clock::now();
    const ShellFolderPtr folder = BindFolder(DesktopFolder(), bigFQ);
    std::unique_ptr<EnumIdList> items;
    folder->EnumObjects(SHCONTF_FOLDERS | SHCONTF_INCLUDEHIDDEN, items);
    std::vector<Pidl> rels, fqs;
    Pidl rel = nullptr;
    Pidl fq = const_cast<Pidl>(bigFQ);
    while (items && items->Next(rel) == S_OK) {
        rels.push_back(rel);
        fqs.push_back(PidlJoin(fq, rel, false, false));
    }
    p.bindEnumerate = msSince(t0);
    const std::size_t n = rels.size();

    t0 = Clock::now();
    std::vector<quint32> attributes(n);
    for (std::size_t i = 0; i < n; ++i) {
        attributes[i] = SFGAO_HASSUBFOLDER | SFGAO_SHARE;
        if (folder->GetAttributesOf(rels[i], attributes[i]) < 0)
            attributes[i] = 0;
    }
    p.attributes = msSince(t0);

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

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    FileIconInit(true);
    std::printf("Locale %s (names are ordered by its collation)\n", qPrintable(QLocale().name()));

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
    return 0;
}
