#pragma once

// The synthesis thread. It owns every engine call (eSpeak NG keeps one global state, so
// there is one such thread per process, shared by all voices). A voice hands it jobs; the
// thread parses the markup, synthesises piece by piece, converts the audio to the voice's
// output format and pushes audio and event marks, in playing order, into the voice's
// bounded queue. A full queue makes the thread wait (backpressure); a purge cancels at once.

#include "speech/platform/AudioConverter.h"
#include "speech/platform/SpeechParser.h"
#include "speech/platform/SynthEngine.h"
#include "speech/platform/SynthQueue.h"
#include "speech/platform/VoiceCatalog.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace vd::speech::platform::detail {

struct SynthJob {
    int stream = 0;
    std::shared_ptr<AudioQueue> out;
    std::shared_ptr<const VoiceCatalog> catalog;
    QString text;
    bool markup = false;
    bool persistMarkup = false;
    bool speakPunctuation = false;
    int voice = 0; // token index
    // Runs of text in a script the voice cannot speak go to a voice of their language.
    bool languageVoices = true;
    QString declaredLanguage; // the language the text declares, if any
    int rate = 0;             // -10..10
    int volume = 100;         // 0..100
    OutputFormat format;
    // The audio is kept (written to a file), not only played: a voice whose engine plays its
    // audio itself cannot speak it.
    bool keepsAudio = false;
    // The markup state that PersistXML carries between the streams of one voice; shared
    // between the voice's jobs, touched only on the synthesis thread.
    std::shared_ptr<MarkupState> persisted;
};

// A job for Speak's text and flags (the text read from its file, markup or not, punctuation),
// without its voice, settings, stream and queue. Throws SpeechError for bad flags or a file
// that cannot be read.
SynthJob synthJobFor(const QString& text, int flags);

class SynthWorker {
public:
    // The process's synthesis thread, started on first use.
    static SynthWorker& instance();
    ~SynthWorker();

    // Every voice of the installed engines, in their stable order: the voices of the engines
    // built in, listed at start-up, then speech-dispatcher's, once they have been listed
    // beside the thread (the order of the ones before never changes).
    std::vector<EngineVoice> voices() const;
    size_t voiceCount() const;
    // Waits, at most `ms` milliseconds, until speech-dispatcher's voices have been listed (or
    // found missing); whether they have.
    bool waitForDispatcherVoices(int ms) const;

    void submit(SynthJob job);

    // Words per minute for a rate of -10..10: 175 at 0, about three times faster at +10.
    static int wordsPerMinute(int rate);

private:
    SynthWorker();
    void run();
    void runJob(SynthJob& job);
    SynthEngine* engineFor(const QString& name) const;

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<SynthJob> jobs_;
    bool stopping_ = false;
    std::shared_ptr<AudioQueue> running_; // the queue of the job being synthesised

    std::vector<std::unique_ptr<SynthEngine>> engines_;
    mutable std::mutex voicesMutex_;
    mutable std::condition_variable voicesListed_;
    std::vector<EngineVoice> voices_;
    bool dispatcherListed_ = false;
    std::thread lister_; // lists speech-dispatcher's voices: the daemon may take a while
};

} // namespace vd::speech::platform::detail
