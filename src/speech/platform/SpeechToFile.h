#pragma once

// Speech written to an audio file instead of the sound server, with optional subtitles. The
// text is synthesised on the synthesis thread as fast as the engine goes (no pacing to real
// time) and written by a thread of its own, so the caller's thread never waits on either; the
// result is reported by signals on the thread that owns the object. The audio and subtitle
// files appear only once complete: a cancel or a failure leaves no file behind (and leaves
// an existing file of the same name as it was).

#include "speech/platform/AudioFile.h"
#include "speech/platform/Subtitles.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace vd::speech::platform {

class ISpeechVoice;

struct SpeechFileTarget {
    QString audioPath;
    std::optional<AudioFileFormat> format; // none: from the audio file's extension
    struct Subtitles {
        QString path;
        std::optional<SubtitleFormat> format; // none: from the file's extension
    };
    std::vector<Subtitles> subtitles;
};

class SpeechToFile : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Written, Cancelled, Failed };

    explicit SpeechToFile(QObject* parent = nullptr);
    ~SpeechToFile() override; // cancels a write under way and waits for its thread

    // Speaks `text` into the target with the voice's voice, rate and volume, as the voice's
    // Speak would with `flags` (markup, punctuation, a file name to read). Throws SpeechError
    // when the flags, the text's file, the target's file types or its folders are refused;
    // nothing is started then. One write at a time: a write under way is cancelled first.
    void start(const ISpeechVoice& voice, const QString& text, int flags,
               const SpeechFileTarget& target);
    // Stops the write; finished(Cancelled) follows.
    void cancel();
    bool isRunning() const { return running_; }

    // After finished(): the words with their times in the audio, the audio's length, and what
    // went wrong (Failed).
    const std::vector<TimedWord>& words() const { return words_; }
    qint64 durationUSecs() const { return durationUSecs_; }
    QString errorString() const { return error_; }

signals:
    // How much of the text has been spoken into the file (UTF-16 code units of `total`).
    void progress(qint64 done, qint64 total);
    void finished(vd::speech::platform::SpeechToFile::Outcome outcome);

private:
    struct Job;
    void finish(Outcome outcome);

    std::shared_ptr<Job> job_;
    bool running_ = false;
    quint64 generation_ = 0; // of the write under way; reports of older ones are dropped
    std::vector<TimedWord> words_;
    qint64 durationUSecs_ = 0;
    QString error_;
};

} // namespace vd::speech::platform
