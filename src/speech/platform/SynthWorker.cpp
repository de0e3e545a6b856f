/*
 * A single worker thread owns the engines, creates them, and lists their voices before the
 * constructor returns. A second thread adds the speech-dispatcher voices later, under
 * `voicesMutex_`. `submit` queues jobs, and `run` takes them one at a time. `runJob` parses each
 * text into pieces, picks each piece's voice and engine, converts the audio to the job's format,
 * and pushes items into the job's queue. The order is Start, then audio, words, bookmarks and
 * voice changes, then an optional Error, then End. The destructor sets `stopping_` and closes
 * queues so that a blocked push returns.
 */
#include "speech/platform/SynthWorker.h"

#include "speech/platform/LanguageRuns.h"
#include "speech/platform/SpeechDispatcher.h"

#include "speech/platform/SpeechLog.h"

#include "speech/platform/WordAligner.h"

#include <QMetaObject>
#include <algorithm>
#include <cmath>
#include <future>

namespace vd::speech::platform::detail {

// ---- SynthWorker ----

SynthWorker& SynthWorker::instance() {
    static SynthWorker worker;
    return worker;
}

SynthWorker::SynthWorker() {
    // The constructor blocks on this promise until the engines exist and their voices are listed.
    // That keeps `&ready` valid for the worker lambda and lets `voices()` answer at once.
    std::promise<void> ready;
    auto started = ready.get_future();
    thread_ = std::thread([this, &ready] {
        if (auto espeak = createEspeakEngine())
            engines_.push_back(std::move(espeak));
#ifdef VAREDIDA_HAVE_FLITE
        if (auto flite = createFliteEngine())
            engines_.push_back(std::move(flite));
#endif
        // The dispatcher engine is always added; its voices come only from the `lister_` thread.
        engines_.push_back(createDispatcherEngine());
        for (const auto& e : engines_) {
            auto list = e->voices();
            // No lock is needed here: `lister_` has not started yet, and nobody else sees
            // `voices_` before `ready` is set.
            voices_.insert(voices_.end(), list.begin(), list.end());
        }
        ready.set_value();
        run();
        engines_.clear();
    });
    started.wait();
    lister_ = std::thread([this] {
        QString why;
        // Dispatcher voices are appended after all engine voices, so earlier indices keep their
        // meaning.
        const std::vector<EngineVoice> found = listDispatcherVoices(&why);
        if (found.empty())
            qCInfo(lcSpeechPlatform) << "no speech-dispatcher voices:" << why;
        {
            std::lock_guard lock(voicesMutex_);
            voices_.insert(voices_.end(), found.begin(), found.end());
            dispatcherListed_ = true;
        }
        voicesListed_.notify_all();
    });
}

std::vector<EngineVoice> SynthWorker::voices() const {
    std::lock_guard lock(voicesMutex_);
    return voices_;
}

size_t SynthWorker::voiceCount() const {
    std::lock_guard lock(voicesMutex_);
    return voices_.size();
}

bool SynthWorker::waitForDispatcherVoices(int ms) const {
    std::unique_lock lock(voicesMutex_);
    // Returns false when the listing has not finished within `ms` milliseconds.
    return voicesListed_.wait_for(lock, std::chrono::milliseconds(ms),
                                  [this] { return dispatcherListed_; });
}

SynthWorker::~SynthWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Closing each pending job's queue makes its later pushes fail, so no job keeps the exit
        // waiting.
        for (auto& j : jobs_)
            j.out->close();
        // A job waiting for room in a queue nobody reads any more must not hold up the exit.
        if (running_)
            running_->close();
    }
    wake_.notify_all();
    // `run` returns at its next wait once `stopping_` is set. Joining `lister_` may wait for the
    // listing to end.
    if (thread_.joinable())
        thread_.join();
    if (lister_.joinable())
        lister_.join();
}

SynthEngine* SynthWorker::engineFor(const QString& name) const {
    for (const auto& e : engines_)
        if (e->name() == name)
            return e.get();
    return nullptr;
}

int SynthWorker::wordsPerMinute(int rate) {
    // The rate maps geometrically around 175 wpm, so each 10 steps multiplies or divides by 3.
    // Rate 0 gives 175 and rate 5 gives 303. Rate 10 gives 525, and rate -10 gives 58, which is
    // then clamped to 80.
    const double wpm = 175.0 * std::pow(3.0, std::clamp(rate, -10, 10) / 10.0);
    return std::clamp(static_cast<int>(std::lround(wpm)), 80, 900);
}

void SynthWorker::submit(SynthJob job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_all();
}

void SynthWorker::run() {
    for (;;) {
        SynthJob job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            if (stopping_)
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            // `running_` holds the queue of the job under way, so the destructor can close it
            // while the job waits on a push.
            running_ = job.out;
        }
        // A job purged while it waited in `jobs_` is skipped entirely, and not even Start is
        // pushed.
        if (!job.out->cancelled(job.stream)) {
            qCDebug(lcSpeechPlatform) << "synthesis of stream" << job.stream << "starts";
            runJob(job);
            qCDebug(lcSpeechPlatform) << "synthesis of stream" << job.stream << "ends";
        }
        std::lock_guard lock(mutex_);
        running_.reset();
    }
}

