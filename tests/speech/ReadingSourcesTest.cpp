// The reading sources without a window: what each outcome of the document's copy leads to (the
// text box and the speak command, a box that says why, nothing at all), the start-up baseline,
// and a read that is cancelled, closed or asked for again while one is under way. The view is a
// recording double whose copy answers as the test says.

#include "speech/ReadingSources.h"
#include "MessageRecorder.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

using vd::speech::ReadingSources;
using vd::speech::ReadingView;
using vdtest::MessageRecorder;

namespace {

class FakeReadingView : public ReadingView {
public:
    Result copyFromDocument(Copy what, const std::function<bool()>& cancelled) override {
        calls << (what == Copy::WholeDocument ? QStringLiteral("copy whole")
                                              : QStringLiteral("copy selection"));
        if (duringCopy)
            duringCopy();
        if (cancelled())
            return Result::Cancelled;
        if (result == Result::Copied)
            clipboard = copied;
        return result;
    }
    QString clipboardText() const override { return clipboard; }
    void setMainText(const QString& text) override { calls << QStringLiteral("text ") + text; }
    void speak() override { calls << QStringLiteral("speak"); }
    void speakFrom(int offset) override { calls << QStringLiteral("speak from %1").arg(offset); }
    void reloadDocument() override { calls << QStringLiteral("reload"); }

    Result result = Result::Copied;
    QString copied;    // what a successful copy puts on the clipboard
    QString clipboard; // the clipboard as it is
    std::function<void()> duringCopy;
    QStringList calls;
};

using R = ReadingView::Result;

struct Outcome {
    const char* name;
    R result;
    bool whole;
    QString copied;
    QString baseline;
    QStringList calls;   // after the copy
    const char* box;     // part of the box's text; none when empty
    bool question;       // the box asks
    bool answer = false; // and is answered Yes
};

void PrintTo(const Outcome& o, std::ostream* os) {
    *os << o.name;
}

class ReadOutcome : public ::testing::TestWithParam<Outcome> {};

TEST_P(ReadOutcome, LeadsToItsTextBoxSpeechAndBox) {
    const Outcome& o = GetParam();
    MessageRecorder boxes;
    boxes.answer = o.answer;
    FakeReadingView view;
    view.result = o.result;
    view.copied = o.copied;
    view.clipboard = QStringLiteral("held before");
    ReadingSources sources(&view);
    sources.setClipboardBaseline(o.baseline);
    if (o.whole)
        sources.playWholeDocument();
    else
        sources.playSelection();
    const QString copy = o.whole ? QStringLiteral("copy whole") : QStringLiteral("copy selection");
    EXPECT_EQ(view.calls, QStringList{copy} + o.calls);
    if (*o.box == '\0') {
        EXPECT_TRUE(boxes.boxes.empty());
    } else {
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].title, QStringLiteral("Read Error"));
        EXPECT_TRUE(boxes.boxes[0].text.contains(QLatin1String(o.box)))
            << boxes.boxes[0].text.toStdString();
        EXPECT_EQ(boxes.boxes[0].kind == vd::MessageBoxRequest::Kind::Question, o.question);
    }
    EXPECT_FALSE(sources.busy());
}

const QString kText = QStringLiteral("The document's words.");

