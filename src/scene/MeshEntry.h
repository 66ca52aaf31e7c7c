#pragma once
// One mesh a 3D layer draws: the loaded mesh, its texture, whether it is translucent (drawn
// from both sides), and the frames it is drawn at (one draw a frame, with the frame's world
// matrix and front-face flag). The frames belong to the layer's instance trees.

#include <memory>
#include <vector>

#include "scene/DocResManager.h"

namespace lumetra {

class DS_Frame;
class Texture;

struct MeshEntry {
    std::shared_ptr<const MeshRecord> mesh;
    std::shared_ptr<Texture> texture;
    bool translucent = false;
    std::vector<DS_Frame*> parts;
};

}  // namespace lumetra