namespace {

// Passes the aligned audio, converted to the voice's output format, and the words into the
// voice's queue.
class QueueOutput : public WordAligner::Output {
public:
    QueueOutput(const SynthJob& job, AudioConverter& conv) : job_(job), conv_(conv) {}

    bool audio(const int16_t* samples, int count) override {
        QByteArray pcm = conv_.process(samples, count);
        // Even without output, the engine learns of a cancellation through the return value.
        if (pcm.isEmpty())
            return proceed();
        QueueItem item;
        item.kind = QueueItem::Kind::Audio;
        item.stream = job_.stream;
        item.pcm = std::move(pcm);
        return job_.out->push(std::move(item));
    }

    bool word(int position, int length) override {
        QueueItem item;
        item.kind = QueueItem::Kind::Word;
        item.stream = job_.stream;
        item.position = position;
        item.length = length;
        return job_.out->push(std::move(item));
    }

    bool proceed() const override { return !job_.out->cancelled(job_.stream); }
    bool paused() const override { return job_.out->paused(); }

private:
    // Held by reference: each `QueueOutput` lives only inside one `runJob` call, on its stack.
    const SynthJob& job_;
    AudioConverter& conv_;
};

// Scans backward past trailing white space; a newline counts as a sentence end. "Hi. " gives true,
// "Hi, " gives false, and an empty or blank text gives false.
bool endsSentence(const QString& text) {
    for (auto i = text.size() - 1; i >= 0; --i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\n'))
            return true;
        if (c.isSpace())
            continue;
        return c == QLatin1Char('.') || c == QLatin1Char('!') || c == QLatin1Char('?') ||
               c == QLatin1Char(';') || c == QLatin1Char(':');
    }
    return false;
}

} // namespace

