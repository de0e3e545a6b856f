#pragma once

#include "speech/platform/SpVoice.h"

#include <QSignalSpy>
#include <QString>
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
    explicit EventLog(speech::ISpeechVoice& voice);
    std::vector<WordEvent> words;
    std::vector<int> starts;
    std::vector<int> ends;
    std::vector<QString> bookmarks;
    std::vector<speech::ObjectTokenPtr> voiceChanges;
    std::vector<QString> order; // "start", "word", "bookmark", "voice", "end"
    bool ended(int stream) const;
    // The words as text, cut from `text` with their positions and lengths.
    QStringList wordTexts(const QString& text) const;
};

// Waits for the end of `stream` (bounded); true when it ended.
bool waitForEnd(const EventLog& log, int stream, int timeoutMs = 30000);

// True when an audio server answers (Qt lists at least one output).
bool haveAudio();

} // namespace vdtest
