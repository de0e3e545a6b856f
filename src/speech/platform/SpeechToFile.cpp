#include "speech/platform/SpeechToFile.h"

#include "speech/platform/SpeechApi.h"
#include "speech/platform/SpeechLog.h"
#include "speech/platform/SynthQueue.h"
#include "speech/platform/SynthWorker.h"

#include "common/SpecialFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMetaObject>
#include <QSaveFile>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vd::speech::platform {

namespace {

// What a path names when that is neither a regular file nor a folder (links followed): "a named
// pipe", "a device", "a socket"; null otherwise.
const char* specialFileKind(const QString& path) {
    switch (vd::specialFileAt(path)) {
    case vd::SpecialFile::None:
        return nullptr;
    case vd::SpecialFile::Pipe:
        return "a named pipe";
    case vd::SpecialFile::CharacterDevice:
    case vd::SpecialFile::BlockDevice:
        return "a device";
    case vd::SpecialFile::Socket:
        return "a socket";
    case vd::SpecialFile::Other:
        break;
    }
    return "a special file";
}

// Audio the synthesis thread may run ahead of the writer (bytes of 16-bit samples).
constexpr qint64 kQueueBytes = qint64(1) << 20;
constexpr qint64 kProgressEveryMs = 100;

} // namespace

// One write: the queue from the synthesis thread, the files, and the thread that writes them.
struct SpeechToFile::Job {
    std::shared_ptr<detail::AudioQueue> queue = std::make_shared<detail::AudioQueue>(kQueueBytes);
    QString text;
    bool markup = false;
    AudioFileWriter audio;
    struct Subtitles {
        SubtitleFormat format;
        std::unique_ptr<QSaveFile> file;
    };
    std::vector<Subtitles> subtitles;
    std::thread thread;

    std::mutex mutex;
    std::condition_variable wake;
    bool ready = false; // the queue has items since the writer last found it empty
    bool stop = false;

    // Results, handed over when the thread is done.
    std::vector<TimedWord> words;
    qint64 durationUSecs = 0;
    QString error;

    void discard() {
        audio.discard();
        for (Subtitles& s : subtitles) {
            s.file->cancelWriting();
            s.file->commit(); // removes the temporary file
        }
    }
    // Writes the subtitles into their temporary files; they are put in place by commit().
    bool writeSubtitles(qint64 totalUSecs) {
        for (Subtitles& s : subtitles) {
            const QByteArray bytes =
                platform::subtitles(s.format, text, markup, words, totalUSecs).toUtf8();
            if (s.file->write(bytes) != bytes.size() || !s.file->flush())
                return failed(*s.file);
        }
        return true;
    }
    // Puts the files in place, the audio first: everything has been written by now, so only
    // the renames are left to fail.
    bool commit() {
        if (!audio.commit()) {
            error = audio.errorString();
            return false;
        }
        for (Subtitles& s : subtitles)
            if (!s.file->commit())
                return failed(*s.file);
        return true;
    }
    bool failed(const QSaveFile& file) {
        error = writingFailedMessage(file.fileName(), file.errorString());
        return false;
    }
};

SpeechToFile::SpeechToFile(QObject* parent) : QObject(parent) {
    qRegisterMetaType<vd::speech::platform::SpeechToFile::Outcome>();
}

SpeechToFile::~SpeechToFile() {
    if (job_) {
        cancel();
        if (job_->thread.joinable())
            job_->thread.join();
    }
}

