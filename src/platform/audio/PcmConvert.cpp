/*
 * Checks and converts little-endian PCM into the interleaved stereo floats the software mixer
 * plays. WaveSamplesAccepted gates a sound before ToStereoFloat runs, and both size frames with
 * BytesPerFrame. Sample decodes one sample of any type to about [−1, 1], and Scaled applies
 * per-side gains to the result.
 */
#include "platform/audio/PcmConvert.h"

#include <cstring>

#include "platform/audio/SoundDiagnostics.h"

namespace lumetra::audio {

bool WaveSamplesAccepted(const PcmFormat& format, std::span<const uint8_t> data) {
    if (format.channels < 1 || format.channels > 2 || format.sampleRate == 0 ||
        format.sampleRate > kMaxSampleRate) {
        ReportSoundProblem("sound not loaded", "unsupported channel count or sample rate");
        return false;
    }
    // Only whole frames count: 10 bytes of stereo S16 (4 per frame) give 2, and 3 bytes give 0,
    // which is reported as no samples.
    const size_t frames = data.size() / BytesPerFrame(format);
    if (frames == 0 || frames > kMaxWaveFrames) {
        ReportSoundProblem("sound not loaded", frames == 0 ? "no samples" : "too long");
        return false;
    }
    return true;
}

size_t BytesPerFrame(const PcmFormat& format) {
    size_t bytes = 0;
    switch (format.type) {
        case SampleType::U8:
            bytes = 1;
            break;
        case SampleType::S16:
            bytes = 2;
            break;
        case SampleType::S24:
            bytes = 3;
            break;
        case SampleType::S32:
        case SampleType::F32:
            bytes = 4;
            break;
    }
    // E.g. stereo S24 gives 3 × 2 = 6.
    return bytes * format.channels;
}

namespace {

float Sample(SampleType type, const uint8_t* p) {
    switch (type) {
        case SampleType::U8:
            // Unsigned 8-bit is centred on 128: 0 gives −1.0, 128 gives 0 and 255 gives 127/128.
            return (static_cast<int>(p[0]) - 128) / 128.0f;
        case SampleType::S16:
            return static_cast<int16_t>(p[0] | (p[1] << 8)) / 32768.0f;
        case SampleType::S24: {
            // The bytes fill the top 24 bits so that the arithmetic shift by 8 sign-extends them:
            // bytes 00 00 80 give −8388608, that is −1.0.
            const int32_t v = static_cast<int32_t>((uint32_t{p[0]} << 8) | (uint32_t{p[1]} << 16) |
                                                   (uint32_t{p[2]} << 24));
            return static_cast<float>(v >> 8) / 8388608.0f;
        }
        case SampleType::S32: {
            const uint32_t u = uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) |
                               (uint32_t{p[3]} << 24);
            // Dividing in double before narrowing rounds once, instead of first rounding the
            // 32-bit value to float's mantissa.
            return static_cast<float>(static_cast<double>(static_cast<int32_t>(u)) / 2147483648.0);
        }
        case SampleType::F32: {
            const uint32_t u = uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) |
                               (uint32_t{p[3]} << 24);
            float f;
            std::memcpy(&f, &u, sizeof f);
            // Out-of-range and non-finite stored values would reach the mixer as they are.
            if (!(f >= -1.0f)) return f != f ? 0.0f : -1.0f;
            return f > 1.0f ? 1.0f : f;
        }
    }
    return 0.0f;
}

}  // namespace

std::vector<float> ToStereoFloat(const PcmFormat& format, std::span<const uint8_t> data) {
    const size_t frameBytes = BytesPerFrame(format);
    const size_t sampleBytes = frameBytes / format.channels;
    const size_t frames = data.size() / frameBytes;
    std::vector<float> out(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        const uint8_t* frame = data.data() + i * frameBytes;
        const float left = Sample(format.type, frame);
        out[2 * i] = left;
        // The stride is the whole frame, so with more than two channels only the first two samples
        // of each frame are read.
        out[2 * i + 1] = format.channels >= 2 ? Sample(format.type, frame + sampleBytes) : left;
    }
    return out;
}

std::vector<float> Scaled(std::span<const float> stereo, ChannelGains gains) {
    std::vector<float> out(stereo.size());
    // Walks left/right pairs; a lone trailing value stays at the vector's initial 0.
    for (size_t i = 0; i + 1 < stereo.size(); i += 2) {
        out[i] = stereo[i] * gains.left;
        out[i + 1] = stereo[i + 1] * gains.right;
    }
    return out;
}

}  // namespace lumetra::audio
