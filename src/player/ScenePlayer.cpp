#include "player/ScenePlayer.h"

#include <algorithm>
#include <iostream>
#include <set>

#include "platform/audio/SoundDevice.h"
#include "platform/render/Device.h"
#include "base/DsString.h"
#include "sound/MusicPlaylist.h"

namespace lumetra {

namespace {

// Says once in the process which classes of the document are not drawn yet (a player that
// plays the document again after a resume does not repeat it).
void ReportClassesNotDrawn(const std::set<std::u16string>& classes) {
    static std::set<std::u16string> reported;
    std::string names;
    for (const auto& name : classes) {
        if (!reported.insert(name).second) continue;
        names += (names.empty() ? "" : ", ") + Utf16ToUtf8(name);
    }
    if (names.empty()) return;
    std::cerr << "lumetra: not drawn yet (the rest of the scene plays): " << names << "\n";
}

// The scene draws colour only: the back buffer keeps the opaque alpha of its clear.
void WriteColourOnly(Device& device) {
    device.SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED |
                                                      D3DCOLORWRITEENABLE_GREEN |
                                                      D3DCOLORWRITEENABLE_BLUE);
}

}  // namespace

ScenePlayer::ScenePlayer(Device& device, ResourceLibrary library)
    : device_(device), library_(std::move(library)), textures_(device_, library_) {
    scene_.device = &device_;
    scene_.textures = &textures_;
}

ScenePlayer::~ScenePlayer() {
    playlist_.reset();  // the music stops before the scene it plays from goes
}

void ScenePlayer::Load(std::span<const uint8_t> bytes) {
    Load(std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end()));
}

void ScenePlayer::Load(std::shared_ptr<const std::vector<uint8_t>> bytes) {
    // The stored files stay in the document's buffer: nothing is copied out of it.
    document_ = ReadDocument(std::move(bytes));
    scene_.resources = document_.resources.get();
    scene_.sound = sound_;
    document_.resources->LoadStored(device_, textures_, library_);
    WriteColourOnly(device_);
    document_.root->PrepareSlides(scene_);
    ReportClassesNotDrawn(scene_.classesNotDrawn);
    if (sound_) {
        playlist_ = std::make_unique<MusicPlaylist>(sound_->Music());
        playlist_->Prepare(document_.root->audioFiles);
        playlist_->Start();
    }
}

void ScenePlayer::ApplySound(uint32_t volume, bool mute) {
    if (!sound_) return;
    sound_->SetMasterVolume(volume, mute);
    sound_->Music().SetVolume(volume, mute);
}

void ScenePlayer::SetPicturePosition(int mode) {
    if (mode < 0 || mode > 2) mode = 2;
    document_.root->SetPicturePosition(mode);
}

void ScenePlayer::FrameMove(double t) {
    if (playlist_) playlist_->FrameMove();  // refills the music and notices a file's end
    document_.root->FrameMove(t);
}

void ScenePlayer::Seek(double t, double framePeriod) {
    if (!(t > 0) || !(framePeriod > 0)) return;
    const double shown = document_.root->Seek(t, framePeriod);
    for (double at = std::max(shown, t - kSeekWarmUp); at < t; at += framePeriod) FrameMove(at);
}

bool ScenePlayer::ResizeScreen(UINT width, UINT height) {
    if (!document_.root) return false;
    document_.root->OnDeviceLost();
    if (device_.Reset(width, height) != D3D_OK) return false;
    WriteColourOnly(device_);  // the reset put every state back to its default
    document_.root->OnDeviceReset();
    document_.root->SetScreenSize(width, height);
    return true;
}

void ScenePlayer::Render() {
    Render(nullptr);
}

void ScenePlayer::Render(const std::function<void(DS_SlideShow_Light& root)>& over) {
    device_.BeginScene();
    device_.Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    document_.root->Render();
    if (over) over(*document_.root);
    device_.EndScene();
}

std::optional<Image> ScreenImage(Device& device) {
    const auto backBuffer = device.GetBackBuffer();
    auto image = backBuffer ? device.ReadSurface(*backBuffer) : std::nullopt;
    if (image) {
        for (size_t i = 3; i < image->pixels.size(); i += 4) image->pixels[i] = 0xFF;
    }
    return image;
}

}  // namespace lumetra
