#pragma once
// The .x reader of builds without assimp (XMeshReader.cpp): LoadXMesh there. Linux builds it
// too, so that its tests compare it with assimp's reading of the same files.

#include "platform/render/XMesh.h"

namespace lumetra {

// As LoadXMesh; the MSZIP-compressed encodings are refused with an error.
std::optional<MeshData> ReadXMeshWithoutAssimp(std::span<const uint8_t> bytes, std::string* error);

// The first step of every reading, assimp's too: a file shorter than its header or larger than
// kMaxMeshFileBytes is refused unread (false, with the reason in *error).
bool MeshFileSizeAllowed(std::span<const uint8_t> bytes, std::string* error);

// The last steps of every reading, assimp's too: a mesh with no triangles or with coordinates
// that are not numbers is refused (with the reason in *error); else its normals and bounds are
// worked out.
std::optional<MeshData> FinishMesh(MeshData mesh, std::string* error);

}  // namespace lumetra
