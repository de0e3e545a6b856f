// The queue between the synthesis thread and the voice, without an engine: order, the bound
// with its waiting pusher (a real thread), purge, close, the arrival notifier and a raised
// limit. No audio server needed.

#include "speech/platform/SynthQueue.h"

#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using vd::speech::platform::detail::AudioQueue;
using vd::speech::platform::detail::QueueItem;
using namespace std::chrono_literals;

namespace {

// Bound for waits that should end (a pusher woken); a failure takes this long.
constexpr auto kWakeBound = 5s;
// How long a pusher that should stay blocked is watched. Shorter than the scheduler could
// ever need to run a thread that is free, so a pusher that wrongly returns is seen.
constexpr auto kStaysBlocked = 100ms;

QueueItem audio(int stream, int bytes, char fill = 'a') {
    QueueItem item;
    item.kind = QueueItem::Kind::Audio;
    item.stream = stream;
    item.pcm = QByteArray(bytes, fill);
    return item;
}

QueueItem mark(QueueItem::Kind kind, int stream, int position = 0) {
    QueueItem item;
    item.kind = kind;
    item.stream = stream;
    item.position = position;
    return item;
}

// "kind stream detail" for an item, for comparing sequences.
std::string describe(const QueueItem& item) {
    std::string s;
    switch (item.kind) {
    case QueueItem::Kind::Audio:
        s = "audio";
        break;
    case QueueItem::Kind::Start:
        s = "start";
        break;
    case QueueItem::Kind::End:
        s = "end";
        break;
    case QueueItem::Kind::Word:
        s = "word";
        break;
    case QueueItem::Kind::Bookmark:
        s = "bookmark";
        break;
    case QueueItem::Kind::VoiceChange:
        s = "voice";
        break;
    case QueueItem::Kind::Error:
        s = "error";
        break;
    }
    s += ' ' + std::to_string(item.stream);
    if (item.kind == QueueItem::Kind::Audio)
        s += ' ' + item.pcm.toStdString();
    if (item.kind == QueueItem::Kind::Word)
        s += " @" + std::to_string(item.position);
    return s;
}

std::vector<std::string> drain(AudioQueue& queue) {
    std::vector<std::string> out;
    QueueItem item;
    while (queue.pop(item))
        out.push_back(describe(item));
    return out;
}

// A push made on its own thread, as the synthesis thread makes it. A pusher still waiting at
// the end (a failed test) has its queue closed before the join, so it cannot hang the program.
class Pusher {
public:
    Pusher(AudioQueue& queue, QueueItem item) : queue_(queue) {
        thread_ = std::thread([this, item = std::move(item)]() mutable {
            started_.set_value();
            result_.set_value(queue_.push(std::move(item)));
        });
        started_.get_future().wait();
        future_ = result_.get_future();
    }
    ~Pusher() {
        if (future_.valid() && future_.wait_for(0s) != std::future_status::ready)
            queue_.close();
        thread_.join();
    }

