// The navigation bookkeeping on its own: which browser navigations begin a new document, which
// completion ends it, and what is raised to the pane's host and written to the address box.
// The events go to a recorder that keeps its address box the way the pane does.

#include "pane/NavigationBookkeeping.h"
#include "pane/APIWin.h"

#include <QComboBox>
#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

using vd::pane::NavigationBookkeeping;

namespace {

// Writes down every event in order; cancels the events it is told to cancel.
class RecordingEvents : public NavigationBookkeeping::Events {
public:
    // setEditText only takes effect on an editable combo box, so without this setAddressText would
    // leave the box's text unchanged.
    RecordingEvents() { addressBox.setEditable(true); }

    // One line per event, written as the event's name, a space and the URL, with " top" or " frame
    // <name>" added for the two events that carry a target; the table test compares it line by
    // line with the expected log.
    QStringList log;
    QString cancelStartOf;          // NewDocumentStart of this URL is cancelled
    QString cancelBeforeNavigateOf; // BeforeNavigate2 of this URL is cancelled
    // The pane's address box: its text and its list of visited documents.
    QComboBox addressBox;

    // Logs the text and also puts it into the combo box, so the box's edit text follows the
    // bookkeeping the way the pane's does.
    void setAddressText(const QString& url) override {
        log << QStringLiteral("address ") + url;
        addressBox.setEditText(url);
    }
    // Setting cancel here is what the bookkeeping sees; in the table, a cancelled start is
    // followed directly by "cancelled", with no BeforeNavigate2 for that URL.
    void raiseNewDocumentStart(const QString& url, bool isTargetedToFrame,
                               const QString& targetFrameName, bool& cancel) override {
        log << QStringLiteral("NewDocumentStart ") + url +
                   target(isTargetedToFrame, targetFrameName);
        if (url == cancelStartOf)
            cancel = true;
    }
    // A cancel here comes after NewDocumentStart has already been raised; the table expects the
    // URL to stay pending afterwards.
    void raiseBeforeNavigate2(const QString& url, bool& cancel) override {
        log << QStringLiteral("BeforeNavigate2 ") + url;
        if (url == cancelBeforeNavigateOf)
            cancel = true;
    }
    void raiseDocumentComplete(const QString& url) override {
        log << QStringLiteral("DocumentComplete ") + url;
    }
    // AddUniqueItem decides both whether the URL is kept and where it goes; listedUrls() reads
    // back what it did.
    void addToAddressList(const QString& url) override {
        log << QStringLiteral("AddToAddressList ") + url;
        vd::pane::APIWin::AddUniqueItem(&addressBox, url, 0);
    }
    void raiseNewDocumentComplete(const QString& url, bool isTargetedToFrame,
                                  const QString& targetFrameName) override {
        log << QStringLiteral("NewDocumentComplete ") + url +
                   target(isTargetedToFrame, targetFrameName);
    }

