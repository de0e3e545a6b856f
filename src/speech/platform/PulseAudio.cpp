/*
 * Plays speech through a PulseAudio server and lists its outputs. A process-wide Server owns one
 * threaded main loop and a context that is rebuilt once it has failed. Every call into the library
 * runs under the loop's lock, taken with Server::Lock. Callbacks on the loop thread call notify(),
 * which bumps an event counter that waitLocked() sleeps on with the loop lock released, so waits
 * stay bounded. audioDevices() is the only path that connects: it sends two queries and waits for
 * both answers. AudioStream only opens on a context that is already ready; its state arrives
 * through onState and is passed to its own thread as a queued stateChanged.
 */
#include "speech/platform/PulseAudio.h"

#include "speech/platform/SpeechLog.h"

#include <QMetaObject>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <pulse/pulseaudio.h>

namespace vd::speech::platform::detail {

namespace {

constexpr int kConnectTimeoutMs = 1500; // a local server answers in a few milliseconds
// Bounds the wait for both answers of the output listing, apart from the time taken to connect.
constexpr int kQueryTimeoutMs = 1500;

// The connection to the sound server: one threaded main loop for the process, and a context
// that is made anew when the last one failed (the server stopped or restarted).
class Server {
public:
    // Made on first use, which also starts the loop thread; destroyed at process exit.
    static Server& instance() {
        static Server server;
        return server;
    }

    // Holds the main loop's lock for a scope.
    class Lock {
    public:
        explicit Lock(Server& s) : s_(s) { pa_threaded_mainloop_lock(s_.loop_); }
        ~Lock() { pa_threaded_mainloop_unlock(s_.loop_); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        Server& s_;
    };

    // With the lock held: waits (bounded) until `done` holds, letting the main loop run its
    // callbacks meanwhile. Returns done().
    bool waitLocked(const std::function<bool()>& done, int timeoutMs) {
        // The deadline is fixed once, so repeated wake-ups never stretch the total wait beyond
        // timeoutMs.
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            // The counter is read before unlocking, so an event that comes between the unlock and
            // the wait still ends the wait.
            const quint64 seen = events_.load();
            // Loop callbacks run with this lock held, so keeping it would block every callback
            // until the deadline.
            pa_threaded_mainloop_unlock(loop_);
            {
                std::unique_lock guard(mutex_);
                wake_.wait_until(guard, deadline, [&] { return events_.load() != seen; });
            }
            pa_threaded_mainloop_lock(loop_);
            // Past the deadline, done() is checked one last time so an answer that came with the
            // timeout still counts.
            if (std::chrono::steady_clock::now() >= deadline)
                return done();
        }
        return true;
    }

    // Called by every callback (on the main loop's thread): wakes the waiters.
    void notify() {
        {
            std::lock_guard guard(mutex_);
            // Bumped under the mutex so a waiter cannot test the predicate, miss this change and
            // then sleep through the notify.
            ++events_;
        }
        wake_.notify_all();
    }

    // With the lock held: a ready context, connecting (bounded) when there is none.
    pa_context* connect(int timeoutMs) {
        // A context that has failed or ended cannot be reused, so it is dropped and a new one
        // made; this follows a server restart.
        if (context_) {
            const pa_context_state_t state = pa_context_get_state(context_);
            if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED)
                dropContext();
        }
        if (!context_) {
            context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Varedida");
            if (!context_)
                return nullptr;
            pa_context_set_state_callback(context_, &Server::onContextState, this);
            // No server is started when none runs; the connect fails at once instead.
            if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
                qCDebug(lcSpeechPlatform)
                    << "no sound server:" << pa_strerror(pa_context_errno(context_));
                dropContext();
                return nullptr;
            }
            qCDebug(lcSpeechPlatform) << "connecting to the sound server";
        }
        // Ends early on a state that can no longer become ready, as well as on ready.
        waitLocked(
            [this] {
                const pa_context_state_t s = pa_context_get_state(context_);
                return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
            },
            timeoutMs);
        // On a timeout the context is kept while it is still connecting; the next call waits on it
        // again.
        return pa_context_get_state(context_) == PA_CONTEXT_READY ? context_ : nullptr;
    }

