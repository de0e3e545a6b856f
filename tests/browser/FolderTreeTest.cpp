// The folder tree on its real control, opened by the file browser on the Desktop of a private
// home: lazy reading, sorting, folders that go away, node data, right-clicks and the keyboard.

#include "BrowserTestSupport.h"
#include "browser/ControlEvents.h"
#include "browser/FileBrowser.h"
#include "browser/FolderTreeWidget.h"
#include "browser/shell/IconCache.h"
#include "browser/shell/ShellAllocator.h"
#include "browser/shell/ShellErrors.h"

#include <QClipboard>
#include <QContextMenuEvent>

namespace vdtest {
namespace {

using namespace vd::browser;

class FolderTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        h = home.home;
        for (const char* d :
             {"/A2", "/A2/inner", "/a10", "/a10/x", "/b", "/.hidden", "/caf\xe9", "/caf\xe9/deep"})
            ASSERT_TRUE(makeDir(h + d));
        ASSERT_TRUE(makeFile(h + "/file.txt"));
        ASSERT_TRUE(makeLink("nowhere", h + "/dangling"));
        ASSERT_TRUE(makeLink(".", h + "/self"));
        // As the program does before it opens the browser.
        FileIconInit(true);
        tree.resize(300, 500);
        tree.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
        DesktopFolder(); // made once per process, with its own list: not part of the count
        blocksBefore = ShellMalloc().liveBlocks();
        browser = std::make_unique<FileBrowser>(&tree, [this](ConstPidl fq, ConstPidl) {
            filled << (PidlIsDesktop(fq) ? QByteArray("<desktop>") : PidlToPath(fq));
        });
        browser->OpenFileBrowser();
    }
    void TearDown() override { browser.reset(); }

    QTreeWidgetItem* desktopNode() { return tree.topLevelItem(0); }
    QTreeWidgetItem* homeNode() { return child(desktopNode(), QStringLiteral("Home")); }
    static QStringList texts(QTreeWidgetItem* parent) {
        QStringList t;
        for (int i = 0; i < parent->childCount(); ++i)
            t << parent->child(i)->text(0);
        return t;
    }
    // The node's expansion, as a click on its button does it.
    QTreeWidgetItem* expanded(QTreeWidgetItem* node) {
        tree.expandItem(node);
        return node;
    }
    qintptr rightClick(const QPoint& viewportPoint) {
        ControlNotifyEvent n(ControlNotifyEvent::Code::RClick);
        n.point = tree.viewport()->mapToGlobal(viewportPoint);
        return tree.notify(n);
    }
    QPoint pointOf(QTreeWidgetItem* node) { return tree.visualItemRect(node).center(); }

    PrivateHome home;
    QByteArray h;
    FolderTreeWidget tree;
    qint64 blocksBefore = 0;
    std::unique_ptr<FileBrowser> browser;
    QList<QByteArray> filled;
};

TEST_F(FolderTreeTest, OpensOnTheDesktopSelectedAndExpanded) {
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    QTreeWidgetItem* desktop = desktopNode();
    EXPECT_EQ(desktop->text(0), QStringLiteral("Desktop"));
    EXPECT_EQ(tree.currentItem(), desktop);
    EXPECT_TRUE(desktop->isExpanded());
    EXPECT_EQ(texts(desktop).mid(0, 2),
              (QStringList{QStringLiteral("Home"), QStringLiteral("File System")}));
    EXPECT_EQ(filled, QList<QByteArray>{"<desktop>"});
    EXPECT_FALSE(desktop->icon(0).isNull());
    EXPECT_FALSE(homeNode()->icon(0).isNull());
    // One entry per node, and each node's lists lead to its folder.
    EXPECT_EQ(browser->folderTree().FolderNodeTable().size(), 1 + desktop->childCount());
    EXPECT_EQ(PidlToPath(browser->folderTree().FolderNodeData(homeNode())->pidlFQ()), h);
}

