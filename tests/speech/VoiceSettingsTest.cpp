// Voice, rate and volume without a window: the voice list that mirrors the installed voices and
// follows the voice that speaks, the woman and man choices, the sliders, and the reset. The
// voice is scripted (its voices are descriptions only); the options dialog is the real one.

#include "speech/VoiceSettings.h"
#include "MessageRecorder.h"
#include "PlaybackDoubles.h"
#include "speech/Form2.h"

#include <QCheckBox>
#include <QComboBox>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace vd::speech;
using vd::speech::platform::SpeechError;
using vdtest::MessageRecorder;
using vdtest::ScriptedVoice;

namespace {

// Keeps what VoiceSettings writes in public fields, so tests can read them or preset rate and
// volume before a slider call. The options dialog is made on the first request and then kept, so
// each later call returns the same Form2; the reset test relies on this when it checks the
// dialog's boxes after reset.
class FakeSettingsView : public VoiceSettingsView {
public:
    FakeSettingsView(ScriptedVoice* voice, PlaybackController* playback)
        : voice_(voice), playback_(playback) {}

    void setVoiceEntries(const QStringList& descriptions) override { entries = descriptions; }
    QStringList voiceEntries() const override { return entries; }
    void showVoiceEntry(int index) override { shown = index; }
    int shownVoiceEntry() const override { return shown; }
    int rateValue() const override { return rate; }
    void setRateValue(int value) override { rate = value; }
    int volumeValue() const override { return volume; }
    void setVolumeValue(int value) override { volume = value; }
    void setMainText(const QString& value) override { text = value; }
    void voiceChosen(const QString& description) override { chosen = description; }
    Form2* optionsDialog() override {
        if (!options)
            options = std::make_unique<Form2>(voice_, playback_);
        return options.get();
    }

    QStringList entries;
    // -1 until VoiceSettings shows an entry.
    int shown = -1;
    int rate = 0;
    int volume = 0;
    QString text;
    QString chosen; // the voice said to speak now
    std::unique_ptr<Form2> options;

private:
    ScriptedVoice* voice_;
    PlaybackController* playback_;
};

// A voice with `voices` installed and one audio output, the playback state and the settings
// over recording views.
struct Settings {
    // Members are built in declaration order, so voice and playbackView exist before playback,
    // view and settings take pointers to them. The installed voices and the one output are
    // scripted in the body, after settings is built.
    explicit Settings(const std::vector<const char*>& voiceNames)
        : playback(&voice, &playbackView), view(&voice, &playback),
          settings(&voice, &playback, &view) {
        voice.voices = vdtest::scriptedTokens(voiceNames);
        voice.outputs = vdtest::scriptedTokens({"Speakers"});
    }
    // Empty when no voice is set, so a test can compare before any voice speaks.
    QString voiceNow() const { return voice.Voice() ? voice.Voice()->GetDescription() : QString(); }

    ScriptedVoice voice;
    vdtest::FakePlaybackView playbackView;
    PlaybackController playback;
    FakeSettingsView view;
    VoiceSettings settings;
};

TEST(VoiceSettings, TheListMirrorsTheInstalledVoicesAndTheFirstSpeaks) {
    Settings s({"Anna", "Bea", "Carl"});
    s.voice.SetRate(3);
    s.voice.SetVolume(70);
    // fillVoiceList lists the descriptions in installed order, shows entry 0 and makes that voice
    // speak; takeVoiceValues copies the voice's rate and volume, set to 3 and 70 above, into the
    // sliders.
    s.settings.fillVoiceList();
    s.settings.takeVoiceValues();
    EXPECT_EQ(s.view.entries, (QStringList{"Anna", "Bea", "Carl"}));
    EXPECT_EQ(s.view.shown, 0);
    EXPECT_EQ(s.voiceNow(), "Anna");
    EXPECT_EQ(s.view.rate, 3);
    EXPECT_EQ(s.view.volume, 70);
}

TEST(VoiceSettings, WithNoVoiceTheStartUpFailsWithoutABox) {
    MessageRecorder boxes;
    Settings s({});
    // With no installed voice, fillVoiceList throws SpeechError instead of raising a box, and the
    // list stays empty.
    EXPECT_THROW(s.settings.fillVoiceList(), SpeechError);
    EXPECT_TRUE(s.view.entries.isEmpty());
    EXPECT_TRUE(boxes.boxes.empty());
}

// What each choice of voice leads to: the voice that speaks, the entry shown, and the box that
// says why the voice stayed.
struct Choice {
    const char* name;
    std::vector<const char*> installed;
    // The calls made on VoiceSettings after the list is filled.
    std::function<void(VoiceSettings&)> choose;
    const char* refused; // a call the voice refuses; none when null
    const char* voice;   // the voice afterwards
    int shown;           // the entry shown afterwards
    const char* box;     // part of the "Voice Error" box's text; none when null
};

// Names each case by its name alone in failure messages, instead of a dump of its fields.
void PrintTo(const Choice& c, std::ostream* os) {
    *os << c.name;
}

class VoiceChoice : public ::testing::TestWithParam<Choice> {};

TEST_P(VoiceChoice, SetsTheVoiceOrSaysWhyNot) {
    const Choice& c = GetParam();
    MessageRecorder boxes;
    Settings s(c.installed);
    // Filling the list first makes Anna speak with entry 0 shown; the refusal is scripted
    // afterwards so that filling succeeds.
    s.settings.fillVoiceList();
    if (c.refused)
        s.voice.refuse(QString::fromLatin1(c.refused),
                       SpeechError(vd::speech::platform::errors::kTokenNotFound,
                                   QStringLiteral("that voice is gone")));
    c.choose(s.settings);
    EXPECT_EQ(s.voiceNow(), QString::fromUtf8(c.voice));
    // The voice reported to the view must be the one that speaks, also when a choice is refused
    // and Anna stays.
    EXPECT_EQ(s.view.chosen, QString::fromUtf8(c.voice)) << "the voice said to speak";
    EXPECT_EQ(s.view.shown, c.shown);
    if (!c.box) {
        // googletest evaluates the streamed message only when the check fails, so front() is
        // reached only when a box was recorded.
        EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text.toStdString();
        return;
    }
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes.front().title, "Voice Error");
    EXPECT_TRUE(boxes.boxes.front().text.contains(QString::fromUtf8(c.box)))
        << boxes.boxes.front().text.toStdString();
}

