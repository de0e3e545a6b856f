// Speech written to audio files and subtitles: what is written decodes to the speech in the
// format asked for, the subtitles' times point at the words in the audio, and a write that
// fails or is cancelled leaves nothing behind.

#include "PlatformTestSupport.h"

#include "speech/platform/SpeechToFile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <csignal>
#include <sndfile.h>
#include <sys/resource.h>

using namespace vd::speech::platform;
using Outcome = SpeechToFile::Outcome;

namespace {

// One decoded file: libsndfile's format info, the samples as 16-bit values, and ok set only when
// the file could be opened.
struct Decoded {
    SF_INFO info{};
    std::vector<int16_t> samples;
    bool ok = false;
};

Decoded decode(const QString& path) {
    Decoded d;
    // libsndfile converts any subtype to 16-bit on read, so every format is measured on the same
    // scale. If the open fails, samples stay empty and ok stays false.
    SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &d.info);
    if (!f)
        return d;
    std::vector<int16_t> buffer(4096);
    sf_count_t n;
    while ((n = sf_readf_short(f, buffer.data(), 4096)) > 0)
        d.samples.insert(d.samples.end(), buffer.begin(), buffer.begin() + n);
    sf_close(f);
    d.ok = true;
    return d;
}

// Root mean square of the samples in [fromUSecs, toUSecs).
double rmsBetween(const Decoded& d, qint64 fromUSecs, qint64 toUSecs) {
    const qint64 rate = d.info.samplerate;
    // Converts microseconds to sample indices. For example, 400000 µs at 22050 Hz is sample 8820.
    // A negative start clamps to 0, the end clamps to the sample count, and an empty or inverted
    // range gives 0.
    const auto from = static_cast<size_t>(std::max<qint64>(0, fromUSecs * rate / 1000000));
    const auto to = std::min(d.samples.size(), static_cast<size_t>(toUSecs * rate / 1000000));
    if (to <= from)
        return 0;
    // Two bytes per 16-bit sample are handed to rms16 as raw PCM.
    QByteArray pcm(reinterpret_cast<const char*>(d.samples.data() + from),
                   static_cast<qsizetype>((to - from) * 2));
    return vdtest::AudioCapture::rms16(pcm);
}

// Each test gets a fresh temporary folder, voice and writer. The members are destroyed in reverse
// order: the writer first, then the voice, then the folder.
class SpeechToFileTest : public ::testing::Test {
protected:
    // Writes `text` and waits (bounded) for the end of the write.
    Outcome write(const QString& text, int flags, const SpeechFileTarget& target) {
        // The spy exists before start, so a finished signal emitted at any time after the write
        // begins is recorded.
        QSignalSpy done(&writer, &SpeechToFile::finished);
        writer.start(voice, text, flags, target);
        if (!done.wait(120000))
            ADD_FAILURE() << "the write did not end";
        // A write that never finished counts as Failed. Otherwise the first argument of the first
        // finished signal is the outcome.
        return done.isEmpty() ? Outcome::Failed : done.first().first().value<Outcome>();
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    QStringList filesLeft() const {
        // Hidden files are listed too, so a leftover temporary file whose name starts with a dot
        // would still be counted.
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir dir;
    SpVoice voice;
    SpeechToFile writer;
};

} // namespace

TEST_F(SpeechToFileTest, EveryFormatDecodesToTheSpeechWritten) {
    struct Case {
        const char* name;
        int majorFormat;
        int subtype; // 0: any
        int sampleRate;
        qint64 toleranceUSecs; // encoders pad the start and end
    };
    // Each case gives the container, the subtype (0 skips that check), the sample rate expected in
    // the file, and how far its length may drift from the voice's duration. Opus is expected at
    // 24000 Hz, and the upper-case ".MP3" must still be recognised.
    const Case cases[] = {
        {"speech.wav", SF_FORMAT_WAV, SF_FORMAT_PCM_16, 22050, 0},
        {"speech.flac", SF_FORMAT_FLAC, SF_FORMAT_PCM_16, 22050, 0},
        {"speech.ogg", SF_FORMAT_OGG, SF_FORMAT_VORBIS, 22050, 60000},
        {"speech.opus", SF_FORMAT_OGG, SF_FORMAT_OPUS, 24000, 60000},
        {"speech.MP3", SF_FORMAT_MPEG, 0, 22050, 120000},
    };
    const QString text = QStringLiteral("Speech saved as a file, to be heard in any player.");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(write(text, SVSFIsNotXML, {path(QLatin1String(c.name)), {}, {}}),
                  Outcome::Written)
            << writer.errorString().toStdString();
        const Decoded d = decode(path(QLatin1String(c.name)));
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.info.format & SF_FORMAT_TYPEMASK, c.majorFormat);
        if (c.subtype) {
            EXPECT_EQ(d.info.format & SF_FORMAT_SUBMASK, c.subtype);
        }
        EXPECT_EQ(d.info.channels, 1);
        EXPECT_EQ(d.info.samplerate, c.sampleRate);
        // About three seconds of speech, as long as what the voice produced, and not silence.
        const qint64 decodedUSecs = qint64(d.samples.size()) * 1000000 / d.info.samplerate;
        EXPECT_GT(writer.durationUSecs(), 2000000);
        // The extra 1000 µs absorbs rounding, even for the lossless formats whose tolerance is
        // zero.
        EXPECT_NEAR(double(decodedUSecs), double(writer.durationUSecs()),
                    double(c.toleranceUSecs) + 1000.0);
        EXPECT_GT(rmsBetween(d, 0, decodedUSecs), 500.0);
        // Eleven words: Speech, saved, as, a, file, to, be, heard, in, any, player.
        EXPECT_EQ(writer.words().size(), 11u);
    }
    // Exactly one file per case remains, so no temporary file was left behind.
    EXPECT_EQ(filesLeft().size(), std::size(cases)); // no temporary file beside them
}

