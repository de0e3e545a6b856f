// varedida-say: speaks a text file, standard input or a text given on the command line, on
// the sound server or into an audio file with subtitles.

#include "say/SayInput.h"
#include "speech/platform/SpVoice.h"
#include "speech/platform/SpeechToFile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

using namespace vd::speech::platform;

namespace {

// Exit codes: 2 for a mistake on the command line, 1 for a failure while reading, speaking or
// writing, and 130 when a signal ended the work (the shell's usual 128 plus SIGINT's 2).
enum Exit { kOk = 0, kFailed = 1, kUsage = 2, kInterrupted = 130 };

// How long a voice lookup waits for speech-dispatcher to list its voices.
constexpr int kAllVoicesWaitMs = 10000;

// Every message goes to standard error, prefixed with the program's name and in the locale's
// encoding.
void printErr(const QString& message) {
    std::fprintf(stderr, "varedida-say: %s\n", message.toLocal8Bit().constData());
}

// Says what is wrong, points to --help and returns kUsage, so a caller can end with `return
// usageError(...)`.
int usageError(const QString& message) {
    printErr(message);
    std::fprintf(stderr, "Try 'varedida-say --help' for more information.\n");
    return kUsage;
}

// An integer option within [low, high]; false (after saying why) otherwise.
bool intOption(const QCommandLineParser& parser, const QString& name, int low, int high,
               int& value) {
    // An option that is not given leaves `value` at the caller's default: rate stays 0 and volume
    // stays 100.
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    // Surrounding blanks are trimmed first. toInt fails on anything but a whole number, such as
    // "5.5" or "fast", and that failure leads to the message below.
    const int v = parser.value(name).trimmed().toInt(&ok);
    // Both bounds are inclusive: for --rate, -10 and 10 pass and 11 is refused. The message quotes
    // the value as it was given, untrimmed.
    if (!ok || v < low || v > high) {
        usageError(QStringLiteral("--%1 takes a whole number from %2 to %3, not \"%4\"")
                       .arg(name)
                       .arg(low)
                       .arg(high)
                       .arg(parser.value(name)));
        return false;
    }
    value = v;
    return true;
}

// The token named by an index in `tokens`, its id, its description, or (when only one
// matches) a part of its description; any case. Null with `why` set otherwise.
ObjectTokenPtr findToken(const ObjectTokens& tokens, const QString& wanted, const QString& what,
                         QString& why) {
    // A number is only ever an index: "2" picks Item(2) or fails, and never falls through to the
    // name search. A token whose name is all digits can therefore be chosen only by its index.
    bool isIndex = false;
    const int index = wanted.toInt(&isIndex);
    if (isIndex) {
        if (index >= 0 && index < tokens.Count())
            return tokens.Item(index);
        why = QStringLiteral("there is no %1 number %2").arg(what).arg(index);
        return nullptr;
    }
    // An exact match, in any case, of the whole id, of the id's last '/'-separated part or of the
    // description wins at once, in token order. Otherwise each description that contains the name
    // is kept as a partial match.
    const QString name = wanted.trimmed();
    const auto same = [&](const QString& s) { return s.compare(name, Qt::CaseInsensitive) == 0; };
    std::vector<ObjectTokenPtr> partial;
    for (const ObjectTokenPtr& t : tokens) {
        if (same(t->Id()) || same(t->Id().section(QLatin1Char('/'), -1)) ||
            same(t->GetDescription()))
            return t;
        if (t->GetDescription().contains(name, Qt::CaseInsensitive))
            partial.push_back(t);
    }
    // Only a single partial match is chosen. For example, "english" inside "English (US)" and
    // "English (UK)" gives two matches, so `why` reports the count and the first two descriptions.
    if (partial.size() == 1)
        return partial.front();
    if (partial.empty())
        why = QStringLiteral("there is no %1 \"%2\"").arg(what, name);
    else
        why = QStringLiteral("\"%1\" names %2 %3s, for example \"%4\" and \"%5\"")
                  .arg(name)
                  .arg(partial.size())
                  .arg(what, partial[0]->GetDescription(), partial[1]->GetDescription());
    // On null the caller adds a hint naming the listing option and exits with kUsage.
    return nullptr;
}

// Ctrl+C and the like end the speech or the write cleanly: the signal is passed to the event
// loop through a socket pair.
int signalPipe[2] = {-1, -1};

// A signal handler may only make async-signal-safe calls, and write() is one. So the handler only
// puts a byte into the socket and leaves the rest to the event loop.
void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(signalPipe[1], &c, 1);
}

