#pragma once
// The meshes and pictures of the 3D object layers: butterfly body (mesh 68), wing (mesh 69),
// the clock's flat square (mesh 70), the clock face (picture 71) and hands (picture 72), and
// for the examples a wing picture (135), a leaf mesh (136) and a leaf picture (137).

#include <string>
#include <utility>
#include <vector>

#include "ParticleSprites.h"

namespace lumetra::resgen {

// Meshes as .x text files, by library number.
std::vector<std::pair<int, std::string>> Object3DMeshes();
std::vector<SpritePicture> Object3DPictures();

}  // namespace lumetra::resgen
