#pragma once
// Decoders of the music files, each giving interleaved stereo floats. On Linux libsndfile for
// WAV, FLAC, Ogg and the other container formats it knows, libmpg123 for MP3; where neither
// library is there (Windows), WAV only, with our own reader.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace lumetra::audio {

class MusicDecoder {
public:
    virtual ~MusicDecoder() = default;
    virtual uint32_t SampleRate() const = 0;
    // Decodes up to `frames` stereo frames into `out`; 0 at the end of the file (or at a
    // decoding error, which ends the file there).
    virtual size_t Read(float* out, size_t frames) = 0;
};

// A decoder for `file`, chosen by its first bytes; null with `error` set when no decoder of
// this build can decode it.
std::unique_ptr<MusicDecoder> OpenMusicDecoder(const std::filesystem::path& file,
                                               std::string& error);

// A decoder of a WAV file (WaveFile.h's formats, up to eight channels, of which the first two
// are played) streamed from disk; null with `error` set when it is not one.
std::unique_ptr<MusicDecoder> OpenWaveMusicDecoder(const std::filesystem::path& file,
                                                   std::string& error);

}  // namespace lumetra::audio