    // With the lock held: the context when it is ready now, without waiting.
    pa_context* readyContext() const {
        // Used when opening streams, which never wait for a connection.
        return context_ && pa_context_get_state(context_) == PA_CONTEXT_READY ? context_ : nullptr;
    }

private:
    Server() {
        loop_ = pa_threaded_mainloop_new();
        pa_threaded_mainloop_set_name(loop_, "varedida-audio");
        pa_threaded_mainloop_start(loop_);
    }
    // The loop thread is stopped first so no callback runs while the context is freed.
    ~Server() {
        pa_threaded_mainloop_stop(loop_);
        if (context_) {
            pa_context_disconnect(context_);
            pa_context_unref(context_);
        }
        pa_threaded_mainloop_free(loop_);
    }

    void dropContext() {
        // Unhooked first so the abandoned context reports no more states.
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }

    static void onContextState(pa_context* c, void* self) {
        const pa_context_state_t state = pa_context_get_state(c);
        if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED)
            qCDebug(lcSpeechPlatform)
                << "the sound server connection ended:" << pa_strerror(pa_context_errno(c));
        static_cast<Server*>(self)->notify();
    }

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::atomic<quint64> events_{0};
};

struct DeviceQuery {
    Server* server = nullptr;
    std::vector<AudioDevice> devices;
    QByteArray defaultId;
    // One answer for the output list and one for the server info; each callback lowers it once.
    int pending = 2;
};

void onSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* data) {
    auto* q = static_cast<DeviceQuery*>(data);
    // A nonzero eol ends the list, which also happens when listing fails; either way the list
    // counts as answered.
    if (eol != 0) {
        --q->pending;
        q->server->notify();
        return;
    }
    if (info) {
        const char* description = info->description ? info->description : info->name;
        q->devices.push_back({QByteArray(info->name), QString::fromUtf8(description)});
    }
}

// A null info still counts as the answer, leaving defaultId empty.
void onServerInfo(pa_context*, const pa_server_info* info, void* data) {
    auto* q = static_cast<DeviceQuery*>(data);
    if (info && info->default_sink_name)
        q->defaultId = QByteArray(info->default_sink_name);
    --q->pending;
    q->server->notify();
}

pa_sample_spec sampleSpec(const OutputFormat& f) {
    pa_sample_spec spec;
    // Any depth other than 8 bits is played as signed 16-bit little-endian.
    spec.format = f.bitsPerSample == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
    spec.rate = static_cast<uint32_t>(f.sampleRate);
    spec.channels = static_cast<uint8_t>(f.channels);
    return spec;
}

// The order the outputs are listed in, kept for the whole run: the default output of the
// first listing first, then the others in the server's order, and outputs that appear later
// after them. Entry i then names the same output from one listing to the next, also when the
// default changes, and entry 0 is the output the user had chosen as the default at start.
std::vector<AudioDevice> inStableOrder(std::vector<AudioDevice> devices,
                                       const QByteArray& defaultId) {
    // Lives for the process, so the order holds across listings.
    static std::vector<QByteArray> order; // touched on the user-interface thread only
    // Only the first listing seeds the default; if it lacks the default, the order starts in the
    // server's order.
    if (order.empty()) {
        for (const AudioDevice& d : devices)
            if (d.id == defaultId)
                order.push_back(d.id);
    }
    for (const AudioDevice& d : devices)
        if (std::find(order.begin(), order.end(), d.id) == order.end())
            order.push_back(d.id);
    // Sorts by position in order. With order [B, A, C], a listing [A, B, C] comes back [B, A, C],
    // also if the default later becomes C.
    std::stable_sort(devices.begin(), devices.end(),
                     [](const AudioDevice& a, const AudioDevice& b) {
                         return std::find(order.begin(), order.end(), a.id) <
                                std::find(order.begin(), order.end(), b.id);
                     });
    return devices;
}

} // namespace