// chooseMan takes the third installed voice and needs at least three, else Anna stays and the box
// gives the count; selecting an entry shows it and sets its voice; when the engine refuses
// SetVoice, the entry still moves to 1 but Anna keeps speaking and the box carries the engine's
// message.
INSTANTIATE_TEST_SUITE_P(VoiceSettings, VoiceChoice,
                         ::testing::Values(Choice{"TheWomanIsTheFirstVoice",
                                                  {"Anna", "Bea", "Carl"},
                                                  [](VoiceSettings& v) {
                                                      // Entry 1 is selected first so the case shows that
                                                      // chooseWoman sets Anna, the first voice, while the
                                                      // shown entry stays at 1; chooseMan likewise leaves
                                                      // entry 0 shown.
                                                      v.selectVoiceEntry(1);
                                                      v.chooseWoman();
                                                  },
                                                  nullptr,
                                                  "Anna",
                                                  1,
                                                  nullptr},
                                           Choice{"TheManIsTheThirdVoice",
                                                  {"Anna", "Bea", "Carl"},
                                                  [](VoiceSettings& v) { v.chooseMan(); },
                                                  nullptr,
                                                  "Carl",
                                                  0,
                                                  nullptr},
                                           Choice{"NoManAmongTwoVoices",
                                                  {"Anna", "Bea"},
                                                  [](VoiceSettings& v) { v.chooseMan(); },
                                                  nullptr,
                                                  "Anna",
                                                  0,
                                                  "at least three installed voices; 2 installed"},
                                           Choice{"AnEntrySelectedByTheProgram",
                                                  {"Anna", "Bea", "Carl"},
                                                  [](VoiceSettings& v) { v.selectVoiceEntry(2); },
                                                  nullptr,
                                                  "Carl",
                                                  2,
                                                  nullptr},
                                           Choice{"AVoiceTheEngineRefuses",
                                                  {"Anna", "Bea"},
                                                  [](VoiceSettings& v) { v.selectVoiceEntry(1); },
                                                  "SetVoice",
                                                  "Anna",
                                                  1,
                                                  "that voice is gone"}),
                         [](const auto& info) { return std::string(info.param.name); });

// onVoiceChange matches the token's description against the list: Bea moves the shown entry to 1
// and makes Bea speak, while an unlisted Zed and a null token leave both as they were.
TEST(VoiceSettings, TheListFollowsTheVoiceThatSpeaks) {
    Settings s({"Anna", "Bea", "Carl"});
    s.settings.fillVoiceList();
    // A voice change inside the speech (a voice element in markup) names a listed voice.
    s.settings.onVoiceChange(std::make_shared<vdtest::ScriptedToken>(QStringLiteral("Bea")));
    EXPECT_EQ(s.view.shown, 1);
    EXPECT_EQ(s.voiceNow(), "Bea");
    // A voice that is not in the list, and no voice at all, change nothing.
    s.settings.onVoiceChange(std::make_shared<vdtest::ScriptedToken>(QStringLiteral("Zed")));
    s.settings.onVoiceChange(nullptr);
    EXPECT_EQ(s.view.shown, 1);
    EXPECT_EQ(s.voiceNow(), "Bea");
}

