// Music from WAV files with our own reader, streamed from disk a chunk at a time.

#include <algorithm>
#include <fstream>
#include <vector>

#include "platform/audio/MusicDecoder.h"
#include "platform/audio/PcmConvert.h"
#include "platform/audio/WaveFile.h"

namespace lumetra::audio {

namespace {

// Passed to ReadWaveLayout as its channel limit, so a file with more channels than this is refused
// when it is opened.
constexpr uint16_t kMaxMusicChannels = 8;

// Streams the data chunk between next_ and end_, turning each batch of whole frames into stereo
// floats with ToStereoFloat; it owns the stream for its whole life.
class WaveMusicDecoder final : public MusicDecoder {
public:
    WaveMusicDecoder(std::ifstream in, const WaveLayout& layout)
        : in_(std::move(in)), format_(layout.format), next_(layout.dataOffset),
          end_(layout.dataOffset + layout.dataBytes) {}

    uint32_t SampleRate() const override { return format_.sampleRate; }

    // `out` receives every float ToStereoFloat returns for the frames read, so it must have room
    // for `frames` frames of stereo.
    size_t Read(float* out, size_t frames) override {
        const uint64_t frameBytes = BytesPerFrame(format_);
        // Capped by the whole frames left: with 16-bit stereo (4 bytes a frame) and 10 bytes left,
        // at most 2 frames are read.
        const uint64_t wanted = std::min<uint64_t>(frames, (end_ - next_) / frameBytes);
        // Nothing here clears the stream, so once a short read has left it failed, every later
        // call returns 0.
        if (wanted == 0 || !in_) return 0;
        scratch_.resize(static_cast<size_t>(wanted * frameBytes));
        in_.seekg(static_cast<std::streamoff>(next_));
        in_.read(reinterpret_cast<char*>(scratch_.data()), static_cast<std::streamsize>(scratch_.size()));
        // A file cut short since it was opened ends where its bytes stop.
        const size_t got = static_cast<size_t>(std::max<std::streamsize>(in_.gcount(), 0));
        // A trailing partial frame is dropped, and next_ does not move past it.
        const size_t whole = got / frameBytes;
        if (whole == 0) return 0;
        const std::vector<float> stereo =
            ToStereoFloat(format_, std::span<const uint8_t>(scratch_.data(), whole * frameBytes));
        std::copy(stereo.begin(), stereo.end(), out);
        next_ += whole * frameBytes;
        return whole;
    }

private:
    std::ifstream in_;
    PcmFormat format_;
    uint64_t next_;  // the file offset of the next frame
    uint64_t end_;
    std::vector<uint8_t> scratch_;
};

}  // namespace

std::unique_ptr<MusicDecoder> OpenWaveMusicDecoder(const std::filesystem::path& file,
                                                   std::string& error) {
    std::ifstream in(file, std::ios::binary);
    std::error_code sizeError;
    // The error_code overload reports failure in `sizeError` instead of throwing.
    const uint64_t size = std::filesystem::file_size(file, sizeError);
    if (!in || sizeError) {
        error = "cannot open the file";
        return nullptr;
    }
    const auto layout = ReadWaveLayout(
        size,
        [&in](uint64_t offset, std::span<uint8_t> out) {
            // A short read sets failbit, and a failed stream would ignore the seek, so each probe
            // starts from a clear state.
            in.clear();
            in.seekg(static_cast<std::streamoff>(offset));
            in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
            // True only when every requested byte arrived; a read that runs past the end returns
            // false.
            return in.gcount() == static_cast<std::streamsize>(out.size());
        },
        kMaxMusicChannels, error);
    if (!layout) return nullptr;
    // Probing may have left eof or fail set, and Read returns 0 on a failed stream.
    in.clear();
    return std::make_unique<WaveMusicDecoder>(std::move(in), *layout);
}

}  // namespace lumetra::audio
