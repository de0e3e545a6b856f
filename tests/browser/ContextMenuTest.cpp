// The item menu: what it offers, that a dismissed menu does nothing, and that each chosen
// command acts on the right file.

#include "browser/shell/ContextMenu.h"
#include "BrowserTestSupport.h"
#include "browser/shell/ShellErrors.h"

#include <QClipboard>
#include <QMimeData>
#include <QWidget>

namespace vdtest {
namespace {

class ContextMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = dir.path();
        ASSERT_TRUE(makeFile(root + "/a.txt", "text"));
        // The \xe9 byte makes a name that is not text; later tests use it to check that commands
        // pass the exact bytes through.
        ASSERT_TRUE(makeFile(root + "/caf\xe9.txt", "text"));
        ASSERT_TRUE(makeDir(root + "/folder"));
        // The fully qualified list for root is bound from the desktop folder; the resulting folder
        // is what the relative item lists in showMenu are resolved against, while fq itself is
        // freed when SetUp ends.
        const PidlPtr fq(PidlFromPath(root));
        folder = BindFolder(DesktopFolder(), fq.get());
        owner.resize(200, 200);
        owner.show();
        // Seeding the clipboard lets a test tell whether a command wrote to it; the dismissed-menu
        // test expects "before" to survive.
        QApplication::clipboard()->setText(QStringLiteral("before"));
    }
    // A test's handler captures its own locals, so it is cleared here and cannot be called after
    // that test has ended.
    void TearDown() override { setOpenInPaneHandler({}); }

    // Shows the menu of `name`, lets `act` work on it, and returns what the call returned.
    bool showMenu(const QByteArray& name, std::function<void(QMenu*)> act, bool* shown = nullptr) {
        // The watcher exists before ShowItemContextMenu is called, so it is in place when the menu
        // appears and can run act on it.
        MenuWatcher watcher(std::move(act));
        const PidlPtr rel = entry(name);
        // A one-item array with count 1 is passed; the item is relative to folder, not fully
        // qualified.
        const ConstPidl items[] = {rel.get()};
        const bool chosen =
            ShowItemContextMenu(&owner, folder, 1, items, owner.mapToGlobal(QPoint(10, 10)));
        // shown is true only if a menu actually appeared and act ran on it, which lets callers
        // tell a dismissed menu from one that never opened.
        if (shown)
            *shown = watcher.ran();
        return chosen;
    }

    PrivateHome home;
    TempDir dir;
    QByteArray root;
    ShellFolderPtr folder;
    QWidget owner;
};

// Separators are skipped and '&' markers are removed, so an action labelled "&Open" compares equal
// to "Open".
QStringList commandTexts(QMenu* menu) {
    QStringList texts;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            texts << QString(a->text()).remove(QLatin1Char('&'));
    return texts;
}

TEST_F(ContextMenuTest, ADismissedMenuCarriesNothingOut) {
    bool activeWhileShown = false;
    bool shown = false;
    EXPECT_FALSE(showMenu(
        "a.txt",
        [&](QMenu* menu) {
            // This is read inside the callback because the active menu is expected only while the
            // menu is up; after the call it must be null again.
            activeWhileShown = ActiveContextMenu2() != nullptr;
            QTest::keyClick(menu, Qt::Key_Escape);
        },
        &shown));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(activeWhileShown);
    EXPECT_EQ(ActiveContextMenu2(), nullptr);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
}

