// The real program as a user starts it: its window appears, the play button makes it play
// through the audio server, and the exit button ends the process cleanly.

#include "AppTestSupport.h"
#include "common/WaitFor.h"

#include <QProcess>
#include <QRegularExpression>

using namespace vd;
using namespace vdtest;

namespace {

// Whether the audio server plays a stream of the given process.
bool playsThroughTheServer(qint64 pid) {
    return !vdtest::serverStreams(pid).empty();
}

TEST(EndToEnd, StartSpeakAndExit) {
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(programPath());
    ASSERT_TRUE(program.waitForStarted(10000));

    const QString window = programWindow();
    ASSERT_FALSE(window.isEmpty());
    const QString geometry =
        runToEnd(QStringLiteral("xdotool"),
                 {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    const auto number = [&](const char* key) {
        const auto m = QRegularExpression(QString::fromLatin1(key) + QStringLiteral("=(\\d+)"))
                           .match(geometry);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    const int left = number("X"), top = number("Y");
    const int width = number("WIDTH"), height = number("HEIGHT");
    ASSERT_TRUE(left >= 0 && top >= 0 && width > 0 && height > 0) << geometry.toStdString();
    // The buttons keep their places on the background, which fills the window: a design
    // position (twips in a window of 12000 x 9000) scales with the window; the button's size
    // does not.
    auto click = [&](int leftTwips, int topTwips, int widthTwips, int heightTwips) {
        const int x = left + int(leftTwips / 12000.0 * width) + widthTwips / 30;
        const int y = top + int(topTwips / 9000.0 * height) + heightTwips / 30;
        runToEnd(QStringLiteral("xdotool"),
                 {QStringLiteral("mousemove"), QString::number(x), QString::number(y),
                  QStringLiteral("click"), QStringLiteral("1")});
    };

    // The play button (its middle) speaks the greeting through the audio server.
    click(4560, 8040, 810, 555);
    EXPECT_TRUE(waitUntil([&] { return playsThroughTheServer(program.processId()); }, 10000));

    // The exit button ends the program normally.
    click(10560, 720, 810, 825);
    ASSERT_TRUE(waitUntil([&] { return program.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

} // namespace
