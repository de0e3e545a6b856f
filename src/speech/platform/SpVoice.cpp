/*
 * Implements a speaking voice: it keeps the voice settings, turns each Speak call into a synthesis
 * job for the shared SynthWorker, and plays the result through an AudioPlayout child. The worker
 * writes audio into an AudioQueue that the playout reads and sends to a sink chosen from the sound
 * server's current outputs. The playout's signals are forwarded as the voice's events. A
 * synchronous Speak runs a nested event loop, recorded in syncWaits_, that endSyncWaits() quits
 * once the playout no longer has that stream. The voice catalog grows in place as Speech
 * Dispatcher voices appear.
 */
#include "speech/platform/SpVoice.h"

#include "speech/platform/AudioPlayout.h"
#include "speech/platform/PulseAudio.h"
#include "speech/platform/SpeechDispatcher.h"
#include "speech/platform/SpeechLog.h"
#include "speech/platform/SynthWorker.h"
#include "speech/platform/VoiceCatalog.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace vd::speech::platform {

using detail::AudioDevice;

namespace {

// The queue limit is this many seconds in the applied format, so its byte size scales with the
// format's bytes per second.
constexpr int kQueueSeconds = 2; // synthesised audio kept ahead of the sink
// 256 << 20 bytes, that is 256 MiB; larger files are refused before any reading.
constexpr qint64 kMaxFileBytes = qint64(256) << 20;

// Makes new VoiceToken objects on each call, in the worker's voice order, keeping only the engines
// the options enable. Because the objects are always new, catchUpVoices copies the earlier tokens
// back over them.
std::vector<ObjectTokenPtr> tokensFor(const VoiceOptions& options) {
    std::vector<ObjectTokenPtr> tokens;
    for (const auto& v : detail::SynthWorker::instance().voices()) {
        const bool wanted =
            (v.engine == QLatin1String("espeak") && options.espeak) ||
            (v.engine == QLatin1String("flite") && options.flite) ||
            (v.engine == QLatin1String(detail::kDispatcherEngine) && options.speechDispatcher);
        if (wanted)
            tokens.push_back(std::make_shared<detail::VoiceToken>(v));
    }
    return tokens;
}

detail::OutputFormat outputFormat(int type) {
    const auto pcm = SpAudioFormat::pcmOf(type);
    return {pcm.sampleRate, pcm.bitsPerSample, pcm.channels};
}

// Skips whitespace and byte order marks (U+FEFF), and the first other character decides. Empty or
// all-blank text counts as plain text.
bool startsWithTag(const QString& text) {
    for (QChar c : text) {
        if (c.isSpace() || c == QChar(0xFEFF))
            continue;
        return c == QLatin1Char('<');
    }
    return false;
}

// The checks run in order so that each failure gets its own error code: an empty path counts as
// not found, a folder as access denied, and a size over the cap as an invalid argument.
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

// Rejects any bit outside the known set, and rejects markup and not-markup together. Speak and
// synthJobFor both call it.
void checkSpeakFlags(int flags) {
    constexpr int kKnownFlags = SVSFlagsAsync | SVSFPurgeBeforeSpeak | SVSFIsFilename | SVSFIsXML |
                                SVSFIsNotXML | SVSFPersistXML | SVSFNLPSpeakPunc;
    if (flags & ~kKnownFlags)
        throw SpeechError(errors::kInvalidArgument,
                          QStringLiteral("Unknown speak flags: %1").arg(flags));
    if ((flags & SVSFIsXML) && (flags & SVSFIsNotXML))
        throw SpeechError(errors::kInvalidArgument,
                          QStringLiteral("The text cannot be both markup and not markup"));
}

} // namespace

std::vector<ObjectTokenPtr> installedVoices(const VoiceOptions& options) {
    return tokensFor(options);
}

bool waitForAllVoices(int ms) {
    return detail::SynthWorker::instance().waitForDispatcherVoices(ms);
}

