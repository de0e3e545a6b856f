#include "PlatformTestSupport.h"

#include "common/WaitFor.h"

#include <QCoreApplication>
#include <QMediaDevices>
#include <QProcess>
#include <cmath>

namespace vdtest {

EventLog::EventLog(speech::ISpeechVoice& voice) {
    QObject::connect(&voice, &speech::ISpeechVoice::StartStream, [this](int s, qint64) {
        starts.push_back(s);
        order.push_back(QStringLiteral("start"));
    });
    QObject::connect(&voice, &speech::ISpeechVoice::EndStream, [this](int s, qint64) {
        ends.push_back(s);
        order.push_back(QStringLiteral("end"));
    });
    QObject::connect(&voice, &speech::ISpeechVoice::Word,
                     [this](int s, qint64 sp, int pos, int len) {
                         words.push_back({s, sp, pos, len});
                         order.push_back(QStringLiteral("word"));
                     });
    QObject::connect(&voice, &speech::ISpeechVoice::Bookmark,
                     [this](int, qint64, const QString& mark, int) {
                         bookmarks.push_back(mark);
                         order.push_back(QStringLiteral("bookmark"));
                     });
    QObject::connect(&voice, &speech::ISpeechVoice::VoiceChange,
                     [this](int, qint64, const speech::ObjectTokenPtr& token) {
                         voiceChanges.push_back(token);
                         order.push_back(QStringLiteral("voice"));
                     });
}

bool EventLog::ended(int stream) const {
    return std::find(ends.begin(), ends.end(), stream) != ends.end();
}

bool EventLog::started(int stream) const {
    return std::find(starts.begin(), starts.end(), stream) != starts.end();
}

QStringList EventLog::wordTexts(const QString& text, int stream) const {
    QStringList out;
    for (const auto& w : words)
        if (stream == 0 || w.stream == stream)
            out << text.mid(w.position, w.length);
    return out;
}

AudioCapture::AudioCapture(speech::SpVoice& voice) {
    voice.setAudioTap([this](int stream, const QByteArray& pcm) { audio[stream] += pcm; });
}

double AudioCapture::rms16(const QByteArray& pcm) {
    const auto* s = reinterpret_cast<const int16_t*>(pcm.constData());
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
    return vd::waitUntil([&] { return static_cast<int>(log.words.size()) > count; }, timeoutMs);
}

bool haveAudio() {
    return !QMediaDevices::audioOutputs().isEmpty();
}

QString longText(int sentences) {
    QString text;
    for (int i = 0; i < sentences; ++i)
        text += QStringLiteral("This is sentence number %1 of a rather long text. ").arg(i + 1);
    return text;
}

namespace {
QString run(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("pactl"), args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

ServerStream serverStream() {
    // Qt names its audio server connection after the process id.
    const QString app = QStringLiteral("QtPulseAudio:%1").arg(QCoreApplication::applicationPid());
    const QString list = run({QStringLiteral("list"), QStringLiteral("sink-inputs")});
    const QString sinks =
        run({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")});
    for (const QString& block : list.split(QStringLiteral("Sink Input #"), Qt::SkipEmptyParts)) {
        if (!block.contains(QStringLiteral("application.name = \"%1\"").arg(app)))
            continue;
        ServerStream out;
        QString sinkIndex;
        for (const QString& rawLine : block.split(QLatin1Char('\n'))) {
            const QString line = rawLine.trimmed();
            if (line.startsWith(QStringLiteral("Sample Specification:")))
                out.sampleSpec = line.mid(21).trimmed();
            else if (line.startsWith(QStringLiteral("Sink:")))
                sinkIndex = line.mid(5).trimmed();
        }
        for (const QString& s : sinks.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList f = s.split(QLatin1Char('\t'));
            if (f.size() > 1 && f[0] == sinkIndex)
                out.sinkName = f[1];
        }
        return out;
    }
    return {};
}

void VoiceTest::SetUp() {
    if (!haveAudio())
        GTEST_FAIL() << "no audio server: run the tests under scripts/with-audio";
    voice = std::make_unique<speech::SpVoice>();
    log = std::make_unique<EventLog>(*voice);
    capture = std::make_unique<AudioCapture>(*voice);
}

} // namespace vdtest
