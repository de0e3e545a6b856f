// The main window's commands: open, help, minimise, exit, options, the monitor toggle, and the
// folder the open dialog starts in.

#include "AppTestSupport.h"
#include "app/HelpCommand.h"
#include "app/MonitorWindow.h"
#include "common/DataDir.h"
#include "common/WaitFor.h"
#include "pane/WebBrowserEx.h"
#include "skin/PictureButton.h"
#include "speech/Form2.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <optional>

using namespace vd;
using namespace vdtest;

namespace {

// Sets (or, with no value, removes) environment variables for the life of the object.
class ScopedEnvironment {
public:
    // Each pair names a variable and either the value to give it or nullopt to remove it. The
    // previous state of each name is saved before it changes, so the destructor can put it back.
    explicit ScopedEnvironment(std::vector<std::pair<QByteArray, std::optional<QByteArray>>> set) {
        for (const auto& [name, value] : set) {
            // Records whether the variable existed at all, not only its value. A variable that was
            // set to an empty string comes back as set, and one that was absent is removed again.
            saved_.push_back({name, qEnvironmentVariableIsSet(name.constData())
                                        ? std::optional(qgetenv(name.constData()))
                                        : std::nullopt});
            if (value)
                qputenv(name.constData(), *value);
            else
                qunsetenv(name.constData());
        }
    }
    // Puts every saved variable back in the order it was saved, setting the ones that existed and
    // removing the ones that did not.
    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved_) {
            if (value)
                qputenv(name.constData(), *value);
            else
                qunsetenv(name.constData());
        }
    }

private:
    // One entry per variable that was changed: its name and its previous value, or nullopt when it
    // was not set.
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> saved_;
};

// Sets XDG_CONFIG_HOME for the life of the object.
class ConfigHome : ScopedEnvironment {
public:
    // The program reads varedida/speech.ini under this folder, so a test can plant or remove user
    // settings there.
    explicit ConfigHome(const QString& dir)
        : ScopedEnvironment({{"XDG_CONFIG_HOME", dir.toUtf8()}}) {}
};

// Creates any missing parent folders first. On an open failure, ASSERT_TRUE ends only this helper,
// and the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(Commands, ButtonsHaveTheirTooltipsAndPlaces) {
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    struct Button {
        const char* name;
        const char* tip;
        int left, top; // twips
    };
    // Each place is the design position in twips. For example, in a window 1200 pixels wide,
    // designPlace maps left 840 to 1200 × 15 × 840 / 12000 / 15 = 84 pixels.
    const Button buttons[] = {
        {"openbtn", "open a text file", 840, 720},
        {"option1", "options", 2520, 720},
        {"btn3", "play the selection", 4080, 840},
        {"btn2", "play the whole material", 5760, 960},
        {"resetbtn", "reset", 7560, 840},
        {"yo", "help", 9120, 720},
        {"btn1", "exit", 10560, 720},
        {"min", "minimize the window", 11280, 1080},
        {"yin", "hide/show the monitor", 120, 1200},
        {"speakbtn", "play", 4560, 8040},
        {"pausebtn", "pause", 5640, 8040},
        {"stopbtn", "stop", 6720, 8040},
        {"man", "the man's voice", 0, 8040},
        {"woman", "the woman's voice", 11520, 8040},
    };
    for (const Button& b : buttons) {
        skin::PictureButton* button = app.form->button(QString::fromLatin1(b.name));
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_EQ(button->toolTip(), QString::fromLatin1(b.tip)) << b.name;
        // Positions are compared after scaling to the window's current size, so the check holds
        // for any size the maximised window gets.
        EXPECT_EQ(button->pos(), designPlace(*app.form, b.left, b.top)) << b.name;
        // The skin's own pointing hand, its fingertip at (12, 1).
        EXPECT_EQ(button->cursor().shape(), Qt::BitmapCursor) << b.name;
        EXPECT_EQ(button->cursor().hotSpot(), QPoint(12, 1)) << b.name;
        EXPECT_EQ(button->cursor().pixmap().size(), QSize(32, 32)) << b.name;
    }
}

