/*
 * Hosts a WebBrowserEx in a window of its own on the real engine, with its navigation signals
 * connected so that each event raised is appended to raised_ in order; tests wait on that record,
 * write pages into a temporary directory, run scripts in the page and read the address box. SetUp
 * reads the stored properties, connects the recorders before the window is shown, waits until the
 * home page's NewDocumentComplete and then clears the record, so each test starts with an empty
 * record on a loaded page.
 */
#pragma once

// The document pane in a window of its own, on the real browser engine, with the events it
// raises recorded: the fixture of the pane's tests.

#include "PaneTestSupport.h"
#include "common/PropertyStore.h"
#include "common/WaitFor.h"
#include "pane/WebBrowserEx.h"

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariant>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace vdtest {

using vd::pane::WebBrowserEx;

// The default wait for a whole document load, in milliseconds.
constexpr int kLoadTimeoutMs = 20000;

// frame is filled in only for NewDocumentStart and NewDocumentComplete; for the other events it
// stays false.
struct Raised {
    QString event;
    QString url;
    bool frame = false;
};

class PaneTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        window_ = std::make_unique<QWidget>();
        window_->resize(900, 700);
        // The layout is parented to the window and the pane becomes the window's child once it is
        // added, so window_.reset() in TearDown also deletes the pane.
        auto* layout = new QVBoxLayout(window_.get());
        pane_ = new WebBrowserEx;
        layout->addWidget(pane_);
        // The main window's stored layout.
        vd::PropertyStore store;
        store.write(QStringLiteral("PopupWindowAllowed"), false, true);
        pane_->ReadProperties(store, true);
        // This has to come before showActive, because the activation starts the home navigation,
        // and completions raised before connecting would never be recorded.
        record();
        ASSERT_TRUE(showActive(window_.get()));
        // The first activation sends the pane home.
        ASSERT_TRUE(waitNewDocument(WebBrowserEx::homePageUrl().toString()));
        // Removes the home page's events so counts in the tests see only their own navigations.
        raised_.clear();
    }

    void TearDown() override { window_.reset(); }

    void record() {
        // Counts each time the signal is raised and answers with cancelGoHome_, so a test can
        // block going home by setting it before the pane tries to.
        QObject::connect(pane_, &WebBrowserEx::IntializeBeforeGoHome, [this](bool& cancel) {
            ++goHomeRaised_;
            cancel = cancelGoHome_;
        });
        QObject::connect(
            pane_, &WebBrowserEx::NewDocumentStart,
            [this](QWebEnginePage*, const QString& url, bool frame, const QString&, bool& cancel) {
                raised_.push_back({QStringLiteral("NewDocumentStart"), url, frame});
                // A one-shot: the flag is cleared before cancelling, so only the next
                // NewDocumentStart is cancelled and later ones go through.
                if (cancelNextStart_) {
                    cancelNextStart_ = false;
                    cancel = true;
                }
            });
        QObject::connect(pane_, &WebBrowserEx::BeforeNavigate2,
                         [this](QWebEnginePage*, const QString& url, QVariant&, QVariant&,
                                QVariant&, QVariant&, bool&) {
                             raised_.push_back({QStringLiteral("BeforeNavigate2"), url});
                         });
        QObject::connect(pane_, &WebBrowserEx::DocumentComplete,
                         [this](QWebEnginePage*, const QString& url) {
                             raised_.push_back({QStringLiteral("DocumentComplete"), url});
                         });
        QObject::connect(pane_, &WebBrowserEx::NewDocumentComplete,
                         [this](QWebEnginePage*, const QString& url, bool frame, const QString&) {
                             raised_.push_back({QStringLiteral("NewDocumentComplete"), url, frame});
                         });
    }

    // An empty url counts the event for any URL.
    int count(const QString& event, const QString& url = {}) const {
        int n = 0;
        for (const Raised& r : raised_)
            if (r.event == event && (url.isEmpty() || r.url == url))
                ++n;
        return n;
    }

    // Because raised_ is cleared only in SetUp, an earlier completion of the same URL within the
    // test already satisfies this wait.
    bool waitNewDocument(const QString& url, int timeoutMs = kLoadTimeoutMs) {
        return vd::waitUntil([&] { return count(QStringLiteral("NewDocumentComplete"), url) > 0; },
                             timeoutMs);
    }

    QString writeFile(const QString& name, const QByteArray& content) {
        const QString path = dir_.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return path;
    }

    // Tests pass this to waitNewDocument, which compares the URL exactly with the one the pane
    // raises.
    static QString fileUrl(const QString& path) { return QUrl::fromLocalFile(path).toString(); }

    // Runs `script` in the pane's own script world of the page shown and returns its answer.
    QVariant ask(const QString& script) {
        // The result lives in shared pointers because the callback may still run after a timed-out
        // wait has returned.
        auto answer = std::make_shared<QVariant>();
        auto done = std::make_shared<bool>(false);
        pane_->Document()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                                         [answer, done](const QVariant& v) {
                                             *answer = v;
                                             *done = true;
                                         });
        EXPECT_TRUE(vd::waitUntil([&] { return *done; }, 5000)) << script.toStdString();
        return *answer;
    }

    // How often find in the page finds `text` (it looks into every frame).
    int matchesInPage(const QString& text) {
        // -1 means "no answer yet", because 0 is a real count of matches.
        auto matches = std::make_shared<int>(-1);
        pane_->Document()->findText(text, {}, [matches](const QWebEngineFindTextResult& r) {
            *matches = r.numberOfMatches();
        });
        EXPECT_TRUE(vd::waitUntil([&] { return *matches >= 0; }, 20000)) << text.toStdString();
        return *matches;
    }

    QStringList addressList() const {
        QStringList items;
        for (int i = 0; i < pane_->AddressBox()->count(); ++i)
            items << pane_->AddressBox()->itemText(i);
        return items;
    }

    // Declared before window_, so the directory and its files are removed only after the window.
    QTemporaryDir dir_;
    std::unique_ptr<QWidget> window_;
    // Owned by the window through the layout; it is not valid after TearDown.
    WebBrowserEx* pane_ = nullptr;
    std::vector<Raised> raised_;
    int goHomeRaised_ = 0;
    bool cancelGoHome_ = false;
    // Set by a test to cancel the next NewDocumentStart; the recorder clears it again after using
    // it.
    bool cancelNextStart_ = false;
};

} // namespace vdtest
