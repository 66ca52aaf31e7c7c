#pragma once
// A fixture that plays a document headless through EGL on the software renderer and reads
// back what reached the screen.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <span>

#include "base/Random.h"
#include "platform/headless/HeadlessDevice.h"
#include "player/ScenePlayer.h"

namespace lumetra::test {

// The resource library the build generates beside the player.
inline ResourceLibrary BuiltLibrary() {
    return ResourceLibrary(std::filesystem::path(LUMETRA_BIN_DIR) / "common_res");
}

class HeadlessPlayerTest : public ::testing::Test {
protected:
    // Loads the document on a new width × height device, with the random generator seeded.
    void Play(std::span<const uint8_t> document, UINT width, UINT height,
              ResourceLibrary library = ResourceLibrary(), int placement = -1) {
        player.reset();  // an earlier player goes before its device, and that before the new one
        device.reset();
        device = CreateHeadlessDevice(width, height);
        ASSERT_NE(device, nullptr) << "no EGL/OpenGL 3.3 device";
        player = std::make_unique<ScenePlayer>(*device, std::move(library));
        ds_srand(2024);
        player->Load(document);
        if (placement >= 0) player->SetPicturePosition(placement);
        clock_ = 0;
    }
    // Moves to t, draws and returns the frame.
    Image Frame(float t) {
        player->FrameMove(t);
        player->Render();
        return Screen();
    }
    // Plays at 30 frames a second up to t and returns the last frame.
    Image PlayUntil(float t) {
        for (; clock_ <= t + 1e-4f; clock_ += 1 / 30.0f) player->FrameMove(clock_);
        player->Render();
        return Screen();
    }
    Image Screen() {
        auto image = ScreenImage(*device);
        EXPECT_TRUE(image.has_value());
        return image.value_or(Image{});
    }
    void TearDown() override {
        player.reset();
        device.reset();
    }

    std::unique_ptr<Device> device;
    std::unique_ptr<ScenePlayer> player;
    float clock_ = 0;
};

}  // namespace lumetra::test
