#pragma once

// The voice's audio playout. It takes the audio and event marks of the voice's streams from
// the queue that the synthesis thread fills, plays the audio on the sound server, and raises
// each event once the audio before it has played (the sink's own playing position is the
// clock). One sink at a time: a stream spoken with another output or format takes over when
// the streams before it have played. A sink that fails, or a sound server that stops or stops
// playing, ends the streams with an error instead of leaving them waiting.
//
// Lives on the user-interface thread; every entry point asserts it.

#include "speech/platform/PulseAudio.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <deque>
#include <functional>
#include <map>
#include <memory>

class QTimer;

namespace vd::speech::platform::detail {

class AudioQueue;
struct QueueItem;

class AudioPlayout : public QObject {
    Q_OBJECT
public:
    explicit AudioPlayout(std::shared_ptr<AudioQueue> queue, QObject* parent = nullptr);
    ~AudioPlayout() override;

    // A stream handed to the synthesis thread, to be played on `device` in format `type`
    // (4..39). Opens the sink now when none is open, so that it is ready for the first audio.
    void addStream(int stream, const AudioDevice& device, int type);
    // Drops every stream up to `upTo`: its audio, its events and the sink, at once.
    void purge(int upTo);
    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    // True while the stream is queued or playing (not ended, purged or failed).
    bool hasStream(int stream) const { return streams_.count(stream) > 0; }
    bool isBusy() const { return !streams_.empty(); }

    // The sink's playing position in microseconds (0 without a sink); the bytes the sink has
    // taken since it was opened; the sink's clock at a position of a stream.
    qint64 playedUSecs() const;
    qint64 bytesAccepted() const { return written_; }
    qint64 sinkUSecsAt(int stream, qint64 streamPosition) const;
    // The format type the open sink plays (0 without a sink).
    int sinkType() const { return sink_ ? sinkType_ : 0; }

    using AudioTap = std::function<void(int stream, const QByteArray& pcm)>;
    void setAudioTap(AudioTap tap) { tap_ = std::move(tap); }

signals:
    void startStream(int stream, qint64 position);
    void word(int stream, qint64 position, int characterPosition, int length);
    void bookmark(int stream, qint64 position, QString mark, int id);
    void voiceChange(int stream, qint64 position, int voiceIndex);
    void streamError(int stream, long number, QString description);
    void endStream(int stream, qint64 position);
    // The stream is over, however it ended (its end, a purge, a failure).
    void streamFinished(int stream);
    // The sink took the first bytes of a stream's audio.
    void firstAudioAccepted(int stream);

private:
    // Everything the playout keeps about one stream.
    struct StreamRecord {
        AudioDevice device;
        int type = 0;
        qint64 startByte = -1;  // sink byte position of its start, once it started
        qint64 startUSecs = -1; // sink clock at its start
        bool firstAudio = false;
    };
    struct Pending {
        qint64 at; // byte position in the sink
        std::shared_ptr<QueueItem> item;
    };

    void pump();
    bool emitDue();
    void scheduleNextEvent();
    void openSink(const AudioDevice& device, int type);
    void closeSink();
    qint64 processedBytes() const;
    bool stalled();
    // Ends the stream `stream` (every stream when -1) with an error: StreamError for the first,
    // then EndStream for each, until a handler speaks anew or purges.
    void failStreams(const QString& description, int stream = -1);
    void assertThread() const;

    std::shared_ptr<AudioQueue> queue_;
    std::map<int, StreamRecord> streams_;
    std::unique_ptr<AudioStream> sink_;
    int sinkType_ = 0;
    qint64 written_ = 0; // bytes the sink took, silence included
    qint64 realEnd_ = 0; // end of the last real (not padding) audio
    std::shared_ptr<QueueItem> current_;
    qsizetype currentOffset_ = 0;
    std::deque<Pending> pending_;
    bool paused_ = false;
    quint64 generation_ = 0; // bumped by every purge and failure
    QTimer* timer_ = nullptr;
    QTimer* eventTimer_ = nullptr; // the next event, when it is due before the next poll
    AudioTap tap_;
    qint64 lastPlayed_ = -1;
    QElapsedTimer sinceProgress_;
};

} // namespace vd::speech::platform::detail
