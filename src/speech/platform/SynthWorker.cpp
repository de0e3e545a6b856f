#include "speech/platform/SynthWorker.h"

#include <QMetaObject>
#include <algorithm>
#include <cmath>
#include <future>

namespace speech::detail {

// ---- AudioQueue ----

bool AudioQueue::push(QueueItem item) {
    std::function<void()> notify;
    {
        std::unique_lock lock(mutex_);
        space_.wait(lock, [&] { return bytes_ < limit_ || cancelled(item.stream); });
        if (cancelled(item.stream))
            return false;
        bytes_ += item.pcm.size();
        items_.push_back(std::move(item));
        if (!notified_ && notify_) {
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
        notified_ = false;
        return false;
    }
    item = std::move(items_.front());
    items_.pop_front();
    bytes_ -= item.pcm.size();
    space_.notify_all();
    return true;
}

bool AudioQueue::empty() const {
    std::lock_guard lock(mutex_);
    return items_.empty();
}

void AudioQueue::purge(int stream) {
    std::lock_guard lock(mutex_);
    if (stream > purgedUpTo_.load())
        purgedUpTo_.store(stream);
    std::erase_if(items_, [&](const QueueItem& i) { return i.stream <= stream; });
    bytes_ = 0;
    for (const auto& i : items_)
        bytes_ += i.pcm.size();
    notified_ = false;
    space_.notify_all();
}

void AudioQueue::close() {
    std::lock_guard lock(mutex_);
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

void AudioQueue::setLimit(qint64 limitBytes) {
    std::lock_guard lock(mutex_);
    limit_ = limitBytes;
    space_.notify_all();
}

// ---- SynthWorker ----

SynthWorker& SynthWorker::instance() {
    static SynthWorker worker;
    return worker;
}

SynthWorker::SynthWorker() {
    std::promise<void> ready;
    auto started = ready.get_future();
    thread_ = std::thread([this, &ready] {
        if (auto espeak = createEspeakEngine())
            engines_.push_back(std::move(espeak));
#ifdef VAREDIDA_HAVE_FLITE
        if (auto flite = createFliteEngine())
            engines_.push_back(std::move(flite));
#endif
        for (const auto& e : engines_) {
            auto list = e->voices();
            voices_.insert(voices_.end(), list.begin(), list.end());
        }
        ready.set_value();
        run();
        engines_.clear();
    });
    started.wait();
}

SynthWorker::~SynthWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        for (auto& j : jobs_)
            j.out->close();
        // A job waiting for room in a queue nobody reads any more must not hold up the exit.
        if (running_)
            running_->close();
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

int SynthWorker::engineSampleRate(const QString& engine) const {
    if (auto* e = engineFor(engine))
        return e->sampleRate();
    return 22050;
}

SynthEngine* SynthWorker::engineFor(const QString& name) const {
    for (const auto& e : engines_)
        if (e->name() == name)
            return e.get();
    return nullptr;
}

int SynthWorker::wordsPerMinute(int rate) {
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
            running_ = job.out;
        }
        if (!job.out->cancelled(job.stream))
            runJob(job);
        std::lock_guard lock(mutex_);
        running_.reset();
    }
}

namespace {

bool isSpace(QChar c) {
    return c.isSpace() || c == QChar(QChar::ReplacementCharacter);
}

// Letters, digits and marks; surrogates count too, so that a word never ends inside a pair.
bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c.isMark() || c.isSurrogate();
}

// Receives one piece's audio and word marks from the engine and queues them. The audio
// since the last word mark is held back (it takes the engine a fraction of a millisecond to
// make), so that words the engine speaks without a mark of their own ("from the" can come
// as one) get a mark of their own inside that audio, shared out by their lengths.
class PieceSink : public SynthSink {
public:
    PieceSink(const SynthJob& job, const Piece& piece, AudioConverter& conv, int& lastWord)
        : job_(job), piece_(piece), conv_(conv), lastWord_(lastWord) {
        const auto n = static_cast<int>(piece.text.size());
        for (int i = 0; i < n; ++i) {
            unitOf_.push_back(i);
            if (piece.text[i].isHighSurrogate() && i + 1 < n && piece.text[i + 1].isLowSurrogate())
                ++i;
        }
    }

    bool audio(const int16_t* samples, int count) override {
        held_.insert(held_.end(), samples, samples + count);
        // Held audio stays short: a long stretch without marks goes out at once.
        if (held_.size() > kMaxHeld)
            return flush(held_.size());
        return !job_.out->cancelled(job_.stream);
    }

