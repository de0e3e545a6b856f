// Markup and the other speak flags, checked on the audio the sink receives and on the
// events: volume, rate, silence, spelling, bookmarks, voice changes, malformed markup,
// PersistXML, spoken punctuation, file names; and the voice's own rate and volume.

#include "PlatformTestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vd::speech::platform;

namespace {

// Fixture whose speak() always runs synchronously, so each call returns only after the stream has
// ended and its captured audio is complete.
class Markup : public vdtest::VoiceTest {
protected:
    // Speaks and waits for the end; returns the audio of the stream.
    QByteArray speak(const QString& text, int flags) {
        // Without SVSFlagsAsync, Speak returns once the stream has finished, so the end check and
        // the audio lookup below see the whole stream.
        const int stream = voice->Speak(text, flags);
        EXPECT_TRUE(log->ended(stream));
        lastStream = stream;
        // operator[] inserts an empty array for a stream that produced no audio, so silent streams
        // read as empty rather than failing.
        return capture->audio[stream];
    }
    // Cuts the stream's words out of `text`, which must be the exact string passed to Speak
    // because word positions index into it.
    QStringList wordsOf(int stream, const QString& text) const {
        return log->wordTexts(text, stream);
    }
    // Number of the most recent stream from speak(); tests use it to pick that stream's words out
    // of the shared log.
    int lastStream = 0;
};

// Eight words, which is the count the volume test expects for the silent stream.
const QString kSentence = QStringLiteral("Hello brave new world, how are you today?");

TEST_F(Markup, VolumeChangesTheLoudness) {
    // Baseline loudness at the voice's default volume, used as the reference for the volume-tag
    // ratios below.
    const double plain = vdtest::AudioCapture::rms16(speak(kSentence, SVSFIsXML));
    const double silent = vdtest::AudioCapture::rms16(
        speak(QStringLiteral("<volume level=\"0\">%1</volume>").arg(kSentence), SVSFIsXML));
    const double quiet = vdtest::AudioCapture::rms16(
        speak(QStringLiteral("<volume level=\"30\">%1</volume>").arg(kSentence), SVSFIsXML));
    // The baseline must be clearly audible, or the ratio checks below would mean nothing.
    EXPECT_GT(plain, 300.0);
    EXPECT_LT(silent, 1.0);
    // Level 30 should scale the signal by about 0.3, so the ratio must fall between 0.2 and 0.4.
    EXPECT_GT(quiet / plain, 0.2);
    EXPECT_LT(quiet / plain, 0.4);
    // The words are still reported for silent speech.
    EXPECT_EQ(
        wordsOf(lastStream - 1, QStringLiteral("<volume level=\"0\">%1</volume>").arg(kSentence))
            .size(),
        8);
}

TEST_F(Markup, RateAndSilenceChangeTheLength) {
    // Byte counts of the captured PCM stand in for duration, since every stream is sampled the
    // same way.
    const qsizetype plain = speak(kSentence, SVSFIsXML).size();
    const qsizetype fast =
        speak(QStringLiteral("<rate absspeed=\"10\">%1</rate>").arg(kSentence), SVSFIsXML).size();
    const qsizetype slow =
        speak(QStringLiteral("<rate absspeed=\"-10\"/>%1").arg(kSentence), SVSFIsXML).size();
    const qsizetype paused =
        speak(QStringLiteral("<silence msec=\"1000\"/>%1").arg(kSentence), SVSFIsXML).size();
    // One second in bytes: 22050 samples of two bytes each, which is 44100.
    const qsizetype second = 22050 * 2;
    // Speed 10 must cut the length below 60% and speed -10 must raise it above 150% of the plain
    // length.
    EXPECT_LT(fast, plain * 6 / 10);
    EXPECT_GT(slow, plain * 15 / 10);
    // A 1000 ms silence adds 44100 bytes, so the paused length must lie between plain + 39690 and
    // plain + 48510 bytes.
    EXPECT_GT(paused, plain + second * 9 / 10);
    EXPECT_LT(paused, plain + second * 11 / 10);
}

// Bookmarks, spelled-out letters and entities in one string; word positions must still index into
// this markup text.
TEST_F(Markup, SpellBookmarksAndEntities) {
    const QString text = QStringLiteral(
        "One <bookmark mark=\"m1\"/>two <spell>abc</spell> &lt;three&gt; <bookmark mark=\"42\"/>"
        "four");
    int bookmarkId = -1;
    // The handler overwrites the id on each bookmark, so it ends up holding the numeric id of the
    // last one, "42".
    QObject::connect(voice.get(), &ISpeechVoice::Bookmark,
                     [&](int, qint64, const QString&, int id) { bookmarkId = id; });
    speak(text, SVSFIsXML);
    const QStringList words = wordsOf(lastStream, text);
    // Spelling yields one word per letter, and the word cut around the entities is "three" without
    // the escaped brackets.
    EXPECT_EQ(words, QStringList({"One", "two", "a", "b", "c", "three", "four"}));
    EXPECT_EQ(log->bookmarks, (std::vector<QString>{"m1", "42"}));
    EXPECT_EQ(bookmarkId, 42);
    // Bookmarks come between the words around them.
    QStringList order;
    // Keeps only word and bookmark entries, dropping start and end, so the pattern checks below
    // line up.
    for (const QString& e : log->order)
        if (e == "word" || e == "bookmark")
            order << e;
    // First three entries: "One", bookmark m1, "two"; last three: "three", bookmark 42, "four".
    EXPECT_EQ(order.mid(0, 3), QStringList({"word", "bookmark", "word"}));
    EXPECT_EQ(order.mid(order.size() - 3), QStringList({"word", "bookmark", "word"}));
}

TEST_F(Markup, VoiceTagSwitchesVoiceAndRaisesVoiceChange) {
    const ObjectTokenPtr own = voice->Voice();
    // The default voice must be female, or switching to a male voice could not be told apart.
    ASSERT_EQ(own->GetAttribute("Gender"), "Female");
    const QString text =
        QStringLiteral("Hi <voice required=\"Gender=Male;Language=409\">there</voice> my friend");
    speak(text, SVSFIsXML);
    EXPECT_EQ(wordsOf(lastStream, text), QStringList({"Hi", "there", "my", "friend"}));
    // Two changes: into the required voice at the open tag, then back to the original voice at the
    // close tag.
    ASSERT_EQ(log->voiceChanges.size(), 2u);
    EXPECT_EQ(log->voiceChanges[0]->GetAttribute("Gender"), "Male");
    EXPECT_EQ(log->voiceChanges[0]->GetAttribute("Language"), "409");
    // The voice restored after the element matches the original by description.
    EXPECT_EQ(log->voiceChanges[1]->GetDescription(), own->GetDescription());

    // The optional attributes choose among the required matches.
    log->voiceChanges.clear();
    // Optional attributes prefer Language 809 among the female voices that match the required
    // part.
    speak(QStringLiteral("<voice required=\"Gender=Female\" optional=\"Language=809\">Cheerio"
                         "</voice>"),
          SVSFIsXML);
    ASSERT_FALSE(log->voiceChanges.empty());
    EXPECT_EQ(log->voiceChanges[0]->GetAttribute("Language"), "809");

    // An unknown voice keeps the current one and everything is spoken.
    log->voiceChanges.clear();
    // A required name that matches no voice must neither raise VoiceChange nor drop the enclosed
    // words.
    const QString unknown =
        QStringLiteral("<voice required=\"Name=Nobody At All\">Still spoken</voice> here");
    speak(unknown, SVSFIsXML);
    EXPECT_TRUE(log->voiceChanges.empty());
    EXPECT_EQ(wordsOf(lastStream, unknown), QStringList({"Still", "spoken", "here"}));
}

// Each case pairs broken markup with the last word of its text, so the check confirms that nothing
// after the damage is swallowed.
TEST_F(Markup, MalformedMarkupIsSpokenInFull) {
    const std::vector<std::pair<QString, QString>> cases{
        {"Hello <voice required=Gender>brave world", "world"},
        {"Hello <rate speed=\"2\">brave</voice> world end", "end"},
        {"Tom & Jerry < and > more words", "words"},
        {"Unclosed <rate speed=\"3\" and then the rest", "rest"},
        {"<voice>never closed element to the end", "end"},
        {"a <!-- unterminated comment then text", "text"},
        {"x <b attr='1' attr2=oops> final", "final"},
        {"<<<< >>>> &bogus; &#xZZ; last", "last"},
    };
    // Each case is traced by its text so a failure names the input that caused it.
    for (const auto& [text, lastWord] : cases) {
        SCOPED_TRACE(text.toStdString());
        speak(text, SVSFIsXML);
        const QStringList words = wordsOf(lastStream, text);
        ASSERT_FALSE(words.isEmpty());
        EXPECT_EQ(words.back(), lastWord);
    }
}

// Rate changes from a stream spoken with SVSFPersistXML carry over into later streams spoken with
// the same flag.
TEST_F(Markup, PersistXmlCarriesMarkupIntoLaterSpeech) {
    const qsizetype plain = speak(kSentence, SVSFIsXML).size();
    // Speaks no words and only sets the rate, which is kept because of SVSFPersistXML.
    speak(QStringLiteral("<rate absspeed=\"10\"/>"), SVSFIsXML | SVSFPersistXML);
    const qsizetype persisted = speak(kSentence, SVSFIsXML | SVSFPersistXML).size();
    // The same sentence without SVSFPersistXML ignores the stored rate and runs at close to its
    // plain length.
    const qsizetype fresh = speak(kSentence, SVSFIsXML).size();
    EXPECT_LT(persisted, plain * 6 / 10);
    EXPECT_GT(fresh, plain * 9 / 10);

    // Without the flag a stream's changes do not outlive it.
    speak(QStringLiteral("<rate absspeed=\"0\"/>"), SVSFIsXML | SVSFPersistXML);
    speak(QStringLiteral("<rate absspeed=\"10\"/>"), SVSFIsXML);
    // The rate 10 of the non-persisting stream is not kept, so this persisting stream stays near
    // its plain length.
    EXPECT_GT(speak(kSentence, SVSFIsXML | SVSFPersistXML).size(), plain * 9 / 10);
}

TEST_F(Markup, NotXmlSpeaksTagsAsText) {
    const QString text = QStringLiteral("<volume level=\"0\">Loud and clear</volume>");
    // Loudness above 300 shows the volume-0 tag was not applied, because with SVSFIsNotXML the tag
    // is just text.
    const double rms = vdtest::AudioCapture::rms16(speak(text, SVSFIsNotXML));
    EXPECT_GT(rms, 300.0);
    EXPECT_TRUE(wordsOf(lastStream, text).contains("Loud"));
}

TEST_F(Markup, SpokenPunctuationAddsSpeech) {
    const QString text = QStringLiteral("Wait, what? Yes! (Really.) A-b; c.");
    const qsizetype plain = speak(text, SVSFIsNotXML).size();
    const qsizetype punct = speak(text, SVSFIsNotXML | SVSFNLPSpeakPunc).size();
    // Speaking the punctuation marks must lengthen the audio by more than 30%.
    EXPECT_GT(punct, plain * 13 / 10);
}

// SetRate and SetVolume on the voice itself apply to later streams, without any markup.
TEST_F(Markup, VoiceRateAndVolumeApplyToLaterSpeech) {
    const qsizetype plain = speak(kSentence, SVSFIsNotXML).size();
    voice->SetRate(10);
    EXPECT_EQ(voice->Rate(), 10);
    EXPECT_LT(speak(kSentence, SVSFIsNotXML).size(), plain * 6 / 10);
    // Puts the rate back so the volume measurements below use normal-speed speech.
    voice->SetRate(0);
    voice->SetVolume(0);
    EXPECT_EQ(voice->Volume(), 0);
    EXPECT_LT(vdtest::AudioCapture::rms16(speak(kSentence, SVSFIsNotXML)), 1.0);
    voice->SetVolume(50);
    const double half = vdtest::AudioCapture::rms16(speak(kSentence, SVSFIsNotXML));
    voice->SetVolume(100);
    const double full = vdtest::AudioCapture::rms16(speak(kSentence, SVSFIsNotXML));
    // Volume 50 should give about half the loudness of 100, within 0.1, so the scale is linear.
    EXPECT_NEAR(half / full, 0.5, 0.1);
}

TEST_F(Markup, FileNamesAreReadAsUtf8) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("speech.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // An invalid byte sequence in the middle is replaced, not fatal.
    file.write("Good \xff\xfe morning caf\xc3\xa9 world");
    file.close();
    // Decoded from the same bytes as the file, so word positions from the engine index into the
    // same text it read.
    const QString content = QString::fromUtf8("Good \xff\xfe morning caf\xc3\xa9 world");
    speak(path, SVSFIsFilename | SVSFIsNotXML);
    // The first word, "café" and the last word survive the invalid bytes in the middle.
    EXPECT_EQ(wordsOf(lastStream, content).mid(0, 1), QStringList({"Good"}));
    EXPECT_TRUE(wordsOf(lastStream, content).contains(QString::fromUtf8("caf\u00e9")));
    EXPECT_EQ(wordsOf(lastStream, content).back(), "world");

    // Markup in a file is detected like in a string.
    const QString xmlPath = dir.filePath(QStringLiteral("speech.xml"));
    QFile xml(xmlPath);
    ASSERT_TRUE(xml.open(QIODevice::WriteOnly));
    xml.write("<volume level=\"0\">Quiet file</volume>");
    xml.close();
    // No SVSFIsXML flag is given; the leading '<' alone must switch markup on, so the volume-0 tag
    // silences the file.
    EXPECT_LT(vdtest::AudioCapture::rms16(speak(xmlPath, SVSFIsFilename)), 1.0);

    const QString missing = dir.filePath(QStringLiteral("missing.txt"));
    // A file that cannot be opened is refused at once by Speak with a SpeechError, even with
    // SVSFlagsAsync.
    try {
        voice->Speak(missing, SVSFIsFilename | SVSFlagsAsync);
        ADD_FAILURE() << "a missing file is refused";
    } catch (const SpeechError& e) {
        EXPECT_EQ(e.number(), errors::kFileNotFound);
        EXPECT_TRUE(e.description().contains(missing));
    }
    try {
        // A directory path is refused with kAccessDenied, and the message names the path.
        voice->Speak(dir.path(), SVSFIsFilename | SVSFlagsAsync);
        ADD_FAILURE() << "a folder is refused";
    } catch (const SpeechError& e) {
        EXPECT_EQ(e.number(), errors::kAccessDenied);
        EXPECT_TRUE(e.description().contains(dir.path()));
    }
    // Neither refused request leaves a stream queued or playing.
    EXPECT_FALSE(voice->IsBusy());
}

} // namespace
