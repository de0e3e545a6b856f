// The file list on its real control, opened with the tree by the file browser in a private
// home: what a fill shows, the size and time texts, sorting by column clicks, activation,
// the keys, and a fill that starts while another one runs.

#include "BrowserTestSupport.h"
#include "browser/FileBrowser.h"
#include "browser/FileListWidget.h"
#include "browser/FolderTreeWidget.h"
#include "browser/WindowSubclassing.h"
#include "browser/shell/IconCache.h"
#include "browser/shell/ShellAllocator.h"

#include <QHeaderView>

namespace vdtest {
namespace {

using namespace vd::browser;

TEST(FileListTexts, SizesInKilobytesRoundedUpAndGrouped) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    struct Case {
        quint64 bytes;
        QString english, german;
    } cases[] = {
        {0, QStringLiteral("0KB"), QStringLiteral("0KB")},
        {1, QStringLiteral("1KB"), QStringLiteral("1KB")},
        {1024, QStringLiteral("1KB"), QStringLiteral("1KB")},
        {1025, QStringLiteral("2KB"), QStringLiteral("2KB")},
        {1048577, QStringLiteral("1,025KB"), QStringLiteral("1.025KB")},
        {3000000000ull, QStringLiteral("2,929,688KB"), QStringLiteral("2.929.688KB")},
        {~0ull, QStringLiteral("18,014,398,509,481,984KB"),
         QStringLiteral("18.014.398.509.481.984KB")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileList::sizeText(c.bytes, english), c.english) << c.bytes;
        EXPECT_EQ(FileList::sizeText(c.bytes, german), c.german) << c.bytes;
    }
    // Even the C locale, which leaves numbers ungrouped by default, groups them here.
    EXPECT_EQ(FileList::sizeText(3000000000ull, QLocale::c()), QStringLiteral("2,929,688KB"));
}

TEST(FileListTexts, TimesInTheLocalesShortFormWithoutSeconds) {
    const QDateTime t(QDate(2021, 3, 4), QTime(17, 6, 7));
    for (const QLocale& locale :
         {QLocale(QLocale::English, QLocale::UnitedStates),
          QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::Japanese, QLocale::Japan)}) {
        const QString text = FileList::FileTimeText(t, locale);
        const QString date = locale.toString(t.toLocalTime().date(), QLocale::ShortFormat);
        EXPECT_TRUE(text.startsWith(date + QLatin1Char(' '))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("06"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral(":07"))) << text.toStdString();
    }
}

class FileListTest : public ::testing::Test {
protected:
    void SetUp() override {
        h = home.home;
        ASSERT_TRUE(makeDir(h + "/sub"));
        ASSERT_TRUE(makeDir(h + "/sub/deeper"));
        ASSERT_TRUE(makeFile(h + "/sub/inside.txt", "x"));
        ASSERT_TRUE(makeDir(h + "/.hid"));
        ASSERT_TRUE(makeFile(h + "/b.txt", QByteArray(2000, 'b')));
        ASSERT_TRUE(makeFile(h + "/a10.txt", "ten"));
        ASSERT_TRUE(makeFile(h + "/a9.txt", "nine nine"));
        ASSERT_TRUE(makeFile(h + "/.dot", ""));
        ASSERT_TRUE(makeLink("a9.txt", h + "/link"));
        FileIconInit(true);
        tree.resize(250, 400);
        list.resize(500, 400);
        tree.show();
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        browser = std::make_unique<FileBrowser>(&tree, &list,
                                                [this](const QByteArray& path) { opened << path; });
        browser->OpenFileBrowser();
    }
    void TearDown() override { browser.reset(); }