INSTANTIATE_TEST_SUITE_P(
    , ReadOutcome,
    ::testing::Values(
        Outcome{"whole_copied", R::Copied, true, kText, {}, {"text " + kText, "speak"}, "", false},
        Outcome{
            "selection_copied", R::Copied, false, kText, {}, {"text " + kText, "speak"}, "", false},
        // A selection that leaves the clipboard as it was at start-up speaks nothing; the whole
        // document is read even when its text is the same.
        Outcome{"selection_equal_to_the_baseline", R::Copied, false, kText, kText, {}, "", false},
        Outcome{"whole_equal_to_the_baseline",
                R::Copied,
                true,
                kText,
                kText,
                {"text " + kText, "speak"},
                "",
                false},
        Outcome{
            "nothing_selected", R::NoSelection, false, {}, {}, {}, "Nothing is selected", false},
        Outcome{"nothing_to_select", R::NoSelection, true, {}, {}, {}, "no text to select", false},
        Outcome{"no_text", R::NoText, true, {}, {}, {}, "no text to read", false},
        Outcome{"not_copied", R::NotCopied, false, {}, {}, {}, "could not be copied", false},
        Outcome{"not_ready", R::NotReady, true, {}, {}, {}, "still loading", false},
        Outcome{"no_answer", R::NoAnswer, true, {}, {}, {}, "does not answer", false},
        Outcome{"pane_stopped_reload",
                R::Stopped,
                true,
                {},
                {},
                {"reload"},
                "pane stopped",
                true,
                true},
        Outcome{"pane_stopped_left", R::Stopped, true, {}, {}, {}, "pane stopped", true, false},
        Outcome{"cancelled", R::Cancelled, true, {}, {}, {}, "", false}),
    [](const ::testing::TestParamInfo<Outcome>& info) { return std::string(info.param.name); });

TEST(ReadingSources, AStopDuringTheCopyEndsTheReadSilently) {
    MessageRecorder boxes;
    FakeReadingView view;
    view.copied = kText;
    ReadingSources sources(&view);
    view.duringCopy = [&] { sources.cancel(); };
    sources.playWholeDocument();
    EXPECT_EQ(view.calls, QStringList{QStringLiteral("copy whole")});
    EXPECT_TRUE(boxes.boxes.empty());
    // The next read is not cancelled by the stop before it.
    view.duringCopy = nullptr;
    sources.playWholeDocument();
    EXPECT_EQ(view.calls.mid(1),
              (QStringList{QStringLiteral("copy whole"), QStringLiteral("text ") + kText,
                           QStringLiteral("speak")}));
}

TEST(ReadingSources, AReadAskedForDuringAReadIsIgnored) {
    MessageRecorder boxes;
    FakeReadingView view;
    view.copied = kText;
    ReadingSources sources(&view);
    bool busyDuringCopy = false;
    bool clicked = false;
    view.duringCopy = [&] {
        if (clicked)
            return;
        clicked = true;
        busyDuringCopy = sources.busy();
        sources.playSelection(); // a click while the copy waits
        EXPECT_FALSE(sources.copyWholeDocument().has_value());
    };
    sources.playWholeDocument();
    EXPECT_TRUE(busyDuringCopy);
    EXPECT_EQ(view.calls, (QStringList{QStringLiteral("copy whole"),
                                       QStringLiteral("text ") + kText, QStringLiteral("speak")}));
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST(ReadingSources, AfterCloseNoReadStartsAndOneUnderWayEnds) {
    MessageRecorder boxes;
    FakeReadingView view;
    view.copied = kText;
    ReadingSources sources(&view);
    view.duringCopy = [&] { sources.close(); }; // the exit while the copy waits
    sources.playWholeDocument();
    EXPECT_EQ(view.calls, QStringList{QStringLiteral("copy whole")});
    view.duringCopy = nullptr;
    sources.playWholeDocument();
    sources.playSelection();
    EXPECT_FALSE(sources.copyWholeDocument().has_value());
    EXPECT_EQ(view.calls, QStringList{QStringLiteral("copy whole")});
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST(ReadingSources, CopyWholeDocumentGivesTheTextWithoutSpeakingIt) {
    MessageRecorder boxes;
    FakeReadingView view;
    view.copied = kText;
    ReadingSources sources(&view);
    EXPECT_EQ(sources.copyWholeDocument(), std::optional<QString>(kText));
    EXPECT_EQ(view.calls, QStringList{QStringLiteral("copy whole")});
    view.result = R::NoText;
    EXPECT_FALSE(sources.copyWholeDocument().has_value());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("no text to read")));
}

} // namespace
