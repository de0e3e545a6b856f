// The speech options dialog: its initial state, the flag boxes, the audio output and format
// really applied to the audio server's stream, failures, and its life cycle.

#include "AppTestSupport.h"
#include "app/MainTextBox.h"
#include "common/WaitFor.h"
#include "speech/Form2.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>

using namespace vd;
using namespace vdtest;

namespace {

// Form2() hands back the dialog already built at start-up but not shown. The format list maps row
// p to format type 4 + p, so the default row 18 ("SAFT22kHz16BitMono") is type 22, the type the
// voice's output stream reports below.
TEST(Options, FreshDialogState) {
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    vd::speech::Form2* f = app.form->Form2();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("option"));
    EXPECT_EQ(f->size(), QSize(380, 407));
    EXPECT_FALSE(f->isVisible());
    ASSERT_EQ(f->FormatCB->count(), 36);
    for (int p = 0; p < 36; ++p)
        EXPECT_EQ(f->FormatCB->itemData(p).toInt(), 4 + p) << p;
    EXPECT_EQ(f->FormatCB->itemText(0), QStringLiteral("SAFT8kHz8BitMono"));
    EXPECT_EQ(f->FormatCB->itemText(18), QStringLiteral("SAFT22kHz16BitMono"));
    EXPECT_EQ(f->FormatCB->itemText(35), QStringLiteral("SAFT48kHz16BitStereo"));
    EXPECT_EQ(f->FormatCB->currentText(), QStringLiteral("SAFT22kHz16BitMono"));

    const vd::speech::platform::ObjectTokens outputs = app.voice->GetAudioOutputs();
    // Each sink the audio server lists becomes one row; the rows must match the voice's output
    // tokens one for one and in the same order.
    ASSERT_GE(outputs.Count(), 2); // the test's audio server has two sinks
    ASSERT_EQ(f->AudioOutputCB->count(), outputs.Count());
    for (int i = 0; i < outputs.Count(); ++i)
        EXPECT_EQ(f->AudioOutputCB->itemText(i), outputs.Item(i)->GetDescription(0));
    EXPECT_EQ(f->AudioOutputCB->currentIndex(), 0);
    EXPECT_TRUE(f->AudioOutputCB->isEnabled());
    ASSERT_TRUE(app.voice->AudioOutput());
    EXPECT_EQ(app.voice->AudioOutput()->Id(), outputs.Item(0)->Id());
    EXPECT_EQ(app.voice->AudioOutputStream()->Format().Type(), 22);

    // The three boxes checked by default give the speak flags 11. The other tests trace the parts:
    // unchecking Async alone gives 10, and unchecking Async and Purge together gives 8.
    EXPECT_TRUE(f->chkSpFlagAync->isChecked());
    EXPECT_TRUE(f->chkSpFlagPurgeBeforeSpeak->isChecked());
    EXPECT_TRUE(f->chkSpFlagIsXML->isChecked());
    EXPECT_FALSE(f->chkSpFlagIsFilename->isChecked());
    EXPECT_FALSE(f->chkSpFlagPersistXML->isChecked());
    EXPECT_FALSE(f->chkSpFlagNLPSpeakPunc->isChecked());
    EXPECT_EQ(f->chkSpFlagNLPSpeakPunc->text(), QStringLiteral("NLP "));
    // SpeakFlags() is read from the playback controller rather than the dialog, so this checks
    // that the boxes' initial state reached the controller.
    EXPECT_EQ(app.form->playback()->SpeakFlags(), 11);
    EXPECT_TRUE(app.messages.boxes.empty());
}

// One parameterised case: the boxes to set, in order, and the speak flags expected once all of
// them are set.
struct FlagCase {
    const char* name;
    std::vector<std::pair<const char*, bool>> clicks; // box name, new state
    int flags;
};
// Google Test uses this printer to show the case's name in failure messages instead of the
// struct's raw bytes.
void PrintTo(const FlagCase& c, std::ostream* os) {
    *os << c.name;
}

// Runs UpdateTheSpeakFlags once for each FlagCase listed below.
class FlagBoxes : public ::testing::TestWithParam<FlagCase> {};

