// Music decoding for a build without libsndfile and libmpg123 (Windows, whose output plays
// music through Media Foundation): the loopback mixer decodes WAV files with our own reader,
// and no other format.

#include "platform/audio/MusicDecoder.h"

namespace lumetra::audio {

std::unique_ptr<MusicDecoder> OpenMusicDecoder(const std::filesystem::path& file,
                                               std::string& error) {
    auto decoder = OpenWaveMusicDecoder(file, error);
    if (!decoder) error += " (this build decodes only WAV music itself)";
    return decoder;
}

}  // namespace lumetra::audio