TEST_F(FolderTreeTest, FoldersAreReadAtTheirFirstExpansionOnly) {
    QTreeWidgetItem* homeItem = homeNode();
    EXPECT_EQ(homeItem->childCount(), 0);
    EXPECT_TRUE(tree.itemHasChildrenFlag(homeItem));
    expanded(homeItem);
    // Hidden folders too; links to folders too; files and dangling links not.
    const QStringList expected = {QStringLiteral(".config"),   QStringLiteral(".hidden"),
                                  QStringLiteral(".local"),    QStringLiteral("A2"),
                                  QStringLiteral("a10"),       QStringLiteral("b"),
                                  QStringLiteral("caf\uFFFD"), QStringLiteral("self")};
    EXPECT_EQ(texts(homeItem), expected);
    ASSERT_TRUE(makeDir(h + "/c"));
    tree.collapseItem(homeItem);
    expanded(homeItem);
    EXPECT_EQ(texts(homeItem), expected);
    // A folder without subfolders has no button; one with them has it until it is read.
    EXPECT_FALSE(tree.itemHasChildrenFlag(child(homeItem, QStringLiteral("b"))));
    EXPECT_TRUE(tree.itemHasChildrenFlag(child(homeItem, QStringLiteral("A2"))));
    // A folder named with bytes that are not text is read from its own path.
    QTreeWidgetItem* cafe = expanded(child(homeItem, QStringLiteral("caf\uFFFD")));
    EXPECT_EQ(texts(cafe), QStringList{QStringLiteral("deep")});
    // A link back to its own folder is read lazily, one level per expansion.
    QTreeWidgetItem* self = expanded(child(homeItem, QStringLiteral("self")));
    EXPECT_TRUE(child(self, QStringLiteral("self")));
    EXPECT_EQ(child(child(self, QStringLiteral("self")), QStringLiteral("self")), nullptr);
}

