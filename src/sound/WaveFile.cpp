/*
 * Parses a RIFF WAVE byte span into a sample format and a span of whole sample frames inside those
 * same bytes. ParseWave walks the chunks and keeps the first "fmt " and the first "data" chunk. It
 * then hands the format chunk to ReadFormat, which checks the sample type, channels, rate and
 * block size, and finally trims the data to whole frames. Every failure returns nullopt and leaves
 * a reason in the error string.
 */
#include "sound/WaveFile.h"

#include <cstring>

namespace lumetra {

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// The tail shared by the sub-format identifiers of the extensible format; the first two
// bytes hold the plain format code.
constexpr uint8_t kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Little-endian reads; callers must already have checked that the bytes lie inside the span.
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
// Compares exactly four bytes of the chunk identifier; no terminator is read from p.
bool Is(const uint8_t* p, const char* id) {
    return std::memcmp(p, id, 4) == 0;
}

std::optional<audio::PcmFormat> ReadFormat(std::span<const uint8_t> fmt, std::string& error) {
    if (fmt.size() < 16) {
        error = "format chunk shorter than 16 bytes";
        return std::nullopt;
    }
    // Offsets follow the standard format chunk layout, all of which lies inside the 16 bytes
    // checked above.
    uint16_t tag = U16(&fmt[0]);
    const uint16_t channels = U16(&fmt[2]);
    const uint32_t rate = U32(&fmt[4]);
    const uint16_t blockAlign = U16(&fmt[12]);
    const uint16_t bits = U16(&fmt[14]);
    if (tag == kFormatExtensible) {
        // The extensible layout is 40 bytes long, and its sub-format identifier starts at offset
        // 24, so the tail compared here starts at offset 26.
        if (fmt.size() < 40 || std::memcmp(&fmt[26], kSubFormatTail, sizeof kSubFormatTail) != 0) {
            error = "extensible format without a known sub-format";
            return std::nullopt;
        }
        // The plain code taken from the sub-format replaces the extensible tag, so both forms go
        // through the same type checks below.
        tag = U16(&fmt[24]);
    }
    audio::PcmFormat format;
    if (tag == kFormatPcm && bits == 8) {
        format.type = audio::SampleType::U8;
    } else if (tag == kFormatPcm && bits == 16) {
        format.type = audio::SampleType::S16;
    } else if (tag == kFormatPcm && bits == 24) {
        format.type = audio::SampleType::S24;
    } else if (tag == kFormatPcm && bits == 32) {
        format.type = audio::SampleType::S32;
    } else if (tag == kFormatFloat && bits == 32) {
        format.type = audio::SampleType::F32;
    } else {
        error = "unsupported sample format " + std::to_string(tag) + "/" + std::to_string(bits);
        return std::nullopt;
    }
    if (channels < 1 || channels > 2) {
        error = "unsupported channel count " + std::to_string(channels);
        return std::nullopt;
    }
    if (rate < 100 || rate > 200000) {
        error = "unsupported sample rate " + std::to_string(rate);
        return std::nullopt;
    }
    format.channels = channels;
    format.sampleRate = rate;
    // The stored block size must equal the frame size that BytesPerFrame derives from the type and
    // the channel count; a file whose two values disagree is refused.
    if (blockAlign != audio::BytesPerFrame(format)) {
        error = "block size does not match the sample format";
        return std::nullopt;
    }
    return format;
}

}  // namespace

std::optional<WaveSound> ParseWave(std::span<const uint8_t> bytes, std::string& error) {
    if (bytes.size() < 12 || !Is(&bytes[0], "RIFF") || !Is(&bytes[8], "WAVE")) {
        error = "not a RIFF WAVE file";
        return std::nullopt;
    }
    // The form ends where its size says, or at the end of the bytes when they stop earlier.
    const size_t end = std::min<size_t>(bytes.size(), size_t{U32(&bytes[4])} + 8);
    std::optional<std::span<const uint8_t>> fmt;
    std::optional<std::span<const uint8_t>> data;
    size_t at = 12;
    // The walk stops once both chunks are found, or when fewer than 8 bytes are left for a chunk
    // header.
    while (at + 8 <= end && !(fmt && data)) {
        const uint8_t* header = &bytes[at];
        const size_t size = U32(header + 4);
        const bool wanted = (Is(header, "fmt ") && !fmt) || (Is(header, "data") && !data);
        // This is written as a subtraction so that a huge size cannot overflow at + 8 + size; the
        // loop condition keeps end - at - 8 from going below zero.
        if (size > end - at - 8) {
            if (wanted) {
                error = std::string(Is(header, "data") ? "data" : "format") +
                        " chunk larger than the file";
                return std::nullopt;
            }
            break;  // a cut-off chunk that is not needed ends the walk
        }
        const auto body = bytes.subspan(at + 8, size);
        if (Is(header, "fmt ") && !fmt) fmt = body;
        if (Is(header, "data") && !data) data = body;
        // An odd-sized chunk is followed by one pad byte: a 5-byte chunk at offset 12 puts the
        // next header at 12 + 8 + 5 + 1 = 26.
        at += 8 + size + (size & 1);  // chunks start at even offsets
    }
    if (!fmt || !data) {
        error = fmt ? "no data chunk" : "no format chunk";
        return std::nullopt;
    }
    const auto format = ReadFormat(*fmt, error);
    if (!format) return std::nullopt;
    const size_t frameBytes = audio::BytesPerFrame(*format);
    // A trailing partial frame is dropped: 10 data bytes with 4-byte frames give 2 frames, and
    // only the first 8 bytes are kept.
    const size_t wholeFrames = data->size() / frameBytes;
    if (wholeFrames == 0) {
        error = "no samples in the data chunk";
        return std::nullopt;
    }
    return WaveSound{*format, data->first(wholeFrames * frameBytes)};
}

}  // namespace lumetra