TEST_P(FlagBoxes, UpdateTheSpeakFlags) {
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    vd::speech::Form2* f = app.form->Form2();
    for (const auto& [name, state] : GetParam().clicks) {
        auto* box = f->findChild<QCheckBox*>(QString::fromLatin1(name));
        ASSERT_NE(box, nullptr) << name;
        // click() toggles the box, so it is only called when the state differs. Setting the same
        // box off and then on therefore costs two real clicks, as in "xml_off_and_on", which must
        // come back to 11.
        if (box->isChecked() != state)
            box->click(); // the user's click
    }
    // Worked values from the cases: the filename box adds 4 (11 to 15). NLP and persist together
    // add 96 (11 to 107). Unchecking XML gives 19, which is 1 + 2 + 16: the XML part (8, from the
    // "async_and_purge_off" case) is cleared and 16 is set in its place.
    EXPECT_EQ(app.form->playback()->SpeakFlags(), GetParam().flags);
}

INSTANTIATE_TEST_SUITE_P(
    Options, FlagBoxes,
    ::testing::Values(
        FlagCase{"xml_off", {{"chkSpFlagIsXML", false}}, 19},
        FlagCase{"xml_off_and_on", {{"chkSpFlagIsXML", false}, {"chkSpFlagIsXML", true}}, 11},
        FlagCase{"nlp_and_persist",
                 {{"chkSpFlagNLPSpeakPunc", true}, {"chkSpFlagPersistXML", true}},
                 107},
        FlagCase{"filename", {{"chkSpFlagIsFilename", true}}, 15},
        FlagCase{"async_and_purge_off",
                 {{"chkSpFlagAync", false}, {"chkSpFlagPurgeBeforeSpeak", false}},
                 8}),
    [](const auto& info) { return std::string(info.param.name); });

// Speaks a text long enough to be seen by the audio server, and returns this process's
// streams while it plays.
std::vector<vdtest::ServerStream> streamsWhileSpeaking(StartedApp& app) {
    // The spy exists before the click, so a StartStream emitted during speakbtn_Click() is still
    // counted.
    QSignalSpy started(app.voice, &vd::speech::platform::ISpeechVoice::StartStream);
    app.form->MainTxtBox()->setText(
        QStringLiteral("This text plays for a few seconds, long enough for the audio server to "
                       "list the stream with its sample format and its sink."));
    app.form->speakbtn_Click();
    EXPECT_TRUE(started.wait(10000));
    std::vector<vdtest::ServerStream> streams;
    // The audio server lists the stream only some time after playback starts, so its list is
    // polled for up to five seconds.
    waitUntil(
        [&] {
            streams = vdtest::serverStreams();
            return !streams.empty();
        },
        5000);
    // Speech is stopped only after the list was taken, so the next case starts from no playing
    // stream.
    app.form->stopbtn_Click();
    return streams;
}

TEST(Options, ChosenFormatIsWhatTheSinkReceives) {
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    vd::speech::Form2* f = app.form->Form2();
    // Each pair is a row's name and the sample format the audio server should report for it, e.g.
    // the 8 kHz 8-bit mono row as unsigned 8-bit, 1 channel, 8000 Hz.
    const std::pair<const char*, const char*> cases[] = {
        {"SAFT48kHz16BitStereo", "s16le 2ch 48000Hz"},
        {"SAFT8kHz8BitMono", "u8 1ch 8000Hz"},
        {"SAFT11kHz16BitMono", "s16le 1ch 11025Hz"},
    };
    for (const auto& [name, spec] : cases) {
        const int index = f->FormatCB->findText(QString::fromLatin1(name));
        ASSERT_GE(index, 0);
        f->FormatCB->setCurrentIndex(index);
        // QComboBox emits activated() only for user interaction, never for setCurrentIndex(), so
        // the signal is emitted here by hand to run the dialog's handler.
        emit f->FormatCB->activated(index); // the user's choice
        // The row index maps to format type 4 + index; for "SAFT48kHz16BitStereo" at row 35 that
        // is 39.
        EXPECT_EQ(app.voice->AudioOutputStream()->Format().Type(), 4 + index);
        const auto streams = streamsWhileSpeaking(app);
        ASSERT_FALSE(streams.empty()) << name;
        // The last stream the server listed is the one compared.
        EXPECT_EQ(streams.back().sampleSpec, QString::fromLatin1(spec)) << name;
    }
    EXPECT_TRUE(app.messages.boxes.empty());
}

