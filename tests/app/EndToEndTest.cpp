// The real program as a user starts it: its window appears, the play button makes it play
// through the audio server, and the exit button ends the process cleanly.

#include "AppTestSupport.h"
#include "common/WaitFor.h"

#include <QProcess>
#include <QRegularExpression>

using namespace vd;
using namespace vdtest;

namespace {

// Runs a command to its end while events run; returns its standard output.
QString run(const QString& program, const QStringList& args, int timeoutMs = 20000) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(5000))
        return QString();
    waitUntil([&] { return p.state() == QProcess::NotRunning; }, timeoutMs);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Whether the audio server plays a stream of the given process.
bool playsThroughTheServer(qint64 pid) {
    return !vdtest::serverStreams(pid).empty();
}

TEST(EndToEnd, StartSpeakAndExit) {
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/varedida"));
    ASSERT_TRUE(program.waitForStarted(10000));

    const QString window =
        run(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
             QStringLiteral("--name"), QStringLiteral("^Varedida 3.0$")},
            30000)
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
            .value(0);
    ASSERT_FALSE(window.isEmpty());
    const QString geometry = run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"),
                                                             QStringLiteral("--shell"), window});
    const auto x = QRegularExpression(QStringLiteral("X=(\\d+)")).match(geometry);
    const auto y = QRegularExpression(QStringLiteral("Y=(\\d+)")).match(geometry);
    ASSERT_TRUE(x.hasMatch() && y.hasMatch()) << geometry.toStdString();
    const int left = x.captured(1).toInt();
    const int top = y.captured(1).toInt();
    auto click = [&](int xTwips, int yTwips) {
        run(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QString::number(left + xTwips / 15),
             QString::number(top + yTwips / 15), QStringLiteral("click"), QStringLiteral("1")});
    };

    // The play button (its middle) speaks the greeting through the audio server.
    click(4560 + 405, 8040 + 277);
    EXPECT_TRUE(waitUntil([&] { return playsThroughTheServer(program.processId()); }, 10000));

    // The exit button ends the program normally.
    click(10560 + 405, 720 + 412);
    ASSERT_TRUE(waitUntil([&] { return program.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

} // namespace