    bool word(int codePoint) override {
        if (codePoint < 0 || codePoint >= static_cast<int>(unitOf_.size()))
            return !job_.out->cancelled(job_.stream);
        const Range w = wordAt(unitOf_[static_cast<size_t>(codePoint)]);
        // Positions only move forward (numbers and contractions can report a word twice or
        // go back).
        // A mark inside the word marked last (a number spoken as several words) adds nothing.
        const bool inPrevious = previous_.start >= 0 && w.start < previous_.end;
        if (w.start < 0 || inPrevious || sourceOf(w).first <= lastWord_)
            return !job_.out->cancelled(job_.stream);

        // Words between the last marked one and this one that have no mark of their own.
        std::vector<Range> skipped;
        for (int i = previous_.start >= 0 ? previous_.end : 0; i < w.start;) {
            const Range s = wordAt(i);
            if (s.start < 0 || s.start >= w.start)
                break;
            // Punctuation and symbols between words are not words of their own.
            const bool isWord =
                std::any_of(piece_.text.begin() + s.start, piece_.text.begin() + s.end, isWordChar);
            if (isWord && sourceOf(s).first > lastWord_)
                skipped.push_back(s);
            i = std::max(s.end, s.start + 1);
        }
        if (!skipped.empty() && !held_.empty()) {
            // Share the held audio: the previous word keeps its part, then each skipped word
            // starts its own.
            const int previousLength = previous_.start >= 0 ? previous_.end - previous_.start : 0;
            int sum = previousLength;
            for (const Range& r : skipped)
                sum += r.end - r.start;
            const size_t total = held_.size();
            size_t consumed = 0;
            int acc = previousLength;
            auto flushTo = [&](int weight) {
                const size_t boundary = total * size_t(weight) / size_t(std::max(1, sum));
                const bool ok = flush(boundary - consumed);
                consumed = boundary;
                return ok;
            };
            if (!flushTo(acc))
                return false;
            for (const Range& r : skipped) {
                acc += r.end - r.start;
                if (!mark(r) || !flushTo(acc))
                    return false;
            }
        }
        if (!flush(held_.size()))
            return false;
        previous_ = w;
        return mark(w);
    }

    // Queues the audio still held (the end of the piece).
    bool finish() { return flush(held_.size()); }

private:
    static constexpr size_t kMaxHeld = 22050 * 2; // two seconds at the engine's rate

    struct Range {
        int start = -1; // UTF-16 offsets in the piece's text
        int end = -1;
    };

    // The word at or after `from`: letters and digits, with apostrophes, hyphens and dots
    // inside it ("don't", "e-mail", "1,234.5"). A mark on symbols before a word moves to the
    // word; symbols standing alone ("&") are a word of their own.
    Range wordAt(int from) const {
        const QString& t = piece_.text;
        const int n = static_cast<int>(t.size());
        int start = from;
        while (start < n && isSpace(t[start]))
            ++start;
        if (start >= n)
            return {};
        if (!isWordChar(t[start])) {
            int k = start;
            while (k < n && !isSpace(t[k]) && !isWordChar(t[k]))
                ++k;
            if (k >= n || isSpace(t[k]))
                return {start, k};
            start = k;
        }
        int end = start;
        while (end < n) {
            if (isWordChar(t[end])) {
                ++end;
                continue;
            }
            const QChar c = t[end];
            const bool joins =
                end + 1 < n && isWordChar(t[end + 1]) &&
                (c == QLatin1Char('\'') || c == QChar(0x2019) || c == QLatin1Char('-') ||
                 c == QLatin1Char('.') || c == QLatin1Char('_') ||
                 (c == QLatin1Char(',') && t[end - 1].isDigit() && t[end + 1].isDigit()));
            if (!joins)
                break;
            ++end;
        }
        return {start, end};
    }

    std::pair<int, int> sourceOf(const Range& r) const {
        return {piece_.begin[static_cast<size_t>(r.start)],
                piece_.end[static_cast<size_t>(r.end - 1)]};
    }

    bool mark(const Range& r) {
        const auto [from, to] = sourceOf(r);
        lastWord_ = from;
        QueueItem item;
        item.kind = QueueItem::Kind::Word;
        item.stream = job_.stream;
        item.position = from;
        item.length = std::max(1, to - from);
        return job_.out->push(std::move(item));
    }

    // Converts and queues the first `count` held samples.
    bool flush(size_t count) {
        count = std::min(count, held_.size());
        if (count == 0)
            return !job_.out->cancelled(job_.stream);
        QByteArray pcm = conv_.process(held_.data(), static_cast<int>(count));
        held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(count));
        if (pcm.isEmpty())
            return !job_.out->cancelled(job_.stream);
        QueueItem item;
        item.kind = QueueItem::Kind::Audio;
        item.stream = job_.stream;
        item.pcm = std::move(pcm);
        return job_.out->push(std::move(item));
    }

