// Speaking with events: StartStream, one Word per word at its UTF-16 position in the exact
// text given to Speak, EndStream; synchronous speaking, streams without audio, queued
// streams, pause and resume, and purging.

#include "PlatformTestSupport.h"

#include "common/WaitFor.h"

#include <gtest/gtest.h>

using namespace vd::speech::platform;
using vdtest::EventLog;

namespace {

// True when `expected` occurs in `actual` in order (other entries may come between).
bool inOrder(const QStringList& actual, const QStringList& expected) {
    // Each match resumes one past the previous one, so repeated expected words need distinct
    // entries. Example: {a,x,b} contains {a,b} but not {b,a}.
    qsizetype at = 0;
    for (const QString& e : expected) {
        at = actual.indexOf(e, at);
        if (at < 0)
            return false;
        ++at;
    }
    return true;
}

// One parameter of the word-position test: the text, its Speak flags and the words it must yield.
struct WordCase {
    const char* name;
    QString text;
    int flags;
    QStringList expected; // in order; the engine may add words between (e.g. for symbols)
    bool exact = false;   // exactly these words, nothing between
};

// Makes gtest print a case by its name rather than by its bytes.
void PrintTo(const WordCase& c, std::ostream* os) {
    *os << c.name;
}

class WordPositions : public vdtest::VoiceTest, public ::testing::WithParamInterface<WordCase> {};

// The log is new for each parameter, so its words all come from the single stream spoken here.
TEST_P(WordPositions, EachWordSelectsItsTextInTheSpokenString) {
    const WordCase& c = GetParam();
    const int stream = voice->Speak(c.text, c.flags | SVSFlagsAsync);
    ASSERT_TRUE(vdtest::waitForEnd(*log, stream));

    // Stream 0 takes every logged word, which is valid here because only one stream was spoken.
    const QStringList texts = log->wordTexts(c.text);
    EXPECT_TRUE(inOrder(texts, c.expected)) << texts.join(QLatin1Char('|')).toStdString();
    if (c.exact) {
        EXPECT_EQ(texts, c.expected);
    }
    // For every word: it belongs to this stream, its position strictly increases, its length is
    // positive, it ends inside the text and its cut contains no space.
    int last = -1;
    for (const auto& w : log->words) {
        EXPECT_EQ(w.stream, stream);
        EXPECT_GT(w.position, last) << "positions move forward only";
        EXPECT_GT(w.length, 0);
        EXPECT_LE(w.position + w.length, c.text.size());
        EXPECT_FALSE(c.text.mid(w.position, w.length).contains(QLatin1Char(' ')));
        last = w.position;
    }
    // Exactly one start and one end, for this stream, and they frame every other event.
    EXPECT_EQ(log->starts, std::vector<int>{stream});
    EXPECT_EQ(log->ends, std::vector<int>{stream});
    ASSERT_FALSE(log->order.empty());
    EXPECT_EQ(log->order.front(), "start");
    EXPECT_EQ(log->order.back(), "end");
}

// The name generator uses each case's name as its test suffix.
INSTANTIATE_TEST_SUITE_P(
    Texts, WordPositions,
    ::testing::Values(
        WordCase{"Plain",
                 QStringLiteral("Hello world, this is a test."),
                 SVSFIsNotXML,
                 {"Hello", "world", "this", "is", "a", "test"},
                 true},
        // The engine speaks some word pairs ("from the") and numbers as one unit, or marks
        // a number twice; every word still gets exactly one event.
        WordCase{"EveryWord",
                 QStringLiteral("He came from the house of the old man at 42 Main Street."),
                 SVSFIsNotXML,
                 {"He", "came", "from", "the", "house", "of", "the", "old", "man", "at", "42",
                  "Main", "Street"},
                 true},
        // Non-ASCII letters and a character outside the basic plane (two UTF-16 units)
        // before the words: positions count UTF-16 units.
        WordCase{
            "NonAsciiAndEmoji",
            QString::fromUtf8("Caf\u00e9 \U0001F600 na\u00efve \U0001F680\U0001F680 "
                              "world again."),
            SVSFIsNotXML,
            {QString::fromUtf8("Caf\u00e9"), QString::fromUtf8("na\u00efve"), "world", "again"}},
        // Markup: positions point into the string with its tags and entities.
        WordCase{"Markup",
                 QStringLiteral("<rate speed=\"1\">Hello</rate> &amp; <emph>brave</emph> new "
                                "<bookmark mark=\"x\"/>world"),
                 SVSFIsXML,
                 {"Hello", "brave", "new", "world"}},
        // Markup detected without a flag: the text starts with '<' after blanks.
        WordCase{"MarkupDetected",
                 QStringLiteral("  <volume level=\"90\">Good</volume> morning \U0001F600 sun"),
                 SVSFDefault,
                 {"Good", "morning", "sun"}},
        // Without markup, tags and entities are plain text; the words are still found.
        WordCase{"NotMarkup",
                 QStringLiteral("Tom <b>likes</b> cats &amp; dogs."),
                 SVSFIsNotXML,
                 {"Tom", "cats", "dogs"}}),
    [](const auto& info) { return std::string(info.param.name); });

using SpeakEvents = vdtest::VoiceTest;

// Without SVSFlagsAsync the call blocks, so the end and the words are already logged when it
// returns.
TEST_F(SpeakEvents, SpeakWithoutAsyncReturnsAfterTheStreamEnded) {
    const QString text = QStringLiteral("Wait for me.");
    const int stream = voice->Speak(text, SVSFIsNotXML);
    EXPECT_TRUE(log->ended(stream));
    EXPECT_EQ(log->wordTexts(text), QStringList({"Wait", "for", "me"}));
    EXPECT_FALSE(voice->IsBusy());
}

// Texts with no words (blanks, silence, a lone bookmark, an unknown tag with an unmatched voice)
// still raise start and end, but no word.
TEST_F(SpeakEvents, StreamsWithoutAudioStillStartAndEnd) {
    const std::vector<std::pair<QString, int>> cases{
        {QStringLiteral("   "), SVSFIsNotXML},
        {QStringLiteral("<silence msec=\"50\"/>"), SVSFIsXML},
        {QStringLiteral("<bookmark mark=\"only\"/>"), SVSFIsXML},
        {QStringLiteral("<unknown/><voice required=\"Name=Nobody\"></voice>"), SVSFIsXML},
    };
    for (const auto& [text, flags] : cases) {
        SCOPED_TRACE(text.toStdString());
        // Words logged so far, so that only words from the current case count.
        const auto before = log->words.size();
        const int stream = voice->Speak(text, flags | SVSFlagsAsync);
        ASSERT_TRUE(vdtest::waitForEnd(*log, stream));
        EXPECT_TRUE(log->started(stream));
        EXPECT_EQ(log->words.size(), before);
    }
}

// Purging with empty text queues nothing: Speak returns stream 0 and no event appears within 300
// ms.
TEST_F(SpeakEvents, EmptyTextWithPurgeOnlyStops) {
    EXPECT_EQ(voice->Speak(QString(), SVSFPurgeBeforeSpeak), 0);
    EXPECT_FALSE(voice->IsBusy());
    EXPECT_FALSE(vd::waitUntil([&] { return log->total() > 0; }, 300));
}

TEST_F(SpeakEvents, QueuedStreamsPlayOneAfterTheOther) {
    const int first = voice->Speak(QStringLiteral("First stream here."), SVSFlagsAsync);
    const int second = voice->Speak(QStringLiteral("Second stream there."), SVSFlagsAsync);
    // Stream numbers increase in the order Speak is called.
    EXPECT_GT(second, first);
    ASSERT_TRUE(vdtest::waitForEnd(*log, second));
    EXPECT_EQ(log->starts, (std::vector<int>{first, second}));
    EXPECT_EQ(log->ends, (std::vector<int>{first, second}));
    // Every event of the first stream comes before the second starts.
    const auto secondStart = std::find(log->order.begin(), log->order.end(), "start") + 1;
    const auto firstEnd = std::find(log->order.begin(), log->order.end(), "end");
    EXPECT_LT(firstEnd, std::find(secondStart, log->order.end(), "start"));
    int firstWords = 0;
    for (const auto& w : log->words)
        firstWords += w.stream == first;
    // "First stream here." has three words, all raised before the second stream began.
    EXPECT_EQ(firstWords, 3);
}

TEST_F(SpeakEvents, PauseHoldsThePlayedPositionAndResumeContinues) {
    const int stream = voice->Speak(vdtest::longText(20), SVSFlagsAsync);
    ASSERT_TRUE(vdtest::waitForWords(*log, 1));
    voice->Pause();
    EXPECT_TRUE(voice->isPaused());
    // Played time in microseconds at the moment of pausing; a drift of more than 5000 within 700
    // ms would mean audio still played.
    const qint64 held = voice->playedUSecs();
    const auto words = log->words.size();
    // Nothing plays and no word comes while paused.
    EXPECT_FALSE(vd::waitUntil(
        [&] { return voice->playedUSecs() > held + 5000 || log->words.size() > words; }, 700));
    EXPECT_TRUE(voice->IsBusy());

    voice->Resume();
    EXPECT_FALSE(voice->isPaused());
    // Waits for more words than were logged before the pause, which proves playback resumed.
    ASSERT_TRUE(vdtest::waitForWords(*log, static_cast<int>(words)));
    EXPECT_GT(voice->playedUSecs(), held);

    // Resume on a running voice changes nothing.
    const auto running = log->words.size();
    voice->Resume();
    EXPECT_FALSE(voice->isPaused());
    // After a second Resume, words keep coming and the long stream has not ended yet.
    ASSERT_TRUE(vdtest::waitForWords(*log, static_cast<int>(running)));
    EXPECT_FALSE(log->ended(stream));
    // Purges the rest of the long stream so it does not keep playing after the test.
    voice->Speak(QString(), SVSFPurgeBeforeSpeak);
}

TEST_F(SpeakEvents, StopPurgesAtOnceWithoutEndStream) {
    const int stream = voice->Speak(vdtest::longText(30), SVSFlagsAsync);
    ASSERT_TRUE(vdtest::waitForWords(*log, 1));
    // Checks with the audio server that the voice's output stream exists before purging.
    EXPECT_FALSE(vdtest::serverStream().sampleSpec.isEmpty()) << "our stream plays";

    voice->Speak(QString(), SVSFPurgeBeforeSpeak);
    EXPECT_FALSE(voice->IsBusy());
    // After the purge the server no longer lists the stream.
    EXPECT_TRUE(vdtest::serverStream().sampleSpec.isEmpty()) << "the audio stream is gone";
    const int events = log->total();
    // No event of any kind arrives within 500 ms, and in particular no EndStream for the purged
    // stream.
    EXPECT_FALSE(vd::waitUntil([&] { return log->total() > events; }, 500))
        << "no event of the purged stream arrives";
    EXPECT_FALSE(log->ended(stream));

    // The voice speaks again afterwards.
    const int next = voice->Speak(QStringLiteral("Again."), SVSFlagsAsync);
    ASSERT_TRUE(vdtest::waitForEnd(*log, next));
}

// Purging as part of a new Speak drops the playing stream; every word logged after that belongs to
// the new one.
TEST_F(SpeakEvents, SpeakingWithPurgeReplacesThePlayingStream) {
    const int first = voice->Speak(vdtest::longText(30), SVSFlagsAsync);
    ASSERT_TRUE(vdtest::waitForWords(*log, 1));
    const auto before = log->words.size();
    const QString text = QStringLiteral("Short one.");
    const int second = voice->Speak(text, SVSFlagsAsync | SVSFPurgeBeforeSpeak);
    ASSERT_TRUE(vdtest::waitForEnd(*log, second));
    EXPECT_FALSE(log->ended(first));
    QStringList after;
    // Words logged before the purge are skipped; the rest must all come from the second stream.
    for (auto i = before; i < log->words.size(); ++i) {
        EXPECT_EQ(log->words[i].stream, second);
        after << text.mid(log->words[i].position, log->words[i].length);
    }
    EXPECT_EQ(after, QStringList({"Short", "one"}));
}

} // namespace