TEST_F(SpeechToFileTest, SubtitlesPointAtTheWordsInTheAudio) {
    // A silence between the two sentences: the second line must start where its sound does.
    const QString text = QStringLiteral("The first sentence is here. <silence msec=\"1500\"/>"
                                        "And the second &amp; last one follows!");
    // The SRT target gives no format of its own, while the LRC one asks for word-timed LRC.
    const SpeechFileTarget target{path(QStringLiteral("s.wav")),
                                  {},
                                  {{path(QStringLiteral("s.srt")), {}},
                                   {path(QStringLiteral("s.lrc")), SubtitleFormat::LrcWords}}};
    ASSERT_EQ(write(text, SVSFIsXML, target), Outcome::Written)
        << writer.errorString().toStdString();

    // The words are the ones the voice raises Word events for when it speaks the same text.
    vdtest::EventLog log(voice);
    // Speaking the same text live gives the voice's own Word events, with which the written words'
    // positions and lengths must agree.
    const int stream = voice.Speak(text, SVSFlagsAsync | SVSFIsXML);
    ASSERT_TRUE(vdtest::waitForEnd(log, stream));
    std::vector<std::pair<int, int>> spoken, written;
    for (const vdtest::WordEvent& w : log.words)
        spoken.emplace_back(w.position, w.length);
    for (const TimedWord& w : writer.words())
        written.emplace_back(w.position, w.length);
    EXPECT_EQ(written, spoken);

    QFile srt(path(QStringLiteral("s.srt")));
    ASSERT_TRUE(srt.open(QIODevice::ReadOnly));
    const QString cues = QString::fromUtf8(srt.readAll());
    // Matches one SRT cue: its index, start and end as hh:mm:ss,mmm (groups 2 to 5 and 6 to 9),
    // and one line of text (group 10).
    static const QRegularExpression cue(
        QStringLiteral("(\\d+)\\n(\\d\\d):(\\d\\d):(\\d\\d),(\\d\\d\\d) --> "
                       "(\\d\\d):(\\d\\d):(\\d\\d),(\\d\\d\\d)\\n([^\\n]+)\\n"));
    std::vector<std::pair<qint64, qint64>> times;
    QStringList lines;
    for (auto it = cue.globalMatch(cues); it.hasNext();) {
        const auto m = it.next();
        // Folds four groups into milliseconds, for example 01:02:03,004 gives
        // ((1*60+2)*60+3)*1000+4 = 3723004.
        auto ms = [&](int at) {
            return ((m.captured(at).toLongLong() * 60 + m.captured(at + 1).toLongLong()) * 60 +
                    m.captured(at + 2).toLongLong()) *
                       1000 +
                   m.captured(at + 3).toLongLong();
        };
        times.emplace_back(ms(2), ms(6));
        lines << m.captured(10);
    }
    // The silence tag is left out of the lines, and &amp; is shown as '&'.
    ASSERT_EQ(lines, (QStringList{QStringLiteral("The first sentence is here."),
                                  QStringLiteral("And the second & last one follows!")}));
    // Each line starts with its first word's time and lasts until the next line.
    const auto& words = writer.words();
    // The first word of the second sentence is found by its source text, "And".
    const auto second = std::find_if(words.begin(), words.end(), [&](const TimedWord& w) {
        return text.mid(w.position, w.length) == QLatin1String("And");
    });
    ASSERT_NE(second, words.end());
    EXPECT_EQ(times[0].first, words.front().usecs / 1000);
    EXPECT_EQ(times[1].first, second->usecs / 1000);
    // The first line ends where the second starts, and the last line ends at the length of the
    // audio.
    EXPECT_EQ(times[0].second, times[1].first);
    EXPECT_EQ(times[1].second, writer.durationUSecs() / 1000);
    // The gap between the two starts holds at least the 1500 ms silence.
    EXPECT_GE(times[1].first - times[0].first, 1500);

    // In the audio: silence just before the second line, speech just after its start.
    const Decoded d = decode(path(QStringLiteral("s.wav")));
    ASSERT_TRUE(d.ok);
    const qint64 at = second->usecs;
    // The window from 400 ms to 100 ms before the second line must be near silent (RMS under 50).
    // The first 400 ms after it must hold speech.
    EXPECT_LT(rmsBetween(d, at - 400000, at - 100000), 50.0);
    EXPECT_GT(rmsBetween(d, at, at + 400000), 500.0);

    // The enhanced LRC line of the second sentence carries each word's time.
    QFile lrc(path(QStringLiteral("s.lrc")));
    ASSERT_TRUE(lrc.open(QIODevice::ReadOnly));
    const QStringList lrcLines = QString::fromUtf8(lrc.readAll()).split(QLatin1Char('\n'));
    ASSERT_GE(lrcLines.size(), 2);
    // The LRC stamp is mm:ss.cc in centiseconds, with minutes left unbounded. For example,
    // 3,150,000 µs is 315 cs, giving "00:03.15".
    const qint64 cs = second->usecs / 10000;
    const QString stamp = QStringLiteral("%1:%2.%3")
                              .arg(cs / 6000, 2, 10, QLatin1Char('0'))
                              .arg(cs / 100 % 60, 2, 10, QLatin1Char('0'))
                              .arg(cs % 100, 2, 10, QLatin1Char('0'));
    // The second LRC line opens with the line's stamp and then the same stamp before its first
    // word.
    EXPECT_TRUE(lrcLines[1].startsWith(QStringLiteral("[%1]<%1>And <").arg(stamp)))
        << lrcLines[1].toStdString();
    EXPECT_FALSE(lrcLines[1].contains(QLatin1String("&amp;")));
    EXPECT_TRUE(lrcLines[1].contains(QLatin1String(">follows!<"))) << lrcLines[1].toStdString();
}