    const SynthJob& job_;
    const Piece& piece_;
    AudioConverter& conv_;
    int& lastWord_;
    std::vector<int> unitOf_; // code point index -> UTF-16 index in the piece
    std::vector<int16_t> held_;
    Range previous_; // the last word marked in this piece
};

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
    AudioQueue& q = *job.out;
    auto push = [&](QueueItem item) {
        item.stream = job.stream;
        return q.push(std::move(item));
    };
    auto pushAudio = [&](QByteArray pcm) {
        if (pcm.isEmpty())
            return !q.cancelled(job.stream);
        QueueItem item;
        item.pcm = std::move(pcm);
        return push(std::move(item));
    };

    QueueItem start;
    start.kind = QueueItem::Kind::Start;
    start.format = job.format;
    if (!push(std::move(start)))
        return;

    const VoiceCatalog& catalog = *job.catalog;
    const MarkupState initial = job.persistMarkup && job.persisted ? *job.persisted : MarkupState{};
    SpeechParser parser(job.text, job.markup, initial,
                        [&catalog](const QString& required, const QString& optional) {
                            return catalog.best(required, optional);
                        });
    int currentVoice = job.voice;
    std::unique_ptr<AudioConverter> conv;
    int convRate = 0;
    int lastWord = -1;
    bool ok = true;
    QString failure; // an engine failure ends the stream with an error, never silently
    Piece piece;
    while (ok && failure.isEmpty() && parser.next(piece)) {
        if (q.cancelled(job.stream)) {
            ok = false;
            break;
        }
        const MarkupState& st = piece.state;
        const int voiceIndex = st.voice >= 0 && st.voice < catalog.size() ? st.voice : job.voice;
        if (voiceIndex != currentVoice) {
            QueueItem change;
            change.kind = QueueItem::Kind::VoiceChange;
            change.voice = voiceIndex;
            if (!(ok = push(std::move(change))))
                break;
            currentVoice = voiceIndex;
        }
        const EngineVoice& voice = catalog.voice(voiceIndex);
        SynthEngine* engine = engineFor(voice.engine);
        if (!engine) {
            failure = QStringLiteral("The speech engine of the voice \"%1\" is not available")
                          .arg(voice.description);
            break;
        }
        if (!conv || convRate != engine->sampleRate()) {
            if (conv && !(ok = pushAudio(conv->finish())))
                break;
            conv = std::make_unique<AudioConverter>(engine->sampleRate(), job.format);
            convRate = engine->sampleRate();
        }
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
            qint64 remaining = qint64(piece.silenceMs) * convRate / 1000;
            while (ok && remaining > 0) {
                const int n = static_cast<int>(std::min<qint64>(remaining, convRate / 10));
                ok = pushAudio(conv->silence(n));
                remaining -= n;
            }
            break;
        }
        case Piece::Kind::Text: {
            bool speakable = false;
            for (QChar c : piece.text)
                if (!c.isSpace()) {
                    speakable = true;
                    break;
                }
            if (!speakable)
                break;
            int rate = st.rateAbsolute ? st.rate : job.rate + st.rate;
            if (st.emphasis)
                rate -= 1;
            SynthParams params;
            params.voice = voice.name;
            params.wordsPerMinute = wordsPerMinute(std::clamp(rate, -10, 10));
            params.pitch = std::clamp(50 + st.pitch * 4, 0, 100);
            params.pitchRange = st.emphasis ? 80 : 50;
            params.punctuation = job.speakPunctuation;
            params.sentenceEnd = endsSentence(piece.text);
            PieceSink sink(job, piece, *conv, lastWord);
            const SynthStatus status = engine->synthesize(piece.text.toUtf8(), params, sink);
            ok = sink.finish() && !q.cancelled(job.stream);
            if (ok && status.code == SynthStatus::Code::Failed)
                failure = status.error;
            break;
        }
        }
    }
    if (!ok || q.cancelled(job.stream))
        return;
    if (conv && !pushAudio(conv->finish()))
        return;
    if (!failure.isEmpty()) {
        QueueItem error;
        error.kind = QueueItem::Kind::Error;
        error.mark = failure;
        if (!push(std::move(error)))
            return;
    }
    QueueItem end;
    end.kind = QueueItem::Kind::End;
    if (push(std::move(end)) && job.persistMarkup && job.persisted)
        *job.persisted = parser.state();
}

} // namespace speech::detail
