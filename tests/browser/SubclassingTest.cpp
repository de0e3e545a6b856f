// The subclassing registry: attach and detach, what the procedures take and what they pass
// on, menu messages, and the registry's own bookkeeping.

#include "BrowserTestSupport.h"
#include "browser/WindowSubclassing.h"
#include "browser/shell/ContextMenu.h"
#include "browser/shell/IconCache.h"

#include <QThread>
#include <QWidget>

namespace vdtest {
namespace {

using namespace vd::browser;

// A control that records what reaches its own handling.
class RecordingControl : public QWidget {
public:
    // The list most recently delivered by a SetImageListEvent, or nullptr until one arrives. Tests
    // compare it before and after attaching to tell whether a procedure swallowed the event.
    const ImageList* imageList = nullptr;
    QList<ControlNotifyEvent::Code> notifications;
    int menuMessages = 0;

protected:
    // Each of the three custom event types is recorded and accepted here, and anything else goes
    // to QWidget::event. A counter or field that does not change therefore means a subclass
    // procedure consumed the event before the control saw it.
    bool event(QEvent* e) override {
        if (e->type() == SetImageListEvent::eventType()) {
            imageList = static_cast<SetImageListEvent*>(e)->list;
            return true;
        }
        if (e->type() == ControlNotifyEvent::eventType()) {
            notifications << static_cast<ControlNotifyEvent*>(e)->code;
            return true;
        }
        if (e->type() == MenuMessageEvent::eventType()) {
            ++menuMessages;
            return true;
        }
        return QWidget::event(e);
    }
};

void sendImageList(QObject* control, SetImageListEvent::Target target, const ImageList* list) {
    SetImageListEvent e(target, list);
    QCoreApplication::sendEvent(control, &e);
}

// Returns e.result after synchronous dispatch, which is the value a subclass handler wrote into
// the event. This lets tests see the handler's answer.
qintptr sendNotify(QObject* control, ControlNotifyEvent::Code code) {
    ControlNotifyEvent e(code);
    QCoreApplication::sendEvent(control, &e);
    return e.result;
}

// The object's address as decimal text, the form the tests look up in HookedWindows().
QString key(QObject* o) {
    return QString::number(quintptr(o));
}

// The name buffer lives exactly while some window is registered.
void expectNameMatchesRegistry() {
    EXPECT_EQ(OldWndProcNameExists(), !HookedWindows().isEmpty());
}

// Attaching again to an already registered control still reports success, yet the notification
// sent below reaches only the first procedure (first is 1, second stays 0). Detaching then
// succeeds once; the second detach returns false because nothing is registered any more.
TEST(Subclassing, AttachingTwiceKeepsTheFirstProcedure) {
    RecordingControl control;
    int first = 0, second = 0;
    ASSERT_TRUE(AttachWndProc(&control, TreeWndProc([&](QObject*, ControlNotifyEvent&) {
        ++first;
        return qintptr(0);
    })));
    // A successful attach leaves a nonzero OldWndProc property on the control; detaching resets it
    // to 0 (checked below).
    EXPECT_NE(control.property("OldWndProc").value<quintptr>(), 0u);
    EXPECT_TRUE(HookedWindows().contains(key(&control)));
    EXPECT_TRUE(OldWndProcNameExists());
    EXPECT_TRUE(AttachWndProc(&control, TreeWndProc([&](QObject*, ControlNotifyEvent&) {
        ++second;
        return qintptr(0);
    })));
    sendNotify(&control, ControlNotifyEvent::Code::SelChanged);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_TRUE(DetachWndProc(&control));
    EXPECT_FALSE(DetachWndProc(&control));
    EXPECT_EQ(control.property("OldWndProc").value<quintptr>(), 0u);
    EXPECT_FALSE(HookedWindows().contains(key(&control)));
    expectNameMatchesRegistry();
}

// A tree procedure swallows only tree-targeted image lists, and a list procedure only
// list-targeted ones. A mismatched target passes through to the control. Each case checks the same
// control before attaching, while attached and after detaching.
TEST(Subclassing, EachControlKeepsItsOwnImageList) {
    const ImageList* icons = SystemImageList(SHGFI_SMALLICON);
    struct Case {
        bool tree;
        SetImageListEvent::Target target;
        bool swallowed;
    } cases[] = {
        {true, SetImageListEvent::Target::Tree, true},
        {true, SetImageListEvent::Target::List, false},
        {false, SetImageListEvent::Target::List, true},
        {false, SetImageListEvent::Target::Tree, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tree << " " << int(c.target));
        RecordingControl control;
        sendImageList(&control, c.target, icons); // before: takes effect
        EXPECT_EQ(control.imageList, icons);
        AttachWndProc(&control, c.tree ? TreeWndProc({}) : ListWndProc({}));
        // Sending nullptr while attached shows the outcome. If the event is swallowed, the control
        // keeps icons; if it passes through, imageList becomes nullptr.
        sendImageList(&control, c.target, nullptr);
        EXPECT_EQ(control.imageList, c.swallowed ? icons : nullptr);
        DetachWndProc(&control);
        sendImageList(&control, c.target, nullptr); // after: takes effect again
        EXPECT_EQ(control.imageList, nullptr);
    }
}

TEST(Subclassing, NotificationsTakenOrPassedOnByTheHandlersResult) {
    RecordingControl control;
    qintptr answer = 0;
    QList<ControlNotifyEvent::Code> handled;
    // The handler's return value decides the route. Zero passes the notification on to the control
    // and returns 0 to the sender. Nonzero is returned to the sender and the control never sees
    // it. The handler runs in both cases, so handled ends with 2 entries.
    AttachWndProc(&control, ListWndProc([&](QObject* window, ControlNotifyEvent& n) {
        EXPECT_EQ(window, &control);
        handled << n.code;
        return answer;
    }));
    EXPECT_EQ(sendNotify(&control, ControlNotifyEvent::Code::RClick), 0);
    EXPECT_EQ(control.notifications,
              QList<ControlNotifyEvent::Code>{ControlNotifyEvent::Code::RClick});
    answer = 7;
    EXPECT_EQ(sendNotify(&control, ControlNotifyEvent::Code::ItemExpanding), 7);
    EXPECT_EQ(control.notifications.size(), 1); // the control never saw it
    EXPECT_EQ(handled.size(), 2);
    DetachWndProc(&control);
}

// Deleting a registered control removes it from HookedWindows() without a DetachWndProc call. With
// two registered windows, deleting one keeps the name buffer until the other is detached.
TEST(Subclassing, DestroyingASubclassedWindowLeavesTheRegistry) {
    auto* control = new RecordingControl;
    const QString k = key(control);
    ASSERT_TRUE(AttachWndProc(control, TreeWndProc({})));
    EXPECT_TRUE(HookedWindows().contains(k));
    delete control;
    EXPECT_FALSE(HookedWindows().contains(k));
    expectNameMatchesRegistry();
    // Two windows: the name stays until the last one goes.
    RecordingControl a;
    auto* b = new RecordingControl;
    AttachWndProc(&a, TreeWndProc({}));
    AttachWndProc(b, ListWndProc({}));
    delete b;
    EXPECT_TRUE(OldWndProcNameExists());
    DetachWndProc(&a);
    expectNameMatchesRegistry();
}

TEST(Subclassing, AWindowOfAnotherThreadCannotBeSubclassed) {
    // Captures the message boxes raised during the test, so the failure warning can be checked for
    // its text and kind.
    MessageRecorder boxes;
    QThread other;
    other.start();
    auto* foreign = new QObject;
    foreign->moveToThread(&other);
    // The object belongs to another thread, so attaching fails. Exactly one warning box is raised,
    // naming the object's address in uppercase hex, and no OldWndProc property is set.
    EXPECT_FALSE(AttachWndProc(foreign, TreeWndProc({})));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("Error subclassing window &H") +
                                       QString::number(quintptr(foreign), 16).toUpper() +
                                       QStringLiteral("\r\n\r\nErr# 0: "));
    EXPECT_EQ(boxes.boxes[0].kind, vd::MessageBoxRequest::Kind::Warning);
    EXPECT_EQ(foreign->property("OldWndProc").value<quintptr>(), 0u);
    // The object goes in its own thread.
    QMetaObject::invokeMethod(
        foreign, [foreign] { delete foreign; }, Qt::BlockingQueuedConnection);
    other.quit();
    other.wait();
}

// Menu messages reach the open item menu through a subclassed owner (which then readies the
// menu's commands), and pass on to the control whether a menu is open or not.
TEST(Subclassing, MenuMessagesGoToTheOpenMenuThenOn) {
    TempDir dir;
    const QByteArray root = dir.path();
    ASSERT_TRUE(makeFile(root + "/a.txt"));
    const PidlPtr fq(PidlFromPath(root));
    const ShellFolderPtr folder = BindFolder(DesktopFolder(), fq.get());
    const PidlPtr rel = entry("a.txt");
    const ConstPidl items[] = {rel.get()};
    setOpenInPaneHandler({}); // nothing to open in: the command is greyed once readied

    // Opens the item menu on owner. The watcher reads whether the pane command is enabled, then
    // closes the menu with Escape. enabled stays true if the action is not found.
    const auto paneCommandEnabled = [&](RecordingControl& owner) {
        bool enabled = true;
        MenuWatcher watcher([&](QMenu* menu) {
            if (QAction* a = findAction(menu, QStringLiteral("Open in the document pane")))
                enabled = a->isEnabled();
            QTest::keyClick(menu, Qt::Key_Escape);
        });
        ShowItemContextMenu(&owner, folder, 1, items, owner.mapToGlobal(QPoint(5, 5)));
        EXPECT_TRUE(watcher.ran());
        return enabled;
    };
    RecordingControl plain;
    plain.show();
    EXPECT_TRUE(paneCommandEnabled(plain)); // nobody handed the menu its message
    EXPECT_EQ(plain.menuMessages, 1);

    RecordingControl subclassed;
    subclassed.show();
    AttachWndProc(&subclassed, TreeWndProc({}));
    // Through a subclassed owner the menu receives its message and readies its commands. With the
    // empty open-in-pane handler set above, the command is greyed. The control still counts
    // exactly one message.
    EXPECT_FALSE(paneCommandEnabled(subclassed));
    EXPECT_EQ(subclassed.menuMessages, 1); // passed on after the menu had it
    // With no menu open, the message is simply passed on.
    MenuMessageEvent stray(MenuMessageEvent::Message::InitMenuPopup, nullptr);
    QCoreApplication::sendEvent(&subclassed, &stray);
    EXPECT_EQ(subclassed.menuMessages, 2);
    DetachWndProc(&subclassed);
}

} // namespace
} // namespace vdtest