// Returns an empty list when there is no server or no answer in time; defaultId is then left as it
// was.
std::vector<AudioDevice> audioDevices(QByteArray* defaultId) {
    Server& server = Server::instance();
    Server::Lock lock(server);
    pa_context* context = server.connect(kConnectTimeoutMs);
    if (!context)
        return {};
    DeviceQuery query;
    query.server = &server;
    pa_operation* sinks = pa_context_get_sink_info_list(context, &onSinkInfo, &query);
    pa_operation* info = pa_context_get_server_info(context, &onServerInfo, &query);
    if (!sinks || !info) {
        // The callbacks of an operation that was not made never come.
        query.pending -= int(!sinks) + int(!info);
    }
    // The wait also ends when the context stops being ready, since no answer will come then.
    const bool answered = server.waitLocked(
        [&] { return query.pending <= 0 || pa_context_get_state(context) != PA_CONTEXT_READY; },
        kQueryTimeoutMs);
    // A cancelled operation calls back no more, so the query may go out of scope.
    for (pa_operation* op : {sinks, info}) {
        if (!op)
            continue;
        if (pa_operation_get_state(op) == PA_OPERATION_RUNNING)
            pa_operation_cancel(op);
        pa_operation_unref(op);
    }
    if (!answered || query.pending > 0) {
        qCDebug(lcSpeechPlatform) << "the sound server did not list its outputs in time";
        return {};
    }
    if (defaultId)
        *defaultId = query.defaultId;
    return inStableOrder(std::move(query.devices), query.defaultId);
}

AudioStream::AudioStream(const AudioDevice& device, const OutputFormat& format, int bufferMs)
    : device_(device), format_(format) {
    Server& server = Server::instance();
    Server::Lock lock(server);
    // No connecting here: a stream can only open once an earlier listing has left a ready context.
    pa_context* context = server.readyContext();
    if (!context) {
        setFailed(QStringLiteral("The sound server is not running or does not answer"));
        return;
    }
    const pa_sample_spec spec = sampleSpec(format);
    if (!pa_sample_spec_valid(&spec)) {
        setFailed(QStringLiteral("The audio output \"%1\" cannot play this format")
                      .arg(device.description));
        return;
    }
    stream_ = pa_stream_new(context, "Speech", &spec, nullptr);
    if (!stream_) {
        setFailed(QStringLiteral("The audio output \"%1\" cannot be opened: %2")
                      .arg(device.description,
                           QString::fromUtf8(pa_strerror(pa_context_errno(context)))));
        return;
    }
    pa_stream_set_state_callback(stream_, &AudioStream::onState, this);
    pa_buffer_attr attr;
    // -1 leaves the value to the server.
    attr.maxlength = static_cast<uint32_t>(-1);
    // The target buffer holds bufferMs of audio in this format's bytes.
    attr.tlength = static_cast<uint32_t>(format.bytesForDuration(qint64(bufferMs) * 1000));
    // Play as soon as a little audio is there: the first word is not held back until the
    // whole buffer is full.
    attr.prebuf = static_cast<uint32_t>(format.bytesForDuration(20 * 1000));
    attr.minreq = static_cast<uint32_t>(-1);
    attr.fragsize = static_cast<uint32_t>(-1);
    // Latency adjustment makes the server aim its whole latency at tlength; the timing flags keep
    // pa_stream_get_time current for processedUSecs().
    const auto flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY);
    if (pa_stream_connect_playback(stream_, device.id.constData(), &attr, flags, nullptr, nullptr) <
        0) {
        setFailed(QStringLiteral("The audio output \"%1\" cannot be opened: %2")
                      .arg(device.description,
                           QString::fromUtf8(pa_strerror(pa_context_errno(context)))));
        return;
    }
    // The stream is not ready yet; onState moves it to Ready or Failed later.
    qCDebug(lcSpeechPlatform) << "opening the audio output" << device.id << format.sampleRate
                              << "Hz" << format.bitsPerSample << "bit" << format.channels << "ch";
}

AudioStream::~AudioStream() {
    Server& server = Server::instance();
    Server::Lock lock(server);
    if (!stream_)
        return;
    // No callback runs for this object once it is unhooked under the lock.
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    // A stream that already failed or ended is only released, not disconnected.
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream_)))
        pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
    qCDebug(lcSpeechPlatform) << "closed the audio output" << device_.id;
}