namespace {

using Reentry = vdtest::VoiceTest;

// Calls Speak with a purge from inside a Word handler: the replacement must play fully while the
// interrupted stream never ends.
TEST_F(Reentry, SpeakingAnewFromAnEventHandler) {
    const QString text = QStringLiteral("Replacement from the handler.");
    int replacement = 0;
    QObject::connect(voice.get(), &ISpeechVoice::Word, [&](int, qint64, int, int) {
        // The guard makes only the first Word event start a replacement; later words of the
        // replacement do not purge it again.
        if (replacement == 0)
            replacement = voice->Speak(text, SVSFlagsAsync | SVSFPurgeBeforeSpeak);
    });
    const int first = voice->Speak(vdtest::longText(10), SVSFlagsAsync);
    ASSERT_TRUE(vd::waitUntil([&] { return replacement != 0 && log->ended(replacement); }, 20000));
    EXPECT_FALSE(log->ended(first));
    QStringList words;
    // Keeps only the replacement's words, since words of the first stream may have arrived before
    // the purge.
    for (const auto& w : log->words)
        if (w.stream == replacement)
            words << text.mid(w.position, w.length);
    EXPECT_EQ(words, QStringList({"Replacement", "from", "the", "handler"}));
}

// Destroys the voice in mid-speech, then checks that a new voice can still speak and raise its
// events.
TEST_F(Reentry, ReleasingTheVoiceWhileItSpeaks) {
    voice->Speak(vdtest::longText(50), SVSFlagsAsync);
    ASSERT_TRUE(vdtest::waitForWords(*log, 0));
    // The log and the capture go first because both are attached to the voice being destroyed.
    log.reset();
    capture.reset();
    voice.reset();
    // The synthesis thread carries on with a new voice.
    SpVoice next;
    // A log on the new stack voice; this test does not use the fixture's members any more.
    vdtest::EventLog events(next);
    const int stream = next.Speak(QStringLiteral("Still here."), SVSFlagsAsync);
    ASSERT_TRUE(vdtest::waitForEnd(events, stream));
    // "Still here." has two words.
    EXPECT_EQ(events.words.size(), 2u);
}

} // namespace

namespace {

using PausedVoice = vdtest::VoiceTest;

// Speak on a paused voice queues the stream: it counts as busy but raises no event, not even a
// start, until Resume.
TEST_F(PausedVoice, SpeechStartedWhilePausedWaitsForResume) {
    voice->Pause();
    const int stream = voice->Speak(QStringLiteral("Held back."), SVSFlagsAsync);
    EXPECT_TRUE(voice->IsBusy());
    EXPECT_FALSE(vd::waitUntil([&] { return log->total() > 0; }, 500)) << "nothing plays";
    voice->Resume();
    ASSERT_TRUE(vdtest::waitForEnd(*log, stream));
    EXPECT_EQ(log->wordTexts(QStringLiteral("Held back.")), QStringList({"Held", "back"}));
}

} // namespace
