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
    Result copyFromDocument(Copy what, const std::function<bool()>& cancelled,
                            const std::function<void(const QString&)>& early) override {
        calls << (what == Copy::WholeDocument ? QStringLiteral("copy whole")
                                              : QStringLiteral("copy selection"));
        if (early && !firstPart.isEmpty())
            early(firstPart);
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
    void extendMainText(const QString& text) override { calls << QStringLiteral("extend ") + text; }
    // As speech with markup: text with a '<' is not cut.
    bool canSpeakInParts(const QString& text) const override {
        return inParts && !text.contains(u'<');
    }
    void speakOn(int offset) override { calls << QStringLiteral("speak on %1").arg(offset); }
    int spokenPosition() const override { return position; }
    bool speechPaused() const override { return paused; }
    void stopSpeech() override { calls << QStringLiteral("stop"); }

    Result result = Result::Copied;
    QString firstPart; // handed over during a whole copy, when set
    bool inParts = true;
    int position = 0;
    bool paused = false;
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

// A whole-document read that is handed the document's first part while the rest of its text is
// made speaks that part at once, then goes on with the rest: queued behind it when the whole
// starts with it; started again at the word the speech was at when the whole reads otherwise
// there (not while paused); silenced when the whole copy fails.
struct InParts {
    const char* name;
    R result;
    QString whole;
    int position;
    bool paused;
    bool inParts;
    QStringList calls; // after the copy
    const char* box;   // part of the box's text; none when empty
};

void PrintTo(const InParts& o, std::ostream* os) {
    *os << o.name;
}

class ReadInParts : public ::testing::TestWithParam<InParts> {};

// What the viewer offers (its last sentence unfinished), what of it is spoken, and the whole.
const QString kFirst = QStringLiteral("First page. It ends here.\n");
const QString kOffered = kFirst + QStringLiteral("The sec");
const QString kWhole = kFirst + QStringLiteral("The second page.");
// The later pages changed a word of the first part ("ends" is read "end" in the whole).
const QString kOther = QStringLiteral("First page. It end here.\nThe second page.");

TEST_P(ReadInParts, SpeaksTheFirstPartThenTheRest) {
    const InParts& o = GetParam();
    MessageRecorder boxes;
    FakeReadingView view;
    view.result = o.result;
    view.copied = o.whole;
    view.firstPart = kOffered;
    view.position = o.position;
    view.paused = o.paused;
    view.inParts = o.inParts;
    ReadingSources sources(&view);
    bool speakingFirst = false;
    view.duringCopy = [&] { speakingFirst = sources.speakingFirstPart(); };
    sources.playWholeDocument();
    EXPECT_EQ(view.calls, QStringList{QStringLiteral("copy whole")} + o.calls);
    EXPECT_EQ(speakingFirst, o.inParts);
    EXPECT_FALSE(sources.speakingFirstPart());
    if (*o.box == '\0') {
        EXPECT_TRUE(boxes.boxes.empty());
    } else {
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_TRUE(boxes.boxes[0].text.contains(QLatin1String(o.box)));
    }

    // A selection is read in one piece.
    view.calls.clear();
    sources.playSelection();
    EXPECT_FALSE(view.calls.contains(QStringLiteral("text ") + kFirst));
}

INSTANTIATE_TEST_SUITE_P(
    , ReadInParts,
    ::testing::Values(
        InParts{"the_whole_goes_on_from_the_first_part",
                R::Copied,
                kWhole,
                12,
                false,
                true,
                {"text " + kFirst, "speak", "extend " + kWhole,
                 QStringLiteral("speak on %1").arg(kFirst.size())},
                ""},
        // Speech at "here." (position 20), past where the two part (at "ends"): from "end".
        InParts{"the_whole_parts_from_it_before_the_speech",
                R::Copied,
                kOther,
                20,
                false,
                true,
                {"text " + kFirst, "speak", "stop", "text " + kOther, "speak from 15"},
                ""},
        // Speech at "It" (12), before where they part: from there.
        InParts{"the_whole_parts_from_it_after_the_speech",
                R::Copied,
                kOther,
                12,
                false,
                true,
                {"text " + kFirst, "speak", "stop", "text " + kOther, "speak from 12"},
                ""},
        InParts{"the_whole_parts_from_it_while_paused",
                R::Copied,
                kOther,
                12,
                true,
                true,
                {"text " + kFirst, "speak", "stop", "text " + kOther},
                ""},
        InParts{"the_whole_copy_fails",
                R::NotReady,
                {},
                12,
                false,
                true,
                {"text " + kFirst, "speak", "stop"},
                "still loading"},
        // Stopped by the user (who stopped the speech too) or by another document shown: the
        // first part, copied, is what was read.
        InParts{"the_read_is_cancelled",
                R::Cancelled,
                {},
                12,
                false,
                true,
                {"text " + kFirst, "speak"},
                ""},
        // The speech options do not let speech go on in parts (a file name in the text box,
        // synchronous speech): the whole is waited for.
        InParts{"speech_in_parts_not_possible",
                R::Copied,
                kWhole,
                0,
                false,
                false,
                {"text " + kWhole, "speak"},
                ""}),
    [](const ::testing::TestParamInfo<InParts>& info) { return std::string(info.param.name); });

// A first part is spoken up to its last sentence's end (or line's end); text spoken as markup is
// never cut inside it: a first part that holds a '<' is spoken up to the last sentence's end
// before it, or not at all.
TEST(ReadingSources, AFirstPartEndsBeforeItsMarkup) {
    struct Case {
        const char* name;
        QString first;
        QString spoken; // empty: the whole is waited for
    };
    const Case cases[] = {
        {"no markup", QStringLiteral("One. Two. Thr"), QStringLiteral("One. Two. ")},
        {"no sentence ends", QStringLiteral("One two thr"), QString()},
        {"a sentence before", QStringLiteral("One. Two <b>three</b>."), QStringLiteral("One. ")},
        {"a line before", QStringLiteral("One\nTwo <b>three</b>."), QStringLiteral("One\n")},
        {"markup first", QStringLiteral("<b>One</b>. Two."), QString()},
        {"nothing ends before", QStringLiteral("One two <b>three</b>."), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageRecorder boxes;
        FakeReadingView view;
        view.firstPart = c.first;
        view.copied = c.first + QStringLiteral(" And the rest.");
        ReadingSources sources(&view);
        sources.playWholeDocument();
        if (c.spoken.isEmpty())
            EXPECT_EQ(view.calls, (QStringList{QStringLiteral("copy whole"),
                                               QStringLiteral("text ") + view.copied,
                                               QStringLiteral("speak")}));
        else
            EXPECT_EQ(view.calls,
                      (QStringList{QStringLiteral("copy whole"), QStringLiteral("text ") + c.spoken,
                                   QStringLiteral("speak"), QStringLiteral("extend ") + view.copied,
                                   QStringLiteral("speak on %1").arg(c.spoken.size())}));
    }
}

} // namespace
