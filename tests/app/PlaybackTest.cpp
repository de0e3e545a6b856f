// The playback state: the speak, pause and stop commands, the stream and word events, and
// what the buttons and the monitor show.

#include "AppTestSupport.h"
#include "app/MainTextBox.h"
#include "app/MonitorWindow.h"
#include "common/WaitFor.h"
#include "skin/PictureButton.h"
#include "speech/Form2.h"

#include <QCheckBox>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>

using namespace vd;
using namespace vdtest;

namespace {

struct State {
    bool speaking;
    bool paused;
    short toggle;
};

enum class Trigger { Speak, SpeakEmpty, Pause, Stop, StartStream, EndStream };

struct TransitionCase {
    const char* name;
    State before;
    Trigger trigger;
    QStringList calls; // what the voice is asked, in order
    State after;
};

void PrintTo(const TransitionCase& c, std::ostream* os) {
    *os << c.name;
}

class Transitions : public ::testing::TestWithParam<TransitionCase> {};

TEST_P(Transitions, FollowTheTable) {
    const TransitionCase& c = GetParam();
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    auto* playback = app.form->playback();
    playback->UpdatePlaybackState(c.before.speaking, c.before.paused);
    playback->setPauseToggle(c.before.toggle);
    if (c.trigger == Trigger::SpeakEmpty)
        app.form->MainTxtBox()->setText(QString());
    else
        app.form->MainTxtBox()->setText(QStringLiteral("One two three four five six seven."));
    app.voice->calls.clear();

    switch (c.trigger) {
    case Trigger::Speak:
    case Trigger::SpeakEmpty:
        app.form->button(QStringLiteral("speakbtn"))->click();
        break;
    case Trigger::Pause:
        app.form->button(QStringLiteral("pausebtn"))->click();
        break;
    case Trigger::Stop:
        app.form->button(QStringLiteral("stopbtn"))->click();
        break;
    case Trigger::StartStream:
        playback->onStartStream(1, 0);
        break;
    case Trigger::EndStream:
        playback->onEndStream(1, 0);
        break;
    }

    EXPECT_EQ(app.voice->calls, c.calls);
    EXPECT_EQ(playback->Speaking(), c.after.speaking);
    EXPECT_EQ(playback->Paused(), c.after.paused);
    EXPECT_EQ(playback->PauseToggle(), c.after.toggle);
    // Speak always reacts; pause and stop and the monitor's picture follow Speaking.
    if (c.trigger != Trigger::SpeakEmpty) {
        EXPECT_TRUE(app.form->button(QStringLiteral("speakbtn"))->isEnabled());
        EXPECT_EQ(app.form->button(QStringLiteral("pausebtn"))->isEnabled(), c.after.speaking);
        EXPECT_EQ(app.form->button(QStringLiteral("stopbtn"))->isEnabled(), c.after.speaking);
        EXPECT_EQ(app.form->Form3()->isActivePicture(), c.after.speaking);
    }
    EXPECT_TRUE(app.messages.boxes.empty());
}

const QString kSpeak11 = QStringLiteral("Speak(11)");
const QString kSpeakPurge = QStringLiteral("Speak(2)");
const QString kPause = QStringLiteral("Pause");
const QString kResume = QStringLiteral("Resume");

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
            "end_stream_keeps_paused", {true, true, 0}, Trigger::EndStream, {}, {false, true, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Playback, GreetingIsSpokenWordByWordThenSelectedWhole) {
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    EXPECT_EQ(app.form->MainTxtBox()->text(), QStringLiteral("Welcome to Varedida\r\n"));
    EXPECT_FALSE(app.form->button(QStringLiteral("pausebtn"))->isEnabled());
    EXPECT_FALSE(app.form->button(QStringLiteral("stopbtn"))->isEnabled());

    QStringList selectedWords;
    bool activeDuringSpeech = false;
    QObject::connect(app.voice, &vd::speech::platform::ISpeechVoice::Word, app.form.get(), [&] {
        selectedWords << app.form->MainTxtBox()->selectedText();
        activeDuringSpeech = app.form->Form3()->isActivePicture() &&
                             app.form->button(QStringLiteral("pausebtn"))->isEnabled();
    });
    QSignalSpy ended(app.voice, &vd::speech::platform::ISpeechVoice::EndStream);
    app.form->button(QStringLiteral("speakbtn"))->click();
    EXPECT_EQ(app.voice->lastSpokenText, QStringLiteral("Welcome to Varedida\r\n"));
    ASSERT_TRUE(ended.wait(20000));

    EXPECT_EQ(selectedWords, (QStringList{QStringLiteral("Welcome"), QStringLiteral("to"),
                                          QStringLiteral("Varedida")}));
    EXPECT_TRUE(activeDuringSpeech);
    // The end of the stream selects the whole text and returns to idle.
    EXPECT_EQ(app.form->MainTxtBox()->selStart(), 0);
    EXPECT_EQ(app.form->MainTxtBox()->selLength(), app.form->MainTxtBox()->text().size());
    EXPECT_FALSE(app.form->playback()->Speaking());
    EXPECT_FALSE(app.form->button(QStringLiteral("pausebtn"))->isEnabled());
    EXPECT_FALSE(app.form->Form3()->isActivePicture());
}

// With "Async" unchecked the speak command returns after the speech; the window then shows
// what is true: nothing plays.
TEST(Playback, SynchronousSpeakLeavesTheWindowIdleAfterItsSpeech) {
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    vd::speech::Form2* options = app.form->Form2();
    options->setBox(options->chkSpFlagAync, false);
    ASSERT_EQ(app.form->playback()->SpeakFlags(), 10);
    app.form->MainTxtBox()->setText(QStringLiteral("Two words."));
    QSignalSpy ended(app.voice, &vd::speech::platform::ISpeechVoice::EndStream);
    app.form->button(QStringLiteral("speakbtn"))->click();
    EXPECT_EQ(ended.count(), 1) << "the click returned before the speech ended";
    EXPECT_FALSE(app.form->playback()->Speaking());
    EXPECT_FALSE(app.form->button(QStringLiteral("pausebtn"))->isEnabled());
    EXPECT_FALSE(app.form->button(QStringLiteral("stopbtn"))->isEnabled());
    EXPECT_FALSE(app.form->Form3()->isActivePicture());
}

// Closing the window while a synchronous speak waits (the window manager's close still comes
// through) ends the speech and lets the voice go only after that Speak call has returned.
TEST(Playback, ClosingDuringSynchronousSpeakReleasesTheVoiceAfterTheCall) {
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    vd::speech::Form2* options = app.form->Form2();
    options->setBox(options->chkSpFlagAync, false);
    app.form->MainTxtBox()->setText(QStringLiteral("One two three four five six seven eight nine "
                                                   "ten eleven twelve thirteen fourteen."));
    QPointer<QObject> voice = app.voice;
    RecordingVoice::destroyedInsideSpeak = false;
    QObject::connect(app.voice, &vd::speech::platform::ISpeechVoice::Word, app.form.get(),
                     [&] { QTimer::singleShot(0, app.form.get(), [&] { app.form->close(); }); });
    QSignalSpy ended(app.form.get(), &app::Form1::ended);
    app.form->button(QStringLiteral("speakbtn"))->click();
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(app.form->Voice(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return voice.isNull(); }, 5000)) << "the voice was never freed";
    EXPECT_FALSE(RecordingVoice::destroyedInsideSpeak);
}

