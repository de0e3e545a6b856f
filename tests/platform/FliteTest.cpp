// The second engine, Flite: its voices, word events at the right places (non-ASCII text
// included), rate, switching to it by markup from an eSpeak NG voice, and purging.

#include "PlatformTestSupport.h"

#include <gtest/gtest.h>

using namespace vd::speech::platform;

namespace {

// Fixture for the Flite-only voice. It is skipped when installedVoices with only the second option
// lists nothing, and it fails without an audio server. It builds the voice first, then the event
// log and audio capture that both attach to it.
class Flite : public ::testing::Test {
protected:
    void SetUp() override {
        if (installedVoices(VoiceOptions{false, true}).empty())
            GTEST_SKIP() << "this build has no Flite";
        if (!vdtest::haveAudio())
            GTEST_FAIL() << "no audio server: run the tests under scripts/with-audio";
        voice = std::make_unique<SpVoice>(VoiceOptions{false, true});
        log = std::make_unique<vdtest::EventLog>(*voice);
        capture = std::make_unique<vdtest::AudioCapture>(*voice);
    }
    // Returns the text of each word reported for one stream, cut from the given text.
    QStringList wordsOf(int stream, const QString& text) const {
        return log->wordTexts(text, stream);
    }
    std::unique_ptr<SpVoice> voice;
    std::unique_ptr<vdtest::EventLog> log;
    std::unique_ptr<vdtest::AudioCapture> capture;
};

// Flite lists exactly four voices, with a female at index 0 and a male at index 2, both Language
// "409". With the default options, installedVoices puts the eSpeak NG voices first.
TEST_F(Flite, VoicesWomanFirstManThird) {
    const ObjectTokens tokens = voice->GetVoices();
    ASSERT_EQ(tokens.Count(), 4);
    EXPECT_EQ(tokens.Item(0)->GetDescription(), "Slt (English, US, female)");
    EXPECT_EQ(tokens.Item(0)->GetAttribute("Gender"), "Female");
    EXPECT_EQ(tokens.Item(2)->GetAttribute("Gender"), "Male");
    EXPECT_EQ(tokens.Item(2)->GetAttribute("Language"), "409");
    EXPECT_EQ(tokens.Item(0)->GetAttribute("Language"), "409");
    // With both engines, the eSpeak NG voices come first and Flite's follow.
    const auto all = installedVoices();
    EXPECT_EQ(all.front()->GetDescription(), "English (America) female");
    EXPECT_EQ(all.back()->GetDescription(), "Kal (English, US, male)");
}

// For each text, every expected word must be among those reported, and positions must rise
// strictly. The captured 16-bit audio must have an RMS above 300, so the stream is not silent. The
// second case puts accented letters and an emoji between words.
TEST_F(Flite, WordsAtTheirPositionsAndRate) {
    const std::vector<std::pair<QString, QStringList>> cases{
        {QStringLiteral("Hello world, (this) is a test."),
         {"Hello", "world", "this", "is", "a", "test"}},
        {QString::fromUtf8("Caf\u00e9 na\u00efve \U0001F600 world again."),
         {QString::fromUtf8("Caf\u00e9"), QString::fromUtf8("na\u00efve"), "world", "again"}},
        {QStringLiteral("Single"), {"Single"}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        const int stream = voice->Speak(text, SVSFIsNotXML);
        ASSERT_TRUE(log->ended(stream));
        const QStringList words = wordsOf(stream, text);
        for (const QString& e : expected)
            EXPECT_TRUE(words.contains(e)) << words.join('|').toStdString();
        int last = -1;
        for (const auto& w : log->words)
            if (w.stream == stream) {
                EXPECT_GT(w.position, last);
                last = w.position;
            }
        // A missing capture for the stream would give empty audio and fail here.
        EXPECT_GT(vdtest::AudioCapture::rms16(capture->audio[stream]), 300.0);
    }
    // At rate 10 the same sentence must take under 60% of the bytes it takes at the default rate:
    // 100000 bytes at normal speed allows under 60000.
    const QString sentence = QStringLiteral("A sentence spoken at two different rates.");
    const qsizetype normal = capture->audio[voice->Speak(sentence, SVSFIsNotXML)].size();
    voice->SetRate(10);
    const qsizetype fast = capture->audio[voice->Speak(sentence, SVSFIsNotXML)].size();
    EXPECT_LT(fast, normal * 6 / 10);
}

// With the default options, "both" has voices of both engines. The voice element's required Name
// switches to a Flite voice in mid-text; that switch is logged as a voice change, and the words of
// both engines come in text order.
TEST_F(Flite, MarkupSwitchesBetweenEnginesAndPurgeStops) {
    SpVoice both;
    vdtest::EventLog events(both);
    const QString text = QStringLiteral(
        "Hi <voice required=\"Name=Rms (English, US, male)\">there my friend</voice> bye");
    const int stream = both.Speak(text, SVSFIsXML);
    ASSERT_TRUE(events.ended(stream));
    ASSERT_FALSE(events.voiceChanges.empty());
    EXPECT_EQ(events.voiceChanges[0]->GetDescription(), "Rms (English, US, male)");
    EXPECT_EQ(events.wordTexts(text), QStringList({"Hi", "there", "my", "friend", "bye"}));

    // After the purge, the long stream must have no end event, so it was cut off rather than
    // finished.
    const int long_ = voice->Speak(vdtest::longText(20), SVSFlagsAsync);
    ASSERT_TRUE(vdtest::waitForWords(*log, static_cast<int>(log->words.size())));
    voice->Speak(QString(), SVSFPurgeBeforeSpeak);
    EXPECT_FALSE(voice->IsBusy());
    EXPECT_FALSE(log->ended(long_));
}

} // namespace
