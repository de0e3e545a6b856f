// Failures as SpeechError with their numbers, voice tokens and their order, the settings
// store, hostile input (huge text, control characters, broken UTF-16), and the decorator
// that tests of other parts use to inject a refusing voice.

#include "PlatformTestSupport.h"
#include "support/VoiceDecorator.h"

#include "common/DataDir.h"
#include "common/WaitFor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <set>

using namespace vd::speech::platform;

namespace {

// Category id whose data key holds the SDKPath value; the settings test also looks it up in lower
// case.
const QString kSpeechCategory = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech");

// A token whose Id names no installed voice, so SetVoice has a well-formed token it must refuse
// with kTokenNotFound rather than a null one; its empty attributes match no filter.
class ForeignVoice : public ObjectToken {
public:
    QString Id() const override { return QStringLiteral("elsewhere/voice"); }
    QString GetDescription(int) const override { return QStringLiteral("Someone Else"); }
    QString GetAttribute(const QString&) const override { return {}; }
};

// Each case makes one call that must throw SpeechError with the listed number and a non-empty
// description. A call that returns is recorded as a failure, but the loop still runs the remaining
// cases. The checks after the loop then show that no refused call changed the voice's state.
TEST(SpeechErrors, EveryRefusalCarriesItsNumber) {
    SpVoice voice;
    struct Case {
        const char* what;
        std::function<void()> call;
        long number;
    };
    // The cases that capture by reference all act on the same voice; the ones with [] build their
    // own objects. The two voice Item cases test both ends of the valid range 0 to Count-1, at -1
    // and at Count.
    const std::vector<Case> cases{
        {"rate above 10", [&] { voice.SetRate(11); }, errors::kInvalidArgument},
        {"rate below -10", [&] { voice.SetRate(-11); }, errors::kInvalidArgument},
        {"volume below 0", [&] { voice.SetVolume(-1); }, errors::kInvalidArgument},
        {"volume above 100", [&] { voice.SetVolume(101); }, errors::kInvalidArgument},
        {"voice Item(-1)", [&] { voice.GetVoices().Item(-1); }, errors::kIndexOutOfRange},
        {"voice Item(Count)", [&] { voice.GetVoices().Item(voice.GetVoices().Count()); },
         errors::kIndexOutOfRange},
        {"output Item(-1)", [&] { voice.GetAudioOutputs().Item(-1); }, errors::kIndexOutOfRange},
        {"no voice token", [&] { voice.SetVoice(nullptr); }, errors::kInvalidArgument},
        {"a voice from elsewhere", [&] { voice.SetVoice(std::make_shared<ForeignVoice>()); },
         errors::kTokenNotFound},
        {"no stream", [&] { voice.SetAudioOutputStream(nullptr); }, errors::kInvalidArgument},
        {"markup and not markup", [&] { voice.Speak("x", SVSFIsXML | SVSFIsNotXML); },
         errors::kInvalidArgument},
        {"unknown flag", [&] { voice.Speak("x", 128); }, errors::kInvalidArgument},
        {"negative flags", [&] { voice.Speak("x", -1); }, errors::kInvalidArgument},
        {"missing file", [&] { voice.Speak("/no/such/file.txt", SVSFIsFilename); },
         errors::kFileNotFound},
        {"empty file name", [&] { voice.Speak("", SVSFIsFilename); }, errors::kFileNotFound},
        {"no engine",
         [] {
             // Construction itself must throw, so the object is never used; with both options
             // false, installedVoices lists no voice, as the next test checks.
             SpVoice none(VoiceOptions{false, false});
         },
         errors::kNoVoice},
        {"unknown category",
         [] { SpObjectTokenCategory().SetId("HKEY_LOCAL_MACHINE\\SOFTWARE\\Nothing"); },
         errors::kNotFound},
        {"empty category id", [] { SpObjectTokenCategory().SetId(""); }, errors::kInvalidArgument},
        {"data key without id", [] { SpObjectTokenCategory().GetDataKey(); }, errors::kNotFound},
        {"missing value",
         [] {
             // The category id exists, so the kNotFound here comes from GetStringValue for the
             // unknown value name, not from SetId.
             SpObjectTokenCategory c;
             c.SetId(kSpeechCategory);
             c.GetDataKey()->GetStringValue("NoSuchValue");
         },
         errors::kNotFound},
    };
    // SCOPED_TRACE labels any failure inside this iteration with the case's text, so a wrong
    // number names its case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.call();
            ADD_FAILURE() << "not refused";
        } catch (const SpeechError& e) {
            EXPECT_EQ(e.number(), c.number);
            EXPECT_FALSE(e.description().isEmpty());
        }
    }
    // Nothing refused changed the voice.
    EXPECT_EQ(voice.Rate(), 0);
    EXPECT_EQ(voice.Volume(), 100);
    EXPECT_EQ(voice.Voice(), voice.GetVoices().Item(0));
    EXPECT_FALSE(voice.IsBusy());
}