TEST(Playback, FirstPauseAfterStartResumesSecondPausesThirdResumes) {
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    app.form->MainTxtBox()->setText(
        QStringLiteral("This sentence is long enough to keep the voice busy while the pause "
                       "button is pressed three times in a row, one press after the other."));
    QSignalSpy started(app.voice, &vd::speech::platform::ISpeechVoice::StartStream);
    QSignalSpy words(app.voice, &vd::speech::platform::ISpeechVoice::Word);
    app.form->speakbtn_Click();
    ASSERT_TRUE(started.wait(10000));
    ASSERT_TRUE(words.wait(10000));

    app.voice->calls.clear();
    app.form->pausebtn_Click(); // toggle 0 -> 1: Resume, nothing audible changes
    EXPECT_EQ(app.voice->calls, QStringList{kResume});
    EXPECT_FALSE(app.form->playback()->Paused());
    // The voice keeps speaking: more words arrive.
    const int before = words.count();
    ASSERT_TRUE(vd::waitUntil([&] { return words.count() > before; }, 10000));

    app.form->pausebtn_Click(); // toggle 1 -> 0: Pause
    EXPECT_TRUE(app.form->playback()->Paused());
    EXPECT_TRUE(app.form->button(QStringLiteral("pausebtn"))->isEnabled());
    EXPECT_TRUE(app.voice->IsBusy());

    app.form->pausebtn_Click(); // toggle 0 -> 1: Resume
    EXPECT_EQ(app.voice->calls, (QStringList{kResume, kPause, kResume}));
    EXPECT_FALSE(app.form->playback()->Paused());
    QSignalSpy ended(app.voice, &vd::speech::platform::ISpeechVoice::EndStream);
    EXPECT_TRUE(ended.wait(30000));
}

