// One program per session: a later launch of the real program hands its document to the window
// running here over the session bus and ends; one started with --new-window, or without a
// session bus, starts a program of its own.

#include "app/SingleInstance.h"
#include "AppTestSupport.h"
#include "common/WaitFor.h"
#include "pane/WebBrowserEx.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QWebEnginePage>

using namespace vd;
using namespace vdtest;

namespace {

QString writeDocument(const QTemporaryDir& dir, const QString& name) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<html><head><title>Handed</title></head><body>Handed over.</body></html>");
    return path;
}

TEST(SingleInstance, TheHandedDocumentIsAnAbsolutePathOrTheURLGiven) {
    struct Case {
        const char* argument;
        const char* workingDirectory;
        const char* expected;
    };
    const Case cases[] = {
        {"doc.html", "/home/user", "/home/user/doc.html"},
        {"../other/doc.html", "/home/user/docs", "/home/user/other/doc.html"},
        {"./doc.html", "/tmp", "/tmp/doc.html"},
        {"/abs/doc.html", "/home/user", "/abs/doc.html"},
        {"file:///abs/doc%20one.html", "/home/user", "file:///abs/doc%20one.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ(app::handedDocument(QString::fromUtf8(c.argument),
                                      QString::fromUtf8(c.workingDirectory)),
                  QString::fromUtf8(c.expected));
    }
}

// The later launch ends at once with success; the running window shows its document and comes
// back from the task bar.
TEST(SingleInstance, ALaterLaunchHandsItsDocumentToTheRunningWindow) {
    QTemporaryDir dir;
    const QString relative = writeDocument(dir, QStringLiteral("relative.html"));
    const QString byUrl = writeDocument(dir, QStringLiteral("by url.html"));
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    pane::WebBrowserEx* pane = app.form->WB();
    struct Case {
        const char* name;
        QStringList args;
        QString shown; // empty: the pane keeps what it shows
    };
    const Case cases[] = {
        {"a path relative to the launch's folder",
         {QStringLiteral("relative.html")},
         QUrl::fromLocalFile(relative).toString()},
        {"a file URL",
         {QUrl::fromLocalFile(byUrl).toString()},
         QUrl::fromLocalFile(byUrl).toString()},
        {"no document", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(waitUntil([&] { return !pane->documentLoading(); }, 20000));
        const QString before = pane->LocationURL();
        app.form->min_Click();
        QProcess later;
        later.setWorkingDirectory(dir.path());
        later.setProcessChannelMode(QProcess::ForwardedChannels);
        later.start(programPath(), c.args);
        ASSERT_TRUE(later.waitForStarted(10000));
        ASSERT_TRUE(waitUntil([&] { return later.state() == QProcess::NotRunning; }, 30000));
        EXPECT_EQ(later.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(later.exitCode(), 0);
        EXPECT_FALSE(app.form->windowState() & Qt::WindowMinimized);
        EXPECT_TRUE(app.form->isVisible());
        const QString expected = c.shown.isEmpty() ? before : c.shown;
        EXPECT_TRUE(waitUntil([&] { return pane->LocationURL() == expected; }, 20000))
            << pane->LocationURL().toStdString();
    }
    EXPECT_TRUE(app.messages.boxes.empty());
}

// A launch that does not hand over runs a whole program beside the window here, which does not
// get its document.
TEST(SingleInstance, ALaunchThatDoesNotHandOverStartsAProgramOfItsOwn) {
    QTemporaryDir dir;
    const QString document = writeDocument(dir, QStringLiteral("own.html"));
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    QStringList started;
    QObject::connect(
        app.form->WB(), &pane::WebBrowserEx::NewDocumentStart,
        [&](QWebEnginePage*, const QString& url, bool, const QString&, bool&) { started << url; });
    struct Case {
        const char* name;
        QStringList args;
        QString busAddress; // empty: this session's bus
    };
    const Case cases[] = {
        {"--new-window", {QStringLiteral("--new-window"), document}, {}},
        {"no session bus", {document}, QStringLiteral("unix:path=") + dir.filePath("no-bus")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess own;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("varedida.app.debug=true"));
        if (!c.busAddress.isEmpty())
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), c.busAddress);
        own.setProcessEnvironment(env);
        QString log;
        QObject::connect(&own, &QProcess::readyReadStandardError,
                         [&] { log += QString::fromLocal8Bit(own.readAllStandardError()); });
        own.start(programPath(), c.args);
        ASSERT_TRUE(own.waitForStarted(10000));
        // Its own window loads: the launch did not end after handing over.
        EXPECT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("load: done")); }, 60000))
            << log.toStdString();
        EXPECT_EQ(own.state(), QProcess::Running);
        own.terminate();
        EXPECT_TRUE(own.waitForFinished(10000));
    }
    EXPECT_FALSE(started.contains(QUrl::fromLocalFile(document).toString()));
}

} // namespace
