#pragma once
// The water surface of the water ring light: a height field on a grid of C × R vertices
// simulated on the processor, and the lit, refracting triangle grid made from it every frame.
// Everything here is plain arithmetic; the light owns the device buffers.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/render/D3D9Types.h"
#include "platform/render/D3DXMath.h"

namespace lumetra {

// A vertex of the water grid: position, normal, colour, one texture pair (36 bytes).
struct WaterVertex {
    static constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;
    float x, y, z;
    float nx, ny, nz;
    D3DCOLOR colour;
    float u, v;
};
static_assert(sizeof(WaterVertex) == 36);

// How light bends from air into water, by the cosine of the angle between the surface normal
// and the eye: 256 entries of (a, b, colour), with index i standing for the cosine i / 256.
struct RefractionEntry {
    float a, b;
    D3DCOLOR colour;
};
const std::array<RefractionEntry, 256>& RefractionTable();

// Vertices a grid may have: every vertex number fits a 16-bit index.
inline constexpr uint32_t kMaxWaterVertices = 65536;

struct WaterGridSize {
    uint32_t columns, rows;
};
// The grid for a surface whose height over width is `ratio`: 128 columns times the column
// factor, rows in proportion times the row factor, both even and at least 4, at most 65,536
// vertices (the columns give way first).
WaterGridSize WaterGrid(double columnFactor, double rowFactor, double ratio);

// The one strip that covers every cell of the grid: 2 × C × R indices, all below C × R.
std::vector<uint16_t> WaterStripIndices(uint32_t columns, uint32_t rows);

class WaterSimulation {
public:
    using RandomSource = std::function<int()>;  // 0 to 32767, as the C library's rand()

    WaterSimulation();

    // A surface `ratio` high for each unit of width (world size 30 / ratio × 30), on a new
    // grid of still water.
    void Build(double columnFactor, double rowFactor, double ratio);
    // One drop at a random interior vertex: its height falls by strength × 0.25, its edge
    // neighbours' by × 0.125 and its diagonal neighbours' by × 0.0625.
    void Drop();
    // Four sweeps of the height field.
    void Step();
    // One sweep: every interior vertex's velocity moves towards the weighted mean of its eight
    // neighbours' heights (the border is held at 0), then every height takes its velocity
    // and the field's mean drift is taken out.
    void Sweep();
    // The grid's vertices as seen from `eye`.
    void MakeVertices(const D3DXVECTOR3& eye, WaterVertex* out) const;

    uint32_t Columns() const { return columns_; }
    uint32_t Rows() const { return rows_; }
    uint32_t VertexCount() const { return columns_ * rows_; }
    float Width() const { return width_; }
    float Height() const { return height_; }
    float HeightAt(uint32_t column, uint32_t row) const { return heights_[row * columns_ + column]; }
    float VelocityAt(uint32_t column, uint32_t row) const { return velocities_[row * columns_ + column]; }
    void SetHeight(uint32_t column, uint32_t row, float h) { heights_[row * columns_ + column] = h; }

    float gain = 1.0f;
    float dropStrength = 0.5f;
    float damping = 0.99f;
    float depth = 0.2f;  // how far the refracted ray reaches the picture
    RandomSource random;

private:
    uint32_t columns_ = 0, rows_ = 0;
    float width_ = 30, height_ = 30;
    std::vector<float> heights_, velocities_;
};

}  // namespace lumetra
