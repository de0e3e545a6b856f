// Voice, rate and volume: the voice list, the voice buttons, the sliders, voice changes
// reported by the voice, and the reset command.

#include "AppTestSupport.h"
#include "app/MainTextBox.h"
#include "common/WaitFor.h"
#include "skin/PictureButton.h"
#include "skin/tavSlider.h"
#include "speech/Form2.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QSignalSpy>

using namespace vd;
using namespace vdtest;

namespace {

// Gives the token's description, or an empty string for a null token, so an expected call text can
// be built from any token.
QString description(const vd::speech::platform::ObjectTokenPtr& token) {
    return token ? token->GetDescription(0) : QString();
}

// Needs at least three voices: the combo box mirrors GetVoices() in order, the "man" button picks
// entry 2 and the "woman" button entry 0, and the genders of those two entries are checked too.
TEST(Voice, ListMirrorsTheVoicesAndButtonsPickTheFirstAndThird) {
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    const vd::speech::platform::ObjectTokens voices = app.voice->GetVoices();
    ASSERT_GE(voices.Count(), 3);
    QComboBox* list = app.form->VoiceCB();
    EXPECT_FALSE(list->isVisible());
    EXPECT_FALSE(list->isEnabled());
    ASSERT_EQ(list->count(), voices.Count());
    for (int i = 0; i < voices.Count(); ++i)
        EXPECT_EQ(list->itemText(i), voices.Item(i)->GetDescription(0));
    // At start the first entry is both selected and speaking.
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_EQ(app.voice->Voice()->Id(), voices.Item(0)->Id());

    // The voice buttons tell a screen reader which voice speaks.
    const auto said = [&](const char* button) {
        // Reads the button's accessible description; both buttons give the same text, because it
        // names the voice that speaks rather than the button's own voice.
        return QAccessible::queryAccessibleInterface(app.form->button(QString::fromLatin1(button)))
            ->text(QAccessible::Description);
    };
    EXPECT_EQ(said("woman"), QStringLiteral("Speaking with ") + voices.Item(0)->GetDescription(0));
    app.form->button(QStringLiteral("man"))->click();
    EXPECT_EQ(app.voice->Voice()->Id(), voices.Item(2)->Id());
    EXPECT_EQ(said("man"), QStringLiteral("Speaking with ") + voices.Item(2)->GetDescription(0));
    EXPECT_EQ(said("woman"), said("man"));
    EXPECT_EQ(voices.Item(2)->GetAttribute(QStringLiteral("Gender")), QStringLiteral("Male"));
    app.form->button(QStringLiteral("woman"))->click();
    EXPECT_EQ(app.voice->Voice()->Id(), voices.Item(0)->Id());
    EXPECT_EQ(voices.Item(0)->GetAttribute(QStringLiteral("Gender")), QStringLiteral("Female"));
    EXPECT_TRUE(app.messages.boxes.empty());
}

// The voices hook cuts the list to two entries, so entry 2, which "man" needs, does not exist; one
// "Voice Error" box mentioning "three" must appear, and the voice must stay as it was.
TEST(Voice, ManWithFewerThanThreeVoicesReportsClearly) {
    StartedApp app([](RecordingVoice& v) {
        v.voices = [](const vd::speech::platform::ObjectTokens& real) {
            return vd::speech::platform::ObjectTokens({real.Item(0), real.Item(1)});
        };
    });
    ASSERT_TRUE(app.loaded);
    const QString before = app.voice->Voice()->Id();
    app.form->man_Click();
    ASSERT_EQ(app.messages.boxes.size(), 1u);
    EXPECT_EQ(app.messages.boxes[0].title, QStringLiteral("Voice Error"));
    EXPECT_TRUE(app.messages.boxes[0].text.contains(QStringLiteral("three")));
    EXPECT_EQ(app.voice->Voice()->Id(), before);
}

TEST(Voice, SlidersSetRateAndVolume) {
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    // Both sliders start at the voice's own values, and each setValue reaches the voice at once;
    // 10, 0 and then 3 show that later values replace earlier ones.
    EXPECT_EQ(app.form->RateSldr()->Value(), app.voice->Rate());
    EXPECT_EQ(app.form->VolumeSldr()->Value(), app.voice->Volume());
    EXPECT_EQ(app.form->RateSldr()->toolTip(), QStringLiteral("modify the voice rate"));
    EXPECT_EQ(app.form->VolumeSldr()->toolTip(), QStringLiteral("modify the voice volume"));
    app.form->RateSldr()->setValue(10);
    EXPECT_EQ(app.voice->Rate(), 10);
    app.form->VolumeSldr()->setValue(0);
    EXPECT_EQ(app.voice->Volume(), 0);
    app.form->RateSldr()->setValue(3);
    EXPECT_EQ(app.voice->Rate(), 3);
}

// A rate of -1 set on the voice before load makes load fail, with the whole message text fixed:
// the initialisation frame around "Invalid property value".
TEST(Voice, NegativeRateAtStartUpEndsWithTheInitialisationError) {
    StartedApp app([](RecordingVoice& v) { v.SetRate(-1); });
    EXPECT_FALSE(app.loaded);
    ASSERT_EQ(app.messages.boxes.size(), 1u);
    EXPECT_EQ(app.messages.boxes[0].title, QStringLiteral("DUVOve"));
    EXPECT_EQ(app.messages.boxes[0].text,
              QStringLiteral("Error in initialization: \r\n\r\nInvalid property value\r\n\r\n"
                             "Shutting down."));
}

// Needs at least four real voices, since entry 3 is taken from Item(3).
TEST(Voice, VoiceChangeSelectsTheFirstEntryWithTheSameDescription) {
    // Entries 0 and 3 share a description; entry 3 stands for another voice.
    StartedApp app([](RecordingVoice& v) {
        v.voices = [](const vd::speech::platform::ObjectTokens& real) {
            return vd::speech::platform::ObjectTokens(
                {real.Item(0), real.Item(1), real.Item(2),
                 std::make_shared<RenamedToken>(real.Item(3), real.Item(0)->GetDescription(0))});
        };
    });
    ASSERT_TRUE(app.loaded);
    const vd::speech::platform::ObjectTokens voices = app.voice->GetVoices();
    app.form->selectVoiceEntry(2);
    ASSERT_EQ(app.form->VoiceCB()->currentIndex(), 2);

    // Cleared so that only the calls made by onVoiceChange are compared.
    app.voice->calls.clear();
    // The token reported is entry 3, but the lookup goes by description, so the first match wins:
    // index 0 is selected and the voice is set to entry 0 with exactly one SetVoice call.
    app.form->onVoiceChange(1, 0, voices.Item(3));
    EXPECT_EQ(app.form->VoiceCB()->currentIndex(), 0);
    EXPECT_EQ(app.voice->Voice()->Id(), voices.Item(0)->Id());
    EXPECT_EQ(app.voice->calls,
              QStringList{QStringLiteral("SetVoice(%1)").arg(description(voices.Item(0)))});

    // A voice that is not in the list changes nothing.
    app.form->selectVoiceEntry(1);
    app.voice->calls.clear();
    // A token named "Nobody" matches no entry, so the selection stays at 1 and the voice gets no
    // call at all.
    app.form->onVoiceChange(
        1, 0, std::make_shared<RenamedToken>(voices.Item(2), QStringLiteral("Nobody")));
    EXPECT_EQ(app.form->VoiceCB()->currentIndex(), 1);
    EXPECT_TRUE(app.voice->calls.isEmpty());
}

TEST(Voice, MarkupVoiceSwitchIsFollowedByTheList) {
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    QSignalSpy changes(app.voice, &vd::speech::platform::ISpeechVoice::VoiceChange);
    QSignalSpy ended(app.voice, &vd::speech::platform::ISpeechVoice::EndStream);
    app.form->MainTxtBox()->setText(
        QStringLiteral("<voice required=\"Gender=Male\">A male voice speaks here.</voice>"));
    app.form->speakbtn_Click();
    // The VoiceChange signals are only counted once EndStream has come, so every switch made by
    // the markup is in the spy.
    ASSERT_TRUE(ended.wait(20000));
    ASSERT_GE(changes.count(), 1);
    // The third signal argument carries the new voice's token.
    const auto token = changes.at(0).at(2).value<vd::speech::platform::ObjectTokenPtr>();
    ASSERT_TRUE(token);
    EXPECT_EQ(token->GetAttribute(QStringLiteral("Gender")), QStringLiteral("Male"));
    // The list followed the voice changes in order; the last one decides the selection.
    const auto last = changes.last().at(2).value<vd::speech::platform::ObjectTokenPtr>();
    // Only the last reported voice is compared, since each change moves the selection again.
    EXPECT_EQ(app.form->VoiceCB()->currentText(), last->GetDescription(0));
}

// Each setting is moved away from its default first: two check boxes, the format, the output, the
// voice, the rate and the volume.
TEST(Voice, ResetWhileSpeakingRestoresEveryDefaultAndSpeechGoesOn) {
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    vd::speech::Form2* options = app.form->Form2();
    options->chkSpFlagIsXML->click();
    options->chkSpFlagNLPSpeakPunc->click();
    options->selectFormat(0);
    options->selectAudioOutput(1);
    app.form->man_Click();
    app.form->RateSldr()->setValue(5);
    app.form->VolumeSldr()->setValue(50);
    // The changed check boxes and format raise the flags from the default 11 to 83, so the later
    // check for 11 shows they fell back.
    ASSERT_EQ(app.form->playback()->SpeakFlags(), 19 + 64);

    app.form->MainTxtBox()->setText(
        QStringLiteral("A long sentence keeps the voice speaking while the reset button is "
                       "pressed, and the speech must simply go on to its very end."));
    QSignalSpy started(app.voice, &vd::speech::platform::ISpeechVoice::StartStream);
    QSignalSpy words(app.voice, &vd::speech::platform::ISpeechVoice::Word);
    QSignalSpy ended(app.voice, &vd::speech::platform::ISpeechVoice::EndStream);
    app.form->speakbtn_Click();
    ASSERT_TRUE(started.wait(10000));
    // Cleared once the stream has started, so that only calls made by the reset are examined.
    app.voice->calls.clear();

    app.form->button(QStringLiteral("resetbtn"))->click();

    // No "Speak(2)" call is recorded during the reset; together with the later word events, this
    // shows the running stream is left alone.
    EXPECT_FALSE(app.voice->calls.contains(QStringLiteral("Speak(2)")));
    // Unlike the start-up text "Welcome to Varedida\r\n", the reset text has no line break.
    EXPECT_EQ(app.form->MainTxtBox()->text(), QStringLiteral("Welcome to Varedida"));
    EXPECT_EQ(app.form->playback()->SpeakFlags(), 11);
    EXPECT_TRUE(options->chkSpFlagAync->isChecked());
    EXPECT_TRUE(options->chkSpFlagPurgeBeforeSpeak->isChecked());
    EXPECT_TRUE(options->chkSpFlagIsXML->isChecked());
    EXPECT_FALSE(options->chkSpFlagNLPSpeakPunc->isChecked());
    EXPECT_EQ(options->AudioOutputCB->currentIndex(), 0);
    EXPECT_EQ(options->FormatCB->currentText(), QStringLiteral("SAFT22kHz16BitMono"));
    EXPECT_EQ(app.voice->AudioOutput(), nullptr); // the system default
    EXPECT_EQ(app.voice->AudioOutputStream()->Format().Type(), 22);
    EXPECT_EQ(app.form->VoiceCB()->currentIndex(), 0);
    EXPECT_EQ(app.voice->Voice()->Id(), app.voice->GetVoices().Item(0)->Id());
    EXPECT_EQ(app.form->RateSldr()->Value(), 0);
    EXPECT_EQ(app.voice->Rate(), 0);
    EXPECT_EQ(app.form->VolumeSldr()->Value(), 100);
    EXPECT_EQ(app.voice->Volume(), 100);
    // The buttons and the playback state show the idle state even though the voice still speaks.
    EXPECT_FALSE(app.form->playback()->Speaking());
    EXPECT_FALSE(app.form->button(QStringLiteral("pausebtn"))->isEnabled());
    EXPECT_FALSE(app.form->button(QStringLiteral("stopbtn"))->isEnabled());

    // The speech goes on.
    const int before = words.count();
    EXPECT_TRUE(waitUntil([&] { return words.count() > before; }, 10000));
    EXPECT_TRUE(ended.wait(30000));
    // Any message box shown during the test turns into a failure that carries the box's title and
    // text.
    for (const auto& b : app.messages.boxes)
        ADD_FAILURE() << b.title.toStdString() << ": " << b.text.toStdString();
}

} // namespace
