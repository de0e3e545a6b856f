// Benchmark of the spoken word's highlight in the pane, on the real engine and the real voice:
//   - the map of a 200,000-word HTML page: from start() (the copied text handed to the page)
//     to the map complete, and the longest piece the page worked on without answering;
//   - one word's highlight: from word() to the page's answer after drawing it (the highlight is
//     on screen at the next frame), for words all over the page;
//   - a reading at rate 10 with the real voice: for every word event, the time from the event to
//     the page's answer after drawing its word, early in the reading and late in it (a growing
//     lag would show in the late figures);
//   - the page's process's resident memory over 40,000 words shown one after another.
// Prints figures; asserts nothing.
//   build/bin/bench_follow [seconds of reading, default 30]   (under xvfb-run, with-audio)

#include "BenchPane.h"
#include "BenchStats.h"

#include "common/WaitFor.h"
#include "pane/PaneRead.h"
#include "pane/SpokenWordHighlight.h"
#include "pane/WebBrowserEx.h"
#include "speech/platform/SpVoice.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <algorithm>
#include <cstdio>
#include <memory>

using namespace vd::pane;

namespace {

QJsonObject state(SpokenWordHighlight& highlight) {
    auto result = std::make_shared<QJsonObject>();
    auto done = std::make_shared<bool>(false);
    highlight.queryState([result, done](const QString& json) {
        *result = QJsonDocument::fromJson(json.toUtf8()).object();
        *done = true;
    });
    vd::waitUntil([&] { return *done; }, 30000);
    return *result;
}

void print(const char* what, const std::vector<double>& v) {
    if (v.empty()) {
        std::printf("  %-44s no samples\n", what);
        return;
    }
    const Stats s = stats(v);
    std::vector<double> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    const double p90 = sorted[std::min(sorted.size() - 1, sorted.size() * 9 / 10)];
    std::printf("  %-44s median %7.1f ms, 90%% %.1f, max %.1f  (min %.1f, %zu samples)\n", what,
                s.median, p90, s.max, s.min, v.size());
}

// A process's resident memory in MB, from /proc.
double residentMB(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    QApplication app(argc, argv);
    const int readingSeconds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 30;

    // 200,000 words in 10,000 paragraphs of 20.
    static const char* words[] = {"reader", "voice",  "morning", "river", "quiet", "letters",
                                  "window", "garden", "evening", "paper", "light", "story"};
    QString html = QStringLiteral("<html><body>");
    int n = 0;
    for (int p = 0; p < 10000; ++p) {
        html += QStringLiteral("<p>");
        for (int w = 0; w < 20; ++w, ++n)
            html += QLatin1String(words[(n * 7 + p) % 12]) + QLatin1Char(' ');
        html += QStringLiteral("</p>\n");
    }
    html += QStringLiteral("</body></html>");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.html"));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(html.toUtf8());
    }

    BenchPane shown;
    WebBrowserEx* pane = shown.pane;
    pane->Navigate(path);
    vd::waitUntil(
        [&] {
            return pane->LocationURL() == QUrl::fromLocalFile(path).toString() && !pane->Busy();
        },
        30000);
    QApplication::clipboard()->clear();
    copyPaneText(*pane, PaneCopy::WholeDocument, 60000);
    const QString text = QApplication::clipboard()->text();
    static const QRegularExpression wordPattern(QStringLiteral("\\S+"));
    QList<QRegularExpressionMatch> all;
    for (auto it = wordPattern.globalMatch(text); it.hasNext();)
        all << it.next();
    std::printf("page: %lld words copied (%lld characters)\n\n", static_cast<long long>(all.size()),
                static_cast<long long>(text.size()));

    SpokenWordHighlight highlight(pane);