void SynthWorker::runJob(SynthJob& job) {
    // The engines keep global state: only this thread may call them.
    Q_ASSERT(std::this_thread::get_id() == thread_.get_id());
    AudioQueue& q = *job.out;
    auto push = [&](QueueItem item) {
        item.stream = job.stream;
        return q.push(std::move(item));
    };
    auto pushAudio = [&](QByteArray pcm) {
        // Empty converter output is not queued, but the cancellation check still stops the caller.
        if (pcm.isEmpty())
            return !q.cancelled(job.stream);
        QueueItem item;
        item.pcm = std::move(pcm);
        return push(std::move(item));
    };

    QueueItem start;
    start.kind = QueueItem::Kind::Start;
    start.format = job.format;
    // A rejected Start means the stream is already cancelled, so nothing more is pushed.
    if (!push(std::move(start)))
        return;

    const VoiceCatalog& catalog = *job.catalog;
    // Persisted markup state is read here and written back at the end, only when both
    // `persistMarkup` and `persisted` are set.
    const MarkupState initial = job.persistMarkup && job.persisted ? *job.persisted : MarkupState{};
    SpeechParser parser(job.text, job.markup, initial,
                        [&catalog](const QString& required, const QString& optional) {
                            return catalog.best(required, optional);
                        });
    const auto voiceOf = [&](const MarkupState& st) {
        // A markup voice index outside the catalog falls back to the job's voice.
        return st.voice >= 0 && st.voice < catalog.size() ? st.voice : job.voice;
    };
    // Each text piece, cut where its language changes when each language has its own voice;
    // `spoken` is the voice that speaks the piece.
    LanguageVoices languages(catalog, job.languageVoices && hasKana(job.text),
                             job.declaredLanguage);
    std::vector<Piece> runs;
    std::vector<int> runVoices;
    size_t nextRun = 0;
    Piece piece;
    int spoken = job.voice;
    // Hands out the runs of one parsed piece before parsing the next. A non-text piece, or a job
    // without language voices, gives a single run spoken by the chosen voice.
    const auto nextPiece = [&] {
        if (nextRun >= runs.size()) {
            Piece parsed;
            if (!parser.next(parsed))
                return false;
            const int chosen = voiceOf(parsed.state);
            if (job.languageVoices && parsed.kind == Piece::Kind::Text) {
                runs = languages.split(parsed, chosen, runVoices);
            } else {
                runs.assign(1, std::move(parsed));
                runVoices.assign(1, chosen);
            }
            nextRun = 0;
        }
        piece = std::move(runs[nextRun]);
        spoken = runVoices[nextRun];
        ++nextRun;
        return true;
    };
    int currentVoice = job.voice;
    std::unique_ptr<AudioConverter> conv;
    int convRate = 0;
    int lastWord = -1;
    bool ok = true;
    QString failure; // an engine failure ends the stream with an error, never silently
    // The loop ends on cancellation, on a recorded failure, or when the parser has no more pieces.
    while (ok && failure.isEmpty() && nextPiece()) {
        if (q.cancelled(job.stream)) {
            ok = false;
            break;
        }
        const MarkupState& st = piece.state;
        // A voice changed by markup is told; a language's own voice is not a change of voice.
        const int voiceIndex = voiceOf(st);
        // Only a voice chosen by markup produces a VoiceChange. A different `spoken` voice from
        // `LanguageVoices` does not.
        if (voiceIndex != currentVoice) {
            QueueItem change;
            change.kind = QueueItem::Kind::VoiceChange;
            change.voice = voiceIndex;
            if (!(ok = push(std::move(change))))
                break;
            currentVoice = voiceIndex;
        }
        const EngineVoice& voice = catalog.voice(spoken);
        SynthEngine* engine = engineFor(voice.engine);
        if (!engine) {
            failure = QStringLiteral("The speech engine of the voice \"%1\" is not available")
                          .arg(voice.description);
            break;
        }
        // A new converter is made when the engine's sample rate differs. Whatever the old
        // converter still returns from `finish()` is pushed first.
        if (!conv || convRate != engine->sampleRate()) {
            if (conv && !(ok = pushAudio(conv->finish())))
                break;
            conv = std::make_unique<AudioConverter>(engine->sampleRate(), job.format);
            convRate = engine->sampleRate();
        }
        // The two volumes multiply: job 80 and markup 50 give a gain of 0.4.
        conv->setGain(job.volume / 100.0 * st.volume / 100.0);

        switch (piece.kind) {
        case Piece::Kind::Bookmark: {
            QueueItem mark;
            mark.kind = QueueItem::Kind::Bookmark;
            mark.mark = piece.mark;
            mark.position = piece.position;
            ok = push(std::move(mark));
            break;
        }
        case Piece::Kind::Silence: {
            // Silence is pushed in chunks of a tenth of a second so that cancellation is seen
            // between them. For example, 250 ms at 22050 Hz gives 5512 samples, sent as 2205, 2205
            // and 1102.
            qint64 remaining = qint64(piece.silenceMs) * convRate / 1000;
            while (ok && remaining > 0) {
                const int n = static_cast<int>(std::min<qint64>(remaining, convRate / 10));
                ok = pushAudio(conv->silence(n));
                remaining -= n;
            }
            break;
        }
        case Piece::Kind::Text: {
            // Text made only of white space is never sent to an engine.
            bool speakable = false;
            for (QChar c : piece.text)
                if (!c.isSpace()) {
                    speakable = true;
                    break;
                }
            if (!speakable)
                break;
            // Markup rate is either absolute or added to the job's rate, and emphasis slows it one
            // step. Job 3 plus markup 2 with emphasis gives 4.
            int rate = st.rateAbsolute ? st.rate : job.rate + st.rate;
            if (st.emphasis)
                rate -= 1;
            SynthParams params;
            params.voice = voice.name;
            params.wordsPerMinute = wordsPerMinute(std::clamp(rate, -10, 10));
            // Each markup pitch step moves pitch by 4: a pitch of 5 gives 70, and beyond ±12 it
            // clamps to 0 or 100.
            params.pitch = std::clamp(50 + st.pitch * 4, 0, 100);
            params.pitchRange = st.emphasis ? 80 : 50;
            params.punctuation = job.speakPunctuation;
            params.sentenceEnd = endsSentence(piece.text);
            // Integer volume: 80 and 50 give 40.
            params.volume = job.volume * st.volume / 100;
            if (engine->playsItself()) {
                // A job that keeps its audio cannot use an engine that gives no samples. The
                // failure ends the loop and becomes the stream's Error item.
                if (job.keepsAudio) {
                    failure = QStringLiteral("The voice \"%1\" is played by speech-dispatcher, "
                                             "which keeps its sound to itself: it cannot be "
                                             "saved. Choose another voice to save speech.")
                                  .arg(voice.description);
                    break;
                }
                // It speaks aloud at once: what was queued before it plays first.
                if (!(ok = q.waitDrained(job.stream)))
                    break;
            }
            // `lastWord` is carried from one piece's aligner into the next.
            QueueOutput output(job, *conv);
            WordAligner aligner(piece, output, lastWord);
            const SynthStatus status = engine->synthesize(piece.text.toUtf8(), params, aligner);
            // A failure status is recorded only when the piece was not cancelled, so a cancelled
            // stream never reports an error.
            ok = aligner.finish() && !q.cancelled(job.stream);
            lastWord = aligner.lastWord();
            if (ok && status.code == SynthStatus::Code::Failed)
                failure = status.error;
            break;
        }
        }
    }
    // A cancelled stream ends without Error or End.
    if (!ok || q.cancelled(job.stream))
        return;
    if (conv && !pushAudio(conv->finish()))
        return;
    // The Error item always comes before End, so the voice sees why before the stream closes.
    if (!failure.isEmpty()) {
        QueueItem error;
        error.kind = QueueItem::Kind::Error;
        error.mark = failure;
        if (!push(std::move(error)))
            return;
    }
    QueueItem end;
    end.kind = QueueItem::Kind::End;
    // The markup state is persisted only once End has been accepted into the queue.
    if (push(std::move(end)) && job.persistMarkup && job.persisted)
        *job.persisted = parser.state();
}

} // namespace vd::speech::platform::detail