    // The items in index order, index 0 first, which is the top of the list.
    QStringList listedUrls() const {
        QStringList urls;
        for (int i = 0; i < addressBox.count(); ++i)
            urls << addressBox.itemText(i);
        return urls;
    }

private:
    // With an empty frame name the suffix is " frame " with a trailing space, so navFrame(f1) and
    // navFrame(f1, "") log the same line.
    static QString target(bool isTargetedToFrame, const QString& name) {
        return isTargetedToFrame ? QStringLiteral(" frame ") + name : QStringLiteral(" top");
    }
};

// One thing the browser does.
struct Step {
    // Navigate maps to beforeNavigate, Complete to documentComplete and ClearPending to
    // clearPending; url and frameName are ignored for ClearPending.
    enum class Op { Navigate, Complete, ClearPending } op;
    // True for nav and done; the frame variants set it to false.
    bool topLevel = true;
    QString url;
    QString frameName;
};
Step nav(const QString& url) {
    return {Step::Op::Navigate, true, url, {}};
}
// The frame name is passed only with the navigation; doneFrame carries none, because
// documentComplete takes no frame name.
Step navFrame(const QString& url, const QString& frameName = {}) {
    return {Step::Op::Navigate, false, url, frameName};
}
Step done(const QString& url) {
    return {Step::Op::Complete, true, url, {}};
}
Step doneFrame(const QString& url) {
    return {Step::Op::Complete, false, url, {}};
}
Step clearPending() {
    return {Step::Op::ClearPending, true, {}, {}};
}

// Runs the steps; a navigation that comes back cancelled is logged as "cancelled".
void run(NavigationBookkeeping& bookkeeping, RecordingEvents& events,
         const std::vector<Step>& steps) {
    for (const Step& s : steps) {
        switch (s.op) {
        case Step::Op::Navigate: {
            bool cancel = false;
            // cancel is reset for each navigation so that one step's cancellation cannot carry
            // over into the next.
            bookkeeping.beforeNavigate(s.topLevel, s.url, s.frameName, cancel);
            // Because the marker is logged after the call returns, it lands exactly where the
            // bookkeeping stopped raising events, for example right after NewDocumentStart when
            // the start was cancelled.
            if (cancel)
                events.log << QStringLiteral("cancelled");
            break;
        }
        case Step::Op::Complete:
            bookkeeping.documentComplete(s.topLevel, s.url);
            break;
        case Step::Op::ClearPending:
            bookkeeping.clearPending();
            break;
        }
    }
}

// a and aUpper differ only in the case of the file name: completions must match exactly, while the
// address list treats the two as one entry.
const QString a = QStringLiteral("file:///docs/a.html");
const QString aUpper = QStringLiteral("file:///docs/A.html");
const QString b = QStringLiteral("file:///docs/b.html");
const QString f1 = QStringLiteral("file:///docs/frame1.html");

// These builders must format exactly as RecordingEvents logs, or every comparison in the table
// fails.
QString addr(const QString& url) {
    return QStringLiteral("address ") + url;
}
QString startTop(const QString& url) {
    return QStringLiteral("NewDocumentStart ") + url + QStringLiteral(" top");
}
QString startFrame(const QString& url, const QString& name) {
    return QStringLiteral("NewDocumentStart ") + url + QStringLiteral(" frame ") + name;
}
QString before(const QString& url) {
    return QStringLiteral("BeforeNavigate2 ") + url;
}
QString complete(const QString& url) {
    return QStringLiteral("DocumentComplete ") + url;
}
QString listed(const QString& url) {
    return QStringLiteral("AddToAddressList ") + url;
}
QString newTop(const QString& url) {
    return QStringLiteral("NewDocumentComplete ") + url + QStringLiteral(" top");
}
QString newFrame(const QString& url, const QString& name) {
    return QStringLiteral("NewDocumentComplete ") + url + QStringLiteral(" frame ") + name;
}
const QString kCancelled = QStringLiteral("cancelled");

// One row of the table: the steps to run, the exact log expected and the bookkeeping's state after
// the last step; the two cancel fields are copied into the recorder before running.
struct NavigationCase {
    const char* name;
    std::vector<Step> steps;
    QStringList log;
    QString pendingUrl;  // afterwards
    QString documentUrl; // afterwards
    QString targetFrameName = {};
    QString cancelStartOf = {};
    QString cancelBeforeNavigateOf = {};
};

// gtest prints a parameter in failure output with this; without it the struct would be dumped as
// raw bytes.
void PrintTo(const NavigationCase& c, std::ostream* os) {
    *os << c.name;
}

class NavigationBookkeepingTable : public ::testing::TestWithParam<NavigationCase> {};

TEST_P(NavigationBookkeepingTable, RaisesTheEventsInOrder) {
    const NavigationCase& c = GetParam();
    RecordingEvents events;
    events.cancelStartOf = c.cancelStartOf;
    events.cancelBeforeNavigateOf = c.cancelBeforeNavigateOf;
    // events is declared first, so it is destroyed after bookkeeping, which receives it at
    // construction.
    NavigationBookkeeping bookkeeping(events);

    run(bookkeeping, events, c.steps);

    // Joining with newlines and converting to std::string makes a failure print both logs as
    // readable multi-line text.
    EXPECT_EQ(events.log.join(QLatin1Char('\n')).toStdString(),
              c.log.join(QLatin1Char('\n')).toStdString());
    // For nav(a) alone, for example, a is pending and the document is still empty; after done(a)
    // they swap: nothing pending, document a.
    EXPECT_EQ(bookkeeping.pendingUrl().toStdString(), c.pendingUrl.toStdString());
    EXPECT_EQ(bookkeeping.documentUrl().toStdString(), c.documentUrl.toStdString());
    EXPECT_EQ(bookkeeping.targetFrameName().toStdString(), c.targetFrameName.toStdString());
}

// The name lambda turns each case's name into the test's name, so each name has to be unique and
// made only of letters, digits and underscores; in "the_new_document_completes_only_once", the
// second done(a) finds nothing pending and raises only DocumentComplete.
INSTANTIATE_TEST_SUITE_P(
    Navigation, NavigationBookkeepingTable,
    ::testing::Values(
        NavigationCase{.name = "top_level_navigation_starts_a_new_document",
                       .steps = {nav(a)},
                       .log = {addr(a), startTop(a), before(a)},
                       .pendingUrl = a,
                       .documentUrl = {}},
        // A frame loading or a redirect while the document is under way: only BeforeNavigate2,
        // and neither the address box nor the target frame name changes.
        NavigationCase{.name = "frames_and_redirects_while_loading_only_navigate",
                       .steps = {nav(a), navFrame(f1, QStringLiteral("side")), nav(b)},
                       .log = {addr(a), startTop(a), before(a), before(f1), before(b)},
                       .pendingUrl = a,
                       .documentUrl = {}},
        NavigationCase{.name = "every_completion_is_reported_the_pending_one_ends_the_document",
                       .steps = {nav(a), navFrame(f1), doneFrame(f1), done(a)},
                       .log = {addr(a), startTop(a), before(a), before(f1), complete(f1),
                               complete(a), listed(a), newTop(a)},
                       .pendingUrl = {},
                       .documentUrl = a},
        NavigationCase{.name = "the_new_document_completes_only_once",
                       .steps = {nav(a), done(a), done(a)},
                       .log = {addr(a), startTop(a), before(a), complete(a), listed(a), newTop(a),
                               complete(a)},
                       .pendingUrl = {},
                       .documentUrl = a},
        NavigationCase{.name = "completion_must_match_the_pending_url_exactly",
                       .steps = {nav(a), done(aUpper), done(a + QLatin1Char('#'))},
                       .log = {addr(a), startTop(a), before(a), complete(aUpper),
                               complete(a + QLatin1Char('#'))},
                       .pendingUrl = a,
                       .documentUrl = {}},
        NavigationCase{.name = "a_navigation_after_completion_starts_anew",
                       .steps = {nav(a), done(a), nav(b)},
                       .log = {addr(a), startTop(a), before(a), complete(a), listed(a), newTop(a),
                               addr(b), startTop(b), before(b)},
                       .pendingUrl = b,
                       .documentUrl = {}},
        NavigationCase{.name = "frame_targeted_navigation_leaves_the_address_box_alone",
                       .steps = {navFrame(f1, QStringLiteral("main")), doneFrame(f1)},
                       .log = {startFrame(f1, QStringLiteral("main")), before(f1), complete(f1),
                               listed(f1), newFrame(f1, QStringLiteral("main"))},
                       .pendingUrl = {},
                       .documentUrl = f1,
                       .targetFrameName = QStringLiteral("main")},
        // Until the pending URL is cleared, navigations are not seen as new documents.
        NavigationCase{.name = "cancelled_start_keeps_the_url_pending",
                       .steps = {nav(a), nav(b), done(b)},
                       .log = {addr(a), startTop(a), kCancelled, before(b), complete(b)},
                       .pendingUrl = a,
                       .documentUrl = {},
                       .cancelStartOf = a},
        NavigationCase{.name = "clearing_pending_after_a_cancelled_start_starts_anew",
                       .steps = {nav(a), clearPending(), nav(b), done(b)},
                       .log = {addr(a), startTop(a), kCancelled, addr(b), startTop(b), before(b),
                               complete(b), listed(b), newTop(b)},
                       .pendingUrl = {},
                       .documentUrl = b,
                       .cancelStartOf = a},
        NavigationCase{.name = "cancel_in_before_navigate_keeps_the_url_pending",
                       .steps = {nav(a), nav(b)},
                       .log = {addr(a), startTop(a), before(a), kCancelled, before(b)},
                       .pendingUrl = a,
                       .documentUrl = {},
                       .cancelBeforeNavigateOf = a}),
    [](const auto& info) { return std::string(info.param.name); });

// Each completed document is offered to the address list with the URL it completed under; the
// list, kept as the pane keeps it, holds a URL once whatever its letter case and puts a new one
// on top.
TEST(NavigationBookkeeping, CompletedUrlsGoOnTopOfTheListOnce) {
    RecordingEvents events;
    NavigationBookkeeping bookkeeping(events);
    // The same file is completed twice, once as a and once as aUpper, and then b.
    run(bookkeeping, events, {nav(a), done(a), nav(aUpper), done(aUpper), nav(b), done(b)});

    QStringList offered;
    for (const QString& line : events.log)
        if (line.startsWith(QStringLiteral("AddToAddressList ")))
            offered << line;
    // Each completion offers the URL exactly as it completed, aUpper included, even though the
    // list keeps only one of a and aUpper.
    EXPECT_EQ(offered, (QStringList{listed(a), listed(aUpper), listed(b)}));
    // b is on top and a stays below it; the aUpper offer added no second entry.
    EXPECT_EQ(events.listedUrls(), (QStringList{b, a}));
}

} // namespace