    QTreeWidgetItem* desktopNode() { return tree.topLevelItem(0); }
    QTreeWidgetItem* homeNode() { return child(desktopNode(), QStringLiteral("Home")); }
    QStringList names() const {
        QStringList n;
        for (int i = 0; i < list.itemCount(); ++i)
            n << list.itemAt(i)->text(0);
        return n;
    }
    QStringList titles() const {
        QStringList t;
        for (int i = 0; i < list.columnCount(); ++i)
            t << list.column(i).title;
        return t;
    }
    int indexOf(const QString& name) const { return names().indexOf(name); }
    void openHome() { tree.setCurrentItem(homeNode()); }
    // The column whose header shows an arrow, and which arrow (-1: none).
    std::pair<int, int> arrow() const {
        for (int i = 0; i < list.columnCount(); ++i) {
            const QIcon icon = list.headerItem()->icon(i);
            if (icon.isNull())
                continue;
            const QImage shown = icon.pixmap(16).toImage();
            for (int slot : {0, 1})
                if (browser->HdrIcons().arrow(slot).pixmap(16).toImage() == shown)
                    return {i, slot};
        }
        return {-1, -1};
    }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(&list, Qt::Key(key), modifiers);
    }

    PrivateHome home;
    QByteArray h;
    FolderTreeWidget tree;
    FileListWidget list;
    std::unique_ptr<FileBrowser> browser;
    QList<QByteArray> opened;
};

TEST_F(FileListTest, TheDesktopIsShownInItsOwnSingleColumn) {
    EXPECT_EQ(titles(), QStringList{QStringLiteral("Name")});
    EXPECT_EQ(list.column(0).width, 25 * 11);
    EXPECT_EQ(names().mid(0, 2),
              (QStringList{QStringLiteral("Home"), QStringLiteral("File System")}));
    EXPECT_EQ(arrow(), std::make_pair(0, 0));
    EXPECT_EQ(list.currentItem(), list.itemAt(0));
    EXPECT_EQ(list.selectedItems().size(), 1);
}

TEST_F(FileListTest, AFolderShowsEveryItemWithItsColumns) {
    openHome();
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("Name"), QStringLiteral("Size"),
                                     QStringLiteral("Type"), QStringLiteral("Modified")}));
    // Folders first, hidden ones too, names in natural order.
    EXPECT_EQ(
        names(),
        (QStringList{QStringLiteral(".config"), QStringLiteral(".hid"), QStringLiteral(".local"),
                     QStringLiteral("sub"), QStringLiteral(".dot"), QStringLiteral("a9.txt"),
                     QStringLiteral("a10.txt"), QStringLiteral("b.txt"), QStringLiteral("link")}));
    const QTreeWidgetItem* b = list.itemAt(indexOf(QStringLiteral("b.txt")));
    EXPECT_EQ(b->text(1), QStringLiteral("2KB"));
    EXPECT_EQ(b->text(2), QStringLiteral("plain text document"));
    EXPECT_FALSE(b->text(3).isEmpty());
    const QTreeWidgetItem* sub = list.itemAt(indexOf(QStringLiteral("sub")));
    EXPECT_EQ(sub->text(1), QString());
    EXPECT_EQ(sub->text(2), QStringLiteral("folder"));
    EXPECT_EQ(sub->text(3), QString());
    EXPECT_EQ(ShellItemView::itemState(list.itemAt(indexOf(QStringLiteral("link")))) & kOverlayMask,
              kOverlayLink);
    EXPECT_EQ(list.currentItem(), list.itemAt(0));
    EXPECT_EQ(list.selectedItems().size(), 1);
    EXPECT_EQ(browser->fileList()->FileItemTable().size(), list.itemCount());
    EXPECT_EQ(browser->fileList()->CurrentListFolder()->path(), h);
}

// Items whose type the name alone does not settle, or settles in a way an extension does not
// (a whole name with a type of its own), and items that are not plain files.
class FileListKindsTest : public FileListTest {
protected:
    void SetUp() override {
        FileListTest::SetUp();
        k = h + "/kinds";
        ASSERT_TRUE(makeDir(k));
        ASSERT_TRUE(makeFile(k + "/CMakeLists.txt", "project(x)\n"));
        ASSERT_TRUE(makeFile(k + "/notes.txt", "words\n"));
        ASSERT_TRUE(makeFile(k + "/Makefile", "all:\n\ttrue\n"));
        ASSERT_TRUE(makeFile(k + "/script", "#!/bin/sh\necho hi\n"));
        ASSERT_TRUE(makeFile(k + "/empty"));
        ASSERT_TRUE(makeFile(k + "/photo.PNG", QByteArray("\x89PNG\r\n\x1a\n", 8)));
        ASSERT_TRUE(makeFile(k + "/book.tar.gz", QByteArray(3000, 'z')));
        ASSERT_TRUE(makeFile(k + "/\xd0\x97\xd0\xb0\xd0\xbc\xd0\xb5\xd1\x82\xd0\xba\xd0\xb8.md",
                             "# title\n"));
        ASSERT_TRUE(makeLink("nowhere", k + "/gone"));
        ASSERT_TRUE(makeLink("../sub", k + "/to-sub"));
        ASSERT_TRUE(makeLink("notes.txt", k + "/to-notes"));
        ASSERT_EQ(::mkfifo((k + "/pipe").constData(), 0600), 0);
        openKinds();
    }
    void openKinds() {
        tree.setCurrentItem(desktopNode());
        tree.expandItem(homeNode());
        tree.setCurrentItem(child(homeNode(), QStringLiteral("kinds")));
        ASSERT_EQ(browser->fileList()->CurrentListFolder()->path(), k);
    }
    // The item's fully qualified list, from what the list keeps of it.
    PidlPtr itemList(int row) const {
        const FileList& files = *browser->fileList();
        Pidl base = const_cast<Pidl>(files.CurrentListFolder()->pidl());
        Pidl rel = files.FileItemTable().value(ShellItemView::itemParam(list.itemAt(row)));
        return PidlPtr(PidlJoin(base, rel, false, false));
    }
    QByteArray k;
};