    // The push's result once it has returned within `bound`; nothing while it still waits.
    std::optional<bool> resultWithin(std::chrono::milliseconds bound) {
        if (future_.wait_for(bound) != std::future_status::ready)
            return std::nullopt;
        return future_.get();
    }

private:
    AudioQueue& queue_;
    std::promise<void> started_;
    std::promise<bool> result_;
    std::future<bool> future_;
    std::thread thread_;
};

TEST(AudioQueue, KeepsTheOrderOfAudioAndMarks) {
    AudioQueue queue(1 << 20);
    EXPECT_TRUE(queue.empty());
    ASSERT_TRUE(queue.push(mark(QueueItem::Kind::Start, 1)));
    ASSERT_TRUE(queue.push(mark(QueueItem::Kind::Word, 1, 0)));
    ASSERT_TRUE(queue.push(audio(1, 3, 'x')));
    ASSERT_TRUE(queue.push(mark(QueueItem::Kind::Word, 1, 4)));
    ASSERT_TRUE(queue.push(audio(1, 2, 'y')));
    ASSERT_TRUE(queue.push(mark(QueueItem::Kind::End, 1)));
    ASSERT_TRUE(queue.push(mark(QueueItem::Kind::Start, 2)));
    EXPECT_FALSE(queue.empty());

    EXPECT_EQ(drain(queue),
              (std::vector<std::string>{"start 1", "word 1 @0", "audio 1 xxx", "word 1 @4",
                                        "audio 1 yy", "end 1", "start 2"}));
    EXPECT_TRUE(queue.empty());
}

// The limit counts audio bytes. A push into a queue below the limit is taken whatever its
// size (an item larger than the whole limit must not wait forever); a push into a full queue
// waits until the voice pops.
TEST(AudioQueue, PushWaitsWhileFullAndResumesWhenPopped) {
    AudioQueue queue(10);
    ASSERT_TRUE(queue.push(audio(1, 4, 'a')));
    Pusher oversized(queue, audio(1, 20, 'b')); // 4 < 10: taken, now 24 bytes
    ASSERT_EQ(oversized.resultWithin(kWakeBound), std::optional(true))
        << "an item larger than the room left waited";

    Pusher pusher(queue, audio(1, 1, 'c'));
    EXPECT_EQ(pusher.resultWithin(kStaysBlocked), std::nullopt) << "pushed into a full queue";

    QueueItem item;
    ASSERT_TRUE(queue.pop(item)); // 20 bytes left: still full
    EXPECT_EQ(describe(item), "audio 1 aaaa");
    EXPECT_EQ(pusher.resultWithin(kStaysBlocked), std::nullopt) << "pushed into a full queue";

    ASSERT_TRUE(queue.pop(item)); // empty: room
    EXPECT_EQ(describe(item), "audio 1 " + std::string(20, 'b'));
    EXPECT_EQ(pusher.resultWithin(kWakeBound), std::optional(true));
    EXPECT_EQ(drain(queue), (std::vector<std::string>{"audio 1 c"}));
}

TEST(AudioQueue, PurgeDropsStreamsUpToItsNumberAndWakesTheirPusher) {
    AudioQueue queue(12);
    ASSERT_TRUE(queue.push(mark(QueueItem::Kind::Start, 1)));
    ASSERT_TRUE(queue.push(audio(1, 6, 'a')));
    ASSERT_TRUE(queue.push(mark(QueueItem::Kind::Start, 2)));
    ASSERT_TRUE(queue.push(audio(2, 6, 'b'))); // 12 bytes: full
    Pusher pusher(queue, audio(2, 1, 'c'));
    ASSERT_EQ(pusher.resultWithin(kStaysBlocked), std::nullopt) << "pushed into a full queue";

    queue.purge(2);
    // The waiting push belongs to a purged stream: it returns, refused.
    EXPECT_EQ(pusher.resultWithin(kWakeBound), std::optional(false));
    EXPECT_TRUE(queue.empty());
    EXPECT_TRUE(queue.cancelled(1));
    EXPECT_TRUE(queue.cancelled(2));
    EXPECT_FALSE(queue.cancelled(3));

    // Later pushes of purged streams are refused; higher streams pass, and the room the
    // purged audio took is free again.
    EXPECT_FALSE(queue.push(audio(1, 1)));
    EXPECT_FALSE(queue.push(mark(QueueItem::Kind::End, 2)));
    Pusher higher(queue, audio(3, 11, 'd'));
    EXPECT_EQ(higher.resultWithin(kWakeBound), std::optional(true))
        << "the purged audio still takes room";
    EXPECT_EQ(drain(queue), (std::vector<std::string>{"audio 3 " + std::string(11, 'd')}));

    // A purge of an older stream does not take back a newer purge.
    queue.purge(1);
    EXPECT_TRUE(queue.cancelled(2));
}

TEST(AudioQueue, PurgeKeepsHigherStreamsInOrder) {
    AudioQueue queue(1 << 20);
    ASSERT_TRUE(queue.push(mark(QueueItem::Kind::Start, 1)));
    ASSERT_TRUE(queue.push(mark(QueueItem::Kind::Start, 2)));
    ASSERT_TRUE(queue.push(audio(1, 2, 'a')));
    ASSERT_TRUE(queue.push(audio(2, 2, 'b')));
    ASSERT_TRUE(queue.push(mark(QueueItem::Kind::End, 2)));
    queue.purge(1);
    EXPECT_EQ(drain(queue), (std::vector<std::string>{"start 2", "audio 2 bb", "end 2"}));
}

TEST(AudioQueue, CloseRefusesEverythingAndNeverNotifiesAgain) {
    AudioQueue queue(4);
    std::atomic<int> notified{0};
    queue.setNotifier([&] { ++notified; });
    ASSERT_TRUE(queue.push(audio(5, 4))); // full
    ASSERT_EQ(notified.load(), 1);
    Pusher pusher(queue, audio(5, 1));
    ASSERT_EQ(pusher.resultWithin(kStaysBlocked), std::nullopt) << "pushed into a full queue";

    queue.close();
    EXPECT_EQ(pusher.resultWithin(kWakeBound), std::optional(false));
    EXPECT_TRUE(queue.empty());
    QueueItem item;
    EXPECT_FALSE(queue.pop(item));
    for (int stream : {1, 5, 6, 1000}) {
        EXPECT_TRUE(queue.cancelled(stream)) << stream;
        EXPECT_FALSE(queue.push(mark(QueueItem::Kind::Start, stream))) << stream;
    }
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(notified.load(), 1);
}

// The voice is told when items arrive in a queue it has found empty (its pop came back with
// nothing), not for every item: it drains the queue on each notice.
TEST(AudioQueue, NotifiesOncePerArrivalInAnEmptyQueue) {
    AudioQueue queue(1 << 20);
    std::atomic<int> notified{0};
    queue.setNotifier([&] { ++notified; });

    ASSERT_TRUE(queue.push(mark(QueueItem::Kind::Start, 1)));
    EXPECT_EQ(notified.load(), 1);
    ASSERT_TRUE(queue.push(audio(1, 8)));
    ASSERT_TRUE(queue.push(mark(QueueItem::Kind::End, 1)));
    EXPECT_EQ(notified.load(), 1) << "notified again while the queue was not empty";

    EXPECT_EQ(drain(queue).size(), 3u);
    ASSERT_TRUE(queue.push(mark(QueueItem::Kind::Start, 2)));
    EXPECT_EQ(notified.load(), 2) << "not notified of items arriving in the emptied queue";
    ASSERT_TRUE(queue.push(audio(2, 8)));
    EXPECT_EQ(notified.load(), 2);

    // After a purge the voice has nothing left to drain: the next arrival is notified.
    queue.purge(2);
    ASSERT_TRUE(queue.push(mark(QueueItem::Kind::Start, 3)));
    EXPECT_EQ(notified.load(), 3);

    // Arrivals from the synthesis thread are notified the same way.
    EXPECT_EQ(drain(queue).size(), 1u);
    std::thread([&] { EXPECT_TRUE(queue.push(audio(3, 4))); }).join();
    EXPECT_EQ(notified.load(), 4);
}

TEST(AudioQueue, RaisingTheLimitWakesAWaitingPusher) {
    AudioQueue queue(4);
    ASSERT_TRUE(queue.push(audio(1, 4, 'a'))); // full
    Pusher pusher(queue, audio(1, 2, 'b'));
    ASSERT_EQ(pusher.resultWithin(kStaysBlocked), std::nullopt) << "pushed into a full queue";

    queue.setLimit(5); // 4 < 5: room again, nothing popped
    EXPECT_EQ(pusher.resultWithin(kWakeBound), std::optional(true));
    EXPECT_EQ(drain(queue), (std::vector<std::string>{"audio 1 aaaa", "audio 1 bb"}));
}

} // namespace
