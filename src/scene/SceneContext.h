#pragma once
// Everything a playing scene shares, owned by whoever plays it (the player, or a test): the
// device and texture factory it draws with, the document's resource manager, the sound
// device its sound layers play on, and the view and screen geometry that the shown slide's
// light computes and its layers read. The slide show hands it to every light and layer
// description when the slides are prepared; nothing in the scene reaches it any other way.

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "scene/SceneView.h"

namespace lumetra {

class Device;
class TextureFactory;
class DS_DocResManager;
namespace audio {
class SoundDevice;
}

struct SceneContext {
    Device* device = nullptr;
    TextureFactory* textures = nullptr;
    DS_DocResManager* resources = nullptr;
    audio::SoundDevice* sound = nullptr;  // null: the scene is silent

    SceneView view;
    ScreenGeometry geometry;
    // The surface sizes entered with a light's BeginTarget, innermost last (targets nest).
    std::vector<std::pair<unsigned, unsigned>> targetSizes;
    // Stored classes met while preparing the slides whose drawing is not built yet: such a
    // light draws as the plain light, such a layer draws nothing.
    std::set<std::u16string> classesNotDrawn;
};

}  // namespace lumetra