// What the list shows of each item is what the namespace says of that item on its own: the
// type, the icon, and for what is there the size and the date.
TEST_F(FileListKindsTest, EachRowShowsWhatTheNamespaceSaysOfItsItem) {
    ASSERT_EQ(list.itemCount(), 12);
    for (int row = 0; row < list.itemCount(); ++row) {
        const QTreeWidgetItem* item = list.itemAt(row);
        const QString name = item->text(0);
        const PidlPtr fq = itemList(row);
        EXPECT_EQ(item->text(2), ItemTypeName(fq.get())) << name.toStdString();
        EXPECT_FALSE(item->text(2).isEmpty()) << name.toStdString();
        EXPECT_EQ(ShellItemView::itemImage(item), ItemIconIndex(fq.get(), SHGFI_SMALLICON))
            << name.toStdString();
        struct stat st;
        const QByteArray path = k + '/' + QFile::encodeName(name);
        const bool shown = ::stat(path.constData(), &st) == 0 && !S_ISDIR(st.st_mode);
        EXPECT_EQ(item->text(1), shown ? FileList::sizeText(quint64(st.st_size)) : QString())
            << name.toStdString();
        EXPECT_EQ(item->text(3),
                  shown ? FileList::FileTimeText(QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec))
                        : QString())
            << name.toStdString();
    }
    const auto row = [&](const char* name) {
        return list.itemAt(indexOf(QString::fromUtf8(name)));
    };
    EXPECT_EQ(row("CMakeLists.txt")->text(2), QStringLiteral("CMake source code"));
    EXPECT_EQ(row("notes.txt")->text(2), QStringLiteral("plain text document"));
    EXPECT_EQ(row("to-sub")->text(2), QStringLiteral("folder"));
    EXPECT_EQ(row("gone")->text(1), QString());
    EXPECT_EQ(row("to-notes")->text(1), QStringLiteral("1KB"));
    EXPECT_EQ(row("book.tar.gz")->text(1), QStringLiteral("3KB"));
}

// Each fill looks at the files again: a file that grew shows its new size.
TEST_F(FileListKindsTest, AFolderShownAgainShowsItsFilesAsTheyAreNow) {
    ASSERT_EQ(list.itemAt(indexOf(QStringLiteral("notes.txt")))->text(1), QStringLiteral("1KB"));
    ASSERT_TRUE(makeFile(k + "/notes.txt", QByteArray(5000, 'w')));
    openKinds();
    EXPECT_EQ(list.itemAt(indexOf(QStringLiteral("notes.txt")))->text(1), QStringLiteral("5KB"));
    EXPECT_EQ(list.itemAt(indexOf(QStringLiteral("to-notes")))->text(1), QStringLiteral("5KB"));
}