// Only the start of the message is fixed, so wording after it may vary.
TEST(SpeechErrors, NoEngineSaysNoVoiceIsInstalled) {
    try {
        SpVoice none(VoiceOptions{false, false});
        FAIL();
    } catch (const SpeechError& e) {
        EXPECT_TRUE(e.description().startsWith("No voice installed"));
    }
    // The same options yield an empty voice list, which ties the kNoVoice refusal to that empty
    // list.
    EXPECT_TRUE(installedVoices(VoiceOptions{false, false}).empty());
}

// The token list has a fixed order: index 0 is female and index 2 male, both with Language "409",
// and the descriptions spell out the language and sex.
TEST(VoiceTokens, WomanFirstManThirdReadableAndStable) {
    SpVoice voice;
    const ObjectTokens tokens = voice.GetVoices();
    ASSERT_GE(tokens.Count(), 3);
    EXPECT_EQ(tokens.Item(0)->GetAttribute("Gender"), "Female");
    EXPECT_EQ(tokens.Item(2)->GetAttribute("Gender"), "Male");
    EXPECT_EQ(tokens.Item(0)->GetAttribute("Language"), tokens.Item(2)->GetAttribute("Language"));
    EXPECT_EQ(tokens.Item(0)->GetAttribute("Language"), "409");
    EXPECT_EQ(tokens.Item(0)->GetDescription(), "English (America) female");
    EXPECT_EQ(tokens.Item(2)->GetDescription(), "English (America) male");

    // std::set::insert returns false in .second for a value already present, so each description
    // must be unique; it must also be free of '/' and '+' and equal the Name attribute.
    std::set<QString> descriptions;
    for (const auto& t : tokens) {
        EXPECT_TRUE(descriptions.insert(t->GetDescription()).second)
            << "duplicate " << t->GetDescription().toStdString();
        EXPECT_FALSE(t->GetDescription().contains(QLatin1Char('/')));
        EXPECT_FALSE(t->GetDescription().contains(QLatin1Char('+')));
        EXPECT_EQ(t->GetAttribute("Name"), t->GetDescription());
    }
    // The same order on every call and for every voice object.
    SpVoice other;
    // Passing two empty strings is the same as passing no filter; a second voice object must list
    // the same Ids in the same order.
    const ObjectTokens again = other.GetVoices("", "");
    ASSERT_EQ(again.Count(), tokens.Count());
    for (int i = 0; i < tokens.Count(); ++i)
        EXPECT_EQ(again.Item(i)->Id(), tokens.Item(i)->Id());
    // The default voice is the first token; the tokens are compared as pointers here because both
    // come from this voice.
    EXPECT_EQ(voice.Voice(), tokens.Item(0));

    // Attribute queries.
    EXPECT_EQ(voice.GetVoices("Gender=Male;Language=409").Item(0)->Id(), tokens.Item(2)->Id());
    // Filters are Name=Value pairs joined by ';', and every match must have the asked value. A
    // filter that no voice meets gives an empty collection, not an error. With an empty first
    // filter, the second one still puts a male voice at index 0.
    const ObjectTokens british = voice.GetVoices("Language=809");
    ASSERT_GE(british.Count(), 2);
    for (const auto& t : british)
        EXPECT_EQ(t->GetAttribute("Language"), "809");
    EXPECT_EQ(voice.GetVoices("Name=Nobody At All").Count(), 0);
    EXPECT_EQ(voice.GetVoices("", "Gender=Male").Item(0)->GetAttribute("Gender"), "Male");

    voice.SetVoice(tokens.Item(2));
    EXPECT_EQ(voice.Voice()->Id(), tokens.Item(2)->Id());
    // SetVoice accepts a token listed by another voice object. The result is checked by Id because
    // that token is a different object.
    voice.SetVoice(again.Item(1)); // an equal token of another voice object
    EXPECT_EQ(voice.Voice()->Id(), tokens.Item(1)->Id());
}

