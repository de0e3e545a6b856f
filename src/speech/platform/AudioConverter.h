#pragma once

// Turns the engine's 16-bit mono samples into the output format: gain, resampling with
// libsoxr, then 8-bit unsigned or 16-bit signed, mono or stereo (the channel duplicated).

#include <QByteArray>
#include <cstdint>

struct soxr;

namespace vd::speech::platform::detail {

struct OutputFormat {
    int sampleRate = 22050;
    int bitsPerSample = 16;
    int channels = 1;
    int bytesPerFrame() const { return bitsPerSample / 8 * channels; }
    int bytesPerSecond() const { return sampleRate * bytesPerFrame(); }
    // Whole frames of audio in a duration, and the duration of whole frames.
    qint64 bytesForDuration(qint64 usecs) const {
        return usecs * sampleRate / 1000000 * bytesPerFrame();
    }
    qint64 durationForBytes(qint64 bytes) const {
        if (bytesPerFrame() <= 0 || sampleRate <= 0)
            return 0;
        return bytes / bytesPerFrame() * 1000000 / sampleRate;
    }
    bool operator==(const OutputFormat&) const = default;
};

class AudioConverter {
public:
    AudioConverter(int inputRate, OutputFormat format);
    ~AudioConverter();
    AudioConverter(const AudioConverter&) = delete;
    AudioConverter& operator=(const AudioConverter&) = delete;

    void setGain(double gain) { gain_ = gain; }
    // Converts samples; the result may lag the input by the resampler's delay.
    QByteArray process(const int16_t* samples, int count);
    QByteArray silence(int inputSamples);
    // Returns what the resampler still holds (end of stream).
    QByteArray finish();

    const OutputFormat& format() const { return format_; }

private:
    QByteArray pack(const int16_t* samples, size_t count) const;
    QByteArray resample(const int16_t* samples, size_t count);

    int inputRate_;
    OutputFormat format_;
    double gain_ = 1.0;
    soxr* soxr_ = nullptr;
};

} // namespace vd::speech::platform::detail