void SpeechToFile::start(const ISpeechVoice& voice, const QString& text, int flags,
                         const SpeechFileTarget& target) {
    if (running_) {
        // The old write's report, still on its way, is dropped: it is for another job.
        cancel();
        if (job_->thread.joinable())
            job_->thread.join();
        running_ = false;
    }
    const std::optional<AudioFileFormat> format =
        target.format ? target.format : audioFileFormatFor(target.audioPath);
    if (!format)
        throw SpeechError(
            errors::kUnsupportedFormat,
            QStringLiteral("\"%1\" is not a type of audio file that can be written: use a name "
                           "ending in .mp3, .ogg, .opus, .flac or .wav")
                .arg(QDir::toNativeSeparators(target.audioPath)));
    // Only regular files are written: a pipe or a device (or a link to one) under an output's
    // name would be replaced by the file written.
    QStringList outputs{target.audioPath};
    for (const SpeechFileTarget::Subtitles& s : target.subtitles)
        outputs << s.path;
    for (const QString& path : outputs)
        if (const char* what = specialFileKind(path))
            throw SpeechError(
                errors::kAccessDenied,
                cannotWriteMessage(
                    path, QStringLiteral("it is %1, not a regular file").arg(QLatin1String(what))));
    detail::SynthJob synth = detail::synthJobFor(text, flags);
    // The voice's own tokens, so that its voice and the markup's voice changes are found.
    const ObjectTokens tokens = voice.GetVoices();
    auto catalog = std::make_shared<detail::VoiceCatalog>(
        std::vector<ObjectTokenPtr>(tokens.begin(), tokens.end()));
    synth.voice = std::max(0, catalog->indexOf(voice.Voice()));
    synth.catalog = std::move(catalog);
    synth.rate = voice.Rate();
    synth.volume = voice.Volume();
    synth.languageVoices = voice.LanguageVoices();
    synth.declaredLanguage = voice.TextLanguage();

    auto job = std::make_shared<Job>();
    job->text = synth.text;
    job->markup = synth.markup;
    for (const SpeechFileTarget::Subtitles& s : target.subtitles) {
        const std::optional<SubtitleFormat> kind = s.format ? s.format : subtitleFormatFor(s.path);
        if (!kind)
            throw SpeechError(errors::kUnsupportedFormat,
                              QStringLiteral("\"%1\" is not a type of subtitle file that can be "
                                             "written: use a name ending in .srt or .lrc")
                                  .arg(QDir::toNativeSeparators(s.path)));
        auto file = std::make_unique<QSaveFile>(s.path);
        if (!file->open(QIODevice::WriteOnly))
            throw SpeechError(errors::kAccessDenied,
                              cannotWriteMessage(s.path, file->errorString()));
        job->subtitles.push_back({*kind, std::move(file)});
    }
    const int rate = audioFileSampleRate(*format);
    if (!job->audio.open(target.audioPath, *format, rate)) {
        job->discard();
        throw SpeechError(errors::kAccessDenied, job->audio.errorString());
    }

    synth.stream = 1;
    synth.out = job->queue;
    synth.format = {rate, 16, 1};
    synth.keepsAudio = true;
    // Markup kept from one stream to the next belongs to the voice's own speech.
    synth.persistMarkup = false;
    synth.persisted = nullptr;
    // The writer wakes for blocks of audio, not for every piece the engine makes.
    job->queue->setNotifyThreshold(kQueueBytes / 4);
    job->queue->setNotifier([j = job.get()] {
        std::lock_guard lock(j->mutex);
        j->ready = true;
        j->wake.notify_one();
    });

    job_ = job;
    running_ = true;
    words_.clear();
    durationUSecs_ = 0;
    error_.clear();
    const qint64 total = job->text.size();
    const quint64 generation = ++generation_;
    job->thread = std::thread([this, j = job.get(), generation, total, rate] {
        QElapsedTimer sinceProgress;
        sinceProgress.start();
        Outcome outcome = Outcome::Cancelled;
        detail::QueueItem item;
        for (;;) {
            if (!j->queue->pop(item)) {
                std::unique_lock lock(j->mutex);
                j->wake.wait(lock, [j] { return j->ready || j->stop; });
                if (j->stop)
                    break;
                j->ready = false;
                continue;
            }
            using Kind = detail::QueueItem::Kind;
            if (item.kind == Kind::Audio) {
                if (!j->audio.write(reinterpret_cast<const int16_t*>(item.pcm.constData()),
                                    item.pcm.size() / 2)) {
                    j->error = j->audio.errorString();
                    outcome = Outcome::Failed;
                    break;
                }
            } else if (item.kind == Kind::Word) {
                j->words.push_back(
                    {j->audio.framesWritten() * 1000000 / rate, item.position, item.length});
                if (sinceProgress.elapsed() >= kProgressEveryMs) {
                    sinceProgress.restart();
                    const qint64 done = item.position + item.length;
                    QMetaObject::invokeMethod(
                        this,
                        [this, generation, done, total] {
                            if (generation_ == generation)
                                emit progress(done, total);
                        },
                        Qt::QueuedConnection);
                }
            } else if (item.kind == Kind::Error) {
                j->error = item.mark;
                outcome = Outcome::Failed;
                break;
            } else if (item.kind == Kind::End) {
                j->durationUSecs = j->audio.framesWritten() * 1000000 / rate;
                outcome = j->writeSubtitles(j->durationUSecs) && j->commit() ? Outcome::Written
                                                                             : Outcome::Failed;
                break;
            }
        }
        // The synthesis stops at once when the write does not go on.
        j->queue->close();
        if (outcome != Outcome::Written)
            j->discard();
        QMetaObject::invokeMethod(
            this,
            [this, generation, outcome] {
                if (generation_ == generation)
                    finish(outcome);
            },
            Qt::QueuedConnection);
    });
    qCDebug(lcSpeechPlatform) << "writing" << job->text.size() << "characters to"
                              << target.audioPath;
    detail::SynthWorker::instance().submit(std::move(synth));
}

void SpeechToFile::cancel() {
    if (!job_)
        return;
    {
        std::lock_guard lock(job_->mutex);
        job_->stop = true;
    }
    job_->wake.notify_one();
    job_->queue->close();
}

void SpeechToFile::finish(Outcome outcome) {
    if (!running_)
        return;
    if (job_->thread.joinable())
        job_->thread.join();
    running_ = false;
    words_ = std::move(job_->words);
    durationUSecs_ = job_->durationUSecs;
    error_ = job_->error;
    const qint64 total = job_->text.size();
    job_.reset();
    if (outcome == Outcome::Written)
        emit progress(total, total);
    emit finished(outcome);
}

} // namespace vd::speech::platform