// seenVoices_ is read before the tokens are built, so a voice that arrives in between makes the
// count differ later and triggers a catch-up. The queue is sized from the initial appliedType_ and
// resized on every Speak.
SpVoice::SpVoice(const VoiceOptions& options, QObject* parent)
    : ISpeechVoice(parent), options_(options) {
    qRegisterMetaType<vd::speech::platform::ObjectTokenPtr>("vd::speech::platform::ObjectTokenPtr");
    seenVoices_ = detail::SynthWorker::instance().voiceCount();
    auto tokens = tokensFor(options);
    if (tokens.empty())
        throw SpeechError(errors::kNoVoice,
                          QStringLiteral("No voice installed: none of the chosen speech engines "
                                         "offers a voice"));
    catalog_ = std::make_shared<detail::VoiceCatalog>(std::move(tokens));
    queue_ = std::make_shared<detail::AudioQueue>(qint64(kQueueSeconds) *
                                                  outputFormat(appliedType_).bytesPerSecond());
    persisted_ = std::make_shared<detail::MarkupState>();
    stream_ = std::make_shared<SpAudioStream>();

    playout_ = new detail::AudioPlayout(queue_, this);
    using P = detail::AudioPlayout;
    connect(playout_, &P::startStream, this, &ISpeechVoice::StartStream);
    connect(playout_, &P::word, this, &ISpeechVoice::Word);
    connect(playout_, &P::bookmark, this, &ISpeechVoice::Bookmark);
    connect(playout_, &P::voiceChange, this, [this](int stream, qint64 position, int voice) {
        // The index is looked up in the catalog current at emission time. catchUpVoices keeps the
        // earlier tokens in their positions, so an index from an older job still names the same
        // token.
        emit VoiceChange(stream, position, catalog_->tokens()[static_cast<size_t>(voice)]);
    });
    connect(playout_, &P::streamError, this, &ISpeechVoice::StreamError);
    connect(playout_, &P::endStream, this, &ISpeechVoice::EndStream);
    connect(playout_, &P::firstAudioAccepted, this, &SpVoice::FirstAudioAccepted);
    connect(playout_, &P::streamFinished, this, [this] { endSyncWaits(); });
}

// Asks every pending synchronous Speak loop to stop waiting.
SpVoice::~SpVoice() {
    for (const SyncWait& w : syncWaits_)
        w.loop->quit();
    // The playout (a child) closes the queue and drops its sink when it goes.
}

// ---- settings ----

