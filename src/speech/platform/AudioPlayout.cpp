#include "speech/platform/AudioPlayout.h"

#include "speech/platform/SpeechApi.h"
#include "speech/platform/SpeechLog.h"
#include "speech/platform/SynthQueue.h"

#include <QThread>
#include <QTimer>

namespace vd::speech::platform::detail {

namespace {

constexpr int kPollMs = 10;        // event and feeding poll while a stream plays
constexpr int kSinkBufferMs = 150; // audio the sound server holds ahead of what plays
// A sink whose playing position does not move for this long while it holds audio to play
// has stopped playing (the sound server hangs or lost its device).
constexpr int kStallMs = 6000;

OutputFormat formatOf(int type) {
    const auto pcm = SpAudioFormat::pcmOf(type);
    return {pcm.sampleRate, pcm.bitsPerSample, pcm.channels};
}

bool listed(const AudioDevice& device) {
    for (const AudioDevice& d : audioDevices())
        if (d.id == device.id)
            return true;
    return false;
}

} // namespace

AudioPlayout::AudioPlayout(std::shared_ptr<AudioQueue> queue, QObject* parent)
    : QObject(parent), queue_(std::move(queue)) {
    timer_ = new QTimer(this);
    timer_->setInterval(kPollMs);
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, &AudioPlayout::pump);
    eventTimer_ = new QTimer(this);
    eventTimer_->setSingleShot(true);
    eventTimer_->setTimerType(Qt::PreciseTimer);
    connect(eventTimer_, &QTimer::timeout, this, &AudioPlayout::pump);
    queue_->setNotifier(
        [this] { QMetaObject::invokeMethod(this, &AudioPlayout::pump, Qt::QueuedConnection); });
}

AudioPlayout::~AudioPlayout() {
    queue_->close();
    ++generation_;
    closeSink();
}

void AudioPlayout::assertThread() const {
    Q_ASSERT(QThread::currentThread() == thread());
}

void AudioPlayout::addStream(int stream, const AudioDevice& device, int type) {
    assertThread();
    streams_[stream] = StreamRecord{device, type};
    if (!sink_)
        openSink(device, type);
    timer_->start();
}

void AudioPlayout::purge(int upTo) {
    assertThread();
    ++generation_;
    queue_->purge(upTo);
    std::vector<int> purged;
    for (const auto& [stream, record] : streams_)
        if (stream <= upTo)
            purged.push_back(stream);
    streams_.clear();
    pending_.clear();
    current_.reset();
    closeSink();
    timer_->stop();
    eventTimer_->stop();
    qCDebug(lcSpeechPlatform) << "purged streams up to" << upTo;
    for (int stream : purged)
        emit streamFinished(stream);
}

void AudioPlayout::pause() {
    assertThread();
    if (paused_)
        return;
    paused_ = true;
    if (sink_)
        sink_->suspend();
}

void AudioPlayout::resume() {
    assertThread();
    if (!paused_)
        return;
    paused_ = false;
    if (sink_)
        sink_->resume();
    sinceProgress_.restart();
    pump();
}

qint64 AudioPlayout::playedUSecs() const {
    return sink_ ? sink_->processedUSecs() : 0;
}

qint64 AudioPlayout::sinkUSecsAt(int stream, qint64 streamPosition) const {
    const auto it = streams_.find(stream);
    if (!sink_ || it == streams_.end() || it->second.startUSecs < 0)
        return -1;
    return it->second.startUSecs + sink_->format().durationForBytes(streamPosition);
}

void AudioPlayout::openSink(const AudioDevice& device, int type) {
    sink_ = std::make_unique<AudioStream>(device, formatOf(type), kSinkBufferMs);
    sinkType_ = type;
    written_ = 0;
    realEnd_ = 0;
    lastPlayed_ = -1;
    sinceProgress_.restart();
    connect(sink_.get(), &AudioStream::stateChanged, this, &AudioPlayout::pump);
    if (paused_)
        sink_->suspend();
}

