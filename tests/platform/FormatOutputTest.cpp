// Audio formats and outputs: the 36 format types, the format the audio server really
// receives, format changes between streams, and the choice of output.

#include "PlatformTestSupport.h"
#include "speech/platform/PulseAudio.h"

#include <gtest/gtest.h>

using namespace vd::speech::platform;

namespace {

// nameOf maps type 4 to the first name and each following type to the next, so the types 4 to 39
// run by rate, then bit depth, then channels. pcmOf gives the same layout: type 9 is entry 5,
// SAFT11kHz8BitStereo, which is 11025 Hz, 8 bits and 2 channels.
TEST(AudioFormat, TypesNameTheirLayoutInListOrder) {
    const QStringList names{
        "SAFT8kHz8BitMono",  "SAFT8kHz8BitStereo",  "SAFT8kHz16BitMono",  "SAFT8kHz16BitStereo",
        "SAFT11kHz8BitMono", "SAFT11kHz8BitStereo", "SAFT11kHz16BitMono", "SAFT11kHz16BitStereo",
        "SAFT12kHz8BitMono", "SAFT12kHz8BitStereo", "SAFT12kHz16BitMono", "SAFT12kHz16BitStereo",
        "SAFT16kHz8BitMono", "SAFT16kHz8BitStereo", "SAFT16kHz16BitMono", "SAFT16kHz16BitStereo",
        "SAFT22kHz8BitMono", "SAFT22kHz8BitStereo", "SAFT22kHz16BitMono", "SAFT22kHz16BitStereo",
        "SAFT24kHz8BitMono", "SAFT24kHz8BitStereo", "SAFT24kHz16BitMono", "SAFT24kHz16BitStereo",
        "SAFT32kHz8BitMono", "SAFT32kHz8BitStereo", "SAFT32kHz16BitMono", "SAFT32kHz16BitStereo",
        "SAFT44kHz8BitMono", "SAFT44kHz8BitStereo", "SAFT44kHz16BitMono", "SAFT44kHz16BitStereo",
        "SAFT48kHz8BitMono", "SAFT48kHz8BitStereo", "SAFT48kHz16BitMono", "SAFT48kHz16BitStereo"};
    for (int p = 0; p < names.size(); ++p)
        EXPECT_EQ(SpAudioFormat::nameOf(4 + p), names[p]);

    struct Layout {
        int type, rate, bits, channels;
    };
    for (const Layout& l :
         {Layout{4, 8000, 8, 1}, Layout{9, 11025, 8, 2}, Layout{14, 12000, 16, 1},
          Layout{22, 22050, 16, 1}, Layout{32, 44100, 8, 1}, Layout{39, 48000, 16, 2}}) {
        const auto pcm = SpAudioFormat::pcmOf(l.type);
        EXPECT_EQ(pcm.sampleRate, l.rate) << l.type;
        EXPECT_EQ(pcm.bitsPerSample, l.bits) << l.type;
        EXPECT_EQ(pcm.channels, l.channels) << l.type;
    }
    // The enumerator's value equals its type number: 4 plus its index 18.
    EXPECT_EQ(int(SAFT22kHz16BitMono), 22);
}

// A format type and the sample spec the audio server must report for a stream played in it.
struct FormatCase {
    int type;
    const char* serverSpec; // as the audio server reports the stream
};

// gtest prints a parameter through PrintTo, so a failure names the type number instead of raw
// bytes.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.type;
}

class FormatReachesTheSink : public vdtest::VoiceTest,
                             public ::testing::WithParamInterface<FormatCase> {};

