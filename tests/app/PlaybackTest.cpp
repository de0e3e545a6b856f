// The playback state in the whole window, end to end with the real voice: speaking with
// highlighting, synchronous speech, the pause button's toggle, the speak errors and the filename
// option. The transition table itself is tested on the controller alone (tests/speech).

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

// Both strings must equal the names the recording voice logs for its pause and resume calls.
const QString kPause = QStringLiteral("Pause");
const QString kResume = QStringLiteral("Resume");

TEST(Playback, GreetingIsSpokenWordByWordThenSelectedWhole) {
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    EXPECT_EQ(app.form->MainTxtBox()->text(), QStringLiteral("Welcome to Varedida\r\n"));
    EXPECT_FALSE(app.form->button(QStringLiteral("pausebtn"))->isEnabled());
    EXPECT_FALSE(app.form->button(QStringLiteral("stopbtn"))->isEnabled());

    QStringList selectedWords;
    bool activeDuringSpeech = false;
    // With the form as the connection's context, the lambda runs in the form's thread and stops
    // once the form is gone. It records the text box's selection at each word event.
    QObject::connect(app.voice, &vd::speech::platform::ISpeechVoice::Word, app.form.get(), [&] {
        selectedWords << app.form->MainTxtBox()->selectedText();
        activeDuringSpeech = app.form->Form3()->isActivePicture() &&
                             app.form->button(QStringLiteral("pausebtn"))->isEnabled();
    });
    QSignalSpy ended(app.voice, &vd::speech::platform::ISpeechVoice::EndStream);
    app.form->button(QStringLiteral("speakbtn"))->click();
    // The text is passed to the voice with its trailing CR LF, while only the three words are
    // selected as they are spoken.
    EXPECT_EQ(app.voice->lastSpokenText, QStringLiteral("Welcome to Varedida\r\n"));
    ASSERT_TRUE(ended.wait(20000));

    EXPECT_EQ(selectedWords, (QStringList{QStringLiteral("Welcome"), QStringLiteral("to"),
                                          QStringLiteral("Varedida")}));
    EXPECT_TRUE(activeDuringSpeech);
    // The end of the stream selects the whole text and returns to idle.
    EXPECT_EQ(app.form->MainTxtBox()->selStart(), 0);
    // At the end of the stream the selection spans the whole text, line end included.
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
    // setBox() sets the box without a click; the flags then become 10, the default 11 without
    // Async's 1.
    options->setBox(options->chkSpFlagAync, false);
    ASSERT_EQ(app.form->playback()->SpeakFlags(), 10);
    app.form->MainTxtBox()->setText(QStringLiteral("Two words."));
    QSignalSpy ended(app.voice, &vd::speech::platform::ISpeechVoice::EndStream);
    app.form->button(QStringLiteral("speakbtn"))->click();
    // The EndStream spy already holds one call once click() returns, which shows the speak call
    // blocked until the speech ended.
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
    // The QPointer turns null once the voice object is deleted, whenever that happens.
    QPointer<QObject> voice = app.voice;
    // The flag is static, so it is reset here to keep earlier tests from deciding this one.
    RecordingVoice::destroyedInsideSpeak = false;
    QObject::connect(app.voice, &vd::speech::platform::ISpeechVoice::Word, app.form.get(),
                     [&] { QTimer::singleShot(0, app.form.get(), [&] { app.form->close(); }); });
    QSignalSpy ended(app.form.get(), &app::Form1::ended);
    app.form->button(QStringLiteral("speakbtn"))->click();
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(app.form->Voice(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return voice.isNull(); }, 5000)) << "the voice was never freed";
    // The recording voice sets the flag if it is destroyed while its Speak call is still running;
    // it must stay false.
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

    // Clearing the log leaves only the calls made by the three pause clicks.
    app.voice->calls.clear();
    // The pause toggle starts at 0 after a play, so the first press resumes.
    app.form->pausebtn_Click(); // toggle 0 -> 1: Resume, nothing audible changes
    EXPECT_EQ(app.voice->calls, QStringList{kResume});
    EXPECT_FALSE(app.form->playback()->Paused());
    // The voice keeps speaking: more words arrive.
    const int before = words.count();
    ASSERT_TRUE(vd::waitUntil([&] { return words.count() > before; }, 10000));

    app.form->pausebtn_Click(); // toggle 1 -> 0: Pause
    EXPECT_TRUE(app.form->playback()->Paused());
    EXPECT_TRUE(app.form->button(QStringLiteral("pausebtn"))->isEnabled());
    // While paused, the voice still counts as busy.
    EXPECT_TRUE(app.voice->IsBusy());

    app.form->pausebtn_Click(); // toggle 0 -> 1: Resume
    EXPECT_EQ(app.voice->calls, (QStringList{kResume, kPause, kResume}));
    EXPECT_FALSE(app.form->playback()->Paused());
    QSignalSpy ended(app.voice, &vd::speech::platform::ISpeechVoice::EndStream);
    EXPECT_TRUE(ended.wait(30000));
}

TEST(Playback, RefusingVoiceShowsSpeakErrorAndStaysIdle) {
    StartedApp app([](RecordingVoice& v) {
        // Only non-empty text is refused, so calls that speak empty text go through.
        v.refuseSpeak = [](const QString& text, int) {
            if (!text.isEmpty())
                throw vd::speech::platform::SpeechError(-2147200966,
                                                        QStringLiteral("The voice refused"));
        };
    });
    ASSERT_TRUE(app.loaded);
    // The state is set to not speaking and paused before the speak, so the test can show that the
    // refusal keeps the paused part.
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
    // The box ends with a colon and the error number; that number is negative, being the
    // platform's code read as a signed 32-bit value.
    EXPECT_TRUE(app.messages.boxes[0].text.endsWith(
        QLatin1Char(':') + QString::number(vd::speech::platform::errors::kFileNotFound)));
    EXPECT_LT(vd::speech::platform::errors::kFileNotFound, 0);
    EXPECT_FALSE(app.form->playback()->Speaking());
}

TEST(Playback, FilenameOptionLeavesTheSelectionAlone) {
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    // The event handlers are called directly, without any speech. With the filename option on,
    // neither a word event nor the end of the stream changes the selection (2, 3). Without the
    // option, the end selects the whole text, as in the first test.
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
    // The last word selected must be the last word of the text, whole, accented letters included.
    EXPECT_EQ(selected.last(), QStringLiteral("br\u00fbl\u00e9e"));
}

} // namespace
