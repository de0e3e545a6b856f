// The playback state without a window: the speak, pause and stop commands, the voice's stream,
// word and error events, the highlighting of the spoken word, and the error boxes. The voice is
// scripted by the test and the view records what would be shown.

#include "speech/PlaybackController.h"
#include "MessageRecorder.h"
#include "PlaybackDoubles.h"

#include <QPointer>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

using vd::speech::kDefaultSpeakFlags;
using vd::speech::PlaybackController;
using vd::speech::platform::SpeechError;
using vdtest::FakePlaybackView;
using vdtest::MessageRecorder;
using vdtest::ScriptedVoice;
using Selection = FakePlaybackView::Selection;

namespace {

const QString kSpeakErrorTitle = QStringLiteral("Speak Error");
const QString kHighlightErrorTitle =
    QStringLiteral("Failed to high light words. This may be caused by too many charaters in the "
                   "main text box.");
const QString kText = QStringLiteral("One two three four five six seven.");

const QString kSpeak11 = QStringLiteral("Speak(11)");
const QString kSpeakSync = QStringLiteral("Speak(10)"); // the default flags without Async
const QString kSpeakPurge = QStringLiteral("Speak(2)");
const QString kPause = QStringLiteral("Pause");
const QString kResume = QStringLiteral("Resume");

constexpr int kSyncSpeakFlags = kDefaultSpeakFlags & ~vd::speech::platform::SVSFlagsAsync;

// A controller over a scripted voice and a recording view, with the boxes recorded.
struct PlaybackParts {
    MessageRecorder messages;
    FakePlaybackView view;
    ScriptedVoice voice;
    PlaybackController playback{&voice, &view};
};

struct State {
    bool speaking;
    bool paused;
    short toggle;
};

enum class Trigger { Speak, SpeakEmpty, Pause, Stop, StartStream, EndStream };

// Puts the controller into `before`, gives the view a text, and forgets what was shown and
// asked so far.
void prepare(PlaybackParts& p, const State& before, Trigger trigger) {
    p.playback.UpdatePlaybackState(before.speaking, before.paused);
    p.playback.setPauseToggle(before.toggle);
    p.view.text = trigger == Trigger::SpeakEmpty ? QString() : kText;
    p.view.forgetShown();
    p.voice.calls.clear();
}

void fire(PlaybackParts& p, Trigger trigger) {
    switch (trigger) {
    case Trigger::Speak:
    case Trigger::SpeakEmpty:
        p.playback.speak();
        break;
    case Trigger::Pause:
        p.playback.pause();
        break;
    case Trigger::Stop:
        p.playback.stop();
        break;
    case Trigger::StartStream:
        emit p.voice.StartStream(1, 0);
        break;
    case Trigger::EndStream:
        emit p.voice.EndStream(1, 0);
        break;
    }
}

void expectState(const PlaybackController& playback, const State& expected) {
    EXPECT_EQ(playback.Speaking(), expected.speaking);
    EXPECT_EQ(playback.Paused(), expected.paused);
    EXPECT_EQ(playback.PauseToggle(), expected.toggle);
}

// Speak always reacts; pause and stop and the monitor's picture follow Speaking.
void expectShown(const FakePlaybackView& view, bool speaking) {
    EXPECT_EQ(view.speakEnabled, std::optional(true));
    EXPECT_EQ(view.pauseStopEnabled, std::optional(speaking));
    EXPECT_EQ(view.monitorActive, std::optional(speaking));
}

// --- the transition table ------------------------------------------------------------------

struct TransitionCase {
    const char* name;
    State before;
    Trigger trigger;
    QStringList calls; // what the voice is asked, in order
    State after;
    int flags = kDefaultSpeakFlags;
    bool busyAfterSpeak = false; // what the voice's IsBusy answers
};

void PrintTo(const TransitionCase& c, std::ostream* os) {
    *os << c.name;
}

class Transitions : public ::testing::TestWithParam<TransitionCase> {};

TEST_P(Transitions, FollowTheTable) {
    const TransitionCase& c = GetParam();
    PlaybackParts p;
    p.playback.setSpeakFlags(c.flags);
    p.voice.busy = c.busyAfterSpeak;
    prepare(p, c.before, c.trigger);

    fire(p, c.trigger);

    EXPECT_EQ(p.voice.calls, c.calls);
    expectState(p.playback, c.after);
    if (c.trigger == Trigger::SpeakEmpty)
        EXPECT_TRUE(p.view.untouched()) << "an empty text must change nothing on screen";
    else
        expectShown(p.view, c.after.speaking);
    // The speak command speaks the text box; the stop command speaks nothing.
    const bool speaksText = c.calls.contains(kSpeak11) || c.calls.contains(kSpeakSync);
    EXPECT_EQ(p.voice.lastSpokenText, speaksText ? kText : QString());
    EXPECT_TRUE(p.messages.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    PlaybackState, Transitions,
    ::testing::Values(
        TransitionCase{"speak_empty_text_does_nothing",
                       {false, false, 0},
                       Trigger::SpeakEmpty,
                       {},
                       {false, false, 0}},
        TransitionCase{
            "speak_when_idle", {false, false, 0}, Trigger::Speak, {kSpeak11}, {true, false, 0}},
        TransitionCase{"speak_while_speaking_starts_anew",
                       {true, false, 1},
                       Trigger::Speak,
                       {kSpeak11},
                       {true, false, 1}},
        TransitionCase{"speak_while_paused_and_speaking_resumes",
                       {true, true, 0},
                       Trigger::Speak,
                       {kResume},
                       {true, false, 0}},
        TransitionCase{"speak_while_paused_not_speaking",
                       {false, true, 0},
                       Trigger::Speak,
                       {kSpeak11, kResume},
                       {true, false, 0}},
        TransitionCase{"pause_with_toggle_1_pauses",
                       {true, false, 1},
                       Trigger::Pause,
                       {kPause},
                       {true, true, 0}},
        TransitionCase{"pause_with_toggle_0_resumes",
                       {true, true, 0},
                       Trigger::Pause,
                       {kResume},
                       {true, false, 1}},
        TransitionCase{"stop_while_speaking",
                       {true, false, 1},
                       Trigger::Stop,
                       {kSpeakPurge},
                       {false, false, 1}},
        TransitionCase{"stop_while_paused_resumes",
                       {true, true, 0},
                       Trigger::Stop,
                       {kSpeakPurge, kResume},
                       {false, false, 0}},
        TransitionCase{"start_stream", {false, true, 1}, Trigger::StartStream, {}, {true, true, 1}},
        TransitionCase{
            "end_stream_keeps_paused", {true, true, 0}, Trigger::EndStream, {}, {false, true, 0}},
        // A synchronous Speak returns after its stream: the state follows whether the voice
        // still has speech to play.
        TransitionCase{"synchronous_speak_with_speech_left_is_speaking",
                       {false, false, 0},
                       Trigger::Speak,
                       {kSpeakSync},
                       {true, false, 0},
                       kSyncSpeakFlags,
                       true},
        TransitionCase{"synchronous_speak_that_has_ended_is_idle",
                       {true, false, 1},
                       Trigger::Speak,
                       {kSpeakSync},
                       {false, false, 1},
                       kSyncSpeakFlags,
                       false},
        TransitionCase{"synchronous_speak_while_paused_not_speaking_ends_idle",
                       {false, true, 0},
                       Trigger::Speak,
                       {kSpeakSync, kResume},
                       {false, false, 0},
                       kSyncSpeakFlags,
                       false},
        TransitionCase{"synchronous_flags_resuming_paused_speech_is_speaking",
                       {true, true, 0},
                       Trigger::Speak,
                       {kResume},
                       {true, false, 0},
                       kSyncSpeakFlags,
                       true}),
    [](const auto& info) { return std::string(info.param.name); });

// --- failing calls -------------------------------------------------------------------------

struct FailureCase {
    const char* name;
    State before;
    Trigger trigger;
    const char* failingCall;
    bool foreignError; // a plain std::exception rather than the platform's SpeechError
    QStringList calls;
    State after;
    bool stateShown; // whether the command shows a (new) playback state
    const char* boxText;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class CommandFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(CommandFailures, ShowTheSpeakErrorAndSetTheState) {
    const FailureCase& c = GetParam();
    PlaybackParts p;
    prepare(p, c.before, c.trigger);
    if (c.foreignError)
        p.voice.failures[QString::fromLatin1(c.failingCall)] = [] {
            throw std::runtime_error("engine crashed");
        };
    else
        p.voice.refuse(QString::fromLatin1(c.failingCall),
                       SpeechError(-2147200966, QStringLiteral("The voice refused")));

    fire(p, c.trigger);

    EXPECT_EQ(p.voice.calls, c.calls);
    expectState(p.playback, c.after);
    if (c.stateShown)
        expectShown(p.view, c.after.speaking);
    else
        EXPECT_TRUE(p.view.untouched());
    ASSERT_EQ(p.messages.boxes.size(), 1u);
    EXPECT_EQ(p.messages.boxes[0].title, kSpeakErrorTitle);
    EXPECT_EQ(p.messages.boxes[0].text, QString::fromUtf8(c.boxText));
}

constexpr const char* kRefused = "The voice refused:-2147200966";

INSTANTIATE_TEST_SUITE_P(PlaybackState, CommandFailures,
                         ::testing::Values(
                             // The speak command goes to not speaking and keeps Paused.
                             FailureCase{"speak_refused_keeps_paused",
                                         {false, true, 0},
                                         Trigger::Speak,
                                         "Speak",
                                         false,
                                         {kSpeak11},
                                         {false, true, 0},
                                         true,
                                         kRefused},
                             FailureCase{"speak_refused_while_speaking_goes_idle",
                                         {true, false, 1},
                                         Trigger::Speak,
                                         "Speak",
                                         false,
                                         {kSpeak11},
                                         {false, false, 1},
                                         true,
                                         kRefused},
                             // Failures that are not the platform's get the generic number 5.
                             FailureCase{"speak_failing_otherwise_reports_number_5",
                                         {false, false, 0},
                                         Trigger::Speak,
                                         "Speak",
                                         true,
                                         {kSpeak11},
                                         {false, false, 0},
                                         true,
                                         "engine crashed:5"},
                             FailureCase{"resume_refused_while_paused_and_speaking",
                                         {true, true, 0},
                                         Trigger::Speak,
                                         "Resume",
                                         false,
                                         {kResume},
                                         {false, true, 0},
                                         true,
                                         kRefused},
                             FailureCase{"resume_refused_after_speak_while_paused",
                                         {false, true, 0},
                                         Trigger::Speak,
                                         "Resume",
                                         false,
                                         {kSpeak11, kResume},
                                         {false, true, 0},
                                         true,
                                         kRefused},
                             // Pause and stop leave Speaking and Paused as they were; the toggle
                             // flips before the voice is called, as the pause command's steps go.
                             FailureCase{"pause_refused",
                                         {true, false, 1},
                                         Trigger::Pause,
                                         "Pause",
                                         false,
                                         {kPause},
                                         {true, false, 0},
                                         false,
                                         kRefused},
                             FailureCase{"resume_by_pause_refused",
                                         {true, true, 0},
                                         Trigger::Pause,
                                         "Resume",
                                         false,
                                         {kResume},
                                         {true, true, 1},
                                         false,
                                         kRefused},
                             FailureCase{"stop_refused_changes_nothing",
                                         {true, true, 0},
                                         Trigger::Stop,
                                         "Speak",
                                         false,
                                         {kSpeakPurge},
                                         {true, true, 0},
                                         false,
                                         kRefused},
                             FailureCase{"stop_resume_refused_changes_nothing",
                                         {true, true, 0},
                                         Trigger::Stop,
                                         "Resume",
                                         false,
                                         {kSpeakPurge, kResume},
                                         {true, true, 0},
                                         false,
                                         kRefused}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a voice (none was made, or it was released at shutdown) every command reports the
// missing voice and asks nothing of the voice it no longer holds.
TEST(PlaybackWithoutVoice, CommandsReportTheMissingVoice) {
    MessageRecorder messages;
    FakePlaybackView view;
    view.text = kText;
    PlaybackController noVoice(nullptr, &view);
    ScriptedVoice voice;
    PlaybackController released(&voice, &view);
    released.releaseVoice();
    auto destroyed = std::make_unique<ScriptedVoice>();
    PlaybackController afterDestruction(destroyed.get(), &view);
    destroyed.reset();

    const QString noVoiceText =
        QStringLiteral("No voice:") + QString::number(vd::speech::platform::errors::kNoVoice);
    for (PlaybackController* playback : {&noVoice, &released, &afterDestruction}) {
        messages.boxes.clear();
        playback->speak();
        playback->pause();
        playback->stop();
        ASSERT_EQ(messages.boxes.size(), 3u);
        for (const auto& box : messages.boxes) {
            EXPECT_EQ(box.title, kSpeakErrorTitle);
            EXPECT_EQ(box.text, noVoiceText);
        }
        EXPECT_FALSE(playback->Speaking());
    }
    EXPECT_TRUE(voice.calls.isEmpty());
}

TEST(PlaybackWithoutVoice, ReleasedVoiceNoLongerDrivesTheState) {
    FakePlaybackView view;
    view.text = kText;
    ScriptedVoice voice;
    PlaybackController playback(&voice, &view);
    playback.releaseVoice();
    emit voice.StartStream(1, 0);
    emit voice.Word(1, 0, 4, 3);
    EXPECT_FALSE(playback.Speaking());
    EXPECT_TRUE(view.untouched());
}

// --- highlighting the spoken word -----------------------------------------------------------

enum class Event { Word, EndStream };

struct HighlightCase {
    const char* name;
    QString text;
    bool filenameFlag;
    Event event;
    int start; // Word only
    int length;
    std::optional<Selection> selection; // none: the selection is left alone
    bool errorBox;
};

void PrintTo(const HighlightCase& c, std::ostream* os) {
    *os << c.name;
}

class Highlighting : public ::testing::TestWithParam<HighlightCase> {};

TEST_P(Highlighting, SelectsTheSpokenRange) {
    const HighlightCase& c = GetParam();
    PlaybackParts p;
    p.view.text = c.text;
    p.view.filenameFlag = c.filenameFlag;
    if (c.event == Event::Word)
        emit p.voice.Word(1, 0, c.start, c.length);
    else
        emit p.voice.EndStream(1, 0);

    EXPECT_EQ(p.view.selection, c.selection);
    if (c.errorBox) {
        ASSERT_EQ(p.messages.boxes.size(), 1u);
        EXPECT_EQ(p.messages.boxes[0].title, kHighlightErrorTitle);
        EXPECT_EQ(p.messages.boxes[0].text,
                  QStringLiteral("Invalid property value:") +
                      QString::number(vd::speech::platform::errors::kInvalidArgument));
    } else {
        EXPECT_TRUE(p.messages.boxes.empty());
    }
}

const QString kWords = QStringLiteral("One two three"); // 13 characters
// U+1F600 takes two UTF-16 code units: 2 + 1 + 4 = 7 units in all.
const QString kNonBmp = QStringLiteral("\U0001F600 Caf\u00e9");

INSTANTIATE_TEST_SUITE_P(
    PlaybackState, Highlighting,
    ::testing::Values(HighlightCase{"word_selects_its_range", kWords, false, Event::Word, 4, 3,
                                    Selection{4, 3}, false},
                      HighlightCase{"last_word_ending_at_the_end_is_whole", kWords, false,
                                    Event::Word, 8, 5, Selection{8, 5}, false},
                      HighlightCase{"word_running_past_the_end_is_cut", kWords, false, Event::Word,
                                    8, 10, Selection{8, 5}, false},
                      HighlightCase{"word_beyond_the_text_is_ignored", kWords, false, Event::Word,
                                    14, 3, std::nullopt, false},
                      HighlightCase{"filename_flag_leaves_the_selection_at_a_word", kWords, true,
                                    Event::Word, 4, 3, std::nullopt, false},
                      HighlightCase{"negative_start_shows_the_highlight_error", kWords, false,
                                    Event::Word, -1, 3, std::nullopt, true},
                      HighlightCase{"negative_length_shows_the_highlight_error", kWords, false,
                                    Event::Word, 4, -1, std::nullopt, true},
                      HighlightCase{"end_stream_selects_the_whole_text", kWords, false,
                                    Event::EndStream, 0, 0, Selection{0, 13}, false},
                      HighlightCase{"end_stream_counts_utf16_units", kNonBmp, false,
                                    Event::EndStream, 0, 0, Selection{0, 7}, false},
                      HighlightCase{"filename_flag_leaves_the_selection_at_the_end", kWords, true,
                                    Event::EndStream, 0, 0, std::nullopt, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- stream errors and synchronous speech -------------------------------------------------

// A stream that cannot go on (the output went away) is reported with the speak error; the
// window is already idle while the box shows, and the stream's end then selects the text.
TEST(PlaybackStreamError, ShowsTheSpeakErrorOnceIdle) {
    PlaybackParts p;
    p.view.text = kText;
    p.playback.UpdatePlaybackState(true, true);
    std::optional<bool> speakingAtBox;
    std::optional<bool> pauseStopAtBox;
    p.messages.onBox = [&](const vd::MessageBoxRequest&) {
        speakingAtBox = p.playback.Speaking();
        pauseStopAtBox = p.view.pauseStopEnabled;
    };

    emit p.voice.StreamError(3, vd::speech::platform::errors::kAudioDevice,
                             QStringLiteral("The audio output went away"));

    ASSERT_EQ(p.messages.boxes.size(), 1u);
    EXPECT_EQ(p.messages.boxes[0].title, kSpeakErrorTitle);
    EXPECT_EQ(p.messages.boxes[0].text,
              QStringLiteral("The audio output went away:") +
                  QString::number(vd::speech::platform::errors::kAudioDevice));
    EXPECT_EQ(speakingAtBox, std::optional(false));
    EXPECT_EQ(pauseStopAtBox, std::optional(false));
    EXPECT_FALSE(p.playback.Speaking());
    EXPECT_TRUE(p.playback.Paused()); // kept
    EXPECT_EQ(p.view.monitorActive, std::optional(false));

    emit p.voice.EndStream(3, 0);
    EXPECT_EQ(p.view.selection, (Selection{0, static_cast<int>(kText.size())}));
    EXPECT_FALSE(p.playback.Speaking());
    EXPECT_EQ(p.messages.boxes.size(), 1u);
}

// The controller tells the window whether it is inside the voice's Speak (the voice must not
// be released under it): only during the call, also when the call throws.
TEST(PlaybackSpeakCall, InSpeakCallOnlyWhileSpeakRuns) {
    PlaybackParts p;
    p.view.text = kText;
    std::optional<bool> during;
    p.voice.duringSpeak = [&](const QString&, int) { during = p.playback.inSpeakCall(); };
    EXPECT_FALSE(p.playback.inSpeakCall());
    p.playback.speak();
    EXPECT_EQ(during, std::optional(true));
    EXPECT_FALSE(p.playback.inSpeakCall());

    std::optional<bool> duringRefusal;
    p.voice.failures[QStringLiteral("Speak")] = [&] {
        duringRefusal = p.playback.inSpeakCall();
        throw SpeechError(vd::speech::platform::errors::kEngineFailure, QStringLiteral("no"));
    };
    p.playback.speak();
    EXPECT_EQ(duringRefusal, std::optional(true));
    EXPECT_FALSE(p.playback.inSpeakCall()) << "a throwing Speak left the call counted";
}

// A synchronous voice plays its whole stream inside Speak: the events arrive while the call
// runs, and the window ends idle with the whole text selected.
TEST(PlaybackSpeakCall, SynchronousStreamRunsInsideTheCall) {
    PlaybackParts p;
    p.view.text = kWords;
    p.playback.setSpeakFlags(kSyncSpeakFlags);
    std::optional<bool> speakingAtWord;
    std::optional<bool> inCallAtWord;
    std::optional<Selection> selectionAtWord;
    QObject::connect(&p.voice, &ScriptedVoice::Word, &p.playback, [&] {
        speakingAtWord = p.playback.Speaking();
        inCallAtWord = p.playback.inSpeakCall();
        selectionAtWord = p.view.selection;
    });
    p.voice.duringSpeak = [&](const QString&, int) {
        emit p.voice.StartStream(1, 0);
        emit p.voice.Word(1, 0, 4, 3);
        emit p.voice.EndStream(1, 0);
    };

    p.playback.speak();

    EXPECT_EQ(p.voice.calls, QStringList{kSpeakSync});
    EXPECT_EQ(speakingAtWord, std::optional(true));
    EXPECT_EQ(inCallAtWord, std::optional(true));
    EXPECT_EQ(selectionAtWord, (Selection{4, 3}));
    EXPECT_FALSE(p.playback.Speaking());
    EXPECT_EQ(p.view.selection, (Selection{0, 13}));
    EXPECT_EQ(p.view.pauseStopEnabled, std::optional(false));
    EXPECT_EQ(p.view.monitorActive, std::optional(false));
    EXPECT_TRUE(p.messages.boxes.empty());
}

} // namespace

namespace {

// Speaking from past the text box's start: the voice gets the rest of the text, and the words of
// that stream (and only of it) are placed in the text box's whole text; the spoken position
// follows them.
TEST(SpeakFrom, WordsOfTheStreamCountFromTheTextBoxStart) {
    PlaybackParts p;
    p.view.text = kText; // "One two three four five six seven."
    p.playback.speak();
    const int whole = p.playback.lastStream();
    EXPECT_EQ(p.playback.spokenPosition(), 0);
    p.playback.stop();
    p.playback.speakFrom(14); // "four five six seven."
    EXPECT_EQ(p.voice.lastSpokenText, QStringLiteral("four five six seven."));
    const int rest = p.playback.lastStream();
    EXPECT_EQ(p.playback.spokenPosition(), 14);
    EXPECT_TRUE(p.playback.Speaking());

    emit p.voice.Word(rest, 0, 5, 4); // "five"
    EXPECT_EQ(p.view.selection, (Selection{19, 4}));
    EXPECT_EQ(p.playback.spokenPosition(), 19);
    // A word of the whole text's stream keeps its own place.
    emit p.voice.Word(whole, 0, 4, 3);
    EXPECT_EQ(p.view.selection, (Selection{4, 3}));

    // Offsets outside the text speak nothing.
    for (int offset : {-1, int(kText.size()), int(kText.size()) + 5}) {
        p.voice.calls.clear();
        p.playback.speakFrom(offset);
        EXPECT_TRUE(p.voice.calls.isEmpty()) << offset;
    }
}

// Speaking on: the text box grew while its first part is spoken; the rest is queued behind that
// speech (no purge, no resume of a pause), its words placed in the whole text, and the reading
// ends with the rest's stream, not with the first part's. With nothing spoken any more the rest
// is spoken at once; a stop ends both.
TEST(SpeakOn, TheRestFollowsTheSpeechUnderWay) {
    using vd::speech::platform::SVSFPurgeBeforeSpeak;
    const QString first = QStringLiteral("One two three four.");
    const QString whole = first + QStringLiteral(" Five six.");
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "speaking");
        PlaybackParts p;
        p.view.text = first;
        p.playback.speak();
        const int firstStream = p.playback.lastStream();
        emit p.voice.StartStream(firstStream, 0);
        if (paused) {
            p.playback.setPauseToggle(1); // the pause button pauses at its next press
            p.playback.pause();
        }
        p.view.text = whole;
        p.voice.calls.clear();
        p.playback.speakOn(int(first.size()));
        EXPECT_EQ(p.voice.calls,
                  QStringList{
                      QStringLiteral("Speak(%1)").arg(kDefaultSpeakFlags & ~SVSFPurgeBeforeSpeak)});
        EXPECT_EQ(p.voice.lastSpokenText, QStringLiteral(" Five six."));
        const int rest = p.playback.lastStream();
        EXPECT_EQ(p.playback.Paused(), paused);

        p.view.forgetShown();
        emit p.voice.EndStream(firstStream, 0);
        EXPECT_TRUE(p.playback.Speaking());
        EXPECT_FALSE(p.view.ended.has_value());
        EXPECT_TRUE(p.view.untouched());
        emit p.voice.StartStream(rest, 0);
        emit p.voice.Word(rest, 0, 1, 4); // "Five"
        EXPECT_EQ(p.view.selection, (Selection{20, 4}));
        emit p.voice.EndStream(rest, 0);
        EXPECT_FALSE(p.playback.Speaking());
        EXPECT_EQ(p.view.ended, std::optional<int>(rest));
    }

    // The first part's speech already ended: the rest is spoken as by speakFrom().
    PlaybackParts p;
    p.view.text = whole;
    p.playback.speakOn(int(first.size()));
    EXPECT_EQ(p.voice.calls, QStringList{QStringLiteral("Speak(%1)").arg(kDefaultSpeakFlags)});
    EXPECT_EQ(p.playback.spokenPosition(), int(first.size()));

    // A stop ends the speech of both: the first part's end is the reading's again.
    p.playback.speakOn(int(first.size()) + 1);
    const int followed = p.playback.lastStream() - 1;
    p.playback.stop();
    p.view.ended.reset();
    emit p.voice.EndStream(followed, 0);
    EXPECT_EQ(p.view.ended, std::optional<int>(followed));
}

TEST(SpeakFrom, OnlyPlainTextSpokenAsynchronouslyIsCutMidway) {
    struct Case {
        const char* name;
        QString text;
        int flags;
        bool filenameFlag;
        bool can;
    };
    const Case cases[] = {
        {"plain text, the default flags", kText, kDefaultSpeakFlags, false, true},
        {"markup with the markup flag", QStringLiteral("<rate speed=\"5\">Fast.</rate> Slow."),
         kDefaultSpeakFlags, false, false},
        {"a < without the markup flag", QStringLiteral("1 < 2. 3 > 2."),
         kDefaultSpeakFlags & ~vd::speech::platform::SVSFIsXML, false, true},
        {"synchronous", kText, kSyncSpeakFlags, false, false},
        {"a file name", kText, kDefaultSpeakFlags, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaybackParts p;
        p.view.text = c.text;
        p.view.filenameFlag = c.filenameFlag;
        p.playback.setSpeakFlags(c.flags);
        EXPECT_EQ(p.playback.canSpeakFrom(), c.can);
    }
}

} // namespace

namespace {

// stateChanged() says when speaking or paused changed, and only then.
TEST(PlaybackStateSignal, RaisedWhenSpeakingOrPausedChanges) {
    struct Case {
        const char* name;
        bool speaking;
        bool paused;
        int raised;
    };
    const Case steps[] = {
        {"the same idle state", false, false, 0},     {"speaking", true, false, 1},
        {"speaking again", true, false, 0},           {"paused", true, true, 1},
        {"speaking and paused end", false, false, 1},
    };
    PlaybackParts p;
    int raised = 0;
    QObject::connect(&p.playback, &PlaybackController::stateChanged, [&] { ++raised; });
    for (const Case& c : steps) {
        SCOPED_TRACE(c.name);
        raised = 0;
        p.playback.UpdatePlaybackState(c.speaking, c.paused);
        EXPECT_EQ(raised, c.raised);
    }
}

} // namespace
