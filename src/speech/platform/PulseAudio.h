#pragma once

// The sound server as the voice sees it: its outputs (sinks) and playback streams, through
// libpulse on a threaded main loop of its own. PulseAudio and PipeWire (through its PulseAudio
// service) both answer.
//
// Why not Qt Multimedia: its PulseAudio backend (Qt 6.4) connects once per process and never
// again, so after the server restarts, or when the program started before it, every output
// stays unusable until the program restarts; and it opens sinks with blocking waits on the
// user-interface thread. Here the connection is made on demand and made anew once the server
// went away, every wait for the server is bounded, and a stream opens without blocking: its
// failures (the server or the sink going away) are reported through its state.

#include "speech/platform/AudioConverter.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <atomic>
#include <vector>

struct pa_stream;

namespace vd::speech::platform::detail {

struct AudioDevice {
    QByteArray id;       // the sink's name
    QString description; // the sink's human-readable description
};

// The sound server's outputs, in one order for the whole run (the default output at the first
// listing first, then the others in the server's order, newcomers last), and the name of its
// default output now. Empty when no server answers within a short bound.
std::vector<AudioDevice> audioDevices(QByteArray* defaultId = nullptr);

// One playback stream to one sink. Created on the thread that uses it; opening goes on in the
// background and stateChanged() tells when it is ready or has failed. Every call is cheap and
// never waits for the server.
class AudioStream : public QObject {
    Q_OBJECT
public:
    enum class State { Opening, Ready, Failed };

    // `bufferMs`: how much audio the server holds ahead of what plays.
    AudioStream(const AudioDevice& device, const OutputFormat& format, int bufferMs);
    ~AudioStream() override; // drops what is buffered at once

    State state() const { return state_.load(); }
    // Failed: why, in words a user understands.
    QString errorText() const;
    const AudioDevice& device() const { return device_; }
    const OutputFormat& format() const { return format_; }

    // Bytes the stream takes now (0 unless ready).
    qint64 bytesFree() const;
    // Writes whole frames; returns the bytes taken.
    qint64 write(const char* data, qint64 size);
    // The playing position: microseconds of this stream's audio that have been played.
    qint64 processedUSecs() const;
    // Halts and continues the playing position at once.
    void suspend();
    void resume();

signals:
    // The state changed (delivered on the stream's thread).
    void stateChanged();

private:
    static void onState(pa_stream* stream, void* self);
    void setCorked(bool corked);
    // Called with the main loop locked.
    void setFailed(const QString& text);

    AudioDevice device_;
    OutputFormat format_;
    std::atomic<State> state_{State::Opening};
    pa_stream* stream_ = nullptr; // touched with the main loop locked
    QString error_;               // likewise
    bool corked_ = false;         // likewise: suspended, also while still opening
    mutable qint64 lastUSecs_ = 0;
};

} // namespace vd::speech::platform::detail