// First the same text is spoken in the default format, 22050 Hz 16-bit mono, so its length in
// seconds is bytes / 44100. The type is then set with format changes disallowed. The server's
// sample spec is read when the next stream starts, and that stream's length must be within 5% of
// the first.
TEST_P(FormatReachesTheSink, ConvertedAudioPlaysInTheChosenFormat) {
    const FormatCase& c = GetParam();
    const QString text = QStringLiteral("Testing the audio format of this voice.");
    const int reference = voice->Speak(text, SVSFIsNotXML);
    const double referenceSeconds = capture->audio[reference].size() / (22050.0 * 2);

    voice->SetAllowAudioOutputFormatChangesOnNextSet(false);
    SpAudioStreamPtr stream = voice->AudioOutputStream();
    stream->Format().SetType(c.type);
    voice->SetAudioOutputStream(stream);
    EXPECT_EQ(voice->AudioOutputStream()->Format().Type(), c.type);
    EXPECT_EQ(voice->appliedFormatType(), c.type);

    QString sampleSpec;
    QObject::connect(voice.get(), &ISpeechVoice::StartStream,
                     [&](int, qint64) { sampleSpec = vdtest::serverStream().sampleSpec; });
    const int n = voice->Speak(text, SVSFIsNotXML);
    EXPECT_EQ(sampleSpec, c.serverSpec);

    const auto pcm = SpAudioFormat::pcmOf(c.type);
    const QByteArray& audio = capture->audio[n];
    // Bytes per frame: type 39 gives 16 / 8 * 2 = 4, so 192000 bytes per second at 48000 Hz.
    const int frameBytes = pcm.bitsPerSample / 8 * pcm.channels;
    const double seconds = audio.size() / double(pcm.sampleRate * frameBytes);
    EXPECT_NEAR(seconds, referenceSeconds, referenceSeconds * 0.05);

    // The samples carry speech, with both channels alike in stereo.
    double deviation = 0;
    bool channelsAlike = true;
    const qsizetype frames = audio.size() / frameBytes;
    for (qsizetype f = 0; f < frames; ++f) {
        const char* at = audio.constData() + f * frameBytes;
        int left = 0;
        int right = 0;
        if (pcm.bitsPerSample == 8) {
            // 8-bit samples are unsigned around 128, so they are shifted and scaled to the 16-bit
            // range, and one threshold serves both widths: 200 becomes 72 * 256 = 18432.
            left = (uint8_t(at[0]) - 128) * 256;
            right = pcm.channels == 2 ? (uint8_t(at[1]) - 128) * 256 : left;
        } else {
            left = reinterpret_cast<const int16_t*>(at)[0];
            right = pcm.channels == 2 ? reinterpret_cast<const int16_t*>(at)[1] : left;
        }
        // In stereo, every frame's two samples must be equal; in mono, right is set to left, so
        // this always holds.
        channelsAlike = channelsAlike && left == right;
        deviation += std::abs(left);
    }
    EXPECT_TRUE(channelsAlike);
    // Mean absolute sample above 200 on the 16-bit scale means speech rather than silence.
    EXPECT_GT(deviation / double(frames), 200.0);
}

// The name generator makes each instance's name its type number.
INSTANTIATE_TEST_SUITE_P(
    Types, FormatReachesTheSink,
    ::testing::Values(FormatCase{4, "u8 1ch 8000Hz"}, FormatCase{9, "u8 2ch 11025Hz"},
                      FormatCase{14, "s16le 1ch 12000Hz"}, FormatCase{22, "s16le 1ch 22050Hz"},
                      FormatCase{31, "s16le 2ch 32000Hz"}, FormatCase{39, "s16le 2ch 48000Hz"}),
    [](const auto& info) { return std::to_string(info.param.type); });

using Formats = vdtest::VoiceTest;

// With changes allowed, which is the starting state, SetAudioOutputStream ignores the requested
// type 39 and writes the engine's type 22 back into the stream's format.
TEST_F(Formats, AllowingChangesKeepsTheEngineFormat) {
    EXPECT_TRUE(voice->AllowAudioOutputFormatChangesOnNextSet());
    SpAudioStreamPtr stream = voice->AudioOutputStream();
    stream->Format().SetType(39);
    voice->SetAudioOutputStream(stream);
    EXPECT_EQ(voice->appliedFormatType(), int(SAFT22kHz16BitMono));
    EXPECT_EQ(stream->Format().Type(), int(SAFT22kHz16BitMono));
}

// The first stream is started before the format changes, and the new format takes effect only at
// the next stream. The StartStream handler ignores the first stream, both streams must end in
// order, and each lasts over 0.8 s in its own format: bytes / 44100 for the first and bytes /
// 192000 for the second.
TEST_F(Formats, ANewFormatTakesOverAtTheNextStream) {
    voice->SetAllowAudioOutputFormatChangesOnNextSet(false);
    const int first = voice->Speak(QStringLiteral("First in the old format."), SVSFlagsAsync);
    SpAudioStreamPtr stream = voice->AudioOutputStream();
    stream->Format().SetType(39);
    voice->SetAudioOutputStream(stream);
    QString sampleSpec;
    QObject::connect(voice.get(), &ISpeechVoice::StartStream, [&](int s, qint64) {
        if (s != first)
            sampleSpec = vdtest::serverStream().sampleSpec;
    });
    const int second = voice->Speak(QStringLiteral("Second in the new one."), SVSFlagsAsync);
    ASSERT_TRUE(vdtest::waitForEnd(*log, second));
    EXPECT_EQ(log->ends, (std::vector<int>{first, second}));
    EXPECT_EQ(sampleSpec, "s16le 2ch 48000Hz");
    // Both streams played in full, each in its own format.
    const double firstSeconds = capture->audio[first].size() / (22050.0 * 2);
    const double secondSeconds = capture->audio[second].size() / (48000.0 * 4);
    EXPECT_GT(firstSeconds, 0.8);
    EXPECT_GT(secondSeconds, 0.8);
}

