/*
 * Turns the engine's 16-bit mono samples into output bytes in three steps: process() applies the
 * gain, resample() changes the rate, and pack() widens each sample into the output's sample size
 * and channel count. A libsoxr resampler is made only when the two rates differ, and it keeps
 * state between calls, so calls must follow the stream in order. finish() ends the stream by
 * emptying what the resampler still holds; silence() sends zeros down the same path, so they meet
 * the same rate conversion and delay as real audio.
 */
#include "speech/platform/AudioConverter.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vd::speech::platform::detail {

AudioConverter::AudioConverter(int inputRate, OutputFormat format)
    : inputRate_(inputRate), format_(format) {
    // With equal rates soxr_ stays null, and resample() then only packs the samples.
    if (inputRate_ != format_.sampleRate) {
        soxr_error_t error = nullptr;
        const soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_MQ, 0);
        soxr_ = soxr_create(inputRate_, format_.sampleRate, 1, &error, &io, &quality, nullptr);
        if (error)
            soxr_ = nullptr;
    }
}

AudioConverter::~AudioConverter() {
    if (soxr_)
        soxr_delete(soxr_);
}

// Each input sample becomes one frame: for 16-bit stereo that is 4 bytes, the same value written
// to both channels.
QByteArray AudioConverter::pack(const int16_t* s, size_t count) const {
    const int channels = format_.channels;
    QByteArray out;
    out.resize(static_cast<qsizetype>(count * static_cast<size_t>(format_.bytesPerFrame())));
    if (format_.bitsPerSample == 8) {
        auto* d = reinterpret_cast<uint8_t*>(out.data());
        for (size_t i = 0; i < count; ++i) {
            // Shifts signed 16-bit into unsigned 8-bit: -32768 becomes 0, 0 becomes 128, 32767
            // becomes 255.
            const auto v = static_cast<uint8_t>((static_cast<int>(s[i]) + 32768) >> 8);
            for (int c = 0; c < channels; ++c)
                *d++ = v;
        }
    } else {
        auto* d = reinterpret_cast<int16_t*>(out.data());
        for (size_t i = 0; i < count; ++i)
            for (int c = 0; c < channels; ++c)
                *d++ = s[i];
    }
    return out;
}

QByteArray AudioConverter::resample(const int16_t* s, size_t count) {
    if (!soxr_ && inputRate_ != format_.sampleRate) {
        // No resampler could be made: nearest-sample rate change keeps the stream going.
        std::vector<int16_t> out;
        // For example 22050 Hz to 11025 Hz gives a ratio of 2: 1000 input samples become 500,
        // taken from s[0], s[2], s[4] and so on.
        const double ratio = double(inputRate_) / format_.sampleRate;
        const auto n = static_cast<size_t>(count / ratio);
        out.reserve(n);
        for (size_t i = 0; i < n; ++i)
            out.push_back(s[std::min(count - 1, static_cast<size_t>(i * ratio))]);
        return pack(out.data(), out.size());
    }
    if (!soxr_)
        return pack(s, count);
    // Room for the whole converted block plus a margin: 1000 samples from 22050 to 44100 Hz get
    // 2000 + 256 slots. The loop goes on while soxr has not taken all the input.
    std::vector<int16_t> out(
        static_cast<size_t>(std::ceil(double(count) * format_.sampleRate / inputRate_)) + 256);
    QByteArray result;
    size_t offset = 0;
    for (;;) {
        size_t idone = 0;
        size_t odone = 0;
        // A null input tells soxr the input has ended, so it gives out what it still holds.
        soxr_process(soxr_, count ? s + offset : nullptr, count - offset, &idone, out.data(),
                     out.size(), &odone);
        offset += idone;
        result += pack(out.data(), odone);
        // A flush (count == 0) ends when nothing more comes out.
        if (count == 0 ? odone < out.size() : offset >= count)
            break;
        if (idone == 0 && odone == 0)
            break;
    }
    return result;
}

QByteArray AudioConverter::process(const int16_t* samples, int count) {
    if (count <= 0)
        return {};
    // A gain within 0.1% of 1 is taken as exactly 1, and the samples go through unscaled.
    if (gain_ >= 0.999 && gain_ <= 1.001)
        return resample(samples, static_cast<size_t>(count));
    std::vector<int16_t> scaled(static_cast<size_t>(count));
    // Each sample is rounded and clamped, so 20000 at a gain of 2.0 gives 32767 rather than
    // wrapping around.
    for (int i = 0; i < count; ++i)
        scaled[static_cast<size_t>(i)] = static_cast<int16_t>(
            std::clamp(std::lround(samples[i] * gain_), long(-32768), long(32767)));
    return resample(scaled.data(), scaled.size());
}

QByteArray AudioConverter::silence(int inputSamples) {
    if (inputSamples <= 0)
        return {};
    const std::vector<int16_t> zeros(static_cast<size_t>(inputSamples), 0);
    return resample(zeros.data(), zeros.size());
}

QByteArray AudioConverter::finish() {
    // Without a resampler nothing is held back, so there is nothing left to give out.
    if (!soxr_)
        return {};
    return resample(nullptr, 0);
}

} // namespace vd::speech::platform::detail