TEST(Options, ChosenOutputIsTheSinkThatPlays) {
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    vd::speech::Form2* f = app.form->Form2();
    // The rows show the sinks' descriptions, while the server's stream list names the sinks by
    // their own lower-case names.
    const int b = f->AudioOutputCB->findText(QStringLiteral("Varedida_Sink_B"));
    const int a = f->AudioOutputCB->findText(QStringLiteral("Varedida_Sink_A"));
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    // Sink B is chosen first, so the check does not pass merely because the default row 0 is
    // already in use.
    f->selectAudioOutput(b);
    auto streams = streamsWhileSpeaking(app);
    ASSERT_FALSE(streams.empty());
    EXPECT_EQ(streams.back().sinkName, QStringLiteral("varedida_b"));
    f->selectAudioOutput(a);
    streams = streamsWhileSpeaking(app);
    ASSERT_FALSE(streams.empty());
    EXPECT_EQ(streams.back().sinkName, QStringLiteral("varedida_a"));
    EXPECT_TRUE(app.messages.boxes.empty());
}

TEST(Options, NoAudioOutputReportsAndStartUpGoesOn) {
    // The recording voice's output hook returns an empty token list, so the dialog has no sink to
    // offer.
    StartedApp app(
        [](RecordingVoice& v) { v.outputs = [] { return vd::speech::platform::ObjectTokens(); }; });
    ASSERT_TRUE(app.loaded);
    vd::speech::Form2* f = app.form->Form2();
    ASSERT_EQ(f->AudioOutputCB->count(), 1);
    EXPECT_EQ(f->AudioOutputCB->itemText(0), QStringLiteral("No audio ouput object available"));
    EXPECT_FALSE(f->AudioOutputCB->isEnabled());
    // Exactly one error box is shown for the missing output, and start-up still finishes.
    ASSERT_EQ(app.messages.boxes.size(), 1u);
    EXPECT_EQ(app.messages.boxes[0].title, QStringLiteral("kk Error"));
    EXPECT_TRUE(app.messages.boxes[0].text.contains(QLatin1Char(':')));
    EXPECT_TRUE(
        app.messages.boxes[0].text.startsWith(QStringLiteral("No audio output is available")))
        << app.messages.boxes[0].text.toStdString();
    // The initialisation went on.
    EXPECT_EQ(app.form->playback()->SpeakFlags(), 11);
    EXPECT_TRUE(f->chkSpFlagIsXML->isChecked());
}

TEST(Options, RefusedFormatIsReportedAndTheOutputStaysSet) {
    // Only format type 39 is refused; that is row 35, the 48 kHz 16-bit stereo format.
    StartedApp app([](RecordingVoice& v) {
        v.failSetFormat = [](int type) {
            if (type == 39)
                throw vd::speech::platform::SpeechError(-2147200962,
                                                        QStringLiteral("Format refused"));
        };
    });
    ASSERT_TRUE(app.loaded);
    vd::speech::Form2* f = app.form->Form2();
    f->selectFormat(35); // 48 kHz 16-bit stereo, refused
    ASSERT_EQ(app.messages.boxes.size(), 1u);
    EXPECT_EQ(app.messages.boxes[0].title, QStringLiteral("Set format error:"));
    // The box text is the error's description, a colon, then its number.
    EXPECT_EQ(app.messages.boxes[0].text, QStringLiteral("Format refused:-2147200962"));
    // The voice keeps playing the format it had.
    EXPECT_EQ(static_cast<vd::speech::platform::SpVoice&>(app.voice->inner()).appliedFormatType(),
              22);

    // Choosing the second output keeps it set although its format is refused.
    app.messages.boxes.clear();
    // Choosing an output applies the dialog's chosen format to it again. Type 39 is refused a
    // second time, but the output itself must stay set to the second token.
    f->selectAudioOutput(1);
    ASSERT_EQ(app.messages.boxes.size(), 1u);
    EXPECT_EQ(app.messages.boxes[0].title, QStringLiteral("Set format error:"));
    ASSERT_TRUE(app.voice->AudioOutput());
    EXPECT_EQ(app.voice->AudioOutput()->Id(), app.voice->GetAudioOutputs().Item(1)->Id());
}