void SpVoice::SetRate(int rate) {
    // Accepts -10 to 10 inclusive; a rejected value leaves the old rate.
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

// Runs only when Speech Dispatcher is enabled and the worker's voice count has changed. If the new
// list is no longer than the catalog, the catalog is kept as it is. Jobs already submitted hold
// the old catalog through their shared pointer.
void SpVoice::catchUpVoices() const {
    if (!options_.speechDispatcher || detail::SynthWorker::instance().voiceCount() == seenVoices_)
        return;
    seenVoices_ = detail::SynthWorker::instance().voiceCount();
    auto tokens = tokensFor(options_);
    if (tokens.size() <= catalog_->tokens().size())
        return;
    // The tokens already handed out stay the same objects.
    std::copy(catalog_->tokens().begin(), catalog_->tokens().end(), tokens.begin());
    catalog_ = std::make_shared<detail::VoiceCatalog>(std::move(tokens));
}

ObjectTokenPtr SpVoice::Voice() const {
    return catalog_->tokens()[static_cast<size_t>(voice_)];
}

// Catches up first so that a Speech Dispatcher voice that appeared after construction can be
// chosen.
void SpVoice::SetVoice(const ObjectTokenPtr& token) {
    if (!token)
        throw SpeechError(errors::kInvalidArgument, QStringLiteral("No voice token was given"));
    catchUpVoices();
    const int index = catalog_->indexOf(token);
    if (index < 0)
        throw SpeechError(
            errors::kTokenNotFound,
            QStringLiteral("The voice \"%1\" is not installed").arg(token->GetDescription()));
    voice_ = index;
}

ObjectTokens SpVoice::GetVoices(const QString& required, const QString& optional) const {
    catchUpVoices();
    std::vector<ObjectTokenPtr> out;
    for (int i : catalog_->select(required, optional))
        out.push_back(catalog_->tokens()[static_cast<size_t>(i)]);
    return ObjectTokens(std::move(out));
}

// Devices that fail the required attributes are dropped, and the optional attributes give a score.
// The sort is stable, so equal scores keep the server order: scores 0, 2, 0 give the second
// device, then the first, then the third.
ObjectTokens SpVoice::GetAudioOutputs(const QString& required, const QString& optional) const {
    // One order for the whole run (the default at start first): entry i names the same output
    // from one call to the next, whatever the default becomes.
    std::vector<std::pair<int, ObjectTokenPtr>> found;
    for (const AudioDevice& d : detail::audioDevices()) {
        auto token = std::make_shared<detail::OutputToken>(QString::fromUtf8(d.id), d.description);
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

// Queries the server's outputs on each call. A given output must match a device id exactly, or the
// call throws even when other outputs exist. With no output given, the default device is used, or
// else the first listed device.
AudioDevice SpVoice::resolveDevice(const ObjectTokenPtr& output) const {
    QByteArray defaultId;
    const std::vector<AudioDevice> devices = detail::audioDevices(&defaultId);
    if (output) {
        for (const AudioDevice& d : devices)
            if (QString::fromUtf8(d.id) == output->Id())
                return d;
        throw SpeechError(errors::kAudioDevice,
                          QStringLiteral("The audio output \"%1\" is not available")
                              .arg(output->GetDescription()));
    }
    if (devices.empty())
        throw SpeechError(errors::kAudioDevice,
                          QStringLiteral("No audio output is available: there is no sound device "
                                         "or the sound server is not running"));
    // None: the system's default output.
    for (const AudioDevice& d : devices)
        if (d.id == defaultId)
            return d;
    return devices.front();
}

// A null token means the default output. resolveDevice throws before output_ is assigned, so a
// missing output leaves the previous setting.
void SpVoice::SetAudioOutput(const ObjectTokenPtr& token) {
    if (!token) {
        output_ = nullptr;
        return;
    }
    // The sound server converts every one of the format types: only the output's presence is
    // checked.
    resolveDevice(token);
    output_ = token;
}

// With allowFormatChange_, the stream's own type is replaced by 22 kHz 16-bit mono. An invalid
// type resets the voice's current stream object to the applied type and throws, leaving stream_
// and appliedType_ unchanged.
void SpVoice::SetAudioOutputStream(const SpAudioStreamPtr& stream) {
    if (!stream)
        throw SpeechError(errors::kInvalidArgument, QStringLiteral("No audio stream was given"));
    int type = stream->Format().Type();
    if (allowFormatChange_)
        type = SAFT22kHz16BitMono; // the engine's own format
    if (!SpAudioFormat::isValidType(type)) {
        // The voice keeps its format, and so does its stream object.
        if (stream == stream_)
            stream_->Format().SetType(appliedType_);
        throw SpeechError(errors::kUnsupportedFormat,
                          QStringLiteral("%1 is not an audio format type").arg(type));
    }
    stream->Format().SetType(type);
    stream_ = stream;
    appliedType_ = type;
}

// ---- speaking ----

int SpVoice::Speak(const QString& text, int flags) {
    // The job copies the settings now, so later SetRate, SetVolume or SetVoice calls do not change
    // a stream already queued. resolveDevice runs before lastStream_ is incremented, so a missing
    // output throws without using up a stream number. An empty text without the purge flag still
    // makes a stream.
    Q_ASSERT(QThread::currentThread() == thread());
    checkSpeakFlags(flags);
    if (flags & SVSFPurgeBeforeSpeak)
        purge();
    // An empty text with the purge flag only stops (no stream, no events).
    if (text.isEmpty() && (flags & SVSFPurgeBeforeSpeak))
        return 0;

    detail::SynthJob job = detail::synthJobFor(text, flags);
    job.catalog = catalog_;
    job.voice = voice_;
    job.rate = rate_;
    job.languageVoices = languageVoices_;
    job.declaredLanguage = textLanguage_;
    job.volume = volume_;
    job.format = outputFormat(appliedType_);
    job.persisted = persisted_;
    const AudioDevice device = resolveDevice(output_);

    const int stream = ++lastStream_;
    // The limit is set again because SetAudioOutputStream may have changed the format since the
    // last call.
    queue_->setLimit(qint64(kQueueSeconds) * outputFormat(appliedType_).bytesPerSecond());
    playout_->addStream(stream, device, appliedType_);

    job.stream = stream;
    job.out = queue_;
    qCDebug(lcSpeechPlatform) << "stream" << stream << "queued:" << job.text.size()
                              << "characters on" << device.id;
    detail::SynthWorker::instance().submit(std::move(job));

    // The stream may already be gone from the playout, for example after failing at once. Then no
    // loop is started, since nothing would end it.
    if (!(flags & SVSFlagsAsync) && playout_->hasStream(stream)) {
        // Wait for the end of this stream (or its purge or failure), delivering the voice's
        // events meanwhile but no user input: a click could otherwise start, stop or end
        // what this call still works on. The wait is bounded by the stream itself, which
        // ends with an error when the output stops playing.
        QEventLoop loop;
        syncWaits_.push_back({stream, &loop});
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        std::erase_if(syncWaits_, [&](const SyncWait& w) { return w.loop == &loop; });
    }
    return stream;
}

namespace detail {

// The markup choice follows a fixed order: SVSFIsXML wins, then SVSFIsNotXML, and with neither
// flag the text is markup when its first visible character is <. With SVSFIsFilename the text is a
// path, and the file's contents are spoken.
SynthJob synthJobFor(const QString& text, int flags) {
    checkSpeakFlags(flags);
    SynthJob job;
    job.text = (flags & SVSFIsFilename) ? readSpeechFile(text) : text;
    job.markup = (flags & SVSFIsXML)      ? true
                 : (flags & SVSFIsNotXML) ? false
                                          : startsWithTag(job.text);
    job.persistMarkup = flags & SVSFPersistXML;
    job.speakPunctuation = flags & SVSFNLPSpeakPunc;
    return job;
}

} // namespace detail

// The queue and the playout are both paused, and Resume undoes both.
void SpVoice::Pause() {
    queue_->setPaused(true);
    playout_->pause();
}

void SpVoice::Resume() {
    queue_->setPaused(false);
    playout_->resume();
}

bool SpVoice::IsBusy() const {
    return playout_->isBusy();
}

bool SpVoice::isPaused() const {
    return playout_->isPaused();
}

qint64 SpVoice::playedUSecs() const {
    return playout_->playedUSecs();
}

qint64 SpVoice::bytesAccepted() const {
    return playout_->bytesAccepted();
}

qint64 SpVoice::sinkUSecsAt(int streamNumber, qint64 streamPosition) const {
    return playout_->sinkUSecsAt(streamNumber, streamPosition);
}

void SpVoice::setAudioTap(AudioTap tap) {
    playout_->setAudioTap(std::move(tap));
}

void SpVoice::purge() {
    // The playout reports each purged stream finished, which ends the waits on it.
    playout_->purge(lastStream_);
}

// Only loops whose stream the playout no longer has are quit; waits on streams still playing
// continue.
void SpVoice::endSyncWaits() {
    for (const SyncWait& w : syncWaits_)
        if (!playout_->hasStream(w.stream))
            w.loop->quit();
}

} // namespace vd::speech::platform
