// Speech platform benchmark: time from Speak to the first audio the sink accepts (short and
// very long text), synthesis speed against real time, and how late Word events come after
// their word's audio has played, and the time a switch of voice adds inside a text read in
// several languages. Prints a table; asserts nothing.
//   scripts/with-audio build/bin/bench_speech [runs]

#include "BenchStats.h"

#include "speech/platform/SpVoice.h"
#include "speech/platform/SpeechToFile.h"
#include "speech/platform/SynthWorker.h"

#include "speech/platform/PulseAudio.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <vector>

using namespace vd::speech::platform;

namespace {

QString words(int count) {
    static const char* kWords[] = {"the",   "quick", "brown",  "fox",   "jumps", "over",
                                   "a",     "lazy",  "dog",    "while", "seven", "tired",
                                   "birds", "sing",  "softly", "in",    "the",   "garden"};
    QString text;
    text.reserve(count * 6);
    for (int i = 0; i < count; ++i) {
        text += QLatin1String(kWords[i % 18]);
        text += (i % 12 == 11) ? QLatin1String(". ") : QLatin1String(" ");
    }
    return text;
}

bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return done();
}

// Speak -> first audio frame accepted by the sink, in milliseconds.
std::vector<double> firstAudio(SpVoice& voice, const QString& text, int runs) {
    std::vector<double> out;
    for (int i = 0; i < runs; ++i) {
        int stream = -1;
        bool got = false;
        auto conn = QObject::connect(&voice, &SpVoice::FirstAudioAccepted,
                                     [&](int s) { got = got || s == stream; });
        const auto t0 = std::chrono::steady_clock::now();
        std::chrono::steady_clock::time_point t1;
        auto conn2 = QObject::connect(&voice, &SpVoice::FirstAudioAccepted, [&](int) {
            if (t1 == std::chrono::steady_clock::time_point{})
                t1 = std::chrono::steady_clock::now();
        });
        stream = voice.Speak(text, SVSFlagsAsync | SVSFPurgeBeforeSpeak | SVSFIsNotXML);
        waitFor([&] { return got; }, 10000);
        QObject::disconnect(conn);
        QObject::disconnect(conn2);
        voice.Speak(QString(), SVSFPurgeBeforeSpeak);
        if (got)
            out.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    return out;
}

// Speak -> StartStream (the stream's first audio has been played), in milliseconds.
std::vector<double> firstPlayed(SpVoice& voice, const QString& text, int runs) {
    std::vector<double> out;
    for (int i = 0; i < runs; ++i) {
        int stream = -1;
        std::chrono::steady_clock::time_point t1;
        auto conn = QObject::connect(&voice, &SpVoice::StartStream, [&](int s, qint64) {
            if (s == stream)
                t1 = std::chrono::steady_clock::now();
        });
        const auto t0 = std::chrono::steady_clock::now();
        stream = voice.Speak(text, SVSFlagsAsync | SVSFPurgeBeforeSpeak | SVSFIsNotXML);
        waitFor([&] { return t1 != std::chrono::steady_clock::time_point{}; }, 10000);
        QObject::disconnect(conn);
        voice.Speak(QString(), SVSFPurgeBeforeSpeak);
        if (t1 != std::chrono::steady_clock::time_point{})
            out.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    return out;
}

// EndStream after the end of the stream's audio: wall time from StartStream to EndStream
// minus the duration of the audio, in milliseconds.
std::vector<double> endDelay(SpVoice& voice, const QString& text, int runs) {
    std::vector<double> out;
    for (int i = 0; i < runs; ++i) {
        int stream = -1;
        qint64 bytes = 0;
        voice.setAudioTap([&](int s, const QByteArray& pcm) {
            if (s == stream)
                bytes += pcm.size();
        });
        std::chrono::steady_clock::time_point t0, t1;
        auto c1 = QObject::connect(&voice, &SpVoice::StartStream, [&](int s, qint64) {
            if (s == stream)
                t0 = std::chrono::steady_clock::now();
        });
        auto c2 = QObject::connect(&voice, &SpVoice::EndStream, [&](int s, qint64) {
            if (s == stream)
                t1 = std::chrono::steady_clock::now();
        });
        stream = voice.Speak(text, SVSFlagsAsync | SVSFPurgeBeforeSpeak | SVSFIsNotXML);
        waitFor([&] { return t1 != std::chrono::steady_clock::time_point{}; }, 30000);
        QObject::disconnect(c1);
        QObject::disconnect(c2);
        voice.setAudioTap(nullptr);
        const double audioMs = bytes / (22050.0 * 2) * 1000;
        out.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count() - audioMs);
        if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
            std::printf("    end delay %.1f ms\n", out.back());
    }
    return out;
}

// Synthesis alone: audio seconds produced per wall-clock second.
double synthesisSpeed(const QString& text, const QString& voiceDescription) {
    auto& worker = detail::SynthWorker::instance();
    std::vector<ObjectTokenPtr> tokens = installedVoices();
    auto catalog = std::make_shared<detail::VoiceCatalog>(tokens);
    auto queue = std::make_shared<detail::AudioQueue>(qint64(1) << 40);
    detail::SynthJob job;
    job.stream = 1;
    job.out = queue;
    job.catalog = catalog;
    job.text = text;
    job.voice = 0;
    for (int i = 0; i < catalog->size(); ++i)
        if (catalog->tokens()[static_cast<size_t>(i)]->GetDescription() == voiceDescription)
            job.voice = i;
    job.format = {22050, 16, 1};
    job.persisted = std::make_shared<detail::MarkupState>();
    const auto t0 = std::chrono::steady_clock::now();
    worker.submit(job);
    qint64 bytes = 0;
    bool ended = false;
    while (!ended) {
        detail::QueueItem item;
        if (!queue->pop(item)) {
            QThread::usleep(200);
            continue;
        }
        bytes += item.pcm.size();
        ended = item.kind == detail::QueueItem::Kind::End;
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double audio = bytes / (22050.0 * 2);
    std::printf("  %s: %.1f s of audio in %.3f s\n", qPrintable(voiceDescription), audio, wall);
    return audio / wall;
}

// The espeak-ng command writing the same text to a WAV file with the same voice: audio seconds
// per wall-clock second (nothing if the command is not installed).
double espeakCommandSpeed(const QString& text) {
    QTemporaryDir dir;
    QFile in(dir.filePath(QStringLiteral("text.txt")));
    if (!in.open(QIODevice::WriteOnly))
        return 0;
    in.write(text.toUtf8());
    in.close();
    const QString wav = dir.filePath(QStringLiteral("out.wav"));
    QProcess p;
    const auto t0 = std::chrono::steady_clock::now();
    p.start(QStringLiteral("espeak-ng"),
            {QStringLiteral("-v"), QStringLiteral("en-us+f3"), QStringLiteral("-f"), in.fileName(),
             QStringLiteral("-w"), wav});
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return 0;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double audio = (QFileInfo(wav).size() - 44) / (22050.0 * 2);
    std::printf("  espeak-ng -w: %.1f s of audio in %.3f s\n", audio, wall);
    return audio / wall;
}

// Word events: lateness of each event after its word's audio was played, in milliseconds.
std::vector<double> wordLateness(SpVoice& voice, const QString& text) {
    std::vector<double> out;
    auto conn = QObject::connect(&voice, &SpVoice::Word, [&](int s, qint64 pos, int, int) {
        const qint64 at = voice.sinkUSecsAt(s, pos);
        if (at >= 0)
            out.push_back((voice.playedUSecs() - at) / 1000.0);
    });
    bool ended = false;
    auto conn2 = QObject::connect(&voice, &SpVoice::EndStream, [&](int, qint64) { ended = true; });
    voice.Speak(text, SVSFlagsAsync | SVSFPurgeBeforeSpeak | SVSFIsNotXML);
    waitFor([&] { return ended; }, 120000);
    QObject::disconnect(conn);
    QObject::disconnect(conn2);
    return out;
}

// How long `text` sounds in the voice's voice, in milliseconds: written to a file, which takes
// no longer than the engine does.
double soundedMs(const SpVoice& voice, const QString& text) {
    QTemporaryDir dir;
    SpeechToFile writer;
    QEventLoop loop;
    SpeechToFile::Outcome outcome = SpeechToFile::Outcome::Failed;
    QObject::connect(&writer, &SpeechToFile::finished, [&](SpeechToFile::Outcome o) {
        outcome = o;
        loop.quit();
    });
    writer.start(voice, text, 0, {dir.filePath(QStringLiteral("out.wav")), std::nullopt, {}});
    loop.exec();
    return outcome == SpeechToFile::Outcome::Written ? double(writer.durationUSecs()) / 1000.0 : -1;
}

// The time each switch of voice adds inside a text whose sentences are in three languages, read
// with the languages' own voices, in milliseconds: against the same sentences spoken one by
// one, each by the voice that reads it in the text and loaded anew for it (`cold`), and each by
// its voice loaded already (`warm`: the engine's own cost of loading a voice counted too).
struct SwitchCost {
    std::vector<double> cold;
    std::vector<double> warm;
};
SwitchCost voiceSwitchCost(SpVoice& voice, int runs) {
    const struct {
        const char* tag;
        const char* sentence;
    } parts[] = {
        {"en-us", "This is a sentence in English."},
        {"ru", "Это предложение на русском языке."},
        {"el", "Αυτή είναι μια πρόταση στα ελληνικά."},
        {"en-us", "And English again at the end."},
    };
    const ObjectTokenPtr own = voice.Voice();
    const auto voiceOf = [&](const QString& tag) {
        for (const ObjectTokenPtr& t : voice.GetVoices())
            if (t->GetAttribute(QStringLiteral("LanguageTag")) == tag &&
                t->GetAttribute(QStringLiteral("Gender")) ==
                    own->GetAttribute(QStringLiteral("Gender")))
                return t;
        return ObjectTokenPtr();
    };
    QString text;
    for (const auto& p : parts)
        text += QString::fromUtf8(p.sentence) + QLatin1Char(' ');
    const double switches = double(std::size(parts) - 1);
    SwitchCost out;
    for (int i = 0; i < runs; ++i) {
        voice.SetVoice(own);
        const double whole = soundedMs(voice, text);
        double cold = 0;
        double warm = 0;
        for (const auto& p : parts) {
            voice.SetVoice(voiceOf(QLatin1String(p.tag)));
            const QString sentence = QString::fromUtf8(p.sentence) + QLatin1Char(' ');
            cold += soundedMs(voice, sentence);
            warm += soundedMs(voice, sentence);
        }
        out.cold.push_back((whole - cold) / switches);
        out.warm.push_back((whole - warm) / switches);
    }
    voice.SetVoice(own);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    if (vd::speech::platform::detail::audioDevices().empty()) {
        std::fprintf(stderr, "no audio output: run under scripts/with-audio\n");
        return 1;
    }
    SpVoice voice;
    // Warm up the audio server connection and the engine.
    firstAudio(voice, words(10), 2);

    std::printf("Speak -> first audio frame accepted by the sink (%d runs)\n", runs);
    for (int n : {10, 100000}) {
        const QString text = words(n);
        const Stats s = stats(firstAudio(voice, text, runs));
        std::printf("  %6d words (%7lld chars): median %.2f ms, min %.2f, max %.2f\n", n,
                    static_cast<long long>(text.size()), s.median, s.min, s.max);
    }

    std::printf("Speak -> StartStream, the first audio played (%d runs)\n", runs);
    {
        const Stats s = stats(firstPlayed(voice, words(10), runs));
        std::printf("  %6d words: median %.2f ms, min %.2f, max %.2f\n", 10, s.median, s.min,
                    s.max);
    }

    std::printf("EndStream after the stream's last audio played (%d runs)\n", runs);
    {
        const Stats s = stats(endDelay(voice, words(10), runs));
        std::printf("  %6d words: median %.2f ms, min %.2f, max %.2f\n", 10, s.median, s.min,
                    s.max);
    }

    std::printf("Synthesis speed against real time\n");
    for (const char* name : {"English (America) female", "Slt (English, US, female)"}) {
        const double speed = synthesisSpeed(words(name[0] == 'E' ? 5000 : 500), name);
        std::printf("    %.0fx real time\n", speed);
    }
    // Side by side with the espeak-ng command on the same text and voice, alternating, so that
    // both meet the same machine.
    std::vector<double> ours, command;
    for (int i = 0; i < 3; ++i) {
        ours.push_back(synthesisSpeed(words(5000), QStringLiteral("English (America) female")));
        if (const double speed = espeakCommandSpeed(words(5000)); speed > 0)
            command.push_back(speed);
    }
    if (!command.empty()) {
        const Stats a = stats(ours), b = stats(command);
        std::printf("  median of 3: ours %.0fx, espeak-ng -w %.0fx real time: %.2f of its speed\n",
                    a.median, b.median, a.median / b.median);
    }

    std::printf("Time added by each switch of voice inside a text (%d runs)\n", runs);
    {
        const SwitchCost cost = voiceSwitchCost(voice, runs);
        const Stats cold = stats(cost.cold), warm = stats(cost.warm);
        std::printf("  against each sentence in its voice loaded anew: median %.1f ms, min %.1f, "
                    "max %.1f\n",
                    cold.median, cold.min, cold.max);
        std::printf("  against each sentence in its voice loaded already: median %.1f ms, min "
                    "%.1f, max %.1f\n",
                    warm.median, warm.min, warm.max);
    }

    std::printf("Word event after its audio played (one 60-word text)\n");
    const auto late = wordLateness(voice, words(60));
    if (!late.empty()) {
        const Stats s = stats(late);
        std::printf("  %zu words: median %.1f ms, min %.1f, max %.1f\n", late.size(), s.median,
                    s.min, s.max);
    }
    return 0;
}