// Every type outside 4 to 39 is refused with kInvalidArgument, and the format remains type 22
// after each refusal.
TEST_F(Formats, InvalidTypesAreRefusedAndTheFormatKept) {
    SpAudioStreamPtr stream = voice->AudioOutputStream();
    for (int type : {-1, 0, 3, 40, 1000}) {
        try {
            stream->Format().SetType(type);
            ADD_FAILURE() << type << " accepted";
        } catch (const SpeechError& e) {
            EXPECT_EQ(e.number(), errors::kInvalidArgument);
        }
        EXPECT_EQ(stream->Format().Type(), int(SAFT22kHz16BitMono));
    }
}

// A token whose Id names no output; its description "Gone" must appear in the refusal.
class ForeignToken : public ObjectToken {
public:
    QString Id() const override { return QStringLiteral("no-such-output"); }
    QString GetDescription(int) const override { return QStringLiteral("Gone"); }
    QString GetAttribute(const QString&) const override { return {}; }
};

using Outputs = vdtest::VoiceTest;

// Entry i names the same output from one call to the next, whichever output is the default.
TEST_F(Outputs, ListedInAStableOrderWhateverTheDefault) {
    // Calls with no filter and with two empty filters must list the same Ids in the same order,
    // each with a description.
    const ObjectTokens a = voice->GetAudioOutputs();
    const ObjectTokens b = voice->GetAudioOutputs(QString(), QString());
    ASSERT_GE(a.Count(), 1);
    ASSERT_EQ(a.Count(), b.Count());
    for (int i = 0; i < a.Count(); ++i) {
        EXPECT_EQ(a.Item(i)->Id(), b.Item(i)->Id());
        EXPECT_FALSE(a.Item(i)->GetDescription().isEmpty());
    }
    if (a.Count() < 2)
        GTEST_SKIP() << "needs two outputs (scripts/with-audio makes two)";
    // Make the last output the default for a moment (streams routed to a sink of their own,
    // like the test script's keep-alive streams, stay where they are).
    QByteArray before;
    // audioDevices writes the current default sink's name into its argument; it is saved here so
    // the default can be restored.
    vd::speech::platform::detail::audioDevices(&before);
    const QString last = a.Item(a.Count() - 1)->Id();
    vdtest::pactl({QStringLiteral("set-default-sink"), last});
    QByteArray now;
    vd::speech::platform::detail::audioDevices(&now);
    const ObjectTokens c = voice->GetAudioOutputs();
    // The old default is restored before any assertion, so a failing check cannot leave the last
    // output as the default.
    vdtest::pactl({QStringLiteral("set-default-sink"), QString::fromUtf8(before)});
    // This confirms the default really moved, so an unchanged list below is not trivially true.
    ASSERT_EQ(now, last.toUtf8());
    ASSERT_EQ(c.Count(), a.Count());
    for (int i = 0; i < a.Count(); ++i)
        EXPECT_EQ(c.Item(i)->Id(), a.Item(i)->Id()) << "entry " << i;
}

// The last listed output is chosen, and the name of the sink the server plays the stream on is
// read at StartStream. After setting a null output, speech follows the server's default sink
// again.
TEST_F(Outputs, SpeechPlaysOnTheChosenOutput) {
    const ObjectTokens outputs = voice->GetAudioOutputs();
    if (outputs.Count() < 2)
        GTEST_SKIP() << "needs two outputs (scripts/with-audio makes two)";
    const ObjectTokenPtr other = outputs.Item(outputs.Count() - 1);
    voice->SetAudioOutput(other);
    EXPECT_EQ(voice->AudioOutput(), other);
    QString sink;
    QObject::connect(voice.get(), &ISpeechVoice::StartStream,
                     [&](int, qint64) { sink = vdtest::serverStream().sinkName; });
    voice->Speak(QStringLiteral("Over there."), SVSFIsNotXML);
    EXPECT_EQ(sink, other->Id());

    voice->SetAudioOutput(nullptr);
    EXPECT_EQ(voice->AudioOutput(), nullptr);
    voice->Speak(QStringLiteral("Back home."), SVSFIsNotXML);
    QByteArray defaultId;
    vd::speech::platform::detail::audioDevices(&defaultId);
    EXPECT_EQ(sink, QString::fromUtf8(defaultId));
}

// An output with an unknown Id is refused with kAudioDevice and a message naming its description,
// and the output chosen before stays unchanged.
TEST_F(Outputs, AnOutputThatIsGoneIsRefused) {
    const ObjectTokenPtr before = voice->AudioOutput();
    try {
        voice->SetAudioOutput(std::make_shared<ForeignToken>());
        ADD_FAILURE() << "accepted";
    } catch (const SpeechError& e) {
        EXPECT_EQ(e.number(), errors::kAudioDevice);
        EXPECT_TRUE(e.description().contains("Gone"));
    }
    EXPECT_EQ(voice->AudioOutput(), before);
}

} // namespace
