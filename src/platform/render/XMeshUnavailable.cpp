// Builds without assimp (the Windows cross-build, until meshes have a reader there): every
// mesh is refused with a reason, so 3D layers draw nothing, as with a mesh that is missing.
#include "platform/render/XMesh.h"

namespace lumetra {

std::optional<MeshData> LoadXMesh(std::span<const uint8_t>, std::string* error) {
    if (error) *error = "meshes cannot be read in this build";
    return std::nullopt;
}

}  // namespace lumetra
