#pragma once
// What the sound layers need from the rest of the player: the sound device and the stored
// bytes of a file reference. Layer descriptions are made by the registry and their runtime
// objects by CreateObject, with no way to hand them anything, so the player sets these once
// at start-up (tests set them directly). Without a device the layers stay silent.

#include <functional>
#include <vector>

#include "document/FileBlock.h"
#include "params/FileLink.h"

namespace lumetra {

namespace audio {
class SoundDevice;
}

struct SoundServices {
    audio::SoundDevice* device = nullptr;
    // The stored blocks of a file reference (the first holds a sound file's bytes); null
    // when the document has none.
    std::function<const std::vector<FileBlock>*(const DS_FileLink3&)> fileBlocks;
};

// The services of the running player.
SoundServices& CurrentSoundServices();

}  // namespace lumetra
