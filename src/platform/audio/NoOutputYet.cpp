// Music decoding for a build whose music plays through the system's own player (Windows:
// Media Foundation decodes inside DirectSoundDevice.cpp): no decoder of ours is there, and
// what asks for one (the loopback tests) is told so.

#include "platform/audio/MusicDecoder.h"

namespace lumetra::audio {

std::unique_ptr<MusicDecoder> OpenMusicDecoder(const std::filesystem::path& file,
                                               std::string& error) {
    const std::u8string name = file.u8string();
    error = "cannot decode " + std::string(name.begin(), name.end()) +
            ": no music decoder in this build";
    return nullptr;
}

}  // namespace lumetra::audio