TEST(Playback, RefusingVoiceShowsSpeakErrorAndStaysIdle) {
    StartedApp app([](RecordingVoice& v) {
        v.refuseSpeak = [](const QString& text, int) {
            if (!text.isEmpty())
                throw vd::speech::platform::SpeechError(-2147200966,
                                                        QStringLiteral("The voice refused"));
        };
    });
    ASSERT_TRUE(app.loaded);
    app.form->playback()->UpdatePlaybackState(false, true);
    app.form->speakbtn_Click();
    ASSERT_EQ(app.messages.boxes.size(), 1u);
    EXPECT_EQ(app.messages.boxes[0].title, QStringLiteral("Speak Error"));
    EXPECT_EQ(app.messages.boxes[0].text, QStringLiteral("The voice refused:-2147200966"));
    EXPECT_FALSE(app.form->playback()->Speaking());
    EXPECT_TRUE(app.form->playback()->Paused()); // kept
    EXPECT_FALSE(app.form->button(QStringLiteral("pausebtn"))->isEnabled());
    EXPECT_FALSE(app.form->button(QStringLiteral("stopbtn"))->isEnabled());
    EXPECT_FALSE(app.form->Form3()->isActivePicture());
}

TEST(Playback, MissingFileWithTheFilenameOptionShowsTheVoicesError) {
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    app.form->Form2()->chkSpFlagIsFilename->click();
    app.form->MainTxtBox()->setText(QStringLiteral("/nonexistent/folder/missing.txt"));
    app.form->speakbtn_Click();
    ASSERT_EQ(app.messages.boxes.size(), 1u);
    EXPECT_EQ(app.messages.boxes[0].title, QStringLiteral("Speak Error"));
    // The description names the file; the number is the platform's, as a signed 32-bit value.
    EXPECT_TRUE(app.messages.boxes[0].text.contains(QStringLiteral("missing.txt")));
    EXPECT_TRUE(app.messages.boxes[0].text.endsWith(
        QLatin1Char(':') + QString::number(vd::speech::platform::errors::kFileNotFound)));
    EXPECT_LT(vd::speech::platform::errors::kFileNotFound, 0);
    EXPECT_FALSE(app.form->playback()->Speaking());
}

TEST(Playback, FilenameOptionLeavesTheSelectionAlone) {
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    app.form->MainTxtBox()->setSelection(2, 3);
    app.form->Form2()->setBox(app.form->Form2()->chkSpFlagIsFilename, true);
    app.form->playback()->onWord(1, 0, 8, 2);
    app.form->playback()->onEndStream(1, 0);
    EXPECT_EQ(app.form->MainTxtBox()->selStart(), 2);
    EXPECT_EQ(app.form->MainTxtBox()->selLength(), 3);
}

TEST(Playback, WordPositionsSelectNonAsciiWordsExactly) {
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    // A character outside the Basic Multilingual Plane takes two UTF-16 code units.
    const QString text = QStringLiteral("\U0001F600 Caf\u00e9 cr\u00e8me br\u00fbl\u00e9e");
    app.form->MainTxtBox()->setText(text);
    QStringList selected;
    QObject::connect(app.voice, &vd::speech::platform::ISpeechVoice::Word, app.form.get(),
                     [&] { selected << app.form->MainTxtBox()->selectedText(); });
    QSignalSpy ended(app.voice, &vd::speech::platform::ISpeechVoice::EndStream);
    app.form->speakbtn_Click();
    ASSERT_TRUE(ended.wait(20000));
    ASSERT_FALSE(selected.isEmpty());
    EXPECT_TRUE(selected.contains(QStringLiteral("Caf\u00e9")));
    EXPECT_EQ(selected.last(), QStringLiteral("br\u00fbl\u00e9e"));
}

} // namespace
