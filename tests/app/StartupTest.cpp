// Start-up and shutdown of the main window.

#include "AppTestSupport.h"
#include "app/MainTextBox.h"
#include "app/MonitorWindow.h"
#include "browser/FileBrowser.h"
#include "browser/FileListWidget.h"
#include "browser/FolderTreeWidget.h"
#include "browser/WindowSubclassing.h"
#include "common/WaitFor.h"
#include "pane/WebBrowserEx.h"
#include "skin/PictureButton.h"
#include "speech/Form2.h"

#include <QApplication>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidgetItem>
#include <QUrl>
#include <QWebEnginePage>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

using namespace vd;
using namespace vdtest;

namespace {

TEST(Startup, BuildsTheWindowsAndTheIdleState) {
    QGuiApplication::clipboard()->setText(QStringLiteral("clipboard at start"));
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    app::Form1& form = *app.form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Varedida 3.0"));
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(form.MainTxtBox()->text(), QStringLiteral("Welcome to Varedida\r\n"));
    EXPECT_FALSE(form.MainTxtBox()->isVisible());
    EXPECT_EQ(form.ClipboardBaseline(), QStringLiteral("clipboard at start"));
    EXPECT_EQ(form.MonitorShown(), 1);
    EXPECT_EQ(form.playback()->PauseToggle(), 0);
    EXPECT_EQ(form.playback()->SpeakFlags(), 11);
    EXPECT_FALSE(form.playback()->Speaking());
    EXPECT_FALSE(form.playback()->Paused());

    // The window fills the screen's available area; the speak, pause and stop buttons sit on
    // their spots of the stretched background, with their own sizes.
    EXPECT_EQ(form.geometry(), form.screen()->availableGeometry());
    struct Place {
        const char* name;
        int left, top; // twips, in the design window
    };
    for (const Place& p : {Place{"speakbtn", 4560, 8040}, Place{"pausebtn", 5640, 8040},
                           Place{"stopbtn", 6720, 8040}}) {
        auto* b = form.button(QString::fromLatin1(p.name));
        ASSERT_NE(b, nullptr) << p.name;
        EXPECT_EQ(b->geometry(), QRect(designPlace(form, p.left, p.top), QSize(54, 37))) << p.name;
    }
    EXPECT_TRUE(form.button(QStringLiteral("speakbtn"))->isEnabled());
    EXPECT_FALSE(form.button(QStringLiteral("pausebtn"))->isEnabled());
    EXPECT_FALSE(form.button(QStringLiteral("stopbtn"))->isEnabled());

    // The folder tree: the Desktop, selected and expanded, with Home and the file system.
    browser::FolderTreeWidget* tree = form.TreeView1();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* desktop = tree->topLevelItem(0);
    EXPECT_EQ(desktop->text(0), QStringLiteral("Desktop"));
    EXPECT_EQ(tree->currentItem(), desktop);
    EXPECT_TRUE(desktop->isExpanded());
    QStringList children;
    for (int i = 0; i < desktop->childCount(); ++i)
        children << desktop->child(i)->text(0);
    EXPECT_TRUE(children.contains(QStringLiteral("Home")));
    EXPECT_TRUE(children.contains(QStringLiteral("File System")));
    EXPECT_FALSE(desktop->icon(0).isNull());
    EXPECT_TRUE(browser::HookedWindows().contains(QString::number(quintptr(tree))));
    // The file list beside it shows the Desktop's contents, sorted ascending by name.
    browser::FileListWidget* list = form.ListView1();
    QStringList listed;
    for (int i = 0; i < list->itemCount(); ++i)
        listed << list->itemAt(i)->text(0);
    EXPECT_TRUE(listed.contains(QStringLiteral("Home")));
    EXPECT_TRUE(listed.contains(QStringLiteral("File System")));
    EXPECT_EQ(list->SortKey, 0);
    EXPECT_EQ(list->SortOrder, 0);
    EXPECT_FALSE(list->headerItem()->icon(0).isNull());
    EXPECT_TRUE(browser::HookedWindows().contains(QString::number(quintptr(list))));

    // The monitor is shown, topmost, idle; the splash is gone; the options dialog exists hidden.
    ASSERT_TRUE(form.hasForm3());
    EXPECT_TRUE(form.Form3()->isVisible());
    EXPECT_TRUE(form.Form3()->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(form.Form3()->isActivePicture());
    EXPECT_TRUE(form.hasForm2());
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->objectName() == QStringLiteral("start") && w->isVisible());
}

// "varedida FILE": the file is shown at start in place of the home page; a file that does not
// exist is reported and the pane goes home.
TEST(Startup, AFileGivenAtStartIsShownInPlaceOfTheHomePage) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("given at start.html"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html><head><title>Given</title></head><body>Given at start.</body></html>");
    }
    const QString home = pane::WebBrowserEx::homePageUrl().toString();
    {
        StartedApp app({}, path);
        ASSERT_TRUE(app.loaded);
        pane::WebBrowserEx* pane = app.form->WB();
        QStringList started;
        QObject::connect(pane, &pane::WebBrowserEx::NewDocumentStart,
                         [&](QWebEnginePage*, const QString& url, bool, const QString&, bool&) {
                             started << url;
                         });
        ASSERT_TRUE(waitUntil(
            [&] { return pane->LocationURL() == QUrl::fromLocalFile(path).toString(); }, 20000));
        EXPECT_TRUE(
            waitUntil([&] { return pane->LocationTitle() == QStringLiteral("Given"); }, 10000));
        EXPECT_FALSE(started.contains(home));
        EXPECT_TRUE(app.messages.boxes.empty());
    }
    {
        StartedApp app({}, dir.filePath(QStringLiteral("missing.html")));
        ASSERT_TRUE(app.loaded);
        ASSERT_TRUE(waitUntil([&] { return !app.messages.boxes.empty(); }, 10000));
        EXPECT_EQ(app.messages.boxes[0].title, QStringLiteral("kk Error"));
        EXPECT_TRUE(app.messages.boxes[0].text.contains(QStringLiteral("does not exist")));
        EXPECT_TRUE(waitUntil([&] { return app.form->WB()->LocationURL() == home; }, 20000));
    }
    // A pipe exists, but is no document: the message says what it is.
    const QString pipe = dir.filePath(QStringLiteral("pipe.txt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    {
        StartedApp app({}, pipe);
        ASSERT_TRUE(app.loaded);
        ASSERT_TRUE(waitUntil([&] { return !app.messages.boxes.empty(); }, 10000));
        const QString text = app.messages.boxes[0].text;
        EXPECT_FALSE(text.contains(QStringLiteral("does not exist"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("not a document"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("inode/fifo"))) << text.toStdString();
        // Nobody holds the pipe open, nor waits to (which would hold the exit for good): a
        // writer that does not wait finds no reader.
        const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        EXPECT_EQ(fd, -1);
        EXPECT_EQ(error, ENXIO);
    }
}

TEST(Startup, EmptyClipboardGivesEmptyBaseline) {
    QGuiApplication::clipboard()->clear();
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    EXPECT_EQ(app.form->ClipboardBaseline(), QString());
}

TEST(Startup, NoVoiceInstalledEndsWithTheInitialisationError) {
    MessageRecorder messages;
    vd::speech::platform::VoiceOptions noEngines;
    noEngines.espeak = false;
    noEngines.flite = false;
    // speech-dispatcher's voices come when its daemon has answered, sooner or later than the
    // load's look at the voices: none of its either.
    noEngines.speechDispatcher = false;
    app::Form1 form(
        [noEngines] { return std::make_unique<vd::speech::platform::SpVoice>(noEngines); });
    EXPECT_FALSE(form.load());
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].title, QStringLiteral("DUVOve"));
    EXPECT_TRUE(
        messages.boxes[0].text.startsWith(QStringLiteral("Error in initialization: \r\n\r\n")));
    EXPECT_TRUE(messages.boxes[0].text.endsWith(QStringLiteral("\r\n\r\nShutting down.")));
    const QString description = messages.boxes[0].text.mid(29).chopped(18);
    EXPECT_FALSE(description.trimmed().isEmpty());
    EXPECT_EQ(form.Voice(), nullptr);
    EXPECT_FALSE(form.isLoaded());
    EXPECT_FALSE(form.isVisible());
}

TEST(Shutdown, ClosingRunsTheUnloadSequence) {
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    QSignalSpy ended(app.form.get(), &app::Form1::ended);
    QPointer<QWidget> monitor = app.form->Form3();
    QPointer<QWidget> options = app.form->Form2();
    browser::FolderTreeWidget* tree = app.form->TreeView1();
    browser::FileListWidget* list = app.form->ListView1();
    app.form->close();
    EXPECT_EQ(ended.count(), 1);
    // The file browser is closed: no node, no node data, the tree no longer subclassed.
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_TRUE(app.form->fileBrowser()->folderTree().FolderNodeTable().isEmpty());
    EXPECT_FALSE(browser::HookedWindows().contains(QString::number(quintptr(tree))));
    EXPECT_EQ(list->itemCount(), 0);
    EXPECT_TRUE(app.form->fileBrowser()->fileList()->FileItemTable().isEmpty());
    EXPECT_FALSE(browser::HookedWindows().contains(QString::number(quintptr(list))));
    EXPECT_FALSE(app.form->isVisible());
    EXPECT_EQ(app.form->Voice(), nullptr);
    // The monitor and the options dialog are destroyed.
    ASSERT_TRUE(vd::waitUntil([&] { return monitor.isNull() && options.isNull(); }, 5000));
}

} // namespace
