/*
 * Implements the bounded queue declared in SynthQueue.h. Every member takes the one mutex. The
 * condition `space_` wakes two kinds of waiter: a pusher waiting for room, and `waitDrained`. It
 * is signalled whenever items leave the queue, a limit changes, or streams are cancelled.
 */
#include "speech/platform/SynthQueue.h"

namespace vd::speech::platform::detail {

bool AudioQueue::push(QueueItem item) {
    std::function<void()> notify;
    {
        std::unique_lock lock(mutex_);
        // Room is checked before the item is added, so one item can take the queue past its limit.
        // With a limit of 64 KiB and 60 KiB queued, a 10 KiB item still goes in, giving 70 KiB.
        space_.wait(lock, [&] { return bytes_ < limit_ || cancelled(item.stream); });
        if (cancelled(item.stream))
            return false;
        bytes_ += item.pcm.size();
        const bool ends = item.kind == QueueItem::Kind::End || item.kind == QueueItem::Kind::Error;
        items_.push_back(std::move(item));
        // `notified_` stays set until a pop finds the queue empty or a purge runs. So the voice is
        // notified once each time it has drained the queue, not once per item.
        if (!notified_ && notify_ && (bytes_ >= notifyThreshold_ || ends)) {
            notified_ = true;
            notify = notify_;
        }
        // Notify while holding the lock: close() clears the notifier under it, so the voice
        // cannot be gone while it runs (it only posts a queued call).
        if (notify)
            notify();
    }
    return true;
}

bool AudioQueue::pop(QueueItem& item) {
    std::lock_guard lock(mutex_);
    if (items_.empty()) {
        // An empty pop re-arms the notifier for the next item that arrives.
        notified_ = false;
        return false;
    }
    item = std::move(items_.front());
    items_.pop_front();
    bytes_ -= item.pcm.size();
    // Wakes a pusher waiting for room and any `waitDrained` caller.
    space_.notify_all();
    return true;
}

bool AudioQueue::waitDrained(int stream) {
    std::unique_lock lock(mutex_);
    space_.wait(lock, [&] { return items_.empty() || cancelled(stream); });
    return !cancelled(stream);
}

bool AudioQueue::empty() const {
    std::lock_guard lock(mutex_);
    return items_.empty();
}

void AudioQueue::purge(int stream) {
    std::lock_guard lock(mutex_);
    // `purgedUpTo_` only grows, so purging an older stream never revives a later purged one.
    if (stream > purgedUpTo_.load())
        purgedUpTo_.store(stream);
    std::erase_if(items_, [&](const QueueItem& i) { return i.stream <= stream; });
    // The byte count is rebuilt from the items that survive the purge.
    bytes_ = 0;
    for (const auto& i : items_)
        bytes_ += i.pcm.size();
    notified_ = false;
    space_.notify_all();
}

void AudioQueue::close() {
    std::lock_guard lock(mutex_);
    // With `closed_` set, `cancelled()` is true for every stream, so pushes and `waitDrained`
    // return false from then on.
    closed_.store(true);
    items_.clear();
    bytes_ = 0;
    notify_ = nullptr;
    space_.notify_all();
}

void AudioQueue::setNotifier(std::function<void()> notify) {
    std::lock_guard lock(mutex_);
    notify_ = std::move(notify);
}

void AudioQueue::setNotifyThreshold(qint64 bytes) {
    std::lock_guard lock(mutex_);
    notifyThreshold_ = bytes;
}

void AudioQueue::setLimit(qint64 limitBytes) {
    std::lock_guard lock(mutex_);
    limit_ = limitBytes;
    space_.notify_all();
}

} // namespace vd::speech::platform::detail
