#pragma once

#include "AudioServer.h"
#include "speech/platform/SpVoice.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <vector>

namespace vdtest {

// One Word event as raised by the voice.
struct WordEvent {
    int stream;
    qint64 streamPosition;
    int position;
    int length;
};

// Records every event of a voice, in order.
class EventLog {
public:
    explicit EventLog(vd::speech::platform::ISpeechVoice& voice);
    std::vector<WordEvent> words;
    std::vector<int> starts;
    std::vector<int> ends;
    std::vector<QString> bookmarks;
    std::vector<vd::speech::platform::ObjectTokenPtr> voiceChanges;
    struct Error {
        int stream;
        long number;
        QString description;
    };
    std::vector<Error> errors;
    std::vector<QString> order; // "start", "word", "bookmark", "voice", "error", "end"
    int total() const { return static_cast<int>(order.size()); }
    bool ended(int stream) const;
    bool started(int stream) const;
    // The words as text, cut from `text` with their positions and lengths; with a stream
    // number, only that stream's words.
    QStringList wordTexts(const QString& text, int stream = 0) const;
};

// Records the speech audio the sink accepts, per stream.
class AudioCapture {
public:
    explicit AudioCapture(vd::speech::platform::SpVoice& voice);
    std::map<int, QByteArray> audio;
    // Root mean square of 16-bit signed mono audio (0..32767).
    static double rms16(const QByteArray& pcm);
};

// Waits for the end of `stream` (bounded); true when it ended.
bool waitForEnd(const EventLog& log, int stream, int timeoutMs = 30000);
// Waits until the log holds more than `count` words.
bool waitForWords(const EventLog& log, int count, int timeoutMs = 15000);

// True when an audio server answers and has at least one output.
bool haveAudio();

// A long English text (many sentences).
QString longText(int sentences);

// Our playing stream as the audio server sees it: its sample specification and the name of
// the sink it plays on. Empty when not found.
ServerStream serverStream();

// A voice for a test; fails the test when there is no audio server.
class VoiceTest : public ::testing::Test {
protected:
    void SetUp() override;
    std::unique_ptr<vd::speech::platform::SpVoice> voice;
    std::unique_ptr<EventLog> log;
    std::unique_ptr<AudioCapture> capture;
};

} // namespace vdtest