TEST_F(FolderTreeTest, AFolderThatProvesEmptyLosesItsButton) {
    QTreeWidgetItem* a2 = child(expanded(homeNode()), QStringLiteral("A2"));
    ASSERT_TRUE(tree.itemHasChildrenFlag(a2));
    ASSERT_EQ(::rmdir((h + "/A2/inner").constData()), 0);
    MessageRecorder boxes;
    expanded(a2);
    EXPECT_EQ(a2->childCount(), 0);
    EXPECT_FALSE(tree.itemHasChildrenFlag(a2));
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(FolderTreeTest, FoldersThatChangedSinceTheyWereListedSayWhy) {
    struct Case {
        const char* what;
        std::function<void()> change;
        QString message;
    } cases[] = {
        {"removed",
         [&] {
             ::rmdir((h + "/a10/x").constData());
             ::rmdir((h + "/a10").constData());
         },
         QStringLiteral("Error: &H80070002, No such file or directory")},
        {"replaced by a file",
         [&] {
             removeTree(h + "/a10");
             makeFile(h + "/a10", "now a file");
         },
         QStringLiteral("Error: &H8007010B, Not a directory")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        browser->CloseFileBrowser();
        removeTree(h + "/a10");
        ASSERT_TRUE(makeDir(h + "/a10"));
        ASSERT_TRUE(makeDir(h + "/a10/x"));
        browser->OpenFileBrowser();
        QTreeWidgetItem* a10 = child(expanded(homeNode()), QStringLiteral("a10"));
        ASSERT_TRUE(a10);
        c.change();
        MessageRecorder boxes;
        expanded(a10);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, c.message);
        EXPECT_EQ(a10->childCount(), 0);
        EXPECT_FALSE(tree.itemHasChildrenFlag(a10));
    }
}

TEST_F(FolderTreeTest, ClosingFreesTwoListsPerNodeAndEveryEntry) {
    QTreeWidgetItem* homeItem = expanded(homeNode());
    expanded(child(homeItem, QStringLiteral("caf\uFFFD")));
    int nodes = 0;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        ++nodes;
    const FolderTree& folders = browser->folderTree();
    EXPECT_EQ(folders.FolderNodeTable().size(), nodes);
    EXPECT_EQ(ShellMalloc().liveBlocks() - blocksBefore, 2 * nodes);
    browser->CloseFileBrowser();
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    EXPECT_TRUE(folders.FolderNodeTable().isEmpty());
    EXPECT_EQ(ShellMalloc().liveBlocks(), blocksBefore);
}

TEST_F(FolderTreeTest, SelectingWithTheKeyboardFillsTheList) {
    tree.setFocus();
    filled.clear();
    QTest::keyClick(&tree, Qt::Key_Down);
    EXPECT_EQ(tree.currentItem(), homeNode());
    EXPECT_EQ(filled, QList<QByteArray>{h});
    // Right opens the node and reads it, as a click on its button does.
    QTest::keyClick(&tree, Qt::Key_Right);
    EXPECT_TRUE(homeNode()->isExpanded());
    EXPECT_EQ(homeNode()->childCount(), 8);
}

TEST_F(FolderTreeTest, RightClicksOpenTheFoldersMenuButNotTheDesktops) {
    QApplication::clipboard()->setText(QStringLiteral("before"));
    struct Case {
        const char* where;
        std::function<QPoint()> point;
        const char* command; // null: dismiss
        bool menu;
        qintptr result;
    } cases[] = {
        {"desktop", [&] { return pointOf(desktopNode()); }, nullptr, false, 0},
        {"below the nodes", [&] { return QPoint(5, tree.viewport()->height() - 5); }, nullptr,
         false, 0},
        {"home, dismissed", [&] { return pointOf(homeNode()); }, nullptr, true, 1},
        {"home, copy path", [&] { return pointOf(homeNode()); }, "Copy path", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        MenuWatcher watcher([&](QMenu* menu) {
            if (c.command)
                choose(menu, QString::fromLatin1(c.command));
            else
                QTest::keyClick(menu, Qt::Key_Escape);
        });
        EXPECT_EQ(rightClick(c.point()), c.result);
        EXPECT_EQ(watcher.ran(), c.menu);
        EXPECT_EQ(tree.currentItem(), desktopNode()); // a right-click does not select
    }
    EXPECT_EQ(QApplication::clipboard()->text(), pathText(h));
    // The button itself selects nothing either.
    filled.clear();
    QTest::mousePress(tree.viewport(), Qt::RightButton, {}, pointOf(homeNode()));
    QTest::mouseRelease(tree.viewport(), Qt::RightButton, {}, pointOf(homeNode()));
    EXPECT_EQ(tree.currentItem(), desktopNode());
    EXPECT_TRUE(filled.isEmpty());
}

TEST_F(FolderTreeTest, TheMenuKeyOpensTheSelectedFoldersMenu) {
    tree.setCurrentItem(homeNode());
    QString copied;
    MenuWatcher watcher([](QMenu* menu) { choose(menu, QStringLiteral("Copy path")); });
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(0, 0),
                          tree.viewport()->mapToGlobal(QPoint(0, 0)));
    QCoreApplication::sendEvent(tree.viewport(), &key);
    EXPECT_TRUE(watcher.ran());
    EXPECT_EQ(QApplication::clipboard()->text(), pathText(h));
}

// A folder moved to the wastebasket from its menu leaves the tree at once; the list that
// showed it, or showed its folder, shows the folder as it is now.
TEST_F(FolderTreeTest, AFolderMovedToTheWastebasketLeavesTheTreeAndTheList) {
    MessageRecorder boxes;
    boxes.answer = true;
    QTreeWidgetItem* home = expanded(homeNode());
    ASSERT_TRUE(texts(home).contains(QStringLiteral("b")));
    const struct {
        const char* folder;
        bool selectIt; // the list shows the folder itself, or the home folder
    } cases[] = {{"b", false}, {"A2", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        QTreeWidgetItem* node = child(home, QString::fromLatin1(c.folder));
        ASSERT_TRUE(node);
        tree.setCurrentItem(c.selectIt ? expanded(node)->child(0) : home);
        filled.clear();
        MenuWatcher watcher(
            [](QMenu* menu) { choose(menu, QStringLiteral("Move to the wastebasket")); });
        EXPECT_EQ(rightClick(pointOf(node)), 0);
        ASSERT_TRUE(watcher.ran());
        EXPECT_NE(::access((h + "/" + c.folder).constData(), F_OK), 0);
        EXPECT_FALSE(texts(home).contains(QString::fromLatin1(c.folder)));
        EXPECT_EQ(tree.currentItem(), home);
        EXPECT_EQ(filled, QList<QByteArray>{h});
    }
    EXPECT_EQ(boxes.boxes.size(), 2u); // the two questions, no error
}

} // namespace
} // namespace vdtest
