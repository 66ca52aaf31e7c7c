/*
 * Locates and validates the format and data chunks of a RIFF WAVE image through a positional read
 * callback, so the caller decides where the bytes come from. ReadWaveLayout walks the chunks, has
 * ReadFormat check the format chunk, and cuts the data to whole frames. ParseWave runs this over
 * an in-memory span with at most two channels and returns the samples as a subspan of it.
 */
#include "platform/audio/WaveFile.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace lumetra::audio {

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// The tail shared by the sub-format identifiers of the extensible format; the first two
// bytes hold the plain format code.
constexpr uint8_t kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
// The longest format chunk read: the extensible form.
constexpr size_t kFormatBytesRead = 40;

uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
// Compares exactly four bytes, so the chunk ids need no terminator.
bool Is(const uint8_t* p, const char* id) {
    return std::memcmp(p, id, 4) == 0;
}

std::optional<PcmFormat> ReadFormat(std::span<const uint8_t> fmt, uint16_t maxChannels,
                                    std::string& error) {
    if (fmt.size() < 16) {
        error = "format chunk shorter than 16 bytes";
        return std::nullopt;
    }
    // The common header has the tag at 0, channels at 2, rate at 4, block size at 12 and bits at
    // 14; the byte rate at 8 is not checked.
    uint16_t tag = U16(&fmt[0]);
    const uint16_t channels = U16(&fmt[2]);
    const uint32_t rate = U32(&fmt[4]);
    const uint16_t blockAlign = U16(&fmt[12]);
    const uint16_t bits = U16(&fmt[14]);
    if (tag == kFormatExtensible) {
        // The extensible form carries its real tag at offset 24, ahead of the identifier tail
        // compared at 26, so all 40 bytes are needed.
        if (fmt.size() < 40 || std::memcmp(&fmt[26], kSubFormatTail, sizeof kSubFormatTail) != 0) {
            error = "extensible format without a known sub-format";
            return std::nullopt;
        }
        tag = U16(&fmt[24]);
    }
    PcmFormat format;
    if (tag == kFormatPcm && bits == 8) {
        format.type = SampleType::U8;
    } else if (tag == kFormatPcm && bits == 16) {
        format.type = SampleType::S16;
    } else if (tag == kFormatPcm && bits == 24) {
        format.type = SampleType::S24;
    } else if (tag == kFormatPcm && bits == 32) {
        format.type = SampleType::S32;
    } else if (tag == kFormatFloat && bits == 32) {
        format.type = SampleType::F32;
    } else {
        error = "unsupported sample format " + std::to_string(tag) + "/" + std::to_string(bits);
        return std::nullopt;
    }
    if (channels < 1 || channels > maxChannels) {
        error = "unsupported channel count " + std::to_string(channels);
        return std::nullopt;
    }
    if (rate < 100 || rate > 200000) {
        error = "unsupported sample rate " + std::to_string(rate);
        return std::nullopt;
    }
    format.channels = channels;
    format.sampleRate = rate;
    // The stated block size must equal the frame size derived from type and channels, e.g. 6 for
    // stereo 24-bit.
    if (blockAlign != BytesPerFrame(format)) {
        error = "block size does not match the sample format";
        return std::nullopt;
    }
    return format;
}

}  // namespace

std::optional<WaveLayout> ReadWaveLayout(uint64_t size, const ReadBytesAt& read,
                                         uint16_t maxChannels, std::string& error) {
    std::array<uint8_t, 12> head{};
    if (size < head.size() || !read(0, head) || !Is(&head[0], "RIFF") || !Is(&head[8], "WAVE")) {
        error = "not a RIFF WAVE file";
        return std::nullopt;
    }
    // The form ends where its size says, or at the end of the bytes when they stop earlier.
    const uint64_t end = std::min<uint64_t>(size, uint64_t{U32(&head[4])} + 8);
    std::optional<std::vector<uint8_t>> fmt;
    std::optional<std::pair<uint64_t, uint64_t>> data;  // offset and size
    // With a size field of 36 on a 1000-byte file, end is 44 and the trailing bytes are never
    // walked.
    uint64_t at = 12;
    // The walk stops once both chunks are found, so the first chunk of each kind wins.
    while (at + 8 <= end && !(fmt && data)) {
        std::array<uint8_t, 8> header{};
        if (!read(at, header)) break;
        const uint64_t chunkSize = U32(&header[4]);
        const bool isFormat = Is(header.data(), "fmt ");
        const bool isData = Is(header.data(), "data");
        const bool wanted = (isFormat && !fmt) || (isData && !data);
        // Written as a subtraction because at + 8 ≤ end holds, so a size near 2^32 cannot overflow
        // the comparison.
        if (chunkSize > end - at - 8) {
            if (wanted) {
                error = std::string(isData ? "data" : "format") + " chunk larger than the file";
                return std::nullopt;
            }
            break;  // a cut-off chunk that is not needed ends the walk
        }
        if (isFormat && !fmt) {
            // A longer format chunk is kept only up to 40 bytes; a shorter one is kept whole and
            // its size is checked in ReadFormat.
            std::vector<uint8_t> body(std::min<uint64_t>(chunkSize, kFormatBytesRead));
            if (!read(at + 8, body)) break;
            fmt = std::move(body);
        }
        if (isData && !data) data = {at + 8, chunkSize};
        // Odd sizes are padded: a 7-byte chunk at 12 puts the next header at 28.
        at += 8 + chunkSize + (chunkSize & 1);  // chunks start at even offsets
    }
    // A failed read also ends up here and is reported as whichever chunk is still missing.
    if (!fmt || !data) {
        error = fmt ? "no data chunk" : "no format chunk";
        return std::nullopt;
    }
    const auto format = ReadFormat(*fmt, maxChannels, error);
    if (!format) return std::nullopt;
    const uint64_t frameBytes = BytesPerFrame(*format);
    // Partial frames are dropped: 1001 data bytes of stereo 16-bit give 250 frames, or 1000 bytes.
    const uint64_t wholeFrames = data->second / frameBytes;
    if (wholeFrames == 0) {
        error = "no samples in the data chunk";
        return std::nullopt;
    }
    return WaveLayout{*format, data->first, wholeFrames * frameBytes};
}

std::optional<WaveSound> ParseWave(std::span<const uint8_t> bytes, std::string& error) {
    const auto layout = ReadWaveLayout(
        bytes.size(),
        [bytes](uint64_t offset, std::span<uint8_t> out) {
            // The offset is checked first so that size − offset cannot wrap.
            if (offset > bytes.size() || out.size() > bytes.size() - offset) return false;
            if (!out.empty()) std::memcpy(out.data(), bytes.data() + offset, out.size());
            return true;
        },
        2, error);
    if (!layout) return std::nullopt;
    // The subspan lies within the bytes, because the data chunk was checked against an end no
    // greater than their size.
    return WaveSound{layout->format, bytes.subspan(layout->dataOffset, layout->dataBytes)};
}

}  // namespace lumetra::audio