// Whatever the column and direction, no two neighbours are out of order by the list's own
// comparison.
TEST_F(FileListKindsTest, EveryOrderAgreesWithTheComparison) {
    FileList& files = *browser->fileList();
    for (int column : {0, 1, 2, 3}) {
        for (int pass = 0; pass < 2; ++pass) {
            files.ColumnClick(column);
            const quint32 param = quint32(column) | (list.SortOrder ? 0x80000000u : 0);
            for (int row = 1; row < list.itemCount(); ++row)
                EXPECT_LE(files.CompareFileItems(ShellItemView::itemParam(list.itemAt(row - 1)),
                                                 ShellItemView::itemParam(list.itemAt(row)), param),
                          0)
                    << "column " << column << ", order " << list.SortOrder << ", rows "
                    << list.itemAt(row - 1)->text(0).toStdString() << " / "
                    << list.itemAt(row)->text(0).toStdString();
        }
    }
}

TEST_F(FileListTest, ColumnClicksFlipAndRecallEachColumnsDirection) {
    openHome();
    FileList& files = *browser->fileList();
    struct Step {
        int click;
        int key, order;
    } steps[] = {
        {1, 1, 0}, // Size, fresh: ascending
        {1, 1, 1}, // Size again: descending
        {0, 0, 0}, // Name, fresh: ascending
        {1, 1, 1}, // Size again: still descending, as its header remembers
    };
    for (const Step& s : steps) {
        files.ColumnClick(s.click);
        EXPECT_EQ(list.SortKey, s.key);
        EXPECT_EQ(list.SortOrder, s.order);
        EXPECT_EQ(arrow(), std::make_pair(s.key, s.order));
    }
    // Size descending: the biggest file first, folders last (each comparison negated).
    EXPECT_EQ(names().first(), QStringLiteral("b.txt"));
    EXPECT_EQ(names().last(), QStringLiteral(".config"));
    // Another folder keeps the column and the direction, with fresh headers: the first click
    // on the sorted column sorts it descending again, the second ascending.
    tree.setCurrentItem(desktopNode());
    openHome();
    EXPECT_EQ(list.SortKey, 1);
    EXPECT_EQ(list.SortOrder, 1);
    EXPECT_EQ(names().first(), QStringLiteral("b.txt"));
    files.ColumnClick(1);
    EXPECT_EQ(list.SortOrder, 1);
    files.ColumnClick(1);
    EXPECT_EQ(list.SortOrder, 0);
    // A sort column the folder's columns lack: no arrow, the folder still sorts by it.
    files.ColumnClick(3);
    tree.setCurrentItem(desktopNode());
    EXPECT_EQ(list.SortKey, 3);
    EXPECT_EQ(arrow(), std::make_pair(-1, -1));
}

TEST_F(FileListTest, DescendingIsTheExactReverse) {
    openHome();
    FileList& files = *browser->fileList();
    for (int column : {0, 1, 2, 3}) {
        files.ColumnClick(column);
        if (list.SortOrder != 0)
            files.ColumnClick(column);
        ASSERT_EQ(list.SortOrder, 0);
        QStringList ascending = names();
        files.ColumnClick(column);
        ASSERT_EQ(list.SortOrder, 1);
        std::reverse(ascending.begin(), ascending.end());
        EXPECT_EQ(names(), ascending) << column;
    }
}

TEST_F(FileListTest, ClickingAHeaderSortsThroughTheControl) {
    openHome();
    QTest::mouseClick(list.header()->viewport(), Qt::LeftButton, {},
                      QPoint(list.header()->sectionViewportPosition(1) + 5, 5));
    EXPECT_EQ(list.SortKey, 1);
    // The four folders, then the files from the smallest (0 bytes).
    EXPECT_EQ(names().mid(4, 1), QStringList{QStringLiteral(".dot")});
}

TEST_F(FileListTest, EnterOpensAFileOrDescendsIntoAFolder) {
    openHome();
    list.setFocus();
    list.selectOnly(indexOf(QStringLiteral("a9.txt")));
    press(Qt::Key_Return);
    EXPECT_EQ(opened, QList<QByteArray>{h + "/a9.txt"});
    list.selectOnly(indexOf(QStringLiteral("sub")));
    press(Qt::Key_Return);
    EXPECT_EQ(tree.currentItem()->text(0), QStringLiteral("sub"));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("deeper"), QStringLiteral("inside.txt")}));
    // Backspace goes up again; at the top of the tree it does nothing.
    press(Qt::Key_Backspace);
    EXPECT_EQ(tree.currentItem(), homeNode());
    press(Qt::Key_Backspace);
    press(Qt::Key_Backspace);
    EXPECT_EQ(tree.currentItem(), desktopNode());
    // Enter with nothing both focused and selected does nothing.
    openHome();
    list.clearSelection();
    opened.clear();
    press(Qt::Key_Return);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(tree.currentItem(), homeNode());
}

