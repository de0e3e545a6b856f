// The monitor window: its picture, dropping text on it, double-click, topmost.

#include "AppTestSupport.h"
#include "app/MainTextBox.h"
#include "app/MonitorWindow.h"
#include "common/WaitFor.h"

#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

using namespace vd;
using namespace vdtest;

namespace {

// Delivers a drag-enter and a drop of `data` to the window, as a real drag does; returns the
// drop event's accepted state and action.
std::pair<bool, Qt::DropAction> drop(QWidget* target, QMimeData* data) {
    // The point (10, 10) lies inside the monitor, whose size another test expects to be 50 by 50.
    const QPointF at(10, 10);
    // The drag-enter goes first, as in a real drag, so that the window sees the offered data and
    // actions before the drop; both events carry the copy and move actions.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent dropEvent(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &dropEvent);
    // Acceptance and action are read from the drop event after it has been handled; a taken drop
    // is expected to report a copy.
    return {dropEvent.isAccepted(), dropEvent.dropAction()};
}

// One row of the parameterised drop test: a factory for the dragged data and what the program is
// expected to do with it.
struct DropCase {
    const char* name;
    std::function<QMimeData*()> data;
    bool taken;           // the drop changes the program
    QString expectedText; // MainTxtBox afterwards, when taken
    bool speaks;          // a stream is started
};
// Lets the test framework print a case by its name.
void PrintTo(const DropCase& c, std::ostream* os) {
    *os << c.name;
}

class Drops : public ::testing::TestWithParam<DropCase> {};

TEST_P(Drops, HandleTextOnly) {
    const DropCase& c = GetParam();
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    // The text before the drop, so that a refused drop can be shown to have left it as it was.
    const QString before = app.form->MainTxtBox()->text();
    // Calls made while starting are cleared, so only the drop's own calls to the voice are
    // counted.
    app.voice->calls.clear();
    QSignalSpy started(app.voice, &vd::speech::platform::ISpeechVoice::StartStream);

    // The case's factory returns a new object; the test owns it and frees it when the test ends.
    std::unique_ptr<QMimeData> data(c.data());
    auto [accepted, action] = drop(app.form->Form3(), data.get());

    EXPECT_EQ(accepted, c.taken);
    if (!c.taken) {
        EXPECT_EQ(app.form->MainTxtBox()->text(), before);
        EXPECT_FALSE(app.form->Form3()->isActivePicture());
        // A refused drop leaves PauseToggle at 0; a taken one sets it to 1, as checked further
        // down.
        EXPECT_EQ(app.form->playback()->PauseToggle(), 0);
        EXPECT_TRUE(app.voice->calls.isEmpty());
        return;
    }
    EXPECT_EQ(action, Qt::CopyAction);
    EXPECT_EQ(app.form->MainTxtBox()->text(), c.expectedText);
    EXPECT_TRUE(app.form->Form3()->isActivePicture());
    EXPECT_EQ(app.form->playback()->PauseToggle(), 1);
    EXPECT_TRUE(app.form->isVisible());
    if (c.speaks) {
        // Exactly one call, Speak(11), with the dropped text as the spoken text, followed by a
        // started stream.
        EXPECT_EQ(app.voice->calls, QStringList{QStringLiteral("Speak(11)")});
        EXPECT_EQ(app.voice->lastSpokenText, c.expectedText);
        EXPECT_TRUE(started.wait(10000));
    } else {
        // Empty text is still taken, but nothing is spoken.
        EXPECT_TRUE(app.voice->calls.isEmpty());
        // The picture stays active until the next playback state change.
        EXPECT_TRUE(app.form->Form3()->isActivePicture());
    }
}

// Each case's name also names its test, so names must hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Monitor, Drops,
    ::testing::Values(DropCase{"plain_text",
                               [] {
                                   auto* d = new QMimeData;
                                   d->setText(QStringLiteral("Dropped words to read"));
                                   return d;
                               },
                               true, QStringLiteral("Dropped words to read"), true},
                      DropCase{"utf8_text_from_another_program",
                               [] {
                                   auto* d = new QMimeData;
                                   d->setData(QStringLiteral("text/plain;charset=utf-8"),
                                              QStringLiteral("Cr\u00e8me from an editor").toUtf8());
                                   return d;
                               },
                               true, QStringLiteral("Cr\u00e8me from an editor"), true},
                      DropCase{"empty_text",
                               [] {
                                   auto* d = new QMimeData;
                                   // An empty string as text: the drop is taken, the box is
                                   // emptied, and no speech starts.
                                   d->setText(QString());
                                   return d;
                               },
                               true, QString(), false},
                      DropCase{"file_list",
                               [] {
                                   auto* d = new QMimeData;
                                   d->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt")),
                                               QUrl::fromLocalFile(QStringLiteral("/tmp/b.txt"))});
                                   // The file list also carries a text form of the paths, yet the
                                   // case expects the drop to be refused, so text that comes with
                                   // URLs must not be read.
                                   d->setText(QStringLiteral("/tmp/a.txt\n/tmp/b.txt"));
                                   return d;
                               },
                               false, QString(), false},
                      DropCase{"image_without_text",
                               [] {
                                   auto* d = new QMimeData;
                                   // Bytes of an image type with no text at all: the drop is
                                   // refused.
                                   d->setData(QStringLiteral("image/png"),
                                              QByteArray("\x89PNG", 4));
                                   return d;
                               },
                               false, QString(), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Monitor, FirstPauseAfterADropPauses) {
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    QSignalSpy started(app.voice, &vd::speech::platform::ISpeechVoice::StartStream);
    auto* data = new QMimeData;
    data->setText(QStringLiteral("A dropped sentence that is long enough to be paused in the "
                                 "middle by the very first press of the pause button."));
    // The returned acceptance is not needed here; the data is deleted after the drop returns
    // because the events do not take it.
    drop(app.form->Form3(), data);
    delete data;
    // Waiting for the stream to start makes the pause act on speech that is under way.
    ASSERT_TRUE(started.wait(10000));
    app.voice->calls.clear();
    app.form->pausebtn_Click();
    // The very first press sends exactly one Pause, and the playback reports paused.
    EXPECT_EQ(app.voice->calls, QStringList{QStringLiteral("Pause")});
    EXPECT_TRUE(app.form->playback()->Paused());
}

