/*
 * Lists the audio file formats offered to the user and writes one mono 16-bit file through
 * libsndfile. The file goes to a QSaveFile, and libsndfile reaches its descriptor through the
 * virtual-I/O callbacks below, which share one Io record: they gather bytes into pending, write
 * them out in large blocks, and keep the first write error. The writer's calls go in this order:
 * open(), any number of write() calls, then commit() to put the file in place, or discard() to
 * drop it. The first failure is kept as the message for the user, and it also discards the file.
 */
#include "speech/platform/AudioFile.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vd::speech::platform {

// Built once, on the first call; the order here is the order offered to the user.
const std::vector<AudioFileType>& audioFileTypes() {
    static const std::vector<AudioFileType> types = {
        {AudioFileFormat::Mp3, "MP3 audio", "mp3"},
        {AudioFileFormat::OggVorbis, "Ogg Vorbis audio", "ogg"},
        {AudioFileFormat::OggOpus, "Opus audio", "opus"},
        {AudioFileFormat::Flac, "FLAC audio", "flac"},
        {AudioFileFormat::Wav, "WAV audio", "wav"},
    };
    return types;
}

const AudioFileType& audioFileType(AudioFileFormat format) {
    for (const AudioFileType& t : audioFileTypes())
        if (t.format == format)
            return t;
    // A format missing from the table falls back to the first entry.
    return audioFileTypes().front();
}

std::optional<AudioFileFormat> audioFileFormatFor(const QString& path) {
    // The suffix is lowercased, so "Talk.WAV" gives Wav; a path with no suffix gives nullopt. The
    // "oga" suffix is checked on its own because no table entry carries it.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("oga"))
        return AudioFileFormat::OggVorbis;
    for (const AudioFileType& t : audioFileTypes())
        if (suffix == QLatin1String(t.extension))
            return t.format;
    return std::nullopt;
}

int audioFileSampleRate(AudioFileFormat format) {
    return format == AudioFileFormat::OggOpus ? 24000 : 22050;
}

