#pragma once

// The speech platform's voice: the platform's programming interface over the installed
// engines (tokens, settings, validation). It hands each text to the synthesis thread and its
// audio to its playout (AudioPlayout), which plays it on the sound server and raises the
// events on the thread that owns the voice, timed against the audio actually played.
//
// Behaviour worth knowing:
// - Speak("", SVSFPurgeBeforeSpeak) only stops: no stream, no events, returns 0. Any other
//   text, even one with nothing to say (blanks, markup only), is a stream with StartStream
//   and EndStream.
// - Purged streams end without EndStream; their pending events are dropped.
// - Rate, volume and voice are taken when Speak is called: changes apply to later speech.
// - Without any audio output, Speak throws SpeechError(errors::kAudioDevice).
// - A stream that cannot go on (the engine fails, the output or the sound server goes away
//   or stops playing) gets StreamError and then EndStream. The sound server is asked anew at
//   every Speak, so speech works again as soon as the server or the output is back.
// - Speak without SVSFlagsAsync waits for its stream to end, running the voice's events but
//   no user input meanwhile.
// - Outputs are chosen per stream: a new output or format takes over when the streams
//   queued before it have played.
// - AllowAudioOutputFormatChangesOnNextSet (true at first): SetAudioOutputStream then keeps
//   the engine's own format (22 kHz 16-bit mono) and writes it back into the stream's format;
//   with false, the given format is used.

#include "speech/platform/SpeechApi.h"

#include <functional>
#include <memory>
#include <vector>

class QEventLoop;

namespace vd::speech::platform {

namespace detail {
class AudioPlayout;
class AudioQueue;
class VoiceCatalog;
struct AudioDevice;
struct MarkupState;
} // namespace detail

// Which engines a voice may use.
struct VoiceOptions {
    bool espeak = true;
    bool flite = true; // CMU voices, listed after the eSpeak NG ones (when built with Flite)
    // The voices of the user's speech-dispatcher, listed last once the daemon has answered
    // (a voice made before that gains them when it next lists or looks up its voices).
    bool speechDispatcher = true;
};

// The voice tokens of the chosen engines, in their stable order.
std::vector<ObjectTokenPtr> installedVoices(const VoiceOptions& options = {});
// Waits, at most `ms` milliseconds, until the voices of every engine have been listed
// (speech-dispatcher's are listed beside the program's start); whether they have.
bool waitForAllVoices(int ms);

class SpVoice : public ISpeechVoice {
    Q_OBJECT
public:
    // Throws SpeechError(errors::kNoVoice) when the chosen engines offer no voice.
    explicit SpVoice(const VoiceOptions& options = {}, QObject* parent = nullptr);
    ~SpVoice() override;

    int Speak(const QString& text, int flags) override;
    void Pause() override;
    void Resume() override;

    bool LanguageVoices() const override { return languageVoices_; }
    void SetLanguageVoices(bool on) override { languageVoices_ = on; }
    QString TextLanguage() const override { return textLanguage_; }
    void SetTextLanguage(const QString& tag) override { textLanguage_ = tag; }
    int Rate() const override { return rate_; }
    void SetRate(int rate) override;
    int Volume() const override { return volume_; }
    void SetVolume(int volume) override;

    ObjectTokenPtr Voice() const override;
    void SetVoice(const ObjectTokenPtr& token) override;

    ObjectTokenPtr AudioOutput() const override { return output_; }
    void SetAudioOutput(const ObjectTokenPtr& token) override;

    SpAudioStreamPtr AudioOutputStream() const override { return stream_; }
    void SetAudioOutputStream(const SpAudioStreamPtr& stream) override;
    bool AllowAudioOutputFormatChangesOnNextSet() const override { return allowFormatChange_; }
    void SetAllowAudioOutputFormatChangesOnNextSet(bool allow) override {
        allowFormatChange_ = allow;
    }

    ObjectTokens GetVoices(const QString& requiredAttributes = {},
                           const QString& optionalAttributes = {}) const override;
    ObjectTokens GetAudioOutputs(const QString& requiredAttributes = {},
                                 const QString& optionalAttributes = {}) const override;

    bool IsBusy() const override;

    // Diagnostics for tests and benchmarks: the format the sink plays (type 4..39), whether
    // the voice is paused, the sink's played position in microseconds (0 without a sink) and
    // the number of bytes the sink has accepted since it was opened.
    int appliedFormatType() const { return appliedType_; }
    bool isPaused() const;
    qint64 playedUSecs() const;
    qint64 bytesAccepted() const;
    // The sink's clock (microseconds) at a stream position given by an event.
    qint64 sinkUSecsAt(int streamNumber, qint64 streamPosition) const;
    // Receives a copy of every byte of speech audio the sink accepts (not the silence
    // written while waiting), with its stream number; for checking what is played.
    using AudioTap = std::function<void(int streamNumber, const QByteArray& pcm)>;
    void setAudioTap(AudioTap tap);

signals:
    // Emitted when the sink accepts the first bytes of a stream's audio (benchmarks).
    void FirstAudioAccepted(int streamNumber);

private:
    detail::AudioDevice resolveDevice(const ObjectTokenPtr& output) const;
    // Takes in the voices listed since the catalog was made (appended: indexes stay).
    void catchUpVoices() const;
    void purge();
    void endSyncWaits();

    VoiceOptions options_;
    mutable std::shared_ptr<const detail::VoiceCatalog> catalog_;
    mutable size_t seenVoices_ = 0; // the synthesis thread's voice count the catalog reflects
    std::shared_ptr<detail::AudioQueue> queue_;
    std::shared_ptr<detail::MarkupState> persisted_;
    detail::AudioPlayout* playout_ = nullptr;
    int voice_ = 0;
    int rate_ = 0;
    bool languageVoices_ = true;
    QString textLanguage_;
    int volume_ = 100;
    ObjectTokenPtr output_;
    SpAudioStreamPtr stream_;
    int appliedType_ = SAFT22kHz16BitMono;
    bool allowFormatChange_ = true;
    int lastStream_ = 0;

    struct SyncWait {
        int stream;
        QEventLoop* loop;
    };
    std::vector<SyncWait> syncWaits_; // Speak calls without SVSFlagsAsync waiting for the end
};

} // namespace vd::speech::platform