TEST(Options, OkAndCancelCloseAndKeepTheChanges) {
    // A fresh app is started for each button, so the second run does not see the first one's
    // destroyed dialog.
    for (const char* button : {"ok", "cancel"}) {
        StartedApp app;
        ASSERT_TRUE(app.loaded);
        app.form->option1_Click();
        vd::speech::Form2* f = app.form->Form2();
        EXPECT_TRUE(f->isVisible());
        // The dialog opens non-modally, so the main window stays usable while it shows.
        EXPECT_FALSE(f->isModal());
        f->chkSpFlagIsXML->click();
        f->selectFormat(0);
        // QPointer becomes null when the dialog is deleted; this is how its destruction is
        // awaited, since a raw pointer would dangle.
        QPointer<vd::speech::Form2> old = f;
        f->findChild<QPushButton*>(QString::fromLatin1(button))->click();
        ASSERT_TRUE(waitUntil([&] { return old.isNull(); }, 5000)) << button;
        EXPECT_FALSE(app.form->hasForm2()) << button;
        // Both buttons keep the changes: 19 comes from unchecking XML, and type 4 comes from row
        // 0.
        EXPECT_EQ(app.form->playback()->SpeakFlags(), 19) << button;
        EXPECT_EQ(app.voice->AudioOutputStream()->Format().Type(), 4) << button;
    }
}

TEST(Options, NextWordEventRecreatesTheDialogWithDefaults) {
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    vd::speech::Form2* f = app.form->Form2();
    // Unchecking XML turns the flags from 11 into 19.
    f->chkSpFlagIsXML->click(); // 19
    f->selectFormat(0);
    QPointer<vd::speech::Form2> old = f;
    f->ok->click();
    ASSERT_TRUE(waitUntil([&] { return old.isNull(); }, 5000));

    QSignalSpy words(app.voice, &vd::speech::platform::ISpeechVoice::Word);
    app.form->speakbtn_Click();
    // The speech started before any word event, so it is spoken with 19.
    EXPECT_EQ(app.voice->lastSpeakFlags, 19); // the speech keeps the flags it started with
    ASSERT_TRUE(words.wait(10000));
    // The first word event builds a new hidden dialog; its defaults reset the flags to 11 and the
    // format to type 22.
    EXPECT_TRUE(app.form->hasForm2());
    EXPECT_FALSE(app.form->Form2()->isVisible());
    EXPECT_EQ(app.form->playback()->SpeakFlags(), 11);
    EXPECT_EQ(app.voice->AudioOutputStream()->Format().Type(), 22);
    app.form->stopbtn_Click();
    app.form->speakbtn_Click();
    // The next speech takes the flags of the recreated dialog.
    EXPECT_EQ(app.voice->lastSpeakFlags, 11);
}

// Each language in its own voice is the voice's setting: on at first, turned off and on by the
// box, and kept when the dialog is made anew with its defaults.
TEST(Options, TheLanguageBoxSetsTheVoiceAndOutlivesTheDialog) {
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    // The dialog is looked up on every call, because closing it with OK deletes it and a new one
    // takes its place.
    const auto box = [&] { return app.form->Form2()->chkLanguageVoices; };
    EXPECT_TRUE(app.voice->LanguageVoices());
    EXPECT_TRUE(box()->isChecked());
    box()->click();
    EXPECT_FALSE(app.voice->LanguageVoices());

    QPointer<vd::speech::Form2> old = app.form->Form2();
    old->ok->click();
    ASSERT_TRUE(waitUntil([&] { return old.isNull(); }, 5000));
    // The new dialog reads its box from the voice, so the box shows the off state set before the
    // close.
    EXPECT_FALSE(box()->isChecked());
    box()->click();
    EXPECT_TRUE(app.voice->LanguageVoices());
}

} // namespace