    // The map, three times.
    std::vector<double> mapMs, answerMs;
    for (int r = 0; r < 3; ++r) {
        highlight.stop();
        highlight.captureCopy();
        QElapsedTimer clock;
        clock.start();
        highlight.start(text);
        // The page answers between pieces of the map: ask all along and keep the longest wait.
        double longest = 0;
        while (clock.elapsed() < 60000) {
            QElapsedTimer ask;
            ask.start();
            const bool done = state(highlight).value("done").toBool();
            longest = std::max(longest, ask.nsecsElapsed() / 1e6);
            if (done)
                break;
        }
        mapMs.push_back(clock.nsecsElapsed() / 1e6);
        answerMs.push_back(longest);
    }
    std::printf("map of the copied text onto the page\n");
    print("start() -> map complete", mapMs);
    print("longest wait for the page's answer meanwhile", answerMs);

    // Single words all over the page.
    std::vector<double> wordMs;
    int found = 0;
    for (int i = 0; i < 200; ++i) {
        const auto& w = all[QRandomGenerator::global()->bounded(int(all.size()))];
        QElapsedTimer clock;
        clock.start();
        highlight.word(int(w.capturedStart()), int(w.capturedLength()));
        found += state(highlight).value("highlighted").toString() == w.captured();
        wordMs.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::printf("\none word, anywhere in the page (%d of 200 highlighted as themselves)\n", found);
    print("word() -> drawn and answered", wordMs);

    // What the page keeps per word: its process's resident memory over many words shown one
    // after another, as a long reading shows them.
    {
        const qint64 pid = pane->Document()->renderProcessPid();
        std::printf("\nthe page's process over many words (resident memory)\n");
        std::printf("  %8s %10s\n", "words", "MB");
        std::printf("  %8d %10.1f\n", 0, residentMB(pid));
        int shown = 0;
        for (int round = 1; round <= 8; ++round) {
            for (int i = 0; i < 5000; ++i, ++shown) {
                const auto& w = all[shown % all.size()];
                highlight.word(int(w.capturedStart()), int(w.capturedLength()));
                if (i % 250 == 249)
                    state(highlight); // paced as the page answers
            }
            state(highlight);
            std::printf("  %8d %10.1f\n", shown, residentMB(pid));
        }
    }

    // A reading at rate 10 with the real voice.
    vd::speech::platform::SpVoice voice;
    voice.SetRate(10);
    highlight.stop();
    highlight.captureCopy();
    highlight.start(text);
    vd::waitUntil([&] { return state(highlight).value("done").toBool(); }, 60000);
    std::vector<double> lag;
    QElapsedTimer reading;
    int events = 0, matched = 0;
    QObject::connect(&voice, &vd::speech::platform::ISpeechVoice::Word, &voice,
                     [&](int, qint64, int start, int length) {
                         ++events;
                         QElapsedTimer clock;
                         clock.start();
                         highlight.word(start, length);
                         const QString expected = text.mid(start, length);
                         const std::size_t slot = lag.size();
                         lag.push_back(-1);
                         highlight.queryState([&, clock, slot, expected](const QString& json) {
                             lag[slot] = clock.nsecsElapsed() / 1e6;
                             matched += QJsonDocument::fromJson(json.toUtf8())
                                            .object()
                                            .value("highlighted")
                                            .toString() == expected;
                         });
                     });
    reading.start();
    voice.Speak(text, vd::speech::platform::SVSFlagsAsync | vd::speech::platform::SVSFIsXML);
    vd::waitUntil([&] { return reading.elapsed() > readingSeconds * 1000; },
                  readingSeconds * 1000 + 1000);
    voice.Speak(QString(), vd::speech::platform::SVSFPurgeBeforeSpeak);
    vd::waitUntil(
        [&] { return std::none_of(lag.begin(), lag.end(), [](double v) { return v < 0; }); },
        10000);
    const std::size_t tenth = std::max<std::size_t>(1, lag.size() / 10);
    std::printf("\na reading at rate 10 for %d s: %d word events, %d highlighted as themselves\n",
                readingSeconds, events, matched);
    print("word event -> drawn and answered, all", lag);
    print("  the first tenth", {lag.begin(), lag.begin() + std::ptrdiff_t(tenth)});
    print("  the last tenth", {lag.end() - std::ptrdiff_t(tenth), lag.end()});

    return 0;
}
