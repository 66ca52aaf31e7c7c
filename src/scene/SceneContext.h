#pragma once
// What the scene draws with, set once by the player at start-up (tests set their own): the
// device and the texture factory. The view and the screen geometry are the shared ones of
// SceneView.h; the resource manager is the current one of DocResManager.h.

namespace lumetra {

class Device;
class TextureFactory;

struct SceneContext {
    Device* device = nullptr;
    TextureFactory* textures = nullptr;
};

SceneContext& CurrentScene();

}  // namespace lumetra
