#include "speech/platform/SpVoice.h"

#include "speech/platform/SynthWorker.h"
#include "speech/platform/VoiceCatalog.h"

#include <QAudioSink>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QTimer>

namespace speech {

using detail::QueueItem;

namespace {

constexpr int kPollMs = 10;        // event and feeding poll while a stream plays
constexpr int kSinkBufferMs = 150; // the sink's own buffer
constexpr int kQueueSeconds = 2;   // synthesised audio kept ahead of the sink
constexpr qint64 kMaxFileBytes = qint64(256) << 20;

std::vector<ObjectTokenPtr> tokensFor(const VoiceOptions& options) {
    std::vector<ObjectTokenPtr> tokens;
    for (const auto& v : detail::SynthWorker::instance().voices()) {
        const bool wanted = (v.engine == QLatin1String("espeak") && options.espeak) ||
                            (v.engine == QLatin1String("flite") && options.flite);
        if (wanted)
            tokens.push_back(std::make_shared<detail::VoiceToken>(v));
    }
    return tokens;
}

detail::OutputFormat outputFormat(int type) {
    const auto pcm = SpAudioFormat::pcmOf(type);
    return {pcm.sampleRate, pcm.bitsPerSample, pcm.channels};
}

// The audio outputs: the system default first, then the others in the system's order.
QList<QAudioDevice> outputDevices() {
    QList<QAudioDevice> devices = QMediaDevices::audioOutputs();
    const QAudioDevice def = QMediaDevices::defaultAudioOutput();
    for (qsizetype i = 0; i < devices.size(); ++i) {
        if (!def.isNull() && devices[i].id() == def.id() && i > 0) {
            devices.move(i, 0);
            break;
        }
    }
    return devices;
}

bool startsWithTag(const QString& text) {
    for (QChar c : text) {
        if (c.isSpace() || c == QChar(0xFEFF))
            continue;
        return c == QLatin1Char('<');
    }
    return false;
}

QString readSpeechFile(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        throw SpeechError(errors::kFileNotFound,
                          QStringLiteral("The file \"%1\" does not exist").arg(path));
    if (info.isDir())
        throw SpeechError(errors::kAccessDenied,
                          QStringLiteral("\"%1\" is a folder, not a file").arg(path));
    if (info.size() > kMaxFileBytes)
        throw SpeechError(errors::kInvalidArgument,
                          QStringLiteral("The file \"%1\" is too large to speak").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw SpeechError(
            errors::kAccessDenied,
            QStringLiteral("Cannot read the file \"%1\": %2").arg(path, file.errorString()));
    // Invalid UTF-8 sequences become replacement characters.
    return QString::fromUtf8(file.readAll());
}

} // namespace

std::vector<ObjectTokenPtr> installedVoices(const VoiceOptions& options) {
    return tokensFor(options);
}

SpVoice::SpVoice(const VoiceOptions& options, QObject* parent) : ISpeechVoice(parent) {
    qRegisterMetaType<speech::ObjectTokenPtr>("speech::ObjectTokenPtr");
    auto tokens = tokensFor(options);
    if (tokens.empty())
        throw SpeechError(errors::kNoVoice,
                          QStringLiteral("No voice installed: none of the chosen speech engines "
                                         "offers a voice"));
    catalog_ = std::make_shared<detail::VoiceCatalog>(std::move(tokens));
    queue_ = std::make_shared<detail::AudioQueue>(qint64(kQueueSeconds) *
                                                  outputFormat(appliedType_).bytesPerSecond());
    queue_->setNotifier(
        [this] { QMetaObject::invokeMethod(this, &SpVoice::pump, Qt::QueuedConnection); });
    persisted_ = std::make_shared<detail::MarkupState>();
    stream_ = std::make_shared<SpAudioStream>();
    timer_ = new QTimer(this);
    timer_->setInterval(kPollMs);
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, &SpVoice::pump);
}

SpVoice::~SpVoice() {
    for (const SyncWait& w : syncWaits_)
        w.loop->quit();
    queue_->close();
    ++generation_;
    if (sink_) {
        sink_->reset();
        sink_->stop();
        delete sink_;
        sink_ = nullptr;
    }
}

// ---- settings ----

void SpVoice::SetRate(int rate) {
    if (rate < -10 || rate > 10)
        throw SpeechError(errors::kInvalidArgument,
                          QStringLiteral("The rate %1 is outside the range -10 to 10").arg(rate));
    rate_ = rate;
}

void SpVoice::SetVolume(int volume) {
    if (volume < 0 || volume > 100)
        throw SpeechError(
            errors::kInvalidArgument,
            QStringLiteral("The volume %1 is outside the range 0 to 100").arg(volume));
    volume_ = volume;
}

ObjectTokenPtr SpVoice::Voice() const {
    return catalog_->tokens()[static_cast<size_t>(voice_)];
}

void SpVoice::SetVoice(const ObjectTokenPtr& token) {
    if (!token)
        throw SpeechError(errors::kInvalidArgument, QStringLiteral("No voice token was given"));
    const int index = catalog_->indexOf(token);
    if (index < 0)
        throw SpeechError(
            errors::kTokenNotFound,
            QStringLiteral("The voice \"%1\" is not installed").arg(token->GetDescription()));
    voice_ = index;
}

ObjectTokens SpVoice::GetVoices(const QString& required, const QString& optional) const {
    std::vector<ObjectTokenPtr> out;
    for (int i : catalog_->select(required, optional))
        out.push_back(catalog_->tokens()[static_cast<size_t>(i)]);
    return ObjectTokens(std::move(out));
}

ObjectTokens SpVoice::GetAudioOutputs(const QString& required, const QString& optional) const {
    std::vector<std::pair<int, ObjectTokenPtr>> found;
    for (const QAudioDevice& d : outputDevices()) {
        auto token =
            std::make_shared<detail::OutputToken>(QString::fromUtf8(d.id()), d.description());
        int score = 0;
        if (!detail::tokenHasAttributes(*token, required, nullptr))
            continue;
        detail::tokenHasAttributes(*token, optional, &score);
        found.emplace_back(score, std::move(token));
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<ObjectTokenPtr> out;
    for (auto& f : found)
        out.push_back(std::move(f.second));
    return ObjectTokens(std::move(out));
}

QAudioDevice SpVoice::resolveDevice(const ObjectTokenPtr& output) const {
    const QList<QAudioDevice> devices = outputDevices();
    if (output) {
        for (const QAudioDevice& d : devices)
            if (QString::fromUtf8(d.id()) == output->Id())
                return d;
        throw SpeechError(errors::kAudioDevice,
                          QStringLiteral("The audio output \"%1\" is not available")
                              .arg(output->GetDescription()));
    }
    if (devices.isEmpty())
        throw SpeechError(errors::kAudioDevice,
                          QStringLiteral("No audio output is available: there is no sound device "
                                         "or the sound server is not running"));
    return devices.front();
}

QAudioFormat SpVoice::audioFormat(int type) const {
    const auto pcm = SpAudioFormat::pcmOf(type);
    QAudioFormat f;
    f.setSampleRate(pcm.sampleRate);
    f.setChannelCount(pcm.channels);
    f.setSampleFormat(pcm.bitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    return f;
}

void SpVoice::SetAudioOutput(const ObjectTokenPtr& token) {
    if (!token) {
        output_ = nullptr;
        return;
    }
    const QAudioDevice device = resolveDevice(token);
    if (!device.isFormatSupported(audioFormat(appliedType_)))
        throw SpeechError(errors::kUnsupportedFormat,
                          QStringLiteral("The audio output \"%1\" does not support the format %2")
                              .arg(token->GetDescription(), SpAudioFormat::nameOf(appliedType_)));
    output_ = token;
}

void SpVoice::SetAudioOutputStream(const SpAudioStreamPtr& stream) {
    if (!stream)
        throw SpeechError(errors::kInvalidArgument, QStringLiteral("No audio stream was given"));
    int type = stream->Format().Type();
    if (allowFormatChange_)
        type = SAFT22kHz16BitMono; // the engine's own format
    auto refuse = [&](long number, const QString& text) {
        // The voice keeps its format, and so does its stream object.
        if (stream == stream_)
            stream_->Format().SetType(appliedType_);
        throw SpeechError(number, text);
    };
    if (!SpAudioFormat::isValidType(type))
        refuse(errors::kUnsupportedFormat,
               QStringLiteral("%1 is not an audio format type").arg(type));
    QAudioDevice device;
    try {
        device = resolveDevice(output_);
    } catch (const SpeechError&) {
        // No output to check against: the format is checked when an output is set.
    }
    if (!device.isNull() && !device.isFormatSupported(audioFormat(type)))
        refuse(errors::kUnsupportedFormat,
               QStringLiteral("The audio output \"%1\" does not support the format %2")
                   .arg(device.description(), SpAudioFormat::nameOf(type)));
    stream->Format().SetType(type);
    stream_ = stream;
    appliedType_ = type;
}

// ---- speaking ----

int SpVoice::Speak(const QString& text, int flags) {
    constexpr int kKnownFlags = SVSFlagsAsync | SVSFPurgeBeforeSpeak | SVSFIsFilename | SVSFIsXML |
                                SVSFIsNotXML | SVSFPersistXML | SVSFNLPSpeakPunc;
    if (flags & ~kKnownFlags)
        throw SpeechError(errors::kInvalidArgument,
                          QStringLiteral("Unknown speak flags: %1").arg(flags));
    if ((flags & SVSFIsXML) && (flags & SVSFIsNotXML))
        throw SpeechError(errors::kInvalidArgument,
                          QStringLiteral("The text cannot be both markup and not markup"));
    if (flags & SVSFPurgeBeforeSpeak)
        purge();
    // An empty text with the purge flag only stops (no stream, no events).
    if (text.isEmpty() && (flags & SVSFPurgeBeforeSpeak))
        return 0;

    const QString content = (flags & SVSFIsFilename) ? readSpeechFile(text) : text;
    const bool markup = (flags & SVSFIsXML)      ? true
                        : (flags & SVSFIsNotXML) ? false
                                                 : startsWithTag(content);
    const QAudioDevice device = resolveDevice(output_);
    if (!sink_)
        openSink(device, appliedType_);

    const int stream = ++lastStream_;
    streams_.insert(stream);
    streamTarget_[stream] = {device, appliedType_};
    queue_->setLimit(qint64(kQueueSeconds) * outputFormat(appliedType_).bytesPerSecond());

    detail::SynthJob job;
    job.stream = stream;
    job.out = queue_;
    job.catalog = catalog_;
    job.text = content;
    job.markup = markup;
    job.persistMarkup = flags & SVSFPersistXML;
    job.speakPunctuation = flags & SVSFNLPSpeakPunc;
    job.voice = voice_;
    job.rate = rate_;
    job.volume = volume_;
    job.format = outputFormat(appliedType_);
    job.persisted = persisted_;
    detail::SynthWorker::instance().submit(std::move(job));
    timer_->start();

    if (!(flags & SVSFlagsAsync)) {
        // Wait for the end of this stream (or its purge), delivering events meanwhile.
        if (streams_.count(stream)) {
            QEventLoop loop;
            syncWaits_.push_back({stream, &loop});
            loop.exec();
            std::erase_if(syncWaits_, [&](const SyncWait& w) { return w.loop == &loop; });
        }
    }
    return stream;
}

void SpVoice::Pause() {
    if (paused_)
        return;
    paused_ = true;
    if (sink_)
        sink_->suspend();
}

void SpVoice::Resume() {
    if (!paused_)
        return;
    paused_ = false;
    if (sink_)
        sink_->resume();
    pump();
}

qint64 SpVoice::playedUSecs() const {
    return sink_ ? sink_->processedUSecs() : 0;
}

qint64 SpVoice::sinkUSecsAt(int streamNumber, qint64 streamPosition) const {
    const auto start = startUSecs_.find(streamNumber);
    if (!sink_ || start == startUSecs_.end())
        return -1;
    return start->second + sink_->format().durationForBytes(streamPosition);
}

void SpVoice::openSink(const QAudioDevice& device, int type) {
    const QAudioFormat format = audioFormat(type);
    if (!device.isFormatSupported(format))
        throw SpeechError(errors::kUnsupportedFormat,
                          QStringLiteral("The audio output \"%1\" does not support the format %2")
                              .arg(device.description(), SpAudioFormat::nameOf(type)));
    auto* sink = new QAudioSink(device, format);
    sink->setBufferSize(format.bytesForDuration(qint64(kSinkBufferMs) * 1000));
    QIODevice* io = sink->start();
    if (!io || sink->error() != QAudio::NoError) {
        delete sink;
        throw SpeechError(
            errors::kAudioDevice,
            QStringLiteral("The audio output \"%1\" cannot be opened").arg(device.description()));
    }
    sink_ = sink;
    io_ = io;
    sinkDevice_ = device;
    sinkType_ = type;
    written_ = 0;
    realEnd_ = 0;
    if (paused_)
        sink_->suspend();
}

void SpVoice::closeSink() {
    if (!sink_)
        return;
    QAudioSink* sink = sink_;
    sink_ = nullptr;
    io_ = nullptr;
    // Drop what is buffered at once, then let go of the stream.
    sink->reset();
    sink->stop();
    delete sink;
    written_ = 0;
    realEnd_ = 0;
}

qint64 SpVoice::processedBytes() const {
    if (!sink_)
        return 0;
    return sink_->format().bytesForDuration(sink_->processedUSecs());
}

void SpVoice::purge() {
    ++generation_;
    queue_->purge(lastStream_);
    streams_.clear();
    streamStart_.clear();
    startUSecs_.clear();
    streamTarget_.clear();
    firstAudio_.clear();
    pending_.clear();
    current_.reset();
    closeSink();
    timer_->stop();
    endSyncWaits();
}

void SpVoice::endSyncWaits() {
    for (const SyncWait& w : syncWaits_)
        if (!streams_.count(w.stream))
            w.loop->quit();
}

void SpVoice::finishStream(int stream) {
    streams_.erase(stream);
    streamStart_.erase(stream);
    startUSecs_.erase(stream);
    streamTarget_.erase(stream);
    firstAudio_.erase(stream);
    endSyncWaits();
}

bool SpVoice::emitDue() {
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
        if (!streams_.count(s))
            continue;
        const qint64 position = p.at - streamStart_[s];
        switch (item.kind) {
        case QueueItem::Kind::Start:
            emit StartStream(s, position);
            break;
        case QueueItem::Kind::Word:
            emit Word(s, position, item.position, item.length);
            break;
        case QueueItem::Kind::Bookmark:
            emit Bookmark(s, position, item.mark, item.mark.trimmed().toInt());
            break;
        case QueueItem::Kind::VoiceChange:
            emit VoiceChange(s, position, catalog_->tokens()[static_cast<size_t>(item.voice)]);
            break;
        case QueueItem::Kind::End:
            finishStream(s);
            emit EndStream(s, position);
            break;
        case QueueItem::Kind::Error:
            emit StreamError(s, errors::kEngineFailure, item.mark);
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

void SpVoice::pump() {
    if (!emitDue())
        return;
    if (!sink_) {
        if (streams_.empty())
            timer_->stop();
        return;
    }
    if (paused_)
        return;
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
            const auto target = streamTarget_.find(item.stream);
            if (target != streamTarget_.end() && (target->second.type != sinkType_ ||
                                                  target->second.device.id() != sinkDevice_.id())) {
                // The stream wants another output or format: let the sink play out what it
                // holds, then open the new one.
                if (!pending_.empty() || processedBytes() < realEnd_) {
                    draining = true;
                    break;
                }
                const int stream = item.stream;
                closeSink();
                try {
                    openSink(target->second.device, target->second.type);
                } catch (const SpeechError&) {
                    // The output went away: the stream cannot play. Drop it.
                    current_.reset();
                    finishStream(stream);
                    queue_->purge(stream);
                    return;
                }
                room = sink_->bytesFree() / frame * frame;
            }
            streamStart_[item.stream] = written_;
            startUSecs_[item.stream] = sink_->format().durationForBytes(written_);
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
        const qint64 accepted = io_->write(item.pcm.constData() + currentOffset_, n);
        if (accepted <= 0)
            break;
        if (tap_)
            tap_(item.stream, item.pcm.mid(currentOffset_, accepted));
        if (firstAudio_.insert(item.stream).second)
            emit FirstAudioAccepted(item.stream);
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
        const QByteArray silence(
            room, sink_->format().sampleFormat() == QAudioFormat::UInt8 ? char(0x80) : char(0));
        const qint64 accepted = io_->write(silence);
        if (accepted > 0)
            written_ += accepted;
    }
    if (streams_.empty() && pending_.empty() && !current_ && queue_->empty()) {
        closeSink();
        timer_->stop();
    }
}

} // namespace speech
