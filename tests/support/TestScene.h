#pragma once
// A scene of its own for tests that need no OpenGL: a recording device and a picture size,
// handed to the layers and lights under test in place of the player's.

#include "platform/render/RecordingDevice.h"
#include "scene/SceneContext.h"

namespace lumetra::test {

struct TestScene {
    explicit TestScene(int pictureWidth = 1000, int pictureHeight = 600, UINT screenWidth = 320,
                       UINT screenHeight = 180)
        : device(screenWidth, screenHeight) {
        scene.device = &device;
        scene.geometry.pictureWidth = pictureWidth;
        scene.geometry.pictureHeight = pictureHeight;
    }
    TestScene(const TestScene&) = delete;
    TestScene& operator=(const TestScene&) = delete;

    RecordingDevice device;
    SceneContext scene;
};

}  // namespace lumetra::test