// No fillVoiceList is needed: rateChanged and volumeChanged read the view's slider values and pass
// them to the voice.
TEST(VoiceSettings, TheSlidersSetTheVoiceOrSayWhyNot) {
    MessageRecorder boxes;
    Settings s({"Anna"});
    s.view.rate = -4;
    s.settings.rateChanged();
    s.view.volume = 35;
    s.settings.volumeChanged();
    EXPECT_EQ(s.voice.Rate(), -4);
    EXPECT_EQ(s.voice.Volume(), 35);
    EXPECT_TRUE(boxes.boxes.empty());

    s.voice.refuse(
        QStringLiteral("SetVolume"),
        SpeechError(vd::speech::platform::errors::kInvalidArgument, QStringLiteral("no")));
    s.view.volume = 10;
    s.settings.volumeChanged();
    // The refused SetVolume leaves the previous 35 in place and raises exactly one Voice Error
    // box.
    EXPECT_EQ(s.voice.Volume(), 35);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes.front().title, "Voice Error");

    // Once the voice is released the sliders no longer reach it.
    s.settings.releaseVoice();
    s.view.rate = 7;
    s.settings.rateChanged();
    // After releaseVoice, rateChanged reaches nothing: the rate stays -4 and no second box
    // appears.
    EXPECT_EQ(s.voice.Rate(), -4);
    EXPECT_EQ(boxes.boxes.size(), 1u);
}

TEST(VoiceSettings, ResetPutsEverythingBackAndResumesPausedSpeech) {
    MessageRecorder boxes;
    Settings s({"Anna", "Bea", "Carl"});
    s.settings.fillVoiceList();
    // Everything changed: the man's voice, the sliders, the text, the flags and their boxes, the
    // format, and speech that is paused.
    s.settings.chooseMan();
    s.view.rate = 6;
    s.settings.rateChanged();
    s.view.volume = 20;
    s.settings.volumeChanged();
    s.view.text = QStringLiteral("something else");
    Form2* options = s.view.optionsDialog();
    options->setBox(options->chkSpFlagIsXML, false);
    options->setBox(options->chkSpFlagPurgeBeforeSpeak, false);
    options->setBox(options->chkSpFlagNLPSpeakPunc, true);
    options->selectFormat(0);
    // UpdatePlaybackState(true, false) marks speech as running, and with the pause toggle set to 1
    // pause() pauses it, so reset has paused speech to deal with.
    s.playback.UpdatePlaybackState(true, false);
    s.playback.setPauseToggle(1);
    s.playback.pause();
    ASSERT_TRUE(s.playback.Paused());
    ASSERT_NE(s.playback.SpeakFlags(), kDefaultSpeakFlags);
    // Recorded calls and shown controls are cleared so that the checks below see only what reset
    // does.
    s.voice.calls.clear();
    s.playbackView.forgetShown();

    s.settings.reset();

    EXPECT_EQ(s.voiceNow(), "Anna");
    EXPECT_EQ(s.view.shown, 0);
    EXPECT_EQ(s.view.text, kGreeting); // without the line break it has at start-up
    EXPECT_EQ(s.view.rate, 0);
    EXPECT_EQ(s.view.volume, 100);
    EXPECT_EQ(s.voice.Rate(), 0);
    EXPECT_EQ(s.voice.Volume(), 100);
    // The speak flags go back to kDefaultSpeakFlags, and the options dialog's boxes match them.
    EXPECT_EQ(s.playback.SpeakFlags(), kDefaultSpeakFlags);
    // The default flags are asynchronous, purge before speaking and markup.
    EXPECT_TRUE(options->chkSpFlagAync->isChecked());
    EXPECT_TRUE(options->chkSpFlagPurgeBeforeSpeak->isChecked());
    EXPECT_TRUE(options->chkSpFlagIsXML->isChecked());
    EXPECT_FALSE(options->chkSpFlagNLPSpeakPunc->isChecked());
    EXPECT_FALSE(options->chkSpFlagIsFilename->isChecked());
    EXPECT_FALSE(options->chkSpFlagPersistXML->isChecked());
    // The format goes back to 22 kHz 16-bit mono, compared by its display name, and the output to
    // the first, Speakers.
    EXPECT_EQ(options->FormatCB->currentText(), vd::speech::platform::SpAudioFormat::nameOf(
                                                    vd::speech::platform::SAFT22kHz16BitMono));
    EXPECT_EQ(options->AudioOutputCB->currentIndex(), 0);
    // Resume is the only call recorded after the clear: the paused speech is resumed, and
    // afterwards nothing is paused or speaking, Speak is enabled and Pause and Stop are disabled.
    EXPECT_EQ(s.voice.calls, QStringList{QStringLiteral("Resume")});
    EXPECT_FALSE(s.playback.Paused());
    EXPECT_FALSE(s.playback.Speaking());
    EXPECT_EQ(s.playbackView.speakEnabled, true);
    EXPECT_EQ(s.playbackView.pauseStopEnabled, false);
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text.toStdString();
}

} // namespace
