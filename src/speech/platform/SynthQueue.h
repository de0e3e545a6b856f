#pragma once

// The boundary between the synthesis thread and the user-interface thread: the bounded queue
// that carries one voice's audio and event marks, in playing order. The synthesis thread
// pushes (and waits while the queue is full); the voice's playout pops on the user-interface
// thread. A purge or a close cancels the synthesis at once. Nothing else crosses the threads.

#include "speech/platform/AudioConverter.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace vd::speech::platform::detail {

struct QueueItem {
    enum class Kind { Audio, Start, End, Word, Bookmark, VoiceChange, Error };
    Kind kind = Kind::Audio;
    int stream = 0;
    QByteArray pcm;      // Audio
    int position = 0;    // Word: UTF-16 offset in the spoken text
    int length = 0;      // Word
    QString mark;        // Bookmark; Error: what went wrong
    int voice = -1;      // VoiceChange: token index
    OutputFormat format; // Start: the stream's format
};

// The queue between the synthesis thread and one voice.
class AudioQueue {
public:
    explicit AudioQueue(qint64 limitBytes) : limit_(limitBytes) {}

    // Synthesis side. Waits while the queue is full; returns false when the stream has been
    // purged or the queue closed (the item is then dropped).
    bool push(QueueItem item);
    bool cancelled(int stream) const { return closed_.load() || stream <= purgedUpTo_.load(); }
    // Waits until the voice has taken everything queued; false when the stream is cancelled.
    bool waitDrained(int stream);
    // Whether the voice is paused (set by the voice, read by an engine that plays itself).
    bool paused() const { return paused_.load(); }
    void setPaused(bool paused) { paused_.store(paused); }

    // Voice side.
    bool pop(QueueItem& item);
    bool empty() const;
    // Drops everything of streams up to `stream` and makes the thread cancel them.
    void purge(int stream);
    // The voice is going away: cancel everything, never notify again.
    void close();
    // `notify` is called (from the synthesis thread) for the first item that arrives after the
    // voice's side last found the queue empty (a pop that got nothing) or purged it.
    void setNotifier(std::function<void()> notify);
    // With a threshold, that first notification waits until the queue holds that many bytes
    // of audio, or the end or an error of a stream (a consumer that takes audio in large
    // blocks wakes less often).
    void setNotifyThreshold(qint64 bytes);
    void setLimit(qint64 limitBytes);

private:
    mutable std::mutex mutex_;
    std::condition_variable space_;
    std::deque<QueueItem> items_;
    qint64 bytes_ = 0;
    qint64 limit_;
    bool notified_ = false;
    qint64 notifyThreshold_ = 0;
    std::function<void()> notify_;
    std::atomic<int> purgedUpTo_{0};
    std::atomic<bool> closed_{false};
    std::atomic<bool> paused_{false};
};

} // namespace vd::speech::platform::detail