// Two folders whose names show alike (bytes that are not UTF-8 show as the same replacement
// character): each opens itself.
TEST_F(FileListTest, FoldersThatShowAlikeEachOpenThemselves) {
    ASSERT_TRUE(makeDir(h + "/caf\xe9"));
    ASSERT_TRUE(makeFile(h + "/caf\xe9/in-e9.txt", "x"));
    ASSERT_TRUE(makeDir(h + "/caf\xea"));
    ASSERT_TRUE(makeFile(h + "/caf\xea/in-ea.txt", "x"));
    openHome();
    QList<int> rows;
    for (int i = 0; i < list.itemCount(); ++i)
        if (list.itemAt(i)->text(0).startsWith(QStringLiteral("caf")))
            rows << i;
    ASSERT_EQ(rows.size(), 2);
    ASSERT_EQ(list.itemAt(rows[0])->text(0), list.itemAt(rows[1])->text(0));
    QStringList shown;
    for (int row : rows) {
        openHome();
        list.setFocus();
        list.selectOnly(row);
        press(Qt::Key_Return);
        ASSERT_NE(tree.currentItem(), homeNode());
        shown << names().join(u',');
    }
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (QStringList{QStringLiteral("in-e9.txt"), QStringLiteral("in-ea.txt")}));
}

TEST_F(FileListTest, DoubleClicksOnItemsAndOnEmptySpace) {
    openHome();
    const QRect a10 = list.visualItemRect(list.itemAt(indexOf(QStringLiteral("a10.txt"))));
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, a10.center());
    EXPECT_EQ(opened, QList<QByteArray>{h + "/a10.txt"});
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {},
                       QPoint(5, list.viewport()->height() - 5));
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(FileListTest, AFileThatWentAwaySaysSoInsteadOfOpening) {
    openHome();
    ASSERT_EQ(::unlink((h + "/b.txt").constData()), 0);
    MessageRecorder boxes;
    list.setFocus();
    list.selectOnly(indexOf(QStringLiteral("b.txt")));
    press(Qt::Key_Return);
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("Error: &H80070002, No such file or directory"));
}

TEST_F(FileListTest, CtrlASelectsEverything) {
    openHome();
    list.setFocus();
    for (Qt::KeyboardModifiers m :
         {Qt::KeyboardModifiers(Qt::ControlModifier),
          Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)}) {
        list.selectOnly(0);
        press(Qt::Key_A, m);
        EXPECT_EQ(list.selectedItems().size(), list.itemCount());
    }
}

// A selection change that arrives while a fill lets events run starts a second fill inside
// the first: the list then holds the second folder's items only, each with its own list.
TEST_F(FileListTest, AFillInsideAFillLeavesOnlyTheSecondFolder) {
    openHome();
    QTreeWidgetItem* homeItem = homeNode();
    tree.expandItem(homeItem);
    QTreeWidgetItem* sub = child(homeItem, QStringLiteral("sub"));
    ASSERT_TRUE(sub);
    tree.setCurrentItem(desktopNode());
    QTimer::singleShot(0, &tree, [&] { tree.setCurrentItem(sub); });
    tree.setCurrentItem(homeItem);
    EXPECT_EQ(tree.currentItem(), sub);
    EXPECT_EQ(names(), (QStringList{QStringLiteral("deeper"), QStringLiteral("inside.txt")}));
    EXPECT_EQ(browser->fileList()->FileItemTable().size(), 2);
    EXPECT_EQ(browser->fileList()->CurrentListFolder()->path(), h + "/sub");
}

TEST_F(FileListTest, ClosingFreesEveryItemsList) {
    openHome();
    const qint64 withList = ShellMalloc().liveBlocks();
    EXPECT_GE(withList, list.itemCount());
    browser->CloseFileBrowser();
    EXPECT_EQ(list.itemCount(), 0);
    EXPECT_EQ(list.columnCount(), 0);
    EXPECT_TRUE(browser->fileList()->FileItemTable().isEmpty());
    EXPECT_FALSE(HookedWindows().contains(QString::number(quintptr(&list))));
}

} // namespace
} // namespace vdtest