// If the socket pair cannot be made, no handler is installed, and the signals keep their default
// action of ending the process at once.
void catchInterrupts(const std::function<void()>& interrupted) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    // The notifier belongs to the application and lasts until exit. Each activation reads one
    // byte, so every signal runs `interrupted` once.
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [interrupted] {
        char c;
        [[maybe_unused]] const auto n = ::read(signalPipe[0], &c, 1);
        interrupted();
    });
    // The handlers are installed only after the reading side is connected, so no byte is written
    // before it has a reader. SA_RESTART resumes system calls the signal interrupted instead of
    // failing them with EINTR.
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    sigaction(SIGQUIT, &action, nullptr);
}

// The file a name stands for, links followed, whether or not it exists yet.
QString fileIdentity(const QString& name) {
    // An existing file gives its canonical path, with links and ".." resolved.
    const QFileInfo info(name);
    if (info.exists())
        return info.canonicalFilePath();
    // A file not yet written gives its folder's canonical path plus its name, so "out/a.srt" and
    // "out/../out/a.srt" compare equal. If the folder is missing as well, the unresolved absolute
    // path stands.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') + info.fileName();
}

// Standard output written whole (a full disk, a closed pipe): false, with the reason said.
bool flushedOutput() {
    // fflush pushes out buffered output now, so a full disk or a closed pipe is reported here and
    // not lost at exit. ferror also catches an earlier printf that failed.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return true;
    printErr(QStringLiteral("cannot write to standard output: %1")
                 .arg(QString::fromLocal8Bit(std::strerror(errno))));
    return false;
}

} // namespace