namespace {

int sndfileFormat(AudioFileFormat format) {
    switch (format) {
    case AudioFileFormat::Wav:
        return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    case AudioFileFormat::Flac:
        return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    case AudioFileFormat::OggVorbis:
        return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case AudioFileFormat::OggOpus:
        return SF_FORMAT_OGG | SF_FORMAT_OPUS;
    case AudioFileFormat::Mp3:
        return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    }
    return 0;
}

// libsndfile's own file access leaves some write errors unreported (its MP3 encoder drops a
// short write): the file is written through these calls, which keep the first error. Writes
// are gathered into large blocks, as libsndfile hands over a few hundred bytes at a time.
using Io = AudioFileWriter::Io;
// 262144 bytes.
constexpr size_t kBlock = size_t(1) << 18;

// Writes everything pending, retrying when a signal interrupts the write. A write that returns
// zero bytes is recorded as ENOSPC. Pending is cleared even after an error, and the result is
// false if any error was ever recorded, not just one in this call.
bool flush(Io& io) {
    size_t done = 0;
    while (done < io.pending.size()) {
        const ssize_t n = ::write(io.fd, io.pending.data() + done, io.pending.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (!io.error)
                io.error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += size_t(n);
    }
    io.pending.clear();
    return io.error == 0;
}
sf_count_t ioLength(void* user) {
    auto& io = *static_cast<Io*>(user);
    // Flushes first so that the file size includes the bytes still waiting in pending.
    flush(io);
    struct stat st {};
    return fstat(io.fd, &st) == 0 ? st.st_size : -1;
}
sf_count_t ioSeek(sf_count_t offset, int whence, void* user) {
    auto& io = *static_cast<Io*>(user);
    // Seeking first writes out pending, because those bytes belong at the old position.
    flush(io);
    return lseek(io.fd, offset, whence);
}
sf_count_t ioTell(void* user) {
    auto& io = *static_cast<Io*>(user);
    // The position as libsndfile sees it: where the descriptor stands plus the bytes not yet
    // written.
    return lseek(io.fd, 0, SEEK_CUR) + sf_count_t(io.pending.size());
}
sf_count_t ioRead(void* data, sf_count_t count, void* user) {
    auto& io = *static_cast<Io*>(user);
    flush(io);
    sf_count_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(io.fd, static_cast<char*>(data) + done, size_t(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}
sf_count_t ioWrite(const void* data, sf_count_t count, void* user) {
    auto& io = *static_cast<Io*>(user);
    // Once an error is kept, reporting zero bytes written makes libsndfile see a short write.
    if (io.error)
        return 0;
    const auto* bytes = static_cast<const char*>(data);
    io.pending.insert(io.pending.end(), bytes, bytes + count);
    // The bytes are only buffered until pending reaches a full block; then a failed flush reports
    // zero written.
    if (io.pending.size() >= kBlock && !flush(io))
        return 0;
    return count;
}

} // namespace

AudioFileWriter::~AudioFileWriter() {
    discard();
}

QString cannotWriteMessage(const QString& path, const QString& why) {
    return QStringLiteral("Cannot write the file \"%1\": %2")
        .arg(QDir::toNativeSeparators(path), why);
}

QString writingFailedMessage(const QString& path, const QString& why) {
    return QStringLiteral("Writing the file \"%1\" failed: %2")
        .arg(QDir::toNativeSeparators(path), why);
}

bool AudioFileWriter::fail(const QString& what) {
    if (error_.isEmpty())
        error_ = what;
    discard();
    return false;
}

bool AudioFileWriter::open(const QString& path, AudioFileFormat format, int sampleRate) {
    // Opening again drops any file that was not committed, and clears the last error and counts.
    discard();
    error_.clear();
    frames_ = 0;
    rate_ = sampleRate;
    file_.setFileName(path);
    if (!file_.open(QIODevice::WriteOnly))
        return fail(cannotWriteMessage(path, file_.errorString()));
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 1;
    info.format = sndfileFormat(format);
    // libsndfile writes straight to the temporary file's descriptor; the save file only names
    // it and renames it at the end.
    io_ = std::make_unique<Io>();
    io_->fd = file_.handle();
    io_->pending.reserve(kBlock + 4096);
    static SF_VIRTUAL_IO calls = {ioLength, ioSeek, ioRead, ioWrite, ioTell};
    // The Io record is passed as the user pointer, so the shared callbacks reach this writer's
    // descriptor and buffer.
    sndfile_ = sf_open_virtual(&calls, SFM_WRITE, &info, io_.get());
    if (!sndfile_)
        return fail(QStringLiteral("Cannot write the %1 file \"%2\": %3")
                        .arg(QLatin1String(audioFileType(format).name),
                             QDir::toNativeSeparators(path),
                             QString::fromUtf8(sf_strerror(nullptr))));
    return true;
}

bool AudioFileWriter::write(const int16_t* samples, qint64 count) {
    if (!sndfile_)
        return false;
    const sf_count_t done = sf_writef_short(sndfile_, samples, count);
    // The kept I/O error is checked first: a block that failed to write does not always show as a
    // short frame count.
    if (io_->error)
        return writingFailed(QString::fromLocal8Bit(strerror(io_->error)));
    if (done != count)
        return writingFailed(QString::fromUtf8(sf_strerror(sndfile_)));
    frames_ += done;
    return true;
}

bool AudioFileWriter::commit() {
    if (!sndfile_)
        return false;
    // Closing writes what the encoder still holds and the header: it can fail too.
    const int closed = sf_close(sndfile_);
    sndfile_ = nullptr;
    // sf_close may have put its last bytes and the header into pending, so they are written out
    // before errors are checked; an I/O error takes precedence over the close result.
    flush(*io_);
    if (io_->error)
        return writingFailed(QString::fromLocal8Bit(strerror(io_->error)));
    if (closed != 0)
        return writingFailed(QString::fromUtf8(sf_error_number(closed)));
    // The rename happens only after every earlier step has succeeded.
    if (!file_.commit())
        return writingFailed(file_.errorString());
    return true;
}

void AudioFileWriter::discard() {
    if (sndfile_) {
        sf_close(sndfile_);
        sndfile_ = nullptr;
    }
    if (file_.isOpen()) {
        // A commit after the cancel removes the temporary file and keeps the destination.
        file_.cancelWriting();
        file_.commit();
    }
}

} // namespace vd::speech::platform