// The config folder is private to this test, so no real user setting can change what the shipped
// settings yield.
TEST(Commands, GetDirectoryReadsTheSpeechSettings) {
    QTemporaryDir config;
    ConfigHome home(config.path());
    StartedApp app;
    ASSERT_TRUE(app.loaded);

    // The shipped settings name the data folder, which holds the sample documents.
    const QString shipped = app.form->GetDirectory();
    EXPECT_EQ(shipped, vd::dataDir() + QStringLiteral("samples/common"));
    EXPECT_TRUE(QFileInfo::exists(shipped + QStringLiteral("/welcome.txt")));

    // A user's setting overrides it; the stored path ends with a separator.
    writeFile(config.filePath(QStringLiteral("varedida/speech.ini")),
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech]\nSDKPath=/opt/speech sdk/\n");
    // SDKPath ends with a separator, and the result has no doubled slash before samples.
    EXPECT_EQ(app.form->GetDirectory(), QStringLiteral("/opt/speech sdk/samples/common"));

    // Without any setting: the empty string.
    QTemporaryDir emptyData;
    // Both sources are emptied: the data folder now points at an empty directory and the user file
    // is gone. Afterwards the data folder is reset for the tests that follow.
    vd::setDataDirForTesting(emptyData.path());
    QFile::remove(config.filePath(QStringLiteral("varedida/speech.ini")));
    EXPECT_EQ(app.form->GetDirectory(), QString());
    vd::setDataDirForTesting(QString());
}

// Runs `inspect` on the open dialog while it is shown, then lets `finish` end it.
void whileOpenDialogShown(app::Form1& form, const std::function<void(QFileDialog*)>& act) {
    // Lets the caller confirm that the timer actually ran before openbtn_Click returned. It is set
    // even when the dialog never became visible within five seconds.
    bool ran = false;
    // A zero timeout fires only once an event loop runs. This happens while openbtn_Click waits on
    // the dialog, so the lambda sees the dialog open.
    QTimer::singleShot(0, &form, [&] {
        if (waitUntil([&] { return form.ComDlg()->isVisible(); }, 5000))
            act(form.ComDlg());
        ran = true;
        // Whatever the checks found, the dialog must not stay open.
        if (form.ComDlg()->isVisible())
            form.ComDlg()->reject();
    });
    // Returns only after the dialog is closed, either by `act` or by the reject just above.
    form.openbtn_Click();
    EXPECT_TRUE(ran);
}

TEST(Commands, OpenDialogSettingsAndCancel) {
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    QSignalSpy navigations(app.form->WB(), &pane::WebBrowserEx::NewDocumentStart);
    whileOpenDialogShown(*app.form, [&](QFileDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Open a Text File"));
        EXPECT_EQ(d->fileMode(), QFileDialog::ExistingFile);
        const QStringList filters = d->nameFilters();
        // The six in their order (Word as DOCX), then the kinds the pane renders itself.
        const QStringList expected = {
            QStringLiteral("All Files (*)"),
            QStringLiteral("Text, XML Files (*.txt *.txt* *.xml *.xml*)"),
            QStringLiteral("HTML File (*.htm *.htm*)"),
            QStringLiteral("All Word Document (*.docx)"),
            QStringLiteral("All Powerpoint Document, cannot be shown (*.ppt *.ppt*)"),
            QStringLiteral("PDF File (*.pdf *.pdf*)"),
            QStringLiteral("E-book (*.epub)"),
            QStringLiteral("Markdown (*.md *.markdown)"),
            QStringLiteral("RTF Document (*.rtf *.rtf*)"),
        };
        ASSERT_EQ(filters, expected);
        // The text and XML filter, the second in the list, is preselected.
        EXPECT_EQ(d->selectedNameFilter(), filters[1]);
        // Canonical paths make the comparison ignore symbolic links and trailing separators.
        EXPECT_EQ(QDir(d->directory()).canonicalPath(),
                  QDir(app.form->GetDirectory()).canonicalPath());
        d->reject();
    });
    // Cancelling shows no message and starts no navigation in the pane.
    EXPECT_TRUE(app.messages.boxes.empty());
    EXPECT_EQ(navigations.count(), 0);
}