// Checks the whole command line first. Then it either prints a listing, or reads the text and
// writes it to a file or speaks it, and the event loop runs until that work ends.
int main(int argc, char* argv[]) {
    // A file that may not grow any further (a size limit) is a write error to report, not a
    // reason to die with the temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    // A web page's text is made by the text layout, which needs fonts (a margin in "em"): the
    // application is a graphical one, on the platform that needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform variable above has to be set before this object is built, because the platform
    // plugin is chosen here.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("varedida-say"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VAREDIDA_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Speaks FILE (or standard input, with - or when no FILE is given and the input is not a "
        "terminal) on the sound server, or writes the speech into an audio file.\n"
        "Web pages and Markdown files are spoken as their text; PDF, Word, EPUB and RTF "
        "documents are read in Varedida's window."));
    // These handles are kept so that help and version can be tested below.
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addOptions({
        {QStringLiteral("text"), QStringLiteral("Speak TEXT instead of a file."),
         QStringLiteral("TEXT")},
        {QStringLiteral("voice"),
         QStringLiteral("The voice: its number or name in --list-voices (a unique part of the "
                        "name will do)."),
         QStringLiteral("NAME|INDEX")},
        {QStringLiteral("list-voices"), QStringLiteral("List the installed voices and exit.")},
        {QStringLiteral("rate"),
         QStringLiteral("Speaking rate, from -10 (slow) to 10 (fast); 0 when not given."),
         QStringLiteral("N")},
        {QStringLiteral("volume"), QStringLiteral("Volume, from 0 to 100; 100 when not given."),
         QStringLiteral("N")},
        {QStringLiteral("markup"),
         QStringLiteral("The text holds the speech platform's XML markup (voice, rate, volume, "
                        "pitch, silences, bookmarks).")},
        {{QStringLiteral("o"), QStringLiteral("output")},
         QStringLiteral("Write the speech into FILE instead of playing it. The type follows the "
                        "name: .mp3, .ogg, .opus, .flac or .wav."),
         QStringLiteral("FILE")},
        {QStringLiteral("srt"),
         QStringLiteral("With -o: also write SRT subtitles, a line per "
                        "sentence, into FILE."),
         QStringLiteral("FILE")},
        {QStringLiteral("lrc"),
         QStringLiteral("With -o: also write LRC lyrics, a line per "
                        "sentence, into FILE."),
         QStringLiteral("FILE")},
        {QStringLiteral("lrc-words"),
         QStringLiteral("With -o: also write enhanced LRC lyrics, with the time of every word, "
                        "into FILE."),
         QStringLiteral("FILE")},
        {QStringLiteral("output-device"),
         QStringLiteral("Play on this audio output: its number or name in --list-devices."),
         QStringLiteral("NAME|INDEX")},
        {QStringLiteral("list-devices"), QStringLiteral("List the audio outputs and exit.")},
        {{QStringLiteral("q"), QStringLiteral("quiet")},
         QStringLiteral("Show no progress while writing a file.")},
    });
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("The text file to speak; - for standard input."),
                                 QStringLiteral("[FILE|-]"));
    // parse() reports errors instead of exiting, so an unknown option or a missing value goes
    // through usageError and ends with exit 2.
    if (!parser.parse(QCoreApplication::arguments()))
        return usageError(parser.errorText());
    if (parser.isSet(help)) {
        // Help goes to standard output and ends with success, like --version below.
        std::fputs(qPrintable(parser.helpText()), stdout);
        return kOk;
    }
    if (parser.isSet(version)) {
        std::printf("varedida-say %s\n", VAREDIDA_VERSION);
        return kOk;
    }

    // The command line is checked whole before anything is read or spoken.
    int rate = 0;
    // The defaults match the help text. Because of short-circuiting, a bad --rate is reported
    // alone, without --volume being checked.
    int volume = 100;
    if (!intOption(parser, QStringLiteral("rate"), -10, 10, rate) ||
        !intOption(parser, QStringLiteral("volume"), 0, 100, volume))
        return kUsage;
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        return usageError(QStringLiteral("one FILE at a time, not %1").arg(files.size()));
    if (!files.isEmpty() && parser.isSet(QStringLiteral("text")))
        return usageError(QStringLiteral("give either FILE or --text, not both"));
    const QString output = parser.value(QStringLiteral("output"));
    // The audio format is told from the file name. A non-empty -o whose type cannot be told is
    // refused here, before any speech starts.
    SpeechFileTarget target{output, audioFileFormatFor(output), {}};
    if (!output.isEmpty() && !target.format)
        return usageError(QStringLiteral("cannot tell the type of audio file from \"%1\": the name "
                                         "must end in .mp3, .ogg, .opus, .flac or .wav")
                              .arg(output));
    // The three subtitle options, each tied to its format. Every one given is added to the target
    // in this order, and each needs -o.
    const struct {
        const char* option;
        SubtitleFormat format;
    } subtitleOptions[] = {{"srt", SubtitleFormat::Srt},
                           {"lrc", SubtitleFormat::Lrc},
                           {"lrc-words", SubtitleFormat::LrcWords}};
    for (const auto& s : subtitleOptions) {
        const QString name = QLatin1String(s.option);
        if (!parser.isSet(name))
            continue;
        if (output.isEmpty())
            return usageError(QStringLiteral("--%1 goes with -o: subtitles are written beside an "
                                             "audio file")
                                  .arg(name));
        target.subtitles.push_back({parser.value(name), s.format});
    }
    // Two outputs of the same file would leave one written over the other.
    QStringList written;
    // Gathers every path to be written: the audio file and each subtitle file.
    if (!output.isEmpty())
        written << output;
    for (const SpeechFileTarget::Subtitles& t : target.subtitles)
        written << t.path;
    // Each pair is compared once by resolved identity. For example, `-o a.wav --srt ./a.wav` or
    // `--srt x --lrc x` is refused before anything is spoken.
    for (int i = 0; i < written.size(); ++i)
        for (int j = i + 1; j < written.size(); ++j)
            if (fileIdentity(written[i]) == fileIdentity(written[j]))
                return usageError(QStringLiteral("\"%1\" and \"%2\" are the same file: give each "
                                                 "output a file of its own")
                                      .arg(written[i], written[j]));
    const bool stdinIsTerminal = ::isatty(STDIN_FILENO);
    const bool listing =
        parser.isSet(QStringLiteral("list-voices")) || parser.isSet(QStringLiteral("list-devices"));
    // With no FILE, no --text and a terminal on standard input, reading would wait on the
    // keyboard, so this is refused unless a list was asked for. With a pipe on standard input, no
    // FILE means "-".
    if (!listing && files.isEmpty() && !parser.isSet(QStringLiteral("text")) && stdinIsTerminal)
        return usageError(QStringLiteral("nothing to speak: give a FILE, - for standard input, "
                                         "or --text"));

    // The voice setup, the listings and the reading of the input all run inside this block. A
    // SpeechError or an InputError from any of them prints its message and ends with exit 1.
    try {
        SpVoice voice;
        // speech-dispatcher's voices are listed beside the start; a voice is looked up, by
        // number or by name, among all of them, whenever the lookup is made.
        if (parser.isSet(QStringLiteral("list-voices")) || parser.isSet(QStringLiteral("voice")))
            waitForAllVoices(kAllVoicesWaitMs);
        // When both listings are asked for, only the voices are listed. Either listing exits
        // without reading any input.
        if (parser.isSet(QStringLiteral("list-voices"))) {
            const ObjectTokens voices = voice.GetVoices();
            for (int i = 0; i < voices.Count(); ++i) {
                const ObjectTokenPtr v = voices.Item(i);
                // The columns are the index (the number --voice takes), the id padded to 18, the
                // Gender attribute padded to 6, and the description.
                std::printf("%3d  %-18s %-6s  %s\n", i, qPrintable(v->Id()),
                            qPrintable(v->GetAttribute(QStringLiteral("Gender"))),
                            qPrintable(v->GetDescription()));
            }
            return flushedOutput() ? kOk : kFailed;
        }
        if (parser.isSet(QStringLiteral("list-devices"))) {
            const ObjectTokens outputs = voice.GetAudioOutputs();
            // An empty device list fails with exit 1, while an empty voice list prints nothing and
            // succeeds.
            if (outputs.Count() == 0) {
                printErr(QStringLiteral("no audio output: there is no sound device or the sound "
                                        "server is not running"));
                return kFailed;
            }
            for (int i = 0; i < outputs.Count(); ++i)
                std::printf("%3d  %-30s  %s\n", i, qPrintable(outputs.Item(i)->Id()),
                            qPrintable(outputs.Item(i)->GetDescription()));
            return flushedOutput() ? kOk : kFailed;
        }
        QString why;
        // A --voice that matches nothing still ends with exit 2 as a usage error, although it can
        // only be found out once the platform lists its voices.
        if (parser.isSet(QStringLiteral("voice"))) {
            const ObjectTokenPtr chosen =
                findToken(voice.GetVoices(), parser.value(QStringLiteral("voice")),
                          QStringLiteral("voice"), why);
            if (!chosen)
                return usageError(why + QStringLiteral(" (--list-voices lists them)"));
            voice.SetVoice(chosen);
        }
        voice.SetRate(rate);
        voice.SetVolume(volume);
        if (parser.isSet(QStringLiteral("output-device"))) {
            // This conflict is only detected when --output-device is set, after the voice has
            // already been looked up.
            if (!output.isEmpty())
                return usageError(QStringLiteral("--output-device and -o do not go together"));
            const ObjectTokenPtr chosen =
                findToken(voice.GetAudioOutputs(), parser.value(QStringLiteral("output-device")),
                          QStringLiteral("audio output"), why);
            if (!chosen)
                return usageError(why + QStringLiteral(" (--list-devices lists them)"));
            voice.SetAudioOutput(chosen);
        }

        // --text is turned into UTF-8 bytes and checked by textOf like file content. Without it,
        // the text comes from FILE, or from standard input ("-") when no FILE is given.
        const QString text =
            parser.isSet(QStringLiteral("text"))
                ? vd::say::textOf(parser.value(QStringLiteral("text")).toUtf8(),
                                  QStringLiteral("the text given"))
                : vd::say::readInput(files.isEmpty() ? QStringLiteral("-") : files.first());
        // With --markup the engine reads the text as XML. Without it, the text is spoken as plain
        // text, tags included.
        const int flags = parser.isSet(QStringLiteral("markup")) ? SVSFIsXML : SVSFIsNotXML;

        // The lambdas below capture exitCode by reference. It is set before QCoreApplication::exit
        // hands it back as exec()'s result.
        int exitCode = kOk;
        if (!output.isEmpty()) {
            SpeechToFile writer;
            // Progress is shown only when --quiet is absent and standard error is a terminal, so
            // redirected logs do not fill with carriage returns.
            const bool showProgress =
                !parser.isSet(QStringLiteral("quiet")) && ::isatty(STDERR_FILENO);
            QObject::connect(&writer, &SpeechToFile::progress,
                             [showProgress](qint64 done, qint64 total) {
                                 if (showProgress && total > 0)
                                     std::fprintf(stderr, "\r%3d%%", int(done * 100 / total));
                             });
            QObject::connect(&writer, &SpeechToFile::finished, [&](SpeechToFile::Outcome outcome) {
                if (showProgress)
                    std::fprintf(stderr, "\r    \r");
                if (outcome == SpeechToFile::Outcome::Failed) {
                    printErr(writer.errorString());
                    exitCode = kFailed;
                } else if (outcome == SpeechToFile::Outcome::Cancelled) {
                    exitCode = kInterrupted;
                }
                // An outcome other than Failed or Cancelled leaves exitCode at kOk.
                QCoreApplication::exit(exitCode);
            });
            // An interrupt only cancels the writer. The finished signal that follows, with
            // Cancelled, then ends the program with 130.
            catchInterrupts([&writer] { writer.cancel(); });
            // Every handler is connected before the writer starts.
            writer.start(voice, text, flags, target);
            // The writer, the voice and exitCode live in this frame, which stays alive until
            // exec() returns.
            return app.exec();
        }

        // A stream error only prints its description and marks exitCode as failed. The loop ends
        // on EndStream, which hands back exitCode.
        QObject::connect(&voice, &ISpeechVoice::StreamError,
                         [&](int, long, const QString& description) {
                             printErr(description);
                             exitCode = kFailed;
                         });
        QObject::connect(&voice, &ISpeechVoice::EndStream,
                         [&](int, qint64) { QCoreApplication::exit(exitCode); });
        // An interrupt purges the queued speech with an empty Speak and exits with 130 at once,
        // without waiting for EndStream.
        catchInterrupts([&voice] {
            voice.Speak(QString(), SVSFPurgeBeforeSpeak);
            QCoreApplication::exit(kInterrupted);
        });
        // SVSFlagsAsync makes Speak return at once, so exec() runs the loop while the speech
        // plays.
        voice.Speak(text, SVSFlagsAsync | flags);
        return app.exec();
    } catch (const SpeechError& e) {
        printErr(e.description());
        return kFailed;
    } catch (const vd::say::InputError& e) {
        printErr(e.message());
        return kFailed;
    }
}