TEST_F(SpeechToFileTest, RefusedTargetsStartNothingAndLeaveNoFile) {
    // An ordinary file that a target then treats as a folder.
    QFile plainFile(path(QStringLiteral("a-file")));
    ASSERT_TRUE(plainFile.open(QIODevice::WriteOnly));
    plainFile.close();
    struct Case {
        const char* what;
        SpeechFileTarget target;
        long number;
    };
    const Case cases[] = {
        {"unknown audio type",
         {path(QStringLiteral("out.xyz")), {}, {}},
         errors::kUnsupportedFormat},
        {"no extension", {path(QStringLiteral("out")), {}, {}}, errors::kUnsupportedFormat},
        {"unknown subtitle type",
         {path(QStringLiteral("out.wav")), {}, {{path(QStringLiteral("out.vtt")), {}}}},
         errors::kUnsupportedFormat},
        {"folder missing",
         {path(QStringLiteral("no/such/out.wav")), {}, {}},
         errors::kAccessDenied},
        {"folder is a file",
         {path(QStringLiteral("a-file/out.wav")), {}, {}},
         errors::kAccessDenied},
        {"subtitle folder missing",
         {path(QStringLiteral("out.wav")), {}, {{path(QStringLiteral("no/out.srt")), {}}}},
         errors::kAccessDenied},
        {"a folder nobody may write",
         {QStringLiteral("/proc/varedida-out.wav"), {}, {}},
         errors::kAccessDenied},
    };
    // One spy covers all cases: a refused start must never emit finished.
    QSignalSpy done(&writer, &SpeechToFile::finished);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            // start throws SpeechError for a refused target, with the expected number and a
            // non-empty description, and leaves the writer idle.
            writer.start(voice, QStringLiteral("Hello."), 0, c.target);
            ADD_FAILURE() << "the target was taken";
        } catch (const SpeechError& e) {
            EXPECT_EQ(e.number(), c.number);
            EXPECT_FALSE(e.description().isEmpty());
        }
        EXPECT_FALSE(writer.isRunning());
    }
    // Only the pre-made file is left, so no refused target created anything.
    EXPECT_EQ(filesLeft(), QStringList{QStringLiteral("a-file")});
    EXPECT_TRUE(done.isEmpty());
}

