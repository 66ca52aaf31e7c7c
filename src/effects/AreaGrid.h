#pragma once
// An effect's own area as a grid of cells: the vertices lie bilinearly between the area's
// four corners, each with its own texture coordinates (the first pair) and its place on the
// picture (the second pair, position over picture size, for the mask).

#include <array>
#include <memory>
#include <vector>

#include "platform/render/D3DXMath.h"
#include "platform/render/Device.h"

namespace lumetra {

class Effect;
class SceneView;

class AreaGrid {
public:
    struct Vertex {  // XYZ | TEX2: 28 bytes
        float x, y, z, u0, v0, u1, v1;
    };
    static constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_TEX2;
    // Enough for any area on any screen; more cells would only cost.
    static constexpr unsigned kMaxCells = 64;

    // cells × cells cells (1 to kMaxCells).
    explicit AreaGrid(unsigned cells = 2);

    // Corners in picture pixels and their first texture pairs, in the area's order: top left,
    // bottom left, top right, bottom right. A corner that is not finite lies at 0; a picture
    // without size counts as 1 × 1.
    void Set(const std::array<D3DXVECTOR3, 4>& corners, const std::array<D3DXVECTOR2, 4>& uv,
             float pictureWidth, float pictureHeight);

    // The same with the first pair equal to the second: the picture's place.
    void SetOverPicture(const std::array<D3DXVECTOR3, 4>& corners, float pictureWidth, float pictureHeight);

    // Sets the device's world for picture pixels and draws the grid through every pass of
    // the effect's current technique. Nothing without a device buffer.
    void DrawPasses(Device& device, const SceneView& view, Effect& effect);

    unsigned Cells() const { return cells_; }
    const std::vector<Vertex>& Vertices() const { return vertices_; }
    UINT PrimitiveCount() const { return 2 * cells_ * cells_; }

private:
    bool Bind(Device& device);

    unsigned cells_;
    std::vector<Vertex> vertices_;
    std::shared_ptr<VertexBuffer> vertexBuffer_;
    std::shared_ptr<IndexBuffer> indexBuffer_;
    bool dirty_ = true;
};

}  // namespace lumetra