void AudioPlayout::closeSink() {
    // Dropping the stream drops what the server still holds of it.
    sink_.reset();
    written_ = 0;
    realEnd_ = 0;
}

qint64 AudioPlayout::processedBytes() const {
    return sink_ ? sink_->format().bytesForDuration(sink_->processedUSecs()) : 0;
}

void AudioPlayout::failStreams(const QString& description, int stream) {
    std::vector<int> failed;
    for (const auto& [s, record] : streams_)
        if (stream < 0 || s == stream)
            failed.push_back(s);
    if (failed.empty())
        return;
    qCWarning(lcSpeechPlatform) << "speech stopped:" << description;
    const quint64 generation = ++generation_;
    const int last = failed.back();
    queue_->purge(last);
    for (int s : failed)
        streams_.erase(s);
    std::erase_if(pending_, [&](const Pending& p) { return p.item->stream <= last; });
    if (current_ && current_->stream <= last)
        current_.reset();
    if (streams_.empty()) {
        closeSink();
        timer_->stop();
    }
    // The error once, for the stream that was playing; then every failed stream ends. A
    // handler that speaks anew or purges takes over: what is left of this is gone then.
    emit streamError(failed.front(), errors::kAudioDevice, description);
    for (int s : failed) {
        if (generation != generation_)
            return;
        emit endStream(s, 0);
        emit streamFinished(s);
    }
}

bool AudioPlayout::emitDue() {
    const quint64 generation = generation_;
    const qint64 played = processedBytes();
    // An event is due once the audio after it has begun to play; at the end of the audio,
    // once everything before it has played.
    while (!pending_.empty() &&
           (pending_.front().at < played ||
            (pending_.front().at == played && pending_.front().at >= realEnd_))) {
        const Pending p = pending_.front();
        pending_.pop_front();
        const QueueItem& item = *p.item;
        const int s = item.stream;
        const auto record = streams_.find(s);
        if (record == streams_.end())
            continue;
        const qint64 position = p.at - record->second.startByte;
        switch (item.kind) {
        case QueueItem::Kind::Start:
            emit startStream(s, position);
            break;
        case QueueItem::Kind::Word:
            emit word(s, position, item.position, item.length);
            break;
        case QueueItem::Kind::Bookmark:
            emit bookmark(s, position, item.mark, item.mark.trimmed().toInt());
            break;
        case QueueItem::Kind::VoiceChange:
            emit voiceChange(s, position, item.voice);
            break;
        case QueueItem::Kind::Error:
            qCWarning(lcSpeechPlatform) << "stream" << s << "failed:" << item.mark;
            emit streamError(s, errors::kEngineFailure, item.mark);
            break;
        case QueueItem::Kind::End:
            streams_.erase(s);
            emit endStream(s, position);
            emit streamFinished(s);
            break;
        case QueueItem::Kind::Audio:
            break;
        }
        // A handler may have purged or spoken anew: what was pending is gone then.
        if (generation != generation_)
            return false;
    }
    return true;
}

bool AudioPlayout::stalled() {
    const qint64 played = sink_->processedUSecs();
    const bool waitingToPlay = processedBytes() + sink_->format().bytesPerFrame() < written_;
    if (played != lastPlayed_ || !waitingToPlay) {
        lastPlayed_ = played;
        sinceProgress_.restart();
        return false;
    }
    return sinceProgress_.elapsed() > kStallMs;
}

