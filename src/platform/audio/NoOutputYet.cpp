// The sound entry points for a build that has no output backend yet (the Windows build, until
// its DirectSound and Media Foundation backends come): the player runs silent, as on a
// machine without a sound card, and says so once.

#include "platform/audio/MusicDecoder.h"
#include "platform/audio/SoundDevice.h"
#include "platform/audio/SoundDiagnostics.h"

namespace lumetra::audio {

std::unique_ptr<SoundDevice> StartSoundDevice() {
    ReportSoundProblem("no sound output in this build", "playing without sound");
    return CreateNullSoundDevice();
}

std::unique_ptr<LoopbackSoundDevice> OpenLoopbackSoundDevice(uint32_t) {
    return nullptr;
}

std::unique_ptr<MusicDecoder> OpenMusicDecoder(const std::filesystem::path& file,
                                               std::string& error) {
    const std::u8string name = file.u8string();
    error = "cannot decode " + std::string(name.begin(), name.end()) +
            ": no music decoder in this build";
    return nullptr;
}

}  // namespace lumetra::audio
