#pragma once
// One scene document played on a device: reads it, makes its resources, prepares the slides,
// and then moves and draws one frame at a time. The headless run and the desktop window both
// drive it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "platform/render/D3D9Types.h"
#include "platform/render/Image.h"

#include "show/Document.h"
#include "scene/ResourceLibrary.h"
#include "scene/SceneContext.h"
#include "scene/TextureFactory.h"

namespace lumetra {

class Device;
class MusicPlaylist;
namespace audio {
class SoundDevice;
}

class ScenePlayer {
public:
    ScenePlayer(Device& device, ResourceLibrary library);
    ~ScenePlayer();
    ScenePlayer(const ScenePlayer&) = delete;
    ScenePlayer& operator=(const ScenePlayer&) = delete;

    // Plays the sound layers and the music on `device` (call before Load). Without one the
    // scene is silent.
    void UseSound(audio::SoundDevice* device) { sound_ = device; }
    // Reads the document, prepares its slides and starts the music. Throws DocumentError when
    // the bytes are not a document the player can play.
    void Load(std::shared_ptr<const std::vector<uint8_t>> document);
    void Load(std::span<const uint8_t> document);
    // The sound volume (0 to 100) and mute of the sound layers and the music.
    void ApplySound(uint32_t volume, bool mute);
    // 0 stretch, 1 fit, 2 fill; other values are taken as fill.
    void SetPicturePosition(int mode);
    // Moves the scene to t seconds on the frame-move clock.
    void FrameMove(double t);
    // Plays on to time t without drawing, as if the scene had been running since 0 with
    // frames `framePeriod` apart: the show goes straight to the slide shown at t, whose
    // objects then run their clocks frame by frame from when it was shown (at most the last
    // kSeekWarmUp seconds of it).
    void Seek(double t, double framePeriod);
    static constexpr double kSeekWarmUp = 30.0;
    // The screen is now width × height: as on a device reset, the scene lets go of its
    // device objects, the back buffer is made at the new size, and every slide fits itself to
    // it; the scene plays on where it was. False when the device cannot be reset with the
    // scene's objects alive (the caller then makes the scene again at the new size).
    bool ResizeScreen(UINT width, UINT height);
    // Draws one frame into the device's back buffer; `over`, when given, draws after the
    // scene within the same frame (the desktop icons).
    void Render();
    void Render(const std::function<void(DS_SlideShow_Light& root)>& over);

    DS_SlideShow_Light& Root() { return *document_.root; }
    SceneContext& Scene() { return scene_; }
    Device& GetDevice() { return device_; }

private:
    Device& device_;
    ResourceLibrary library_;
    TextureFactory textures_;
    SceneContext scene_;  // outlives the document, whose objects point to it
    SceneDocument document_;
    audio::SoundDevice* sound_ = nullptr;
    std::unique_ptr<MusicPlaylist> playlist_;
};

// The back buffer as the screen shows it: its alpha never reaches the screen (the scene draws
// colour only), so the image comes back opaque. Nothing when it cannot be read.
std::optional<Image> ScreenImage(Device& device);

}  // namespace lumetra
