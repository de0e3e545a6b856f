#pragma once

// Audio files written with libsndfile: WAV (16-bit PCM), FLAC, Ogg Vorbis, Ogg Opus and MP3.
// A file is written to a temporary file beside its destination and renamed into place only when
// it is complete, so a cancelled or failed write never leaves a half-written file behind.

#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct sf_private_tag;

namespace vd::speech::platform {

enum class AudioFileFormat { Wav, Flac, OggVorbis, OggOpus, Mp3 };

struct AudioFileType {
    AudioFileFormat format;
    const char* name;      // shown to the user, e.g. "MP3 audio"
    const char* extension; // the usual one, without the dot
};

// Every format, in the order offered to the user.
const std::vector<AudioFileType>& audioFileTypes();
const AudioFileType& audioFileType(AudioFileFormat format);
// The format a file name's extension stands for (.wav, .flac, .ogg/.oga, .opus, .mp3; any case).
std::optional<AudioFileFormat> audioFileFormatFor(const QString& path);
// The sample rate a format is written at: the engine's own rate, except for Opus, which only
// takes a few rates.
int audioFileSampleRate(AudioFileFormat format);

// What the user is told of a file that cannot be opened for writing, or whose writing failed
// (`why`: the system's or the library's reason).
QString cannotWriteMessage(const QString& path, const QString& why);
QString writingFailedMessage(const QString& path, const QString& why);

// One mono 16-bit audio file being written. Every failure is kept as a sentence for the user
// (errorString()); after one, the writer writes nothing more and commit() fails.
class AudioFileWriter {
public:
    AudioFileWriter() = default;
    ~AudioFileWriter(); // discards an uncommitted file
    AudioFileWriter(const AudioFileWriter&) = delete;
    AudioFileWriter& operator=(const AudioFileWriter&) = delete;

    bool open(const QString& path, AudioFileFormat format, int sampleRate);
    bool write(const int16_t* samples, qint64 count);
    // Finishes the file and puts it in place.
    bool commit();
    // Drops the temporary file; the destination is left as it was.
    void discard();

    qint64 framesWritten() const { return frames_; }
    int sampleRate() const { return rate_; }
    QString errorString() const { return error_; }

    // The file access under libsndfile: the descriptor, the bytes not yet written to it and
    // the first error of a write.
    struct Io {
        int fd = -1;
        int error = 0;
        std::vector<char> pending;
    };

private:
    bool fail(const QString& what);
    bool writingFailed(const QString& why) {
        return fail(writingFailedMessage(file_.fileName(), why));
    }

    QSaveFile file_;
    std::unique_ptr<Io> io_;
    sf_private_tag* sndfile_ = nullptr;
    qint64 frames_ = 0;
    int rate_ = 0;
    QString error_;
};

} // namespace vd::speech::platform
