// The command-line reader against the espeak-ng command on the same text and voice: writing a
// WAV file, writing an MP3 file (espeak-ng through the lame encoder), and the time from the
// process's start to its first audio on the sound server. Prints figures; asserts nothing.
//
//   usage: bench_say [runs]   (under scripts/with-audio; espeak-ng and lame on the PATH)

#include "BenchLog.h"
#include "BenchStats.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// The same voice goes to both tools: as `-v` to espeak-ng and with an `espeak/` prefix to
// varedida-say.
const char* const kVoice = "en-us+f3";

// Random English sentences of `words` words, the same for every run.
QByteArray sentences(int words) {
    // 27 words, chosen from with `random.bounded(std::size(vocabulary))`.
    static const char* const vocabulary[] = {
        "the",   "quick", "brown", "fox",   "jumps",  "over", "lazy", "dog",   "and",
        "then",  "it",    "runs",  "far",   "away",   "into", "a",    "green", "forest",
        "while", "birds", "sing",  "about", "summer", "rain", "on",   "old",   "roofs"};
    // A fixed seed of 7 gives the same text on every call with the same count. Since both files
    // start from this seed, the 100,000-word text begins with the whole 50,000-word text.
    QRandomGenerator random(7);
    QByteArray text;
    // `n` grows by whole sentences, so the text can run up to 15 words past `words`: at n =
    // 49,995, a 16-word sentence makes 50,011.
    for (int n = 0; n < words;) {
        // The upper bound is exclusive, so sentences have 6 to 16 words.
        const int length = random.bounded(6, 17);
        for (int i = 0; i < length; ++i) {
            QByteArray word = vocabulary[random.bounded(int(std::size(vocabulary)))];
            if (i == 0)
                word[0] = char(QChar::toUpper(uint(word[0])));
            text += word;
            // The last word of each sentence takes ". ", so the text ends with a space.
            text += i + 1 == length ? ". " : " ";
        }
        n += length;
    }
    return text;
}

// Seconds a shell command takes.
double timeCommand(const QString& command) {
    QProcess p;
    QElapsedTimer t;
    t.start();
    // Going through `sh -c` lets the command hold quotes and a pipe; the time then includes
    // starting the shell.
    p.start(QStringLiteral("sh"), {QStringLiteral("-c"), command});
    p.waitForFinished(-1);
    const double seconds = t.nsecsElapsed() / 1e9;
    // A failed command's time is still returned and goes into the figures.
    if (p.exitCode() != 0)
        std::printf("  (%s failed: %s)\n", qPrintable(command),
                    p.readAllStandardError().constData());
    return seconds;
}

// Milliseconds from starting varedida-say on `file` to the sound server's sink taking its
// first audio (the speech platform's own log line, stamped with the boot clock).
double firstSoundMs(const QString& say, const QString& file) {
    const auto firstAudio = [](const QByteArray& line) { return line.contains("first audio"); };
    const std::vector<TimedLine> lines = timedLog(
        say, {QStringLiteral("--voice"), QStringLiteral("espeak/") + QLatin1String(kVoice), file},
        QStringLiteral("varedida.speech.platform.debug=true"), firstAudio, 10000);
    // Yields -1 when the last line collected is not the first-audio line; main drops those runs.
    return !lines.empty() && firstAudio(lines.back().message) ? lines.back().ms : -1;
}

void report(const char* what, const std::vector<double>& ours, const std::vector<double>& theirs,
            const char* unit) {
    const Stats a = stats(ours), b = stats(theirs);
    // The last column is theirs over ours: medians of 4.0 s for espeak-ng and 2.0 s for ours print
    // 2.00×.
    std::printf("| %s | %.2f %s (%.2f–%.2f) | %.2f %s (%.2f–%.2f) | %.2f× |\n", what, a.median,
                unit, a.min, a.max, b.median, unit, b.min, b.max, b.median / a.median);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // Runs default to 3 and are at least 1; a non-numeric argument gives atoi's 0 and so 1.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    // With a second argument "first": the time to the first sound only.
    const bool firstOnly = argc > 2 && QByteArray(argv[2]) == "first";
    const QString say = QCoreApplication::applicationDirPath() + QStringLiteral("/varedida-say");
    // Both tools are required even in "first" mode, which runs neither.
    for (const char* tool : {"espeak-ng", "lame"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
            std::printf("%s is not installed\n", tool);
            return 1;
        }
    QTemporaryDir dir;
    const QString text50k = dir.filePath(QStringLiteral("50k.txt"));
    const QString text100k = dir.filePath(QStringLiteral("100k.txt"));
    for (const auto& [path, words] : {std::pair{text50k, 50000}, std::pair{text100k, 100000}}) {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(sentences(words));
    }
    const QString out = dir.filePath(QStringLiteral("out"));
    std::vector<double> sayWav, espeakWav, sayMp3, espeakMp3;
    // With "first", the loop runs zero times and only the first-sound timing follows.
    for (int i = 0; i < (firstOnly ? 0 : runs); ++i) {
        // Every run writes to the same four paths under `out`, so the sizes printed later are
        // those of the last run.
        sayWav.push_back(timeCommand(QStringLiteral("'%1' -q --voice espeak/%2 '%3' -o '%4.wav'")
                                         .arg(say, QLatin1String(kVoice), text50k, out)));
        espeakWav.push_back(timeCommand(QStringLiteral("espeak-ng -v %1 -f '%2' -w '%3.e.wav'")
                                            .arg(QLatin1String(kVoice), text50k, out)));
        sayMp3.push_back(timeCommand(QStringLiteral("'%1' -q --voice espeak/%2 '%3' -o '%4.mp3'")
                                         .arg(say, QLatin1String(kVoice), text50k, out)));
        espeakMp3.push_back(timeCommand(
            QStringLiteral("espeak-ng -v %1 -f '%2' --stdout | lame --quiet - '%3.e.mp3'")
                .arg(QLatin1String(kVoice), text50k, out)));
    }
    if (!firstOnly) {
        std::printf(
            "50,000 words, voice %s, %d runs each (median, min–max; last column: espeak-ng's "
            "time over ours)\n\n",
            kVoice, runs);
        std::printf("| measure | varedida-say | espeak-ng | ratio |\n|---|---|---|---|\n");
        report("to WAV", sayWav, espeakWav, "s");
        report("to MP3 (espeak-ng piped through lame)", sayMp3, espeakMp3, "s");
        std::printf("\nfile sizes: WAV %lld / %lld bytes, MP3 %lld / %lld bytes\n",
                    QFileInfo(out + QStringLiteral(".wav")).size(),
                    QFileInfo(out + QStringLiteral(".e.wav")).size(),
                    QFileInfo(out + QStringLiteral(".mp3")).size(),
                    QFileInfo(out + QStringLiteral(".e.mp3")).size());
    }
    std::fflush(stdout);

    std::vector<double> first;
    // Ten tries per run, e.g. 30 for 3 runs; tries that gave -1 are left out, so the count printed
    // can be smaller.
    for (int i = 0; i < 10 * runs; ++i)
        if (const double ms = firstSoundMs(say, text100k); ms >= 0)
            first.push_back(ms);
    // Exits with 1 only when no try at all reached the sink.
    if (first.empty()) {
        std::printf("\nno first sound measured (is a sound server running?)\n");
        return 1;
    }
    const Stats f = stats(first);
    std::printf("\nprocess start → first audio taken by the sink, 100,000-word file, %zu runs: "
                "median %.1f ms (min %.1f, max %.1f)\n",
                first.size(), f.median, f.min, f.max);
    return 0;
}