TEST(Monitor, DoubleClickBringsTheMinimisedMainWindowBackMaximised) {
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    app.form->showMinimized();
    ASSERT_TRUE(waitUntil([&] { return app.form->isMinimized(); }, 5000));
    // A double-click on the monitor should restore the minimised main window, maximised and
    // visible.
    QTest::mouseDClick(app.form->Form3(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    ASSERT_TRUE(waitUntil([&] { return !app.form->isMinimized(); }, 5000));
    EXPECT_TRUE(app.form->windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(app.form->isVisible());
}

// The way back from the keyboard: the monitor, reached by the window manager's window switch,
// takes Enter or Space as a double-click.
TEST(Monitor, EnterOrSpaceBringsTheMinimisedMainWindowBack) {
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    app::MonitorWindow* monitor = app.form->Form3();
    // Each key starts from a freshly minimised main window, so every key is tested on its own.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        app.form->showMinimized();
        ASSERT_TRUE(waitUntil([&] { return app.form->isMinimized(); }, 5000)) << key;
        monitor->activateWindow();
        // Asking the window manager alone may not be enough; Qt is also told to make the monitor
        // active so that the key event reaches it, and the test waits until it is active.
        QApplication::setActiveWindow(monitor);
        ASSERT_TRUE(waitUntil([&] { return monitor->isActiveWindow(); }, 5000)) << key;
        QTest::keyClick(monitor, key);
        ASSERT_TRUE(waitUntil([&] { return !app.form->isMinimized(); }, 5000)) << key;
        EXPECT_TRUE(app.form->windowState() & Qt::WindowMaximized) << key;
        EXPECT_TRUE(app.form->isVisible()) << key;
    }
}

TEST(Monitor, PicturesAreDistinctAndFollowTheState) {
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    app::MonitorWindow* m = app.form->Form3();
    // Comparing images checks pixels, so the two pictures must differ in content and not only in
    // identity.
    EXPECT_EQ(m->size(), QSize(50, 50));
    EXPECT_NE(m->idlePicture().toImage(), m->activePicture().toImage());
    EXPECT_EQ(m->shownPicture().toImage(), m->idlePicture().toImage());
    // Playback under way shows the active picture, and its end shows the idle picture again.
    app.form->playback()->UpdatePlaybackState(true, false);
    EXPECT_EQ(m->shownPicture().toImage(), m->activePicture().toImage());
    app.form->playback()->UpdatePlaybackState(false, false);
    EXPECT_EQ(m->shownPicture().toImage(), m->idlePicture().toImage());
}

TEST(Monitor, DraggingWithAnyButtonMovesTheWindow) {
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    app::MonitorWindow* m = app.form->Form3();
    m->move(100, 100);
    // Moving is asynchronous under a window manager, so the test waits until the position has been
    // applied.
    ASSERT_TRUE(waitUntil([&] { return m->pos() == QPoint(100, 100); }, 5000));
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        const QPoint start = m->pos();
        // Press at (10, 10) and move to (40, 30): a shift of (30, 20), which is the expected
        // change in position.
        QTest::mousePress(m, button, Qt::NoModifier, QPoint(10, 10));
        // Built by hand so that the held button is carried in the event's buttons, with no button
        // of its own, as a move made while dragging has.
        QMouseEvent move(QEvent::MouseMove, QPointF(40, 30), m->mapToGlobal(QPointF(40, 30)),
                         Qt::NoButton, button, Qt::NoModifier);
        QCoreApplication::sendEvent(m, &move);
        QTest::mouseRelease(m, button, Qt::NoModifier, QPoint(40, 30));
        // Checked for the left button and for the right one, since either button moves the window.
        ASSERT_TRUE(waitUntil([&] { return m->pos() != start; }, 5000)) << int(button);
        EXPECT_EQ(m->pos(), start + QPoint(30, 20));
    }
}

} // namespace