// Without a user file, SDKPath is the data folder with a trailing slash. A speech.ini under
// $XDG_CONFIG_HOME/varedida overrides its values for as long as the variable points there.
TEST(SpeechSettings, SdkPathIsTheDataFolderAndTheUserFileOverridesIt) {
    SpObjectTokenCategory category;
    category.SetId(kSpeechCategory);
    EXPECT_EQ(category.Id(), kSpeechCategory);
    const QString path = category.GetDataKey()->GetStringValue("SDKPath");
    EXPECT_TRUE(path.endsWith(QLatin1Char('/')));
    EXPECT_EQ(QDir(path).canonicalPath(), QDir(vd::dataDir()).canonicalPath());
    EXPECT_TRUE(QDir(path).exists());
    // Names match without regard to case.
    SpObjectTokenCategory lower;
    // Both the category id and the value name are lower-cased, yet they still find the same value.
    lower.SetId(kSpeechCategory.toLower());
    EXPECT_EQ(lower.GetDataKey()->GetStringValue("sdkpath"), path);

    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    ASSERT_TRUE(QDir(config.path()).mkpath("varedida"));
    QFile user(config.filePath("varedida/speech.ini"));
    ASSERT_TRUE(user.open(QIODevice::WriteOnly));
    // The file holds a ';' comment line, a section named by the category, spaces around '=', and a
    // double-quoted value that must be read without its quotes.
    user.write("; mine\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech]\nSDKPath = /home/x/"
               "speech/\n[Other\\Category]\nValue=\"quoted\"\n");
    user.close();
    // The old value is saved and restored afterwards, or unset if it was unset, so that later
    // tests see the real settings.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    EXPECT_EQ(category.GetDataKey()->GetStringValue("SDKPath"), "/home/x/speech/");
    SpObjectTokenCategory other;
    other.SetId("Other\\Category");
    EXPECT_EQ(other.GetDataKey()->GetStringValue("Value"), "quoted");
    if (saved.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", saved);
    // The same category object now returns the data folder again, so the user file is consulted on
    // each lookup rather than once at SetId.
    EXPECT_EQ(category.GetDataKey()->GetStringValue("SDKPath"), path);
    // A category that may be created is accepted; its values are still missing.
    SpObjectTokenCategory created;
    // The true argument accepts an id that does not exist, so SetId does not throw. Reading any
    // value from it still throws.
    created.SetId("Brand\\New", true);
    EXPECT_THROW(created.GetDataKey()->GetStringValue("Anything"), SpeechError);
}

// Returns the process's resident memory in kB, parsed from the VmRSS line of /proc/self/status;
// for example "VmRSS:   123456 kB" gives 123456. It returns 0 when the file cannot be opened or
// has no such line.
long residentKb() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    return 0;
}

using HostileInput = vdtest::VoiceTest;

// There are three inputs of about ten million characters each: plain text, valid markup repeated,
// and broken markup with unclosed tags and quotes. Each must produce its first word without its
// resident memory growing by 150 MiB, then stop on a purge.
TEST_F(HostileInput, TenMegabytesStartAtOnceAndStopCleanly) {
    const std::vector<std::pair<QString, int>> cases{
        {vdtest::longText(200000).left(10 * 1000 * 1000), SVSFIsNotXML},
        {QStringLiteral("<rate speed=\"1\">word &amp; <bookmark mark=\"b\"/>more</rate> ")
             .repeated(10 * 1000 * 1000 / 60),
         SVSFIsXML},
        {QStringLiteral("a<<b <c d=' ").repeated(10 * 1000 * 1000 / 12), SVSFIsXML},
    };
    for (const auto& [text, flags] : cases) {
        SCOPED_TRACE(text.left(30).toStdString());
        const long before = residentKb();
        // The count is taken before Speak, so waiting for one more word means this text's first
        // word has arrived.
        const auto words = log->words.size();
        voice->Speak(text, flags | SVSFlagsAsync);
        ASSERT_TRUE(vdtest::waitForWords(*log, static_cast<int>(words) + 1));
        // Synthesis stays a bounded distance ahead of playback.
        EXPECT_LT(residentKb() - before, 150 * 1024);
        // An empty text with SVSFPurgeBeforeSpeak discards the running stream, and IsBusy is
        // already false when the call returns.
        voice->Speak(QString(), SVSFPurgeBeforeSpeak);
        EXPECT_FALSE(voice->IsBusy());
    }
}

// The text holds C0 control characters, DEL, ESC and lone high and low surrogates. In both plain
// and markup mode the first reported word must be "Start" and the last "final". Word positions are
// UTF-16 offsets into the text given to Speak, so text.mid recovers each word.
TEST_F(HostileInput, ControlCharactersAndBrokenSurrogatesAreSpokenAround) {
    QString text = QStringLiteral("Start\x01\x02 middle ");
    text += QChar(0xD800); // a lone high surrogate
    text += QStringLiteral(" then ");
    text += QChar(0xDC00); // a lone low surrogate
    text += QStringLiteral("\x7f\x1b final");
    // The same text runs once as plain text and once as markup.
    for (int flags : {int(SVSFIsNotXML), int(SVSFIsXML)}) {
        const int stream = voice->Speak(text, flags);
        ASSERT_TRUE(log->ended(stream));
        QStringList words;
        for (const auto& w : log->words)
            if (w.stream == stream)
                words << text.mid(w.position, w.length);
        ASSERT_FALSE(words.isEmpty());
        EXPECT_EQ(words.front(), "Start");
        EXPECT_EQ(words.back(), "final");
    }
}