TEST_F(ContextMenuTest, CommandsOfferedByKindOfItem) {
    const QStringList file = {QStringLiteral("Open"), QStringLiteral("Open in the document pane"),
                              QStringLiteral("Copy path"),
                              QStringLiteral("Show the containing folder"),
                              QStringLiteral("Move to the wastebasket")};
    QStringList seen;
    showMenu("a.txt", [&](QMenu* menu) {
        seen = commandTexts(menu);
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    EXPECT_EQ(seen, file);
    showMenu("folder", [&](QMenu* menu) {
        seen = commandTexts(menu);
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    // The folder menu is the file menu without its index 1 entry, "Open in the document pane".
    QStringList forFolder = file;
    forFolder.removeAt(1);
    EXPECT_EQ(seen, forFolder);
}

TEST_F(ContextMenuTest, CopyPathPutsTheWholePathOnTheClipboard) {
    EXPECT_TRUE(showMenu("a.txt", [](QMenu* menu) { choose(menu, QStringLiteral("Copy path")); }));
    EXPECT_EQ(QApplication::clipboard()->text(), pathText(root + "/a.txt"));
    // The URL keeps the bytes of a name that is not text.
    EXPECT_TRUE(
        showMenu("caf\xe9.txt", [](QMenu* menu) { choose(menu, QStringLiteral("Copy path")); }));
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(data && data->hasUrls());
    EXPECT_EQ(data->urls().value(0).toEncoded(), fileUrl(root + "/caf\xe9.txt").toEncoded());
    // The encoded URL must end with the byte percent-escaped as itself, not with a replacement
    // character.
    EXPECT_TRUE(data->urls().value(0).toEncoded().endsWith("caf%E9.txt"));
}

TEST_F(ContextMenuTest, OpenInThePaneHandsOverTheExactPath) {
    QList<QByteArray> opened;
    setOpenInPaneHandler([&](const QByteArray& path) { opened << path; });
    EXPECT_TRUE(showMenu("caf\xe9.txt", [](QMenu* menu) {
        choose(menu, QStringLiteral("Open in the document pane"));
    }));
    EXPECT_EQ(opened, QList<QByteArray>{root + "/caf\xe9.txt"});
}

TEST_F(ContextMenuTest, TheWastebasketAsksFirst) {
    MessageRecorder boxes;
    // No: the file stays, though a command was chosen.
    boxes.answer = false;
    EXPECT_TRUE(showMenu(
        "a.txt", [](QMenu* menu) { choose(menu, QStringLiteral("Move to the wastebasket")); }));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].kind, vd::MessageBoxRequest::Kind::Question);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("Move \"a.txt\" to the wastebasket?"));
    EXPECT_TRUE(exists(root + "/a.txt"));
    // Yes: it goes to the (private) wastebasket.
    boxes.answer = true;
    EXPECT_TRUE(showMenu(
        "a.txt", [](QMenu* menu) { choose(menu, QStringLiteral("Move to the wastebasket")); }));
    EXPECT_FALSE(exists(root + "/a.txt"));
    // The trash lies under the private home, so the test moves nothing into the real user's
    // wastebasket.
    EXPECT_TRUE(exists(home.home + "/.local/share/Trash/files/a.txt"));
    // A name that is not text goes too, as itself.
    boxes.boxes.clear();
    EXPECT_TRUE(showMenu("caf\xe9.txt", [](QMenu* menu) {
        choose(menu, QStringLiteral("Move to the wastebasket"));
    }));
    EXPECT_FALSE(exists(root + "/caf\xe9.txt"));
    EXPECT_TRUE(exists(home.home + "/.local/share/Trash/files/caf\xe9.txt"));
    EXPECT_EQ(boxes.boxes.size(), 1u); // the question alone
}

TEST_F(ContextMenuTest, AnItemThatHasGoneShowsWhyAndNoMenu) {
    MessageRecorder boxes;
    MenuWatcher watcher([](QMenu* menu) { QTest::keyClick(menu, Qt::Key_Escape); });
    // No "gone.txt" is ever created, so resolving the item fails: no menu runs, one error box
    // appears, and the active menu stays null.
    const PidlPtr rel = entry("gone.txt");
    const ConstPidl items[] = {rel.get()};
    EXPECT_FALSE(ShowItemContextMenu(&owner, folder, 1, items, QPoint(10, 10)));
    EXPECT_FALSE(watcher.ran());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("Error: &H80070002, No such file or directory"));
    EXPECT_EQ(ActiveContextMenu2(), nullptr);
}

} // namespace
} // namespace vdtest