TEST_F(SpeechToFileTest, AFailedOrCancelledWriteLeavesThePreviousFileAsItWas) {
    const QString audio = path(QStringLiteral("book.mp3"));
    const QString srt = path(QStringLiteral("book.srt"));
    // Both targets already exist with known content. A cancelled or failed write must leave them
    // byte for byte as they were, with no third file beside them.
    for (const QString& p : {audio, srt}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the listener's earlier file");
    }
    auto unchanged = [&] {
        for (const QString& p : {audio, srt}) {
            QFile f(p);
            if (!f.open(QIODevice::ReadOnly) || f.readAll() != "the listener's earlier file")
                return false;
        }
        return filesLeft().size() == 2;
    };
    const SpeechFileTarget target{audio, {}, {{srt, {}}}};
    // The text is long enough that progress is reported before the write can end.
    const QString text = vdtest::longText(400);

    // Cancelled once the first part is written.
    {
        QSignalSpy progress(&writer, &SpeechToFile::progress);
        QSignalSpy done(&writer, &SpeechToFile::finished);
        writer.start(voice, text, 0, target);
        ASSERT_TRUE(progress.wait(30000));
        // Progress reports done before total, so the write is cancelled partway through.
        EXPECT_LT(progress.last().at(0).toLongLong(), progress.last().at(1).toLongLong());
        writer.cancel();
        ASSERT_TRUE(done.wait(30000));
        EXPECT_EQ(done.first().first().value<Outcome>(), Outcome::Cancelled);
        EXPECT_TRUE(unchanged());
    }

    // The disk fills up: files may not grow past 64 KiB while this runs (the signal for it is
    // ignored, so the write fails with an error instead).
    {
        // With SIGXFSZ ignored, writing past RLIMIT_FSIZE fails with an error instead of ending
        // the process. The 64 KiB limit and the old handler are restored right after the write,
        // before anything is checked.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        small.rlim_cur = 64 * 1024;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const Outcome outcome = write(text, 0, target);
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_EQ(outcome, Outcome::Failed);
        // The error names the audio file that could not be written.
        EXPECT_TRUE(writer.errorString().contains(QLatin1String("book.mp3")))
            << writer.errorString().toStdString();
        EXPECT_TRUE(unchanged());
    }

    // And a write after those works.
    EXPECT_EQ(write(QStringLiteral("Now it fits."), 0, target), Outcome::Written);
    // After the failures, the same target is replaced by a decodable file, and there are still
    // only two files.
    EXPECT_TRUE(decode(audio).ok);
    EXPECT_EQ(filesLeft().size(), 2);
}

// Every voice listed speaks: each writes a short text to a file that holds sound. The engine
// finds some voices by their language tag only through the file it is in ("en-gb", "fr-fr").
TEST_F(SpeechToFileTest, EveryListedVoiceSpeaks) {
    const ObjectTokens voices = voice.GetVoices();
    ASSERT_GT(voices.Count(), 100);
    QStringList silent;
    // Each voice writes in turn. Failures and silent files are collected rather than stopping at
    // the first one, so a single run names them all.
    for (const ObjectTokenPtr& token : voices) {
        voice.SetVoice(token);
        const QString file = path(QStringLiteral("voice.wav"));
        if (write(QStringLiteral("One two three."), SVSFIsNotXML, {file, {}, {}}) !=
            Outcome::Written) {
            silent << token->Id() + QStringLiteral(": ") + writer.errorString();
            continue;
        }
        const Decoded d = decode(file);
        // An RMS under 100 over the whole reported duration counts as no sound.
        if (!d.ok || rmsBetween(d, 0, writer.durationUSecs()) < 100)
            silent << token->Id() + QStringLiteral(": no sound");
    }
    EXPECT_TRUE(silent.isEmpty()) << silent.join(QLatin1Char('\n')).toStdString();
}
