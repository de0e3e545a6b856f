/*
 * Support for the platform voice tests: EventLog connects to a voice's stream, word, bookmark,
 * error and voice-change signals and appends each event to a per-kind vector and to one combined
 * order list, and AudioCapture appends the PCM the voice's audio tap hands over, keyed by stream.
 * The wait helpers poll these records with a timeout. VoiceTest builds a new voice for each test,
 * then attaches a log and a capture to it, so every test starts with empty records.
 */
#include "PlatformTestSupport.h"

#include "common/WaitFor.h"
#include "speech/platform/PulseAudio.h"

#include <QCoreApplication>
#include <cmath>

namespace vdtest {

// Each handler writes both its own vector and the shared order list, so tests can check counts as
// well as interleaving; the lambdas capture this, so the log has to stay at one address while
// connected.
EventLog::EventLog(vd::speech::platform::ISpeechVoice& voice) {
    QObject::connect(&voice, &vd::speech::platform::ISpeechVoice::StartStream,
                     [this](int s, qint64) {
                         starts.push_back(s);
                         order.push_back(QStringLiteral("start"));
                     });
    QObject::connect(&voice, &vd::speech::platform::ISpeechVoice::EndStream, [this](int s, qint64) {
        ends.push_back(s);
        order.push_back(QStringLiteral("end"));
    });
    QObject::connect(&voice, &vd::speech::platform::ISpeechVoice::Word,
                     [this](int s, qint64 sp, int pos, int len) {
                         words.push_back({s, sp, pos, len});
                         order.push_back(QStringLiteral("word"));
                     });
    QObject::connect(&voice, &vd::speech::platform::ISpeechVoice::Bookmark,
                     [this](int, qint64, const QString& mark, int) {
                         bookmarks.push_back(mark);
                         order.push_back(QStringLiteral("bookmark"));
                     });
    QObject::connect(&voice, &vd::speech::platform::ISpeechVoice::StreamError,
                     [this](int s, long number, const QString& description) {
                         errors.push_back({s, number, description});
                         order.push_back(QStringLiteral("error"));
                     });
    QObject::connect(&voice, &vd::speech::platform::ISpeechVoice::VoiceChange,
                     [this](int, qint64, const vd::speech::platform::ObjectTokenPtr& token) {
                         voiceChanges.push_back(token);
                         order.push_back(QStringLiteral("voice"));
                     });
}

// A linear search over every ended stream; the lists stay short in tests.
bool EventLog::ended(int stream) const {
    return std::find(ends.begin(), ends.end(), stream) != ends.end();
}

bool EventLog::started(int stream) const {
    return std::find(starts.begin(), starts.end(), stream) != starts.end();
}

// Stream 0 selects words from every stream. Example: a word at position 6 with length 5 in "Hello
// world" yields "world".
QStringList EventLog::wordTexts(const QString& text, int stream) const {
    QStringList out;
    for (const auto& w : words)
        if (stream == 0 || w.stream == stream)
            out << text.mid(w.position, w.length);
    return out;
}

AudioCapture::AudioCapture(vd::speech::platform::SpVoice& voice) {
    // Chunks are appended, so a stream's entry holds all of its audio in the order it arrived.
    voice.setAudioTap([this](int stream, const QByteArray& pcm) { audio[stream] += pcm; });
}

// Example: samples 3 and -4 give sqrt((9 + 16) / 2), which is about 3.54.
double AudioCapture::rms16(const QByteArray& pcm) {
    const auto* s = reinterpret_cast<const int16_t*>(pcm.constData());
    // An odd trailing byte is ignored, and empty input returns 0 instead of dividing by zero.
    const qsizetype n = pcm.size() / 2;
    if (n == 0)
        return 0;
    double sum = 0;
    for (qsizetype i = 0; i < n; ++i)
        sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(n));
}

bool waitForEnd(const EventLog& log, int stream, int timeoutMs) {
    return vd::waitUntil([&] { return log.ended(stream); }, timeoutMs);
}

bool waitForWords(const EventLog& log, int count, int timeoutMs) {
    // The test is strictly greater, so a count of 0 waits for the first word and a count of 1
    // waits for a second.
    return vd::waitUntil([&] { return static_cast<int>(log.words.size()) > count; }, timeoutMs);
}

bool haveAudio() {
    return !vd::speech::platform::detail::audioDevices().empty();
}

QString longText(int sentences) {
    QString text;
    for (int i = 0; i < sentences; ++i)
        text += QStringLiteral("This is sentence number %1 of a rather long text. ").arg(i + 1);
    return text;
}

// Only the first stream reported by the server is used; a default ServerStream with an empty
// sampleSpec means none was found.
ServerStream serverStream() {
    const std::vector<ServerStream> streams = serverStreams();
    return streams.empty() ? ServerStream{} : streams.front();
}

// The voice is created first because the log and the capture both connect to it; the unique_ptr
// members are destroyed in reverse, capture first and voice last.
void VoiceTest::SetUp() {
    if (!haveAudio())
        GTEST_FAIL() << "no audio server: run the tests under scripts/with-audio";
    voice = std::make_unique<vd::speech::platform::SpVoice>();
    log = std::make_unique<EventLog>(*voice);
    capture = std::make_unique<AudioCapture>(*voice);
}

} // namespace vdtest
