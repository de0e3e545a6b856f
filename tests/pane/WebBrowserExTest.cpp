// The document pane on the real browser engine: first activation, stored properties, navigation
// bookkeeping with frames, the address box, copying documents' text, unshowable files, layout.
#include "pane/WebBrowserEx.h"
#include "LocalListeners.h"
#include "TestDocuments.h"
#include "common/PropertyStore.h"
#include "common/Twips.h"
#include "common/WaitFor.h"
#include "pane/APIWin.h"
#include "pane/KeyboardHooks.h"
#include "pane/Keystroke.h"
#include "pane/PaneDocuments.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineView>
#include <gtest/gtest.h>
#include <memory>

using namespace vd::pane;

namespace {

constexpr int kLoadTimeoutMs = 20000;

// The browser engine as root under Xvfb needs these before the application starts (CTest sets
// them too; this covers running the program by hand).
const bool kEngineEnvironment = [] {
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    return true;
}();

struct Raised {
    QString event;
    QString url;
    bool frame = false;
};

// Shows and activates a window. Xvfb has no window manager, which may leave the window
// unfocused; Qt's own activation then stands in for the desktop's.
bool showActive(QWidget* w) {
    w->show();
    if (!QTest::qWaitForWindowExposed(w))
        return false;
    w->activateWindow();
    if (QTest::qWaitForWindowActive(w, 1000))
        return true;
    QApplication::setActiveWindow(w);
    return vd::waitUntil([w] { return w->isActiveWindow(); }, 2000);
}

class PaneTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        window_ = std::make_unique<QWidget>();
        window_->resize(900, 700);
        auto* layout = new QVBoxLayout(window_.get());
        pane_ = new WebBrowserEx;
        layout->addWidget(pane_);
        // The main window's stored layout.
        vd::PropertyStore store;
        store.write(QStringLiteral("PopupWindowAllowed"), false, true);
        pane_->ReadProperties(store, true);
        record();
        ASSERT_TRUE(showActive(window_.get()));
        // The first activation sends the pane home.
        ASSERT_TRUE(waitNewDocument(WebBrowserEx::homePageUrl().toString()));
        raised_.clear();
    }

    void TearDown() override { window_.reset(); }

    void record() {
        QObject::connect(pane_, &WebBrowserEx::IntializeBeforeGoHome, [this](bool& cancel) {
            ++goHomeRaised_;
            cancel = cancelGoHome_;
        });
        QObject::connect(
            pane_, &WebBrowserEx::NewDocumentStart,
            [this](QWebEnginePage*, const QString& url, bool frame, const QString&, bool& cancel) {
                raised_.push_back({QStringLiteral("NewDocumentStart"), url, frame});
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

    int count(const QString& event, const QString& url = {}) const {
        int n = 0;
        for (const Raised& r : raised_)
            if (r.event == event && (url.isEmpty() || r.url == url))
                ++n;
        return n;
    }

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

    static QString fileUrl(const QString& path) { return QUrl::fromLocalFile(path).toString(); }

    QStringList addressList() const {
        QStringList items;
        for (int i = 0; i < pane_->AddressBox()->count(); ++i)
            items << pane_->AddressBox()->itemText(i);
        return items;
    }

    QTemporaryDir dir_;
    std::unique_ptr<QWidget> window_;
    WebBrowserEx* pane_ = nullptr;
    std::vector<Raised> raised_;
    int goHomeRaised_ = 0;
    bool cancelGoHome_ = false;
    bool cancelNextStart_ = false;
};

} // namespace

TEST_F(PaneTest, FirstActivationGoesHomeOnceAndAttachesTheKeyboardListener) {
    EXPECT_EQ(goHomeRaised_, 1);
    EXPECT_TRUE(pane_->activated());
    EXPECT_EQ(pane_->LocationURL(), WebBrowserEx::homePageUrl().toString());
    EXPECT_NE(pane_->keyboardListener(), nullptr);
    EXPECT_EQ(KeyboardHooks::mlngHookCount(), 1);

    // Later activations do nothing.
    QWidget other;
    ASSERT_TRUE(showActive(&other));
    ASSERT_TRUE(showActive(window_.get()));
    EXPECT_EQ(goHomeRaised_, 1);

    // The home page is ours: it welcomes the user and explains reading.
    ASSERT_TRUE(copyPaneText(*pane_, PaneCopy::WholeDocument));
    const QString text = QApplication::clipboard()->text();
    EXPECT_TRUE(text.contains(QStringLiteral("Welcome to Varedida"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Play whole"))) << text.toStdString();

    // Shutdown switches the listener off, which removes the program's keyboard hook.
    pane_->setKeyboardEventEnabled(false);
    EXPECT_EQ(pane_->keyboardListener(), nullptr);
    EXPECT_EQ(KeyboardHooks::mhHook(), nullptr);
}

TEST(PaneActivation, ACancelledGoHomeStaysPut) {
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("page.html"));
    QFile f(page);
    f.open(QIODevice::WriteOnly);
    f.write("<p>sentinel</p>");
    f.close();

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* pane = new WebBrowserEx;
    layout->addWidget(pane);
    pane->ReadProperties(vd::PropertyStore(), true);
    int raised = 0;
    QStringList starts;
    QObject::connect(pane, &WebBrowserEx::IntializeBeforeGoHome, [&](bool& cancel) {
        ++raised;
        cancel = true;
    });
    QObject::connect(
        pane, &WebBrowserEx::NewDocumentStart,
        [&](QWebEnginePage*, const QString& url, bool, const QString&, bool&) { starts << url; });
    QSignalSpy complete(pane, &WebBrowserEx::NewDocumentComplete);
    ASSERT_TRUE(showActive(&window));
    EXPECT_EQ(raised, 1);
    // A navigation of our own, waited for: the home page was never asked for before it.
    pane->Navigate(page);
    ASSERT_TRUE(complete.wait(kLoadTimeoutMs));
    EXPECT_EQ(starts, QStringList{QUrl::fromLocalFile(page).toString()});
    EXPECT_NE(pane->keyboardListener(), nullptr) << "the listener is attached all the same";
}

TEST(PaneProperties, StoreOrderDefaultsAndChanges) {
    struct Case {
        const char* name;
        QVariantMap stored;
        bool popup, home, address, status, keyboard;
    };
    const Case cases[] = {
        {"empty store: all true", {}, true, true, true, true, true},
        {"the main window's layout",
         {{QStringLiteral("PopupWindowAllowed"), false}},
         false,
         true,
         true,
         true,
         true},
        {"keys in other letter case",
         {{QStringLiteral("addressbarvisible"), false},
          {QStringLiteral("KEYBOARDEVENTENABLED"), false}},
         true,
         true,
         false,
         true,
         false},
        {"a value that is not a Boolean is skipped",
         {{QStringLiteral("StatusBarVisible"), QVariantList{1, 2}}},
         true,
         true,
         true,
         true,
         true},
    };
    for (const Case& c : cases) {
        WebBrowserEx pane;
        pane.ReadProperties(vd::PropertyStore::fromVariantMap(c.stored), false);
        EXPECT_EQ(pane.PopupWindowAllowed(), c.popup) << c.name;
        EXPECT_EQ(pane.OpenHomePageAtStart(), c.home) << c.name;
        EXPECT_EQ(pane.AddressBarVisible(), c.address) << c.name;
        EXPECT_EQ(pane.StatusBarVisible(), c.status) << c.name;
        EXPECT_EQ(pane.KeyboardEventEnabled(), c.keyboard) << c.name;
        // Loading does not apply the address bar's visibility; only setting it does.
        EXPECT_FALSE(pane.AddressBox()->isHidden()) << c.name;
    }

    WebBrowserEx pane;
    vd::PropertyStore store;
    pane.WriteProperties(store);
    EXPECT_TRUE(store.keys().isEmpty()) << "values equal to their default are left out";
    pane.setPopupWindowAllowed(false);
    pane.setAddressBarVisible(false);
    EXPECT_EQ(pane.changedProperties(), (QStringList{QStringLiteral("PopupWindowAllowed"),
                                                     QStringLiteral("AddressBarVisible")}));
    EXPECT_TRUE(pane.AddressBox()->isHidden());
    EXPECT_TRUE(pane.GoButton()->isHidden());
    pane.WriteProperties(store);
    EXPECT_EQ(store.read(QStringLiteral("PopupWindowAllowed"), true), QVariant(false));
    EXPECT_EQ(store.read(QStringLiteral("AddressBarVisible"), true), QVariant(false));
    EXPECT_TRUE(pane.changedProperties().isEmpty());
}

TEST(PaneProperties, KeyboardListenerOnlyInRunMode) {
    WebBrowserEx design;
    design.ReadProperties(vd::PropertyStore(), false);
    design.setKeyboardEventEnabled(true);
    EXPECT_EQ(design.keyboardListener(), nullptr);
    EXPECT_EQ(KeyboardHooks::mlngHookCount(), 0);

    WebBrowserEx running;
    running.ReadProperties(vd::PropertyStore(), true);
    running.setKeyboardEventEnabled(true);
    running.setKeyboardEventEnabled(true);
    EXPECT_NE(running.keyboardListener(), nullptr);
    EXPECT_EQ(KeyboardHooks::mcolListeners().size(), 1) << "set twice, one listener";
    EXPECT_EQ(KeyboardHooks::mlngHookCount(), 1);
    running.setKeyboardEventEnabled(false);
    EXPECT_EQ(running.keyboardListener(), nullptr);
    EXPECT_EQ(KeyboardHooks::mhHook(), nullptr);
    EXPECT_FALSE(running.KeyboardEventEnabled());
}

TEST_F(PaneTest, FramesAreNotNewDocuments) {
    writeFile(QStringLiteral("a.html"), "<html><body>Frame A text</body></html>");
    writeFile(QStringLiteral("b.html"),
              "<html><body>Frame B <iframe src='c.html'></iframe></body></html>");
    writeFile(QStringLiteral("c.html"), "<html><body>Inner frame</body></html>");
    const QString top =
        writeFile(QStringLiteral("frames.html"),
                  "<html><head><title>Frames</title></head><frameset cols='50%,50%'>"
                  "<frame src='a.html' name='fa'><frame src='b.html' name='fb'></frameset></html>");
    const QString topUrl = fileUrl(top);
    const QString a = fileUrl(dir_.filePath(QStringLiteral("a.html")));
    const QString b = fileUrl(dir_.filePath(QStringLiteral("b.html")));
    const QString c = fileUrl(dir_.filePath(QStringLiteral("c.html")));

    pane_->Navigate(top);
    ASSERT_TRUE(waitNewDocument(topUrl));
    // Frames may still report their completion after the page's.
    ASSERT_TRUE(vd::waitUntil(
        [&] {
            return count(QStringLiteral("DocumentComplete"), a) &&
                   count(QStringLiteral("DocumentComplete"), b) &&
                   count(QStringLiteral("DocumentComplete"), c);
        },
        kLoadTimeoutMs));

    EXPECT_EQ(count(QStringLiteral("NewDocumentStart")), 1);
    ASSERT_FALSE(raised_.empty());
    EXPECT_EQ(raised_[0].event, QStringLiteral("NewDocumentStart"));
    EXPECT_EQ(raised_[0].url, topUrl);
    EXPECT_FALSE(raised_[0].frame);
    EXPECT_EQ(raised_[1].event, QStringLiteral("BeforeNavigate2"));
    EXPECT_EQ(raised_[1].url, topUrl);
    for (const QString& frame : {a, b, c}) {
        EXPECT_EQ(count(QStringLiteral("BeforeNavigate2"), frame), 1) << frame.toStdString();
        EXPECT_EQ(count(QStringLiteral("NewDocumentStart"), frame), 0);
    }
    EXPECT_EQ(count(QStringLiteral("NewDocumentComplete")), 1);
    EXPECT_EQ(count(QStringLiteral("DocumentComplete"), topUrl), 1);
    EXPECT_EQ(pane_->AddressBox()->currentText(), topUrl);
    EXPECT_EQ(addressList().first(), topUrl) << "the completed document goes on top of the list";
    EXPECT_TRUE(pane_->pendingUrl().isEmpty());
    EXPECT_EQ(pane_->documentUrl(), topUrl);

    // The same address in other letter case is not listed again; a new one goes on top.
    const QString upper = writeFile(QStringLiteral("FRAMES.HTML"), "<p>other case</p>");
    raised_.clear();
    const int listed = int(addressList().size());
    pane_->Navigate(upper);
    ASSERT_TRUE(waitNewDocument(fileUrl(upper)));
    EXPECT_EQ(addressList().size(), listed);
    const QString fresh = writeFile(QStringLiteral("fresh.html"), "<p>fresh</p>");
    pane_->Navigate(fresh);
    ASSERT_TRUE(waitNewDocument(fileUrl(fresh)));
    EXPECT_EQ(addressList().size(), listed + 1);
    EXPECT_EQ(addressList().first(), fileUrl(fresh));
}

TEST_F(PaneTest, ACancelledStartKeepsTheUrlPending) {
    const QString first = writeFile(QStringLiteral("first.html"), "<p>first</p>");
    const QString second = writeFile(QStringLiteral("second.html"), "<p>second</p>");
    const QString third = writeFile(QStringLiteral("third.html"), "<p>third</p>");

    cancelNextStart_ = true;
    pane_->Navigate(first);
    ASSERT_TRUE(vd::waitUntil([&] { return count(QStringLiteral("NewDocumentStart")) > 0; },
                              kLoadTimeoutMs));
    EXPECT_EQ(pane_->pendingUrl(), fileUrl(first));
    EXPECT_EQ(count(QStringLiteral("BeforeNavigate2")), 0) << "a cancelled start raises no more";

    // From the address box: not a new document while the URL stays pending.
    pane_->AddressBox()->setEditText(second);
    pane_->GoButton()->click();
    ASSERT_TRUE(vd::waitUntil(
        [&] { return count(QStringLiteral("DocumentComplete"), fileUrl(second)) > 0; },
        kLoadTimeoutMs));
    EXPECT_EQ(count(QStringLiteral("NewDocumentStart")), 1);
    EXPECT_EQ(count(QStringLiteral("BeforeNavigate2"), fileUrl(second)), 1);
    EXPECT_EQ(count(QStringLiteral("NewDocumentComplete")), 0);
    EXPECT_EQ(pane_->pendingUrl(), fileUrl(first));
    EXPECT_FALSE(addressList().contains(fileUrl(second)));

    // Navigate clears the pending URL.
    pane_->Navigate(third);
    ASSERT_TRUE(waitNewDocument(fileUrl(third)));
    EXPECT_EQ(count(QStringLiteral("NewDocumentStart"), fileUrl(third)), 1);
}

TEST_F(PaneTest, EnterInTheAddressBoxNavigatesAndIsSwallowed) {
    const QString target = writeFile(QStringLiteral("typed.html"), "<p>typed</p>");
    const QString sentinel = writeFile(QStringLiteral("sentinel.html"), "<p>sentinel</p>");
    QLineEdit* edit = pane_->AddressBox()->lineEdit();
    QSignalSpy returnPressed(edit, &QLineEdit::returnPressed);

    // Empty address box: Enter and GO do nothing.
    pane_->AddressBox()->setEditText(QString());
    QTest::keyClick(edit, Qt::Key_Return);
    pane_->GoButton()->click();
    pane_->Navigate(sentinel);
    ASSERT_TRUE(waitNewDocument(fileUrl(sentinel)));
    EXPECT_EQ(count(QStringLiteral("BeforeNavigate2")), 1) << "only the sentinel navigated";

    raised_.clear();
    pane_->Navigate(QStringLiteral("about:blank")); // clears pending for the typed navigation
    ASSERT_TRUE(waitNewDocument(QStringLiteral("about:blank")));
    edit->setText(target);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(returnPressed.count(), 0) << "Enter never reaches the address box";
    EXPECT_EQ(edit->text(), target);
    ASSERT_TRUE(waitNewDocument(fileUrl(target)));
    EXPECT_EQ(pane_->LocationURL(), fileUrl(target));
}

TEST_F(PaneTest, TheBrowserWindowTakesTheFocus) {
    QWidget* inner = pane_->Webbrowser()->focusProxy();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(APIWin::GetWindowClass(inner), QLatin1String(APIWin::kBrowserWindowClass));
    EXPECT_EQ(APIWin::FindBrowserWindow(pane_), inner);
    EXPECT_EQ(pane_->hWndBrowser(), inner);
    EXPECT_EQ(APIWin::GetTopAncestor(inner), window_.get());

    pane_->AddressBox()->setFocus();
    pane_->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(QApplication::focusWidget(), inner) << "a focus request lands in the browser";
}

TEST_F(PaneTest, SelectAllAndCopyGiveTheDocumentsText) {
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<note lang=\"en\">\n  <to>Reader</to>\n  <body>Fish &amp; chips "
                           "\xc3\xa9t\xc3\xa9</body>\n</note>\n";
    struct Case {
        const char* name;
        QByteArray content;
        QString expected;
        bool exact;
    };
    const Case cases[] = {
        {"page.html",
         "<html><head><title>T</title></head><body><p>Hello HTML world</p></body></html>",
         QStringLiteral("Hello HTML world"), true},
        {"notes.txt", "Plain text line\nSecond line\n",
         QStringLiteral("Plain text line\nSecond line"), true},
        {"note.xml", xml, QString::fromUtf8(xml).chopped(1), true},
        {"doc.pdf", vdtest::makePdf({QStringLiteral("Hello from the PDF")}),
         QStringLiteral("Hello from the PDF"), false},
    };
    for (const Case& c : cases) {
        const QString path = writeFile(QLatin1String(c.name), c.content);
        pane_->Navigate(path);
        ASSERT_TRUE(waitNewDocument(fileUrl(path))) << c.name;
        EXPECT_EQ(pane_->LocationURL(), fileUrl(path)) << c.name;
        QApplication::clipboard()->setText(QStringLiteral("before"));
        ASSERT_TRUE(copyPaneText(*pane_, PaneCopy::WholeDocument, 15000)) << c.name;
        const QString text = QApplication::clipboard()->text();
        if (c.exact)
            EXPECT_EQ(text, c.expected) << c.name;
        else
            EXPECT_TRUE(text.contains(c.expected)) << c.name << ": " << text.toStdString();

        // With the whole document selected, copying the selection gives the same text.
        if (c.exact) {
            QApplication::clipboard()->setText(QStringLiteral("before"));
            ASSERT_TRUE(copyPaneText(*pane_, PaneCopy::Selection, 10000)) << c.name;
            EXPECT_EQ(QApplication::clipboard()->text(), c.expected) << c.name;
        }
    }
}

TEST_F(PaneTest, AFileTheEngineCannotShowGetsAPageSayingSo) {
    const QString path =
        writeFile(QStringLiteral("report.doc"),
                  QByteArray("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8) + QByteArray(600, '\x01'));
    pane_->Navigate(path);
    ASSERT_TRUE(waitNewDocument(fileUrl(path)));
    EXPECT_EQ(pane_->LocationURL(), fileUrl(path));
    EXPECT_EQ(pane_->AddressBox()->currentText(), fileUrl(path));
    ASSERT_TRUE(copyPaneText(*pane_, PaneCopy::WholeDocument));
    const QString text = QApplication::clipboard()->text();
    EXPECT_TRUE(text.contains(QStringLiteral("This document cannot be shown")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("report.doc")));
    EXPECT_TRUE(text.contains(QStringLiteral("application/msword"))) << text.toStdString();
}

TEST_F(PaneTest, LocalDocumentsCannotReadOtherFiles) {
    const QString secret = writeFile(QStringLiteral("secret.txt"), "secret");
    QTemporaryDir docDir;
    const QString page = docDir.filePath(QStringLiteral("reader.html"));
    QFile f(page);
    f.open(QIODevice::WriteOnly);
    f.write("<html><head><title>waiting</title></head><body><script>"
            "fetch('" +
            QUrl::fromLocalFile(secret).toEncoded() +
            "')"
            ".then(function(r){ return r.text(); })"
            ".then(function(t){ document.title = 'read ' + t; },"
            " function(){ document.title = 'blocked'; });"
            "</script></body></html>");
    f.close();
    pane_->Navigate(page);
    ASSERT_TRUE(vd::waitUntil(
        [&] {
            return pane_->LocationTitle() == QLatin1String("blocked") ||
                   pane_->LocationTitle().startsWith(QLatin1String("read "));
        },
        kLoadTimeoutMs));
    EXPECT_EQ(pane_->LocationTitle(), QStringLiteral("blocked"));
}

TEST(LocalFilePolicy, KeepsLocalDocumentsToTheirFolder) {
    const QUrl doc = QUrl::fromLocalFile(QStringLiteral("/home/u/docs/page.html"));
    struct Case {
        const char* name;
        QUrl document;
        QUrl request;
        int type;
        bool allowed;
    };
    using R = QWebEngineUrlRequestInfo;
    const Case cases[] = {
        {"own frame", doc, QUrl::fromLocalFile(QStringLiteral("/home/u/docs/a.html")),
         R::ResourceTypeSubFrame, true},
        {"picture below", doc, QUrl::fromLocalFile(QStringLiteral("/home/u/docs/img/p.png")),
         R::ResourceTypeImage, true},
        {"file elsewhere", doc, QUrl::fromLocalFile(QStringLiteral("/etc/passwd")),
         R::ResourceTypeImage, false},
        {"sibling folder with the same prefix", doc,
         QUrl::fromLocalFile(QStringLiteral("/home/u/docs2/a.html")), R::ResourceTypeSubFrame,
         false},
        {"script fetch of its own folder", doc,
         QUrl::fromLocalFile(QStringLiteral("/home/u/docs/a.html")), R::ResourceTypeXhr, false},
        {"going up", doc, QUrl::fromLocalFile(QStringLiteral("/home/u/docs/../x.html")),
         R::ResourceTypeSubFrame, false},
        {"a new document", doc, QUrl::fromLocalFile(QStringLiteral("/etc/hosts")),
         R::ResourceTypeMainFrame, true},
        {"web resource", doc, QUrl(QStringLiteral("https://example.org/x.png")),
         R::ResourceTypeImage, true},
        {"web page", QUrl(QStringLiteral("https://example.org/")),
         QUrl(QStringLiteral("https://example.org/x.js")), R::ResourceTypeScript, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LocalFilePolicy::allows(c.document, c.request, c.type), c.allowed) << c.name;
}

TEST(PaneLayout, PartsFollowTheControlsSize) {
    struct Case {
        int width, height;
    };
    const Case cases[] = {{600, 400}, {321, 250}, {1200, 900}};
    WebBrowserEx pane;
    for (const Case& c : cases) {
        pane.resize(c.width, c.height);
        pane.EnsureResize();
        const int widthTw = vd::pixelsToTwips(c.width);
        const int goLeftTw = widthTw - vd::pixelsToTwips(pane.GoButton()->width());
        EXPECT_EQ(
            pane.GoButton()->geometry(),
            QRect(vd::twipsToPixels(goLeftTw), 0, vd::twipsToPixels(975), vd::twipsToPixels(300)));
        EXPECT_EQ(pane.AddressBox()->x(), 0);
        EXPECT_EQ(pane.AddressBox()->y(), 0);
        EXPECT_EQ(pane.AddressBox()->width(), vd::twipsToPixels(goLeftTw - 50));
        const int topTw = vd::pixelsToTwips(pane.AddressBox()->height()) + 50;
        EXPECT_EQ(pane.Webbrowser()->geometry(),
                  QRect(0, vd::twipsToPixels(topTw), c.width,
                        vd::twipsToPixels(vd::pixelsToTwips(c.height) - topTw)));
    }
    // Without the address bar nothing moves.
    const QRect before = pane.Webbrowser()->geometry();
    pane.setAddressBarVisible(false);
    pane.resize(700, 500);
    EXPECT_EQ(pane.Webbrowser()->geometry(), before);
    // The status bar setting does not change the layout.
    pane.setAddressBarVisible(true);
    const QRect withStatus = pane.Webbrowser()->geometry();
    pane.setStatusBarVisible(false);
    EXPECT_EQ(pane.Webbrowser()->geometry(), withStatus);
}

TEST_F(PaneTest, SaveCopiesTheShownFileAndNeedsALocation) {
    {
        WebBrowserEx blank;
        bool asked = false;
        blank.setSaveFileChooser([&](const QString&) {
            asked = true;
            return QString();
        });
        blank.Save();
        EXPECT_FALSE(asked) << "no location, no save";
    }
    const QByteArray xml = "<?xml version=\"1.0\"?>\n<a>b</a>\n";
    const QString path = writeFile(QStringLiteral("keep.xml"), xml);
    pane_->Navigate(path);
    ASSERT_TRUE(waitNewDocument(fileUrl(path)));
    const QString target = dir_.filePath(QStringLiteral("saved.xml"));
    QString suggested;
    pane_->setSaveFileChooser([&](const QString& s) {
        suggested = s;
        return target;
    });
    pane_->Save();
    EXPECT_TRUE(suggested.endsWith(QStringLiteral("keep.xml")));
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), xml);
}

TEST_F(PaneTest, APageInAnEndlessLoopDoesNotAnswer) {
    const QString local = writeFile(QStringLiteral("calm.html"), "<p>calm page</p>");
    pane_->Navigate(local);
    ASSERT_TRUE(waitNewDocument(fileUrl(local)));
    EXPECT_TRUE(pane_->pageAnswers(5000)) << "a page at rest answers";

    vdtest::LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.serve(QStringLiteral("/loop"),
                 "<html><body><p>looping</p><script>for(;;){}</script></body></html>");
    pane_->Navigate(server.url(QStringLiteral("/loop")));
    ASSERT_TRUE(
        vd::waitUntil([&] { return server.wasAsked(QStringLiteral("/loop")); }, kLoadTimeoutMs));
    // Asked again until the loop has started: the first questions may reach the page before it.
    EXPECT_TRUE(vd::waitUntil([&] { return !pane_->pageAnswers(300); }, kLoadTimeoutMs))
        << "a page stuck in a loop does not answer";
}

TEST_F(PaneTest, FindTextOpensTheFindBar) {
    pane_->FindText();
    EXPECT_TRUE(pane_->findBar()->isVisible());
    QTest::keyClick(pane_->findBar(), Qt::Key_Escape);
    EXPECT_FALSE(pane_->findBar()->isVisible());
}