// The decorator wraps an SpVoice, passes calls and events through, and counts Speak calls. Setting
// failSpeak or failSetAudioOutputStream makes the matching call throw that error instead.
TEST(VoiceDecorator, ForwardsCallsAndEventsAndRefusesOnDemand) {
    if (!vdtest::haveAudio())
        GTEST_FAIL() << "no audio server";
    vdtest::VoiceDecorator voice(std::make_unique<SpVoice>());
    vdtest::EventLog log(voice);
    voice.SetRate(3);
    EXPECT_EQ(voice.inner().Rate(), 3);
    EXPECT_EQ(voice.GetVoices().Count(), voice.inner().GetVoices().Count());
    const int stream = voice.Speak(QStringLiteral("Through the wrapper."), SVSFlagsAsync);
    ASSERT_TRUE(vdtest::waitForEnd(log, stream));
    // "Through the wrapper." has three words, so three word events show that events pass through
    // the wrapper.
    EXPECT_EQ(log.words.size(), 3u);
    EXPECT_EQ(voice.speakCalls, 1);

    // The injected error must come back with its own number and description unchanged.
    voice.failSpeak = SpeechError(errors::kAudioDevice, QStringLiteral("Refused for the test"));
    try {
        voice.Speak(QStringLiteral("Not spoken."), SVSFlagsAsync);
        ADD_FAILURE();
    } catch (const SpeechError& e) {
        EXPECT_EQ(e.number(), errors::kAudioDevice);
        EXPECT_EQ(e.description(), "Refused for the test");
    }
    // A refused Speak leaves nothing running.
    EXPECT_FALSE(voice.IsBusy());
    voice.failSetAudioOutputStream = SpeechError(errors::kUnsupportedFormat, "No format");
    EXPECT_THROW(voice.SetAudioOutputStream(voice.AudioOutputStream()), SpeechError);
    // reset() removes the injected failure, after which the same call succeeds.
    voice.failSetAudioOutputStream.reset();
    voice.SetAudioOutputStream(voice.AudioOutputStream());
}

} // namespace

namespace {

// Without any audio output, Speak fails with a clear error and everything else works.
// The parent runs this test again in a child process that cannot reach an audio server.
TEST(NoAudioOutput, SpeakFailsClearlyAndStopStillWorks) {
    // Without the marker variable, the test reruns itself in a child process with PULSE_SERVER
    // pointing at a socket that does not exist, the offscreen Qt platform, and only this test
    // selected. The parent passes only if the child exits with 0 and reports one passed test.
    if (qEnvironmentVariableIsEmpty("VD_TEST_WITHOUT_AUDIO_SERVER")) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VD_TEST_WITHOUT_AUDIO_SERVER", "1");
        env.insert("PULSE_SERVER", "unix:/nonexistent/varedida/pulse/native");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=NoAudioOutput.SpeakFailsClearlyAndStopStillWorks"});
        // The child gets 60 seconds to finish; its output is included in the message of the checks
        // below, so a failure shows it.
        ASSERT_TRUE(child.waitForFinished(60000));
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
        return;
    }
    // In the child, the audio server must really be out of reach, or the checks below would prove
    // nothing.
    ASSERT_FALSE(vdtest::haveAudio());
    SpVoice voice;
    vdtest::EventLog log(voice);
    EXPECT_EQ(voice.GetAudioOutputs().Count(), 0);
    try {
        voice.Speak(QStringLiteral("Nobody hears this."), SVSFlagsAsync);
        ADD_FAILURE() << "spoke without an output";
    } catch (const SpeechError& e) {
        EXPECT_EQ(e.number(), errors::kAudioDevice);
        EXPECT_TRUE(e.description().contains("No audio output")) << e.description().toStdString();
    }
    EXPECT_FALSE(voice.IsBusy());
    // A purge with nothing queued returns 0 instead of throwing.
    EXPECT_EQ(voice.Speak(QString(), SVSFPurgeBeforeSpeak), 0);
    // The format can still be chosen; it is checked once an output exists.
    voice.SetAllowAudioOutputFormatChangesOnNextSet(false);
    voice.AudioOutputStream()->Format().SetType(39);
    voice.SetAudioOutputStream(voice.AudioOutputStream());
    EXPECT_EQ(voice.appliedFormatType(), 39);
    // total() is 0, so none of these calls logged an event.
    EXPECT_EQ(log.total(), 0);
}

} // namespace
