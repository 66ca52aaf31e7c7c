#pragma once
// Meshes from DirectX .x files (text, binary and compressed), as the layers draw them: every
// mesh of the file merged into one triangle list with the transforms of its enclosing frames
// applied, in the file's own (left-handed) coordinates and winding, with the file's texture
// coordinates unchanged, vertex normals computed, and the bounding sphere (centroid of the
// vertices, largest distance as radius). Materials, texture names and frame names are not
// kept: the layers take their textures from their own pictures.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/render/D3D9Types.h"
#include "platform/render/D3DXMath.h"

namespace lumetra {

// Position, normal, one texture pair (D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1).
struct MeshVertex {
    static constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;  // 0x112
    float x = 0, y = 0, z = 0;
    float nx = 0, ny = 0, nz = 0;
    float u = 0, v = 0;
};
static_assert(sizeof(MeshVertex) == 32);

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;  // three a triangle
    float radius = 0;
    D3DXVECTOR3 centre{0, 0, 0};
};

// Ceilings for file bytes: a mesh of more than 65,535 vertices does not fit the 16-bit
// indices the layers draw with; files above kMaxMeshFileBytes are refused unread.
inline constexpr size_t kMaxMeshVertices = 65535;
inline constexpr size_t kMaxMeshTriangles = 1u << 20;
inline constexpr uintmax_t kMaxMeshFileBytes = 64u << 20;

// The mesh of .x file bytes; nothing (with *error set) when the bytes do not parse, hold no
// triangle, or go over a ceiling.
std::optional<MeshData> LoadXMesh(std::span<const uint8_t> bytes, std::string* error);

}  // namespace lumetra