TEST(Commands, AllFilesShowsFilesWithoutExtensionAndTheChosenFileOpens) {
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("README")), "No extension here.\n");
    writeFile(dir.filePath(QStringLiteral("page.htm")), "<p>htm</p>");
    QTemporaryDir config;
    ConfigHome home(config.path());
    // SDKPath points at the temporary folder, so GetDirectory yields its samples/common subfolder,
    // where the dialog opens.
    writeFile(config.filePath(QStringLiteral("varedida/speech.ini")),
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech]\nSDKPath=" + dir.path().toUtf8() +
                  "/\n");
    QDir().mkpath(dir.filePath(QStringLiteral("samples/common")));
    writeFile(dir.filePath(QStringLiteral("samples/common/README")), "Read me aloud.\n");
    writeFile(dir.filePath(QStringLiteral("samples/common/notes.txt")), "Notes to read.\n");

    StartedApp app;
    ASSERT_TRUE(app.loaded);
    whileOpenDialogShown(*app.form, [&](QFileDialog* d) {
        // Only "All Files (*)" matches a name without an extension, such as README. The text
        // filter preselected by default would hide it.
        d->selectNameFilter(d->nameFilters()[0]);
        auto* view = d->findChild<QListView*>(QStringLiteral("listView"));
        ASSERT_NE(view, nullptr);
        auto listed = [&] {
            QStringList names;
            const QModelIndex root = view->rootIndex();
            for (int r = 0; r < view->model()->rowCount(root); ++r)
                names << view->model()->index(r, 0, root).data().toString();
            return names;
        };
        // The dialog's file list fills asynchronously, so the test waits for README to appear
        // before going on.
        ASSERT_TRUE(waitUntil([&] { return listed().contains(QStringLiteral("README")); }, 5000))
            << listed().join(QLatin1Char(',')).toStdString() << " in "
            << d->directory().path().toStdString();
        auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        QTest::keyClicks(name, QStringLiteral("notes.txt")); // typed by the user
        auto* buttons = d->findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        QPushButton* open = buttons->button(QDialogButtonBox::Open);
        // The Open button becomes enabled only after the typed name is taken in, which may happen
        // after keyClicks returns.
        ASSERT_TRUE(waitUntil([&] { return open->isEnabled(); }, 5000));
        open->click(); // as the user does
    });
    const QString expected =
        QUrl::fromLocalFile(dir.filePath(QStringLiteral("samples/common/notes.txt"))).toString();
    // Opening goes through the pane's navigation, which may finish later, so the test waits for
    // the location to become the file's URL.
    EXPECT_TRUE(waitUntil([&] { return app.form->WB()->LocationURL() == expected; }, 20000))
        << app.form->WB()->LocationURL().toStdString();
    EXPECT_TRUE(app.messages.boxes.empty());
}

// Records what the desktop is asked to open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // It must be a slot because QDesktopServices::setUrlHandler calls it by its name, "open".
    void open(const QUrl& url) { urls << url; }
};

// The desktop's viewers as xdg-mime finds them without a desktop environment of its own: in a
// private configuration and data folder, registered by a mimeapps.list and a desktop entry.
class DesktopViewers {
public:
    // dir_ is declared before environment_, so the folder exists when its paths are taken. It is
    // also removed only after the variables are restored.
    DesktopViewers()
        : environment_({{"XDG_CONFIG_HOME", dir_.filePath(QStringLiteral("config")).toUtf8()},
                        {"XDG_DATA_HOME", dir_.filePath(QStringLiteral("data")).toUtf8()},
                        {"XDG_DATA_DIRS", dir_.filePath(QStringLiteral("system")).toUtf8()},
                        {"XDG_CURRENT_DESKTOP", std::nullopt},
                        {"DESKTOP_SESSION", std::nullopt}}) {}

    // Rewrites mimeapps.list with this single default, replacing any earlier one. The desktop
    // entry's command is `true`, which exits at once.
    void registerViewer(const QString& mimeType, const QString& desktopEntry) {
        writeFile(dir_.filePath(QStringLiteral("config/mimeapps.list")),
                  ("[Default Applications]\n" + mimeType + "=" + desktopEntry + "\n").toUtf8());
        writeFile(dir_.filePath(QStringLiteral("data/applications/") + desktopEntry),
                  ("[Desktop Entry]\nType=Application\nName=Viewer\nExec=true %u\nMimeType=" +
                   mimeType + ";\n")
                      .toUtf8());
    }

private:
    QTemporaryDir dir_;
    ScopedEnvironment environment_;
};

