// What a screen reader gets from the real program over the accessibility bus (AT-SPI), walked
// with the library the Orca screen reader uses; and the environment the program gives itself
// before the toolkit starts.

#include "AppTestSupport.h"
#include "app/StartEnvironment.h"
#include "common/WaitFor.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace vd;
using namespace vdtest;

namespace {

TEST(StartEnvironment, PagesArePublishedAndWaylandSessionsGoThroughX) {
    using Settings = std::vector<app::EnvironmentSetting>;
    const app::EnvironmentSetting publish{"QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1"};
    const app::EnvironmentSetting throughX{"QT_QPA_PLATFORM", "xcb"};
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> environment;
        Settings expected;
    };
    const Case cases[] = {
        {"an X session", {{"DISPLAY", ":0"}}, {publish}},
        {"the user chose not to publish pages",
         {{"DISPLAY", ":0"}, {"QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "0"}},
         {}},
        {"a Wayland session with XWayland",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}},
         {publish, throughX}},
        {"a Wayland session told by its type",
         {{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":1"}},
         {publish, throughX}},
        {"a Wayland session without XWayland", {{"WAYLAND_DISPLAY", "wayland-0"}}, {publish}},
        {"the user chose the platform",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "wayland"}},
         {publish}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment environment;
        for (const auto& [name, value] : c.environment)
            environment.insert(QString::fromLatin1(name), QString::fromLatin1(value));
        EXPECT_TRUE(app::startEnvironment(environment) == c.expected);
    }
}

// The real program as a screen reader finds it: accessibility on in the session, its own home
// folder, and its window up.
class AccessibleProgram {
public:
    explicit AccessibleProgram(const QStringList& args) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // As when a screen reader runs in the session: the toolkit publishes to the bus.
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        env.remove(QStringLiteral("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY"));
        env.insert(QStringLiteral("HOME"), home.path());
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(programPath(), QStringList{QStringLiteral("--new-window")} + args);
        if (!process.waitForStarted(10000))
            return;
        window = programWindow();
    }
    ~AccessibleProgram() {
        process.terminate();
        process.waitForFinished(10000);
    }

    // Runs one of the accessibility walkers beside the program; true when it succeeds.
    bool walk(const char* script, const QStringList& args) {
        QProcess walker;
        walker.setProcessChannelMode(QProcess::ForwardedChannels);
        // -B: no compiled modules left in the sources.
        walker.start(QStringLiteral("/usr/bin/python3"),
                     QStringList{QStringLiteral("-B"),
                                 QStringLiteral(VD_TEST_SOURCE_DIR "/") + QLatin1String(script),
                                 QString::number(process.processId())} +
                         args + QStringList{QStringLiteral("60")});
        if (!walker.waitForStarted(10000))
            return false;
        if (!waitUntil([&] { return walker.state() == QProcess::NotRunning; }, 90000))
            return false;
        return walker.exitStatus() == QProcess::NormalExit && walker.exitCode() == 0;
    }

    QTemporaryDir home;
    QProcess process;
    QString window; // the main window's X id, empty when it did not come up
};

// A screen reader reaches the text of the document the pane shows, not only the buttons.
TEST(ScreenReader, TheDocumentsTextReachesTheAccessibilityBus) {
    // A page, and a long text (shown in blocks laid out only near the view), its last words
    // far below the view.
    QByteArray longText;
    for (int n = 1; longText.size() < 400000; ++n)
        longText += "Line " + QByteArray::number(n) + " of the long text says something.\n";
    longText += "Zebras eat marmalade at the end of it.\n";
    const struct {
        const char* name;
        QByteArray content;
        QString wanted;
    } cases[] = {
        {"walked.html",
         "<html><head><title>Walked</title></head><body><h1>A heading</h1>"
         "<p>Zebras eat marmalade on Tuesdays.</p></body></html>",
         QStringLiteral("Zebras eat marmalade on Tuesdays.")},
        {"long.txt", longText, QStringLiteral("Zebras eat marmalade at the end of it.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString document = dir.filePath(QLatin1String(c.name));
        {
            QFile f(document);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        AccessibleProgram program({document});
        ASSERT_FALSE(program.window.isEmpty());
        // The pane shows the document once the window is first active: the window gets the
        // keyboard, as when the user clicks it.
        runToEnd(QStringLiteral("xdotool"),
                 {QStringLiteral("windowfocus"), QStringLiteral("--sync"), program.window}, 10000);
        EXPECT_TRUE(program.walk("atspi_text.py", {c.wanted}));
    }
}

// Arrowing through the folder tree refills the file list beside it; the screen reader reads the
// tree's row, not the list.
TEST(ScreenReader, MovingInTheFolderTreeIsHeardOnTheTree) {
    AccessibleProgram program({});
    {
        QFile f(program.home.filePath(QStringLiteral("alpha-notes.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_FALSE(program.window.isEmpty());
    EXPECT_TRUE(program.walk("atspi_tree_focus.py", {QStringLiteral("alpha-notes.txt")}));
}

// Reading, pausing and stopping (here by the media player interface, as media keys do) are
// announced as they happen, and the play and pause buttons say whether their state holds.
TEST(ScreenReader, ReadingPausingAndStoppingAreAnnounced) {
    AccessibleProgram program({});
    ASSERT_FALSE(program.window.isEmpty());
    EXPECT_TRUE(program.walk("atspi_announcements.py", {}));
}

} // namespace
