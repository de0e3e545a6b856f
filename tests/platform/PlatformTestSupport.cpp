#include "PlatformTestSupport.h"

#include "common/WaitFor.h"

#include <QMediaDevices>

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

QStringList EventLog::wordTexts(const QString& text) const {
    QStringList out;
    for (const auto& w : words)
        out << text.mid(w.position, w.length);
    return out;
}

bool waitForEnd(const EventLog& log, int stream, int timeoutMs) {
    return vd::waitUntil([&] { return log.ended(stream); }, timeoutMs);
}

bool haveAudio() {
    return !QMediaDevices::audioOutputs().isEmpty();
}

} // namespace vdtest
