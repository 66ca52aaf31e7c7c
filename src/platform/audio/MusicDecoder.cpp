/*
 * Opens a music file as a stream of interleaved stereo float frames. OpenMusicDecoder reads the
 * first four bytes: an ID3 tag or an MPEG frame sync sends the file to libmpg123, and anything
 * else goes to libsndfile. Both openers check the sample rate against the same bounds. Each
 * decoder owns its library handle and releases it in its destructor. Read fills the caller's
 * memory with up to the requested number of frames and returns 0 once the stream gives nothing
 * more.
 */
#include "platform/audio/MusicDecoder.h"

#include <mpg123.h>
#include <sndfile.h>

#include <array>
#include <cstdio>
#include <vector>

namespace lumetra::audio {

namespace {

// Both openers refuse any file whose rate falls outside this range.
constexpr uint32_t kMinRate = 1000;
constexpr uint32_t kMaxRate = 768000;

class SndfileDecoder : public MusicDecoder {
public:
    SndfileDecoder(SNDFILE* file, const SF_INFO& info) : file_(file), info_(info) {}
    ~SndfileDecoder() override { sf_close(file_); }

    uint32_t SampleRate() const override { return static_cast<uint32_t>(info_.samplerate); }

    size_t Read(float* out, size_t frames) override {
        const size_t channels = static_cast<size_t>(info_.channels);
        // The scratch buffer holds every channel of each frame. For example, 8192 frames of a
        // 6-channel file need 49152 floats, of which only the first two channels are copied out.
        scratch_.resize(frames * channels);
        const sf_count_t got =
            sf_readf_float(file_, scratch_.data(), static_cast<sf_count_t>(frames));
        if (got <= 0) return 0;
        for (sf_count_t i = 0; i < got; ++i) {
            const float* frame = scratch_.data() + i * channels;
            out[2 * i] = frame[0];
            // A mono file is copied to both sides.
            out[2 * i + 1] = channels > 1 ? frame[1] : frame[0];
        }
        return static_cast<size_t>(got);
    }

private:
    SNDFILE* file_;
    SF_INFO info_;
    std::vector<float> scratch_;
};

class Mpg123Decoder : public MusicDecoder {
public:
    Mpg123Decoder(mpg123_handle* handle, uint32_t rate) : handle_(handle), rate_(rate) {}
    ~Mpg123Decoder() override {
        mpg123_close(handle_);
        mpg123_delete(handle_);
    }

    uint32_t SampleRate() const override { return rate_; }

    size_t Read(float* out, size_t frames) override {
        // mpg123 writes raw bytes straight into `out`, so the output format fixed in OpenMp3
        // (stereo, 32-bit float) must hold, and `out` must have room for frames * 2 floats.
        auto* bytes = reinterpret_cast<unsigned char*>(out);
        const size_t want = frames * 2 * sizeof(float);
        size_t filled = 0;
        while (filled < want && !ended_) {
            size_t done = 0;
            const int rc = mpg123_read(handle_, bytes + filled, want - filled, &done);
            filled += done;
            // A format change or a read that made progress keeps the loop going. Anything else
            // sets ended_, and every later call then returns 0.
            if (rc == MPG123_NEW_FORMAT || (rc == MPG123_OK && done > 0)) continue;
            ended_ = true;  // MPG123_DONE, an error, or no progress
        }
        // Bytes of an incomplete frame are dropped: 20 bytes filled gives 2 frames of 8 bytes
        // each.
        return filled / (2 * sizeof(float));
    }

private:
    mpg123_handle* handle_;
    uint32_t rate_;
    bool ended_ = false;
};

bool LooksLikeMp3(const std::array<unsigned char, 4>& head) {
    const bool id3 = head[0] == 'I' && head[1] == 'D' && head[2] == '3';
    // These are the 11 set bits of an MPEG audio frame header, spread over the first byte and the
    // top three bits of the second.
    const bool frameSync = head[0] == 0xFF && (head[1] & 0xE0) == 0xE0;
    return id3 || frameSync;
}

std::unique_ptr<MusicDecoder> OpenMp3(const std::filesystem::path& file, std::string& error) {
    int rc = MPG123_OK;
    mpg123_handle* handle = mpg123_new(nullptr, &rc);
    if (!handle) {
        error = "the MP3 decoder cannot start";
        return nullptr;
    }
    mpg123_param(handle, MPG123_FLAGS, MPG123_FORCE_STEREO | MPG123_FORCE_FLOAT | MPG123_QUIET,
                 0.0);
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    // mpg123_getformat reads the stream's header to learn its rate before the output format is
    // fixed.
    if (mpg123_open(handle, file.c_str()) != MPG123_OK ||
        mpg123_getformat(handle, &rate, &channels, &encoding) != MPG123_OK ||
        rate < static_cast<long>(kMinRate) || rate > static_cast<long>(kMaxRate)) {
        error = "not a playable MP3 file";
        mpg123_close(handle);
        mpg123_delete(handle);
        return nullptr;
    }
    // Fix the output: stereo 32-bit float at the file's rate.
    mpg123_format_none(handle);
    // After mpg123_format_none clears every allowed format, this call allows only this one, which
    // Read's byte arithmetic relies on.
    mpg123_format(handle, rate, MPG123_STEREO, MPG123_ENC_FLOAT_32);
    return std::make_unique<Mpg123Decoder>(handle, static_cast<uint32_t>(rate));
}

std::unique_ptr<MusicDecoder> OpenWithSndfile(const std::filesystem::path& file,
                                              std::string& error) {
    SF_INFO info{};
    SNDFILE* handle = sf_open(file.c_str(), SFM_READ, &info);
    if (!handle) {
        // With a null handle, sf_strerror gives the error from the failed open.
        error = sf_strerror(nullptr);
        return nullptr;
    }
    const bool usable = info.channels >= 1 && info.samplerate >= static_cast<int>(kMinRate) &&
                        info.samplerate <= static_cast<int>(kMaxRate);
    if (!usable) {
        sf_close(handle);
        error = "unsupported channel count or sample rate";
        return nullptr;
    }
    return std::make_unique<SndfileDecoder>(handle, info);
}

}  // namespace

std::unique_ptr<MusicDecoder> OpenMusicDecoder(const std::filesystem::path& file,
                                               std::string& error) {
    std::array<unsigned char, 4> head{};
    if (FILE* f = std::fopen(file.c_str(), "rb")) {
        const size_t got = std::fread(head.data(), 1, head.size(), f);
        std::fclose(f);
        // A file shorter than four bytes is refused before either library sees it.
        if (got < head.size()) {
            error = "file too short";
            return nullptr;
        }
    } else {
        error = "cannot open the file";
        return nullptr;
    }
    // MP3 goes to libmpg123: it reads every MP3 in full, where libsndfile stops early in
    // variable-rate files without a length header.
    if (LooksLikeMp3(head)) return OpenMp3(file, error);
    return OpenWithSndfile(file, error);
}

}  // namespace lumetra::audio