void AudioPlayout::pump() {
    assertThread();
    if (!emitDue())
        return;
    if (!sink_) {
        if (streams_.empty())
            timer_->stop();
        return;
    }
    switch (sink_->state()) {
    case AudioStream::State::Opening:
        return; // its state change pumps again
    case AudioStream::State::Failed:
        failStreams(sink_->errorText());
        return;
    case AudioStream::State::Ready:
        break;
    }
    if (paused_)
        return;
    if (stalled()) {
        failStreams(QStringLiteral("The audio output \"%1\" stopped playing; the sound server may "
                                   "have stopped or lost its device")
                        .arg(sink_->device().description));
        return;
    }
    const qint64 frame = sink_->format().bytesPerFrame();
    qint64 room = sink_->bytesFree() / frame * frame;
    bool starving = false;
    bool draining = false;
    while (true) {
        if (!current_) {
            auto item = std::make_shared<QueueItem>();
            if (!queue_->pop(*item)) {
                starving = true;
                break;
            }
            if (!streams_.count(item->stream))
                continue;
            current_ = std::move(item);
            currentOffset_ = 0;
        }
        QueueItem& item = *current_;
        if (item.kind == QueueItem::Kind::Start) {
            StreamRecord& record = streams_[item.stream];
            if (record.type != sinkType_ || record.device.id != sink_->device().id) {
                // The stream wants another output or format: let the sink play out what it
                // holds, then open the new one (checked first: a sink that is gone cannot be
                // opened).
                if (!pending_.empty() || processedBytes() < realEnd_) {
                    draining = true;
                    break;
                }
                closeSink();
                if (!listed(record.device)) {
                    failStreams(QStringLiteral("The audio output \"%1\" is no longer available")
                                    .arg(record.device.description),
                                item.stream);
                    return;
                }
                openSink(record.device, record.type);
                return; // the new sink's state change pumps again
            }
            record.startByte = written_;
            record.startUSecs = sink_->format().durationForBytes(written_);
        }
        if (item.kind != QueueItem::Kind::Audio) {
            pending_.push_back({written_, current_});
            current_.reset();
            continue;
        }
        if (room <= 0)
            break;
        const qint64 left = item.pcm.size() - currentOffset_;
        const qint64 n = std::min(room, left) / frame * frame;
        if (n <= 0) {
            current_.reset(); // a trailing partial frame cannot be played
            continue;
        }
        const qint64 accepted = sink_->write(item.pcm.constData() + currentOffset_, n);
        if (accepted <= 0)
            break;
        if (tap_)
            tap_(item.stream, item.pcm.mid(currentOffset_, accepted));
        StreamRecord& record = streams_[item.stream];
        if (!record.firstAudio) {
            record.firstAudio = true;
            qCDebug(lcSpeechPlatform) << "the sink took the first audio of stream" << item.stream;
            emit firstAudioAccepted(item.stream);
        }
        written_ += accepted;
        realEnd_ = written_;
        room -= accepted;
        currentOffset_ += accepted;
        if (currentOffset_ >= item.pcm.size())
            current_.reset();
        if (accepted < n)
            break;
    }
    // While waiting for more audio or for the last audio to play, fill the sink with
    // silence: a starved sink stops playing until its buffer fills again, and its played
    // position would stall short of the stream's end. Not before the first audio, which
    // would only delay it.
    if ((starving || draining) && realEnd_ > 0 && !streams_.empty() && sink_ && room > 0) {
        const QByteArray silence(room, sink_->format().bitsPerSample == 8 ? char(0x80) : char(0));
        const qint64 accepted = sink_->write(silence.constData(), silence.size());
        if (accepted > 0)
            written_ += accepted;
    }
    if (streams_.empty() && pending_.empty() && !current_ && queue_->empty()) {
        closeSink();
        timer_->stop();
        return;
    }
    scheduleNextEvent();
}

void AudioPlayout::scheduleNextEvent() {
    // The poll would raise an event up to a poll late: one due before the next poll gets a
    // timer of its own, at the millisecond its audio starts to play by the sink's clock.
    if (!sink_ || paused_ || pending_.empty() || sink_->state() != AudioStream::State::Ready)
        return;
    const OutputFormat& format = sink_->format();
    const qint64 ahead =
        std::max<qint64>(pending_.front().at - processedBytes() + 1, format.bytesPerFrame());
    const qint64 usecs = format.durationForBytes(ahead + format.bytesPerFrame() - 1);
    const int ms = static_cast<int>((usecs + 999) / 1000);
    if (ms < kPollMs)
        eventTimer_->start(ms);
}

} // namespace vd::speech::platform::detail
