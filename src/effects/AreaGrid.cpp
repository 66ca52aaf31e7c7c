/*
 * Builds and draws the vertex grid of an effect's area. Set fills the vertex array in memory and
 * marks it dirty. Bind makes the device vertex and index buffers on first use and uploads the
 * vertices only while they are dirty. DrawPasses sets an identity world, binds, and runs every
 * pass of the effect over the indexed triangle list. The indices depend only on the cell count, so
 * they are built once; the vertex buffer is refilled after each Set.
 */
#include "effects/AreaGrid.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/render/Effect.h"
#include "scene/SceneView.h"

namespace lumetra {

// cells_ is declared before vertices_, so the vertex count uses the clamped value: (cells + 1)²,
// e.g. 2 cells give 9 vertices, and 0 is raised to 1 (4 vertices).
AreaGrid::AreaGrid(unsigned cells)
    : cells_(std::clamp(cells, 1u, kMaxCells)),
      vertices_(size_t(cells_ + 1) * (cells_ + 1), Vertex{}) {}

void AreaGrid::Set(const std::array<D3DXVECTOR3, 4>& corners, const std::array<D3DXVECTOR2, 4>& uv,
                   float pictureWidth, float pictureHeight) {
    // A width or height that is 0, negative, NaN or infinite falls back to 1, so the second pair
    // below never divides by 0.
    const float w = pictureWidth > 0 && std::isfinite(pictureWidth) ? pictureWidth : 1.0f;
    const float h = pictureHeight > 0 && std::isfinite(pictureHeight) ? pictureHeight : 1.0f;
    const auto finite = [](float f) { return std::isfinite(f) ? f : 0.0f; };
    const auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
    const float n = static_cast<float>(cells_);
    for (unsigned row = 0; row <= cells_; ++row) {
        const float t = static_cast<float>(row) / n;  // top (0) to bottom (1)
        for (unsigned column = 0; column <= cells_; ++column) {
            const float s = static_cast<float>(column) / n;  // left (0) to right (1)
            // Bilinear mix in the corner order top left, bottom left, top right, bottom right:
            // down the left edge by t, down the right edge by t, then across by s. With 2 cells,
            // vertex (1, 1) has t = s = 0.5 and lies at the mean of the four corners.
            const auto mix = [&](float tl, float bl, float tr, float br) {
                return lerp(lerp(finite(tl), finite(bl), t), lerp(finite(tr), finite(br), t), s);
            };
            Vertex& v = vertices_[size_t(row) * (cells_ + 1) + column];
            v.x = mix(corners[0].x, corners[1].x, corners[2].x, corners[3].x);
            v.y = mix(corners[0].y, corners[1].y, corners[2].y, corners[3].y);
            v.z = mix(corners[0].z, corners[1].z, corners[2].z, corners[3].z);
            v.u0 = mix(uv[0].x, uv[1].x, uv[2].x, uv[3].x);
            v.v0 = mix(uv[0].y, uv[1].y, uv[2].y, uv[3].y);
            // Position over picture size, e.g. x = 960 on a 1920-pixel picture gives 0.5.
            v.u1 = v.x / w;
            v.v1 = v.y / h;
        }
    }
    dirty_ = true;
}

void AreaGrid::SetOverPicture(const std::array<D3DXVECTOR3, 4>& corners, float pictureWidth,
                              float pictureHeight) {
    // The first pair given to Set is overwritten at once by the second pair, so its value does not
    // matter; Set has already marked the vertices dirty.
    Set(corners, {}, pictureWidth, pictureHeight);
    for (Vertex& v : vertices_) {
        v.u0 = v.u1;
        v.v0 = v.v1;
    }
}

bool AreaGrid::Bind(Device& device) {
    const UINT vertexBytes = static_cast<UINT>(vertices_.size() * sizeof(Vertex));
    if (!vertexBuffer_) {
        // A new buffer holds none of the vertices yet, so it is marked dirty to force the upload
        // below. On failure nothing is kept and the next Bind tries again.
        vertexBuffer_ = device.CreateVertexBuffer(vertexBytes, D3DUSAGE_WRITEONLY, kFvf, D3DPOOL_MANAGED);
        if (!vertexBuffer_) return false;
        dirty_ = true;
    }
    if (!indexBuffer_) {
        // 65 × 65 vertices at most: 16-bit indices suffice.
        std::vector<uint16_t> indices;
        // Two triangles per cell, six indices: (r, c), (r+1, c), (r, c+1) and (r, c+1), (r+1, c),
        // (r+1, c+1). The highest index, 65 × 65 − 1 = 4224, fits in 16 bits.
        indices.reserve(size_t(6) * cells_ * cells_);
        const auto at = [&](unsigned row, unsigned column) {
            return static_cast<uint16_t>(row * (cells_ + 1) + column);
        };
        for (unsigned row = 0; row < cells_; ++row) {
            for (unsigned column = 0; column < cells_; ++column) {
                indices.insert(indices.end(), {at(row, column), at(row + 1, column), at(row, column + 1),
                                               at(row, column + 1), at(row + 1, column), at(row + 1, column + 1)});
            }
        }
        const UINT bytes = static_cast<UINT>(indices.size() * sizeof(uint16_t));
        auto buffer = device.CreateIndexBuffer(bytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED);
        void* data = nullptr;
        // When the lock fails, the new buffer is dropped and indexBuffer_ stays null, so the next
        // Bind builds it again.
        if (!buffer || buffer->Lock(0, 0, &data, 0) != D3D_OK) return false;
        std::memcpy(data, indices.data(), bytes);
        buffer->Unlock();
        indexBuffer_ = std::move(buffer);
    }
    // dirty_ is cleared only after a successful upload; a failed lock leaves it set for the next
    // call.
    if (dirty_) {
        void* data = nullptr;
        if (vertexBuffer_->Lock(0, 0, &data, 0) != D3D_OK) return false;
        std::memcpy(data, vertices_.data(), vertexBytes);
        vertexBuffer_->Unlock();
        dirty_ = false;
    }
    device.SetFVF(kFvf);
    device.SetStreamSource(0, vertexBuffer_, 0, sizeof(Vertex));
    device.SetIndices(indexBuffer_);
    return true;
}

void AreaGrid::DrawPasses(Device& device, const SceneView& view, Effect& effect) {
    // The grid is in picture pixels: whatever world the previous layer left does not apply.
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    view.Transform(device, identity);
    if (!Bind(device)) return;
    UINT passes = 0;
    effect.Begin(&passes, 0);
    for (UINT pass = 0; pass < passes; ++pass) {
        effect.BeginPass(pass);
        // All vertices are in range from index 0, and the primitive count is 2 × cells²; with 2
        // cells that is 9 vertices and 8 triangles.
        device.DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, static_cast<UINT>(vertices_.size()), 0,
                                    PrimitiveCount());
        effect.EndPass();
    }
    effect.End();
}

}  // namespace lumetra