// The manual of the data folder (never one planted in the current directory) goes to the
// viewer the desktop registers for it; with none, or when that viewer is this program itself
// (which would only start again), the program shows it in a window of its own.
TEST(Commands, HelpShowsTheManualByTheDesktopsViewerOrInAWindowOfItsOwn) {
    // The manual that must be shown is the one in the data folder.
    const QUrl manual = QUrl::fromLocalFile(vd::dataDir() + QStringLiteral("Varedida Help.html"));
    ASSERT_TRUE(QFileInfo::exists(manual.toLocalFile()));
    QTemporaryDir cwd;
    writeFile(cwd.filePath(QStringLiteral("Varedida Help.html")), "<p>planted</p>");
    const QString oldCwd = QDir::currentPath();
    // A same-named file in the current directory shows whether the program looks there instead.
    // The directory is restored after the cases.
    QDir::setCurrent(cwd.path());
    struct Case {
        const char* name;
        const char* viewer; // the desktop entry registered for HTML, or none
        bool byTheDesktop;
    };
    const Case cases[] = {
        {"a viewer registered", "viewer.desktop", true},
        {"no viewer", nullptr, false},
        {"this program registered", "org.varedida.Varedida.desktop", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with fresh variables and an empty viewer folder, so no registration
        // carries over from an earlier case.
        DesktopViewers viewers;
        if (c.viewer)
            viewers.registerViewer(QStringLiteral("text/html"), QString::fromLatin1(c.viewer));
        UrlRecorder recorder;
        // File URLs that the program asks the desktop to open reach the recorder instead of a real
        // viewer.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
        {
            // The braces destroy the app before the URL handler is removed, so nothing reaches an
            // unset handler.
            StartedApp app;
            ASSERT_TRUE(app.loaded);
            QSignalSpy shown(app.form->help(), &app::HelpCommand::shown);
            app.form->button(QStringLiteral("yo"))->click();
            ASSERT_TRUE(waitUntil([&] { return shown.count() == 1; }, 10000));
            // The signal's argument is true when the desktop was asked to open the manual and
            // false when the program's own window shows it.
            EXPECT_EQ(shown[0][0].toBool(), c.byTheDesktop);
            if (c.byTheDesktop) {
                ASSERT_EQ(recorder.urls.size(), 1);
                EXPECT_EQ(recorder.urls[0], manual);
                EXPECT_EQ(app.form->help()->window(), nullptr);
            } else {
                EXPECT_TRUE(recorder.urls.empty());
                QWebEngineView* window = app.form->help()->window();
                ASSERT_NE(window, nullptr);
                EXPECT_TRUE(window->isVisible());
                // The page loads asynchronously, so the test waits until both the URL and the page
                // title match.
                EXPECT_TRUE(waitUntil(
                    [&] {
                        return window->url() == manual &&
                               window->title() == QLatin1String("Varedida Help");
                    },
                    20000))
                    << window->url().toString().toStdString() << " "
                    << window->title().toStdString();
            }
            EXPECT_TRUE(app.messages.boxes.empty());
        }
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    }
    QDir::setCurrent(oldCwd);
}

TEST(Commands, MonitorToggleHidesThenShows) {
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    ASSERT_TRUE(app.form->Form3()->isVisible());
    app.form->button(QStringLiteral("yin"))->click();
    EXPECT_FALSE(app.form->Form3()->isVisible());
    // MonitorShown follows the toggle: 0 when the monitor is hidden and 1 when it is shown.
    EXPECT_EQ(app.form->MonitorShown(), 0);
    app.form->button(QStringLiteral("yin"))->click();
    EXPECT_TRUE(app.form->Form3()->isVisible());
    EXPECT_EQ(app.form->MonitorShown(), 1);
    EXPECT_TRUE(app.form->Form3()->windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST(Commands, MinimiseThenDoubleClickOnTheMonitorRestoresMaximised) {
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    app.form->button(QStringLiteral("min"))->click();
    ASSERT_TRUE(waitUntil([&] { return app.form->isMinimized(); }, 5000));
    // The signal is emitted directly, standing in for a double click on the monitor.
    app.form->Form3()->doubleClicked();
    ASSERT_TRUE(waitUntil([&] { return !app.form->isMinimized(); }, 5000));
    EXPECT_TRUE(app.form->windowState() & Qt::WindowMaximized);
}

TEST(Commands, OptionsShowsTheDialogAndAfterCancelAFreshOne) {
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    app.form->button(QStringLiteral("option1"))->click();
    QPointer<vd::speech::Form2> first = app.form->Form2();
    ASSERT_TRUE(first->isVisible());
    first->chkSpFlagNLPSpeakPunc->click();
    first->cancel->click();
    // Cancel destroys the dialog, and the QPointer turns null once it is gone.
    ASSERT_TRUE(waitUntil([&] { return first.isNull(); }, 5000));
    app.form->button(QStringLiteral("option1"))->click();
    EXPECT_TRUE(app.form->Form2()->isVisible());
    // The punctuation box clicked on the cancelled dialog is unchecked in the new one, and the
    // playback flags stay 11.
    EXPECT_FALSE(app.form->Form2()->chkSpFlagNLPSpeakPunc->isChecked());
    EXPECT_EQ(app.form->playback()->SpeakFlags(), 11);
}

TEST(Commands, ExitRunsTheUnloadSequence) {
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    // The pane's keyboard listener is set up after loading. Waiting for it lets the test check
    // that exit removes it.
    ASSERT_TRUE(waitUntil([&] { return app.form->WB()->keyboardListener() != nullptr; }, 10000));
    QSignalSpy ended(app.form.get(), &app::Form1::ended);
    QPointer<QWidget> monitor = app.form->Form3();
    app.form->button(QStringLiteral("btn1"))->click();
    // ended is emitted once, before click returns.
    EXPECT_EQ(ended.count(), 1);
    EXPECT_FALSE(app.form->isVisible());
    EXPECT_EQ(app.form->Voice(), nullptr);
    EXPECT_FALSE(app.form->WB()->KeyboardEventEnabled());
    EXPECT_EQ(app.form->WB()->keyboardListener(), nullptr);
    // The monitor window is deleted later, so the test waits for the QPointer to clear.
    EXPECT_TRUE(waitUntil([&] { return monitor.isNull(); }, 5000));
}

} // namespace

#include "CommandsTest.moc"