void AudioStream::onState(pa_stream* stream, void* data) {
    auto* self = static_cast<AudioStream*>(data);
    switch (pa_stream_get_state(stream)) {
    case PA_STREAM_READY:
        // A suspend asked for while the stream was opening takes effect here.
        if (self->corked_) {
            if (pa_operation* op = pa_stream_cork(stream, 1, nullptr, nullptr))
                pa_operation_unref(op);
        }
        self->state_ = State::Ready;
        // This runs on the loop thread; the queued call emits the signal on the stream's own
        // thread.
        QMetaObject::invokeMethod(self, &AudioStream::stateChanged, Qt::QueuedConnection);
        break;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED: {
        pa_context* context = pa_stream_get_context(stream);
        // A lost server is told apart from a lost or killed output, each with its own text.
        const bool serverGone = !context || pa_context_get_state(context) != PA_CONTEXT_READY;
        const int error = context ? pa_context_errno(context) : PA_ERR_CONNECTIONTERMINATED;
        if (serverGone)
            self->setFailed(QStringLiteral("The sound server stopped while \"%1\" was %2")
                                .arg(self->device_.description, self->corked_
                                                                    ? QStringLiteral("paused")
                                                                    : QStringLiteral("playing")));
        else if (error == PA_ERR_NOENTITY || error == PA_ERR_KILLED)
            self->setFailed(QStringLiteral("The audio output \"%1\" is no longer available")
                                .arg(self->device_.description));
        else
            self->setFailed(
                QStringLiteral("The audio output \"%1\" failed: %2")
                    .arg(self->device_.description, QString::fromUtf8(pa_strerror(error))));
        break;
    }
    default:
        break;
    }
    // Wakes any waitLocked() caller on each stream state change.
    Server::instance().notify();
}

void AudioStream::setFailed(const QString& text) {
    // The first failure's text is kept; later ones are ignored.
    if (state_ == State::Failed)
        return;
    error_ = text;
    state_ = State::Failed;
    qCDebug(lcSpeechPlatform) << "audio output failed:" << text;
    QMetaObject::invokeMethod(this, &AudioStream::stateChanged, Qt::QueuedConnection);
}

QString AudioStream::errorText() const {
    Server& server = Server::instance();
    Server::Lock lock(server);
    return error_;
}

qint64 AudioStream::bytesFree() const {
    if (state_ != State::Ready)
        return 0;
    Server& server = Server::instance();
    Server::Lock lock(server);
    // Taken under the lock because the loop thread updates the stream's buffer state.
    const size_t n = pa_stream_writable_size(stream_);
    if (n == static_cast<size_t>(-1))
        return 0;
    return static_cast<qint64>(n);
}

qint64 AudioStream::write(const char* data, qint64 size) {
    if (state_ != State::Ready || size <= 0)
        return 0;
    const qint64 frame = format_.bytesPerFrame();
    // Whole frames only: with 16-bit stereo (4-byte frames), 10 bytes become 8 and the caller must
    // send the other 2 again.
    size = size / frame * frame;
    Server& server = Server::instance();
    Server::Lock lock(server);
    if (pa_stream_write(stream_, data, static_cast<size_t>(size), nullptr, 0, PA_SEEK_RELATIVE) < 0)
        return 0;
    return size;
}

qint64 AudioStream::processedUSecs() const {
    if (state_ != State::Ready)
        return lastUSecs_;
    Server& server = Server::instance();
    Server::Lock lock(server);
    pa_usec_t usecs = 0;
    if (pa_stream_get_time(stream_, &usecs) == 0)
        lastUSecs_ = std::max<qint64>(lastUSecs_, static_cast<qint64>(usecs));
    return lastUSecs_;
}

void AudioStream::suspend() {
    setCorked(true);
}

void AudioStream::resume() {
    setCorked(false);
}

void AudioStream::setCorked(bool corked) {
    Server& server = Server::instance();
    Server::Lock lock(server);
    // Recorded even before the stream is ready, where onState applies it.
    corked_ = corked;
    // A stream still opening takes the state once it is ready.
    if (!stream_ || state_ != State::Ready)
        return;
    if (pa_operation* op = pa_stream_cork(stream_, corked ? 1 : 0, nullptr, nullptr))
        pa_operation_unref(op);
}

} // namespace vd::speech::platform::detail
