// varedida-say as a user runs it: files written in the formats asked for with the options
// taking effect, documents turned into their text, and every kind of bad input refused with a
// message, a non-zero exit and no file left behind.

#include "AudioServer.h"
#include "common/WaitFor.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>

namespace {

// What one run of varedida-say gave back. exitCode keeps -1 when the process did not exit by
// itself (a crash or a signal), so such an end never matches 0, 1, 2 or 130.
struct Result {
    int exitCode = -1;
    QString out;
    QString err;
};

// Each test gets its own temporary folder, which is both the working directory of every run and
// the place where relative output names land. That lets files() tell exactly what a run left
// behind.
class SayTest : public ::testing::Test {
protected:
    // Without a valid folder every path below would point nowhere, so the test stops here.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // The input is written and the write channel closed at once, so a run that reads "-" (standard
    // input) sees the end of its text instead of waiting for more. Runs given no input get an
    // empty, closed standard input.
    void startSay(QProcess& p, const QStringList& args, const QByteArray& input = {}) {
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral(VAREDIDA_SAY), args);
        ASSERT_TRUE(p.waitForStarted(10000));
        p.write(input);
        p.closeWriteChannel();
    }
    // Runs the program to its end, with a bound of two minutes. When that bound passes, a failure
    // is recorded, but the output read so far is still returned for the message.
    Result say(const QStringList& args, const QByteArray& input = {}) {
        QProcess p;
        startSay(p, args, input);
        if (!p.waitForFinished(120000))
            ADD_FAILURE() << "varedida-say did not finish";
        // The exit code counts only after a normal exit; otherwise it is -1, as in Result.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    // Names are relative to the test's folder, as the program sees them through its working
    // directory.
    QString path(const QString& name) const { return dir.filePath(name); }
    // Puts an input file into the folder before a run; an open that fails is a fatal failure.
    void put(const QString& name, const QByteArray& bytes) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A missing or unreadable file reads as an empty string, so comparisons against expected
    // subtitles fail instead of stopping the test.
    QString read(const QString& name) const {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Hidden files are listed too, so a leftover whose name starts with a dot still counts.
    // Folders are left out, so "folder" made by a test is no leftover. Sorting by name makes two
    // listings comparable with ==.
    QStringList files() const {
        return QDir(dir.path())
            .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // A decoded file: libsndfile's header and its samples as 16-bit values.
    struct Audio {
        SF_INFO info{};
        std::vector<int16_t> samples;
        // Length in seconds as samples over rate, e.g. 48000 samples at 24000 Hz give 2.0. The max
        // with 1 keeps a file that failed to open (rate 0) at 0 seconds instead of dividing by
        // zero.
        double seconds() const { return double(samples.size()) / std::max(1, info.samplerate); }
        // Root mean square of the samples between two times in seconds, each clamped to the end of
        // the samples. With the defaults it covers the whole file. At 24000 Hz, rms(0.1, 1.8)
        // covers samples 2400 up to 43200. An empty range gives 0.
        double rms(double from = 0, double to = 1e9) const {
            const auto a = std::min(samples.size(), size_t(from * info.samplerate));
            const auto b = std::min(samples.size(), size_t(to * info.samplerate));
            double sum = 0;
            for (size_t i = a; i < b; ++i)
                sum += double(samples[i]) * samples[i];
            return b > a ? std::sqrt(sum / double(b - a)) : 0;
        }
    };
    // A file that cannot be opened comes back with a zeroed header and no samples, so the checks
    // fail on their values rather than on a null handle.
    Audio decode(const QString& name) const {
        Audio a;
        SNDFILE* f = sf_open(QFile::encodeName(path(name)).constData(), SFM_READ, &a.info);
        if (!f)
            return a;
        a.samples.resize(size_t(a.info.frames));
        // The vector is cut down to the frames actually read, which can be fewer than the header
        // announced.
        a.samples.resize(size_t(sf_readf_short(f, a.samples.data(), a.info.frames)));
        sf_close(f);
        return a;
    }

    // Removed with everything in it when the fixture ends.
    QTemporaryDir dir;
};

// The text most runs speak; it is repeated 20 or 3000 times where a run must still be busy when it
// is interrupted.
const QString kSentence = QStringLiteral("The listener hears this sentence from the terminal.");

} // namespace

TEST_F(SayTest, OptionsShapeTheAudioWritten) {
    // The same text at the default settings, faster, softer, through the markup, from
    // standard input; every file decodes, in the type its name asks for.
    ASSERT_EQ(say({QStringLiteral("--text"), kSentence, QStringLiteral("-o"),
                   QStringLiteral("plain.wav")})
                  .exitCode,
              0);
    // "-" reads the text from standard input, here given as the run's input.
    const Result faster = say({QStringLiteral("--rate"), QStringLiteral("6"), QStringLiteral("-o"),
                               QStringLiteral("fast.flac"), QStringLiteral("-")},
                              kSentence.toUtf8());
    ASSERT_EQ(faster.exitCode, 0) << faster.err.toStdString();
    ASSERT_EQ(say({QStringLiteral("--volume"), QStringLiteral("25"), QStringLiteral("--text"),
                   kSentence, QStringLiteral("-o"), QStringLiteral("soft.wav")})
                  .exitCode,
              0);
    ASSERT_EQ(say({QStringLiteral("--markup"), QStringLiteral("--text"),
                   QStringLiteral("<silence msec=\"2000\"/>") + kSentence, QStringLiteral("-o"),
                   QStringLiteral("pause.ogg")})
                  .exitCode,
              0);
    ASSERT_EQ(say({QStringLiteral("--voice"), QStringLiteral("slt"), QStringLiteral("--text"),
                   kSentence, QStringLiteral("-o"), QStringLiteral("slt.mp3")})
                  .exitCode,
              0);

    const Audio plain = decode(QStringLiteral("plain.wav"));
    const Audio fast = decode(QStringLiteral("fast.flac"));
    const Audio soft = decode(QStringLiteral("soft.wav"));
    const Audio pause = decode(QStringLiteral("pause.ogg"));
    const Audio slt = decode(QStringLiteral("slt.mp3"));
    // Only the WAV file is checked down to its sample encoding (16-bit PCM); the others are
    // checked by container type alone, with the encoding bits masked off.
    EXPECT_EQ(plain.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    EXPECT_EQ(fast.info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_FLAC);
    EXPECT_EQ(pause.info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_OGG);
    EXPECT_EQ(slt.info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_MPEG);
    ASSERT_GT(plain.seconds(), 2.0);
    // Rate 6 must make the speech shorter than 80% of the default's length.
    EXPECT_LT(fast.seconds(), plain.seconds() * 0.8);
    // Volume 25 is a quarter of the amplitude: for a default RMS of 2000, the soft file must lie
    // between 400 and 600.
    EXPECT_NEAR(soft.rms() / plain.rms(), 0.25, 0.05);
    // The markup's silence is silence, not words read out.
    EXPECT_NEAR(pause.seconds(), plain.seconds() + 2.0, 0.3);
    // Nearly all of the first two seconds must be quiet, so the markup's silence was kept and not
    // spoken as words.
    EXPECT_LT(pause.rms(0.1, 1.8), 30.0);
    // Another engine's voice speaks the text differently.
    EXPECT_GT(slt.rms(), 300.0);
    // The other voice's length must differ from the default voice's by more than 0.05 s.
    EXPECT_GT(std::abs(slt.seconds() - plain.seconds()), 0.05);
    // Five runs, five files: no temporary file stays behind after a success.
    EXPECT_EQ(files().size(), 5);
}

TEST_F(SayTest, DocumentsAreSpokenAsTheirTextWithSubtitles) {
    // Title, style and script sit in the head; the expected lines below show that none of them is
    // spoken.
    put(QStringLiteral("page.html"),
        "<html><head><title>T</title><style>p{color:red}</style>"
        "<script>var secret = 1;</script></head><body><h1>Weather today</h1>"
        "<p>Sunny &amp; warm.</p><p>Привет, мир.</p><ol><li>rain later</li></ol>"
        "</body></html>");
    // The metadata block a Markdown file opens with is not read.
    put(QStringLiteral("notes.md"), "---\ntitle: List\nlayout: default\n---\n# Shopping\n\n"
                                    "- *fresh* bread\n- milk\n\n1. go out\n2. come back\n");
    put(QStringLiteral("data.xml"), "<?xml version=\"1.0\"?><note>Buy tea.</note>");
    // Sizes in em need the fonts of the text layout (the reader once aborted on them).
    put(QStringLiteral("margins.html"),
        "<html><body style=\"padding: 1.5em\"><p style=\"margin: 2em\">Margins in em.</p>"
        "<blockquote style=\"font-size: 1.2em\">Quoted.</blockquote>"
        // A list numbered from elsewhere than 1, which the reader cannot number: no numbers.
        "<ol start=\"4\"><li>stay in</li></ol></body></html>");
    // A document and the subtitle lines its run must produce, in order.
    struct Case {
        const char* input;
        QStringList lines;
    };
    const Case cases[] = {
        {"page.html",
         {QStringLiteral("Weather today"), QStringLiteral("Sunny & warm."),
          QStringLiteral("Привет, мир."), QStringLiteral("1. rain later")}},
        // A numbered list's numbers are read; bullets are not.
        {"notes.md",
         {QStringLiteral("Shopping"), QStringLiteral("fresh bread"), QStringLiteral("milk"),
          QStringLiteral("1. go out"), QStringLiteral("2. come back")}},
        {"margins.html",
         {QStringLiteral("Margins in em."), QStringLiteral("Quoted."), QStringLiteral("stay in")}},
        // XML is spoken as it stands, as the pane shows it; a tag right after a full stop
        // stays with its sentence.
        {"data.xml",
         {QStringLiteral("<?xml version=\"1.0\"?>"), QStringLiteral("<note>Buy tea.</note>")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        // Every case writes the same three outputs; each run replaces the previous case's files.
        const Result run =
            say({QLatin1String(c.input), QStringLiteral("-o"), QStringLiteral("out.opus"),
                 QStringLiteral("--srt"), QStringLiteral("out.srt"), QStringLiteral("--lrc"),
                 QStringLiteral("out.lrc")});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        QStringList srtLines;
        // SRT blocks are separated by a blank line. Section 2 onwards drops the block's number and
        // timing lines, e.g. "1\n00:00:00,000 --> 00:00:01,200\nWeather today" gives "Weather
        // today".
        const QStringList blocks =
            read(QStringLiteral("out.srt")).split(QStringLiteral("\n\n"), Qt::SkipEmptyParts);
        for (const QString& block : blocks)
            srtLines << block.section(QLatin1Char('\n'), 2);
        EXPECT_EQ(srtLines, c.lines);
        const QStringList lrc =
            read(QStringLiteral("out.lrc")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // LRC has one line per subtitle, so the counts must match before the lines are compared
        // one by one.
        ASSERT_EQ(lrc.size(), c.lines.size());
        for (int i = 0; i < lrc.size(); ++i)
            EXPECT_EQ(lrc[i].mid(10), c.lines[i]);
        const Audio audio = decode(QStringLiteral("out.opus"));
        // The Opus file must be at 24000 Hz, whatever the document's type.
        EXPECT_EQ(audio.info.samplerate, 24000);
        // An RMS above 300 shows that speech, not silence, was written.
        EXPECT_GT(audio.rms(), 300.0);
    }
}

TEST_F(SayTest, BadCommandLinesAreRefusedBeforeAnythingIsSpoken) {
    // A command line and a fragment its error message must contain.
    const struct {
        QStringList args;
        const char* says;
    } cases[] = {
        {{QStringLiteral("--no-such-option")}, "no-such-option"},
        {{QStringLiteral("--rate"), QStringLiteral("11"), QStringLiteral("--text"),
          QStringLiteral("x")},
         "--rate"},
        {{QStringLiteral("--volume"), QStringLiteral("loud"), QStringLiteral("--text"),
          QStringLiteral("x")},
         "--volume"},
        {{QStringLiteral("a.txt"), QStringLiteral("b.txt")}, "one FILE"},
        {{QStringLiteral("a.txt"), QStringLiteral("--text"), QStringLiteral("x")}, "not both"},
        {{QStringLiteral("--text"), QStringLiteral("x"), QStringLiteral("-o"),
          QStringLiteral("out.aiff")},
         ".mp3"},
        {{QStringLiteral("--text"), QStringLiteral("x"), QStringLiteral("--srt"),
          QStringLiteral("x.srt")},
         "-o"},
        {{QStringLiteral("--text"), QStringLiteral("x"), QStringLiteral("--voice"),
          QStringLiteral("Zzyzx")},
         "no voice"},
        {{QStringLiteral("--text"), QStringLiteral("x"), QStringLiteral("--voice"),
          QStringLiteral("English")},
         "names"},
        {{QStringLiteral("--text"), QStringLiteral("x"), QStringLiteral("--voice"),
          QStringLiteral("100000")},
         "number 100000"},
        {{QStringLiteral("--text"), QStringLiteral("x"), QStringLiteral("--output-device"),
          QStringLiteral("nowhere")},
         "no audio output"},
        // Two outputs in one file: one would be written over the other.
        {{QStringLiteral("--text"), QStringLiteral("x"), QStringLiteral("-o"),
          QStringLiteral("a.mp3"), QStringLiteral("--srt"), QStringLiteral("a.mp3")},
         "same file"},
        {{QStringLiteral("--text"), QStringLiteral("x"), QStringLiteral("-o"),
          QStringLiteral("a.wav"), QStringLiteral("--srt"), QStringLiteral("a.srt"),
          QStringLiteral("--lrc"), QStringLiteral("./a.srt")},
         "same file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const Result run = say(c.args);
        // Usage errors end with exit code 2, which keeps them apart from the failures of reading
        // and writing (exit code 1) in the next test.
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.startsWith(QLatin1String("varedida-say: "))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String(c.says))) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
    // None of the refused command lines created a file.
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(SayTest, BadInputsAndOutputsLeaveNoFileBehind) {
    put(QStringLiteral("binary.txt"), QByteArray("text\0\1\2 then binary", 21));
    put(QStringLiteral("latin1.txt"), "line one\ncaf\xe9 au lait\n");
    put(QStringLiteral("report.pdf"), "%PDF-1.4\n%\xe2\xe3\n");
    // A PDF under a .txt name: the kind is judged by the content, not by the name.
    put(QStringLiteral("renamed.txt"), "%PDF-1.7\n1 0 obj\n");
    // The ZIP signature under a .docx name, reported as a Word document.
    put(QStringLiteral("letter.docx"), "PK\x03\x04");
    // About 70,000 bytes (35 times 2000), so outputs are still being written when a write fails.
    put(QStringLiteral("long.txt"),
        QString(QStringLiteral("This is a sentence of a long text. ")).repeated(2000).toUtf8());
    // A folder, used both as an input and as an --srt target.
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    // After each failed run, the listing must equal this one: nothing added, nothing removed.
    const QStringList before = files();
    const struct {
        QString shell; // run through sh -c when set (for a file size limit)
        QStringList args;
        const char* says;
    } cases[] = {
        {{},
         {QStringLiteral("missing.txt"), QStringLiteral("-o"), QStringLiteral("o.wav")},
         "no such file"},
        {{}, {QStringLiteral("folder"), QStringLiteral("-o"), QStringLiteral("o.wav")}, "folder"},
        {{},
         {QStringLiteral("binary.txt"), QStringLiteral("-o"), QStringLiteral("o.wav")},
         "not a text file"},
        {{},
         {QStringLiteral("latin1.txt"), QStringLiteral("-o"), QStringLiteral("o.wav")},
         "line 2, byte 4"},
        {{},
         {QStringLiteral("report.pdf"), QStringLiteral("-o"), QStringLiteral("o.wav")},
         "PDF document"},
        {{},
         {QStringLiteral("renamed.txt"), QStringLiteral("-o"), QStringLiteral("o.wav")},
         "PDF document"},
        {{},
         {QStringLiteral("letter.docx"), QStringLiteral("-o"), QStringLiteral("o.wav")},
         "Word document"},
        {{},
         {QStringLiteral("long.txt"), QStringLiteral("-o"), QStringLiteral("no/such/folder/o.wav")},
         "Cannot write"},
        {{},
         {QStringLiteral("long.txt"), QStringLiteral("-o"), QStringLiteral("/proc/o.wav")},
         "Cannot write"},
        {{},
         {QStringLiteral("long.txt"), QStringLiteral("-o"), QStringLiteral("o.wav"),
          QStringLiteral("--srt"), QStringLiteral("folder")},
         "Cannot write"},
        // The disk fills up: no file may grow past 256 KiB.
        {QStringLiteral("ulimit -f 256; exec \"$0\" \"$@\""),
         {QStringLiteral("long.txt"), QStringLiteral("-o"), QStringLiteral("o.mp3"),
          QStringLiteral("--srt"), QStringLiteral("o.srt")},
         "failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        Result run;
        // Most cases run the program directly. The size-limit case runs it through sh, which sets
        // the limit and then execs the program. The program's path is passed as $0 and its
        // arguments follow as $@.
        if (c.shell.isEmpty()) {
            run = say(c.args);
        } else {
            QProcess p;
            p.setWorkingDirectory(dir.path());
            p.start(QStringLiteral("sh"),
                    QStringList{QStringLiteral("-c"), c.shell, QStringLiteral(VAREDIDA_SAY)} +
                        c.args);
            ASSERT_TRUE(p.waitForFinished(120000));
            // Standard output is not read here; only the exit code and the error message are
            // checked.
            run = {p.exitCode(), QString(), QString::fromUtf8(p.readAllStandardError())};
        }
        // Exit code 1 for bad input and failed writes, unlike 2 for a bad command line.
        EXPECT_EQ(run.exitCode, 1);
        // (The sound server's library may complain of the size limit first.)
        EXPECT_TRUE(run.err.contains(QLatin1String("varedida-say: "))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String(c.says))) << run.err.toStdString();
        // Even when writing had begun, the partial outputs are gone.
        EXPECT_EQ(files(), before);
    }
}

TEST_F(SayTest, SpeaksOnTheChosenOutputAndStopsCleanlyWhenInterrupted) {
    const Result list = say({QStringLiteral("--list-devices")});
    ASSERT_EQ(list.exitCode, 0) << list.err.toStdString();
    const QStringList devices = list.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Index 1 is used below by number, so there must be at least two outputs.
    ASSERT_GE(devices.size(), 2) << "the tests' audio server has two outputs";
    const QString second = devices[1].simplified().section(QLatin1Char(' '), 1, 1);

    const Result voices = say({QStringLiteral("--list-voices")});
    ASSERT_EQ(voices.exitCode, 0);
    EXPECT_TRUE(voices.out.contains(QLatin1String("espeak/en-us"))) << voices.out.toStdString();
    // speech-dispatcher's voices too, after the built-in ones, however soon it is asked.
    EXPECT_TRUE(voices.out.contains(QLatin1String("speechd/espeak-ng/Russian")))
        << voices.out.toStdString();

    // Played on the second output, by number, until Ctrl+C.
    QProcess p;
    // Twenty repetitions keep it speaking long enough to be interrupted.
    startSay(p, {QStringLiteral("--output-device"), QStringLiteral("1"), QStringLiteral("-")},
             kSentence.repeated(20).toUtf8());
    std::vector<vdtest::ServerStream> streams;
    // Waits up to 15 s for the audio server to show a stream of this process, so the SIGINT
    // arrives while it plays.
    ASSERT_TRUE(vd::waitUntil(
        [&] { return !(streams = vdtest::serverStreams(p.processId())).empty(); }, 15000));
    ::kill(pid_t(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(10000));
    // 130 is 128 plus SIGINT's number 2, the usual exit code for an interrupt.
    EXPECT_EQ(p.exitCode(), 130);

    // Writing a long text, interrupted: the temporary file goes too.
    put(QStringLiteral("long.txt"), kSentence.repeated(3000).toUtf8());
    QProcess w;
    startSay(w, {QStringLiteral("long.txt"), QStringLiteral("-o"), QStringLiteral("long.mp3"),
                 QStringLiteral("--srt"), QStringLiteral("long.srt")});
    // The file being written is open in the folder (unnamed until it is complete).
    const auto writing = [&] {
        std::error_code error;
        // /proc/<pid>/fd lists the process's open descriptors as links to their targets. The
        // error_code overloads make a process or descriptor that has vanished end the loop instead
        // of throwing.
        const auto fds = std::filesystem::path("/proc") / std::to_string(w.processId()) / "fd";
        for (const auto& fd : std::filesystem::directory_iterator(fds, error)) {
            const QString target =
                QString::fromStdString(std::filesystem::read_symlink(fd.path(), error).string());
            // An open file in the test's folder other than the input can only be an output being
            // written.
            if (target.startsWith(dir.path()) && !target.endsWith(QLatin1String("long.txt")))
                return true;
        }
        return false;
    };
    // The interrupt is sent only once writing has begun, so the cleanup of a partial file is what
    // gets tested.
    ASSERT_TRUE(vd::waitUntil(writing, 15000));
    ::kill(pid_t(w.processId()), SIGINT);
    ASSERT_TRUE(w.waitForFinished(10000));
    EXPECT_EQ(w.exitCode(), 130);
    // Only the input is left: no audio, no subtitles, no temporary file.
    EXPECT_EQ(files(), QStringList{QStringLiteral("long.txt")});
}

// Files that are not regular files: a pipe is read to its end, an endless device is refused
// at the bound, and outputs never replace a pipe or a device.
TEST_F(SayTest, PipesAndDevicesAreReadToTheEndAndNeverWrittenOver) {
    QProcess piped;
    piped.setWorkingDirectory(dir.path());
    // The writer runs in the background because opening a FIFO blocks until its other end is
    // opened. exec makes the program replace the shell, so its exit code is the one QProcess sees.
    piped.start(QStringLiteral("sh"),
                {QStringLiteral("-c"),
                 QStringLiteral("mkfifo in.txt && (printf 'Hello from a pipe.' > in.txt &) && "
                                "exec \"$0\" in.txt -o piped.wav --srt piped.srt"),
                 QStringLiteral(VAREDIDA_SAY)});
    ASSERT_TRUE(piped.waitForFinished(60000));
    EXPECT_EQ(piped.exitCode(), 0) << piped.readAllStandardError().constData();
    // The pipe's text must reach the subtitles, so it was read to its end.
    EXPECT_TRUE(read(QStringLiteral("piped.srt")).contains(QStringLiteral("Hello from a pipe.")));

    const Result zero =
        say({QStringLiteral("/dev/zero"), QStringLiteral("-o"), QStringLiteral("zero.wav")});
    EXPECT_EQ(zero.exitCode, 1);
    EXPECT_TRUE(zero.err.contains(QLatin1String("too large"))) << zero.err.toStdString();

    // Special files of the test's own (a reader that wrote over them would replace only these,
    // never the system's devices).
    const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("out.wav")));
    // A FIFO named as the audio output, which must be refused rather than replaced.
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    const QByteArray other = QFile::encodeName(dir.filePath(QStringLiteral("other-pipe")));
    ASSERT_EQ(::mkfifo(other.constData(), 0600), 0);
    const QByteArray link = QFile::encodeName(dir.filePath(QStringLiteral("linked.srt")));
    // A symbolic link to the second FIFO, given as the subtitle output; the link is resolved
    // relative to its own folder.
    ASSERT_EQ(::symlink("other-pipe", link.constData()), 0);
    const struct {
        QStringList args;
        const char* says;
    } cases[] = {
        {{QStringLiteral("--text"), QStringLiteral("x"), QStringLiteral("-o"),
          QStringLiteral("out.wav")},
         "named pipe"},
        {{QStringLiteral("--text"), QStringLiteral("x"), QStringLiteral("-o"),
          QStringLiteral("fine.wav"), QStringLiteral("--srt"), QStringLiteral("linked.srt")},
         "named pipe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const Result run = say(c.args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(QLatin1String("Cannot write"))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String(c.says))) << run.err.toStdString();
    }
    struct stat st;
    for (const QByteArray& pipe : {fifo, other}) {
        // lstat does not follow links, so each pipe is still a FIFO and the link is still a link:
        // no output replaced any of them.
        ASSERT_EQ(::lstat(pipe.constData(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << pipe.constData();
    }
    ASSERT_EQ(::lstat(link.constData(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    // Refusing the subtitle target also kept the audio output from being created.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("fine.wav"))));
}

// Failures that once ended in success: a list that could not be written, and Ctrl+\ (SIGQUIT)
// while speaking, which ends the speech as any interruption does.
TEST_F(SayTest, AListThatCannotBeWrittenOrAQuitIsNoSuccess) {
    QProcess full;
    // /dev/full fails every write, so the voice list cannot reach standard output and the run must
    // end with exit code 1.
    full.start(QStringLiteral("sh"),
               {QStringLiteral("-c"), QStringLiteral("exec \"$0\" --list-voices > /dev/full"),
                QStringLiteral(VAREDIDA_SAY)});
    ASSERT_TRUE(full.waitForFinished(60000));
    EXPECT_EQ(full.exitCode(), 1);
    EXPECT_TRUE(full.readAllStandardError().contains("cannot write to standard output"));

    QProcess p;
    startSay(p, {QStringLiteral("-")}, kSentence.repeated(20).toUtf8());
    ASSERT_TRUE(
        vd::waitUntil([&] { return !vdtest::serverStreams(p.processId()).empty(); }, 15000));
    ::kill(pid_t(p.processId()), SIGQUIT);
    ASSERT_TRUE(p.waitForFinished(10000));
    // SIGQUIT would otherwise end the process with a core dump; a normal exit shows that the
    // program caught it. Its exit code is 130, as for SIGINT.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 130);
}

TEST_F(SayTest, WithoutASoundServerSpeakingFailsWithAMessage) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The sound server address points at a socket path in the test's folder that nothing creates,
    // so no server can be reached.
    env.insert(QStringLiteral("PULSE_SERVER"),
               QStringLiteral("unix:") + path(QStringLiteral("no-server")));
    p.setProcessEnvironment(env);
    startSay(p, {QStringLiteral("--text"), kSentence});
    ASSERT_TRUE(p.waitForFinished(30000));
    // Speaking aloud needs the sound server, so this run fails with exit code 1.
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(
        QString::fromUtf8(p.readAllStandardError()).contains(QLatin1String("No audio output")));
    // Writing a file needs no sound server.
    QProcess w;
    w.setProcessEnvironment(env);
    startSay(w,
             {QStringLiteral("--text"), kSentence, QStringLiteral("-o"), QStringLiteral("ok.wav")});
    ASSERT_TRUE(w.waitForFinished(30000));
    // The same environment with -o succeeds: writing a file does not contact the server.
    EXPECT_EQ(w.exitCode(), 0) << w.readAllStandardError().toStdString();
    EXPECT_GT(decode(QStringLiteral("ok.wav")).seconds(), 2.0);
}
