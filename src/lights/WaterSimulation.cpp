/*
 * Simulates a rippling water surface as a height field on a grid and turns it into lit, refracting
 * vertices. WaterGrid picks the grid size and WaterStripIndices builds the single triangle strip
 * over it. Build then sizes the height and velocity arrays for that grid. Each frame a caller adds
 * drops with Drop, advances the field with Step (four Sweep passes) and fills a vertex buffer with
 * MakeVertices, which reads the shared RefractionTable to bend each view ray and find where it
 * lands on the picture. Build must run first: Drop, Step and MakeVertices return at once on an
 * empty or too small grid.
 */
#include "lights/WaterSimulation.h"

#include <algorithm>
#include <cmath>

#include "base/Random.h"

namespace lumetra {

namespace {

constexpr float kRefractiveIndex = 1.333f;
constexpr float kSphereRadiusSquared = 35.0f * 35.0f;  // where refracted rays meet the picture
constexpr uint32_t kMinSide = 4;                        // leaves interior vertices for the drops
// 65536 / 4 = 16384 is the widest a side can be when the other side is at its minimum of 4.
constexpr uint32_t kMaxSide = kMaxWaterVertices / kMinSide;

// Clamps a side to [4, 16384] and clears the low bit so it is even: 130.7 gives 130, 131 gives
// 130, and 2 gives 4.
uint32_t EvenSide(double value) {
    // The negated comparison also catches NaN, which fails every comparison.
    if (!(value >= kMinSide)) return kMinSide;  // NaN too
    if (value >= kMaxSide) return kMaxSide;
    return static_cast<uint32_t>(value) & ~1u;
}

}  // namespace

// The table is built once, on the first call. For index i the cosine a is i / 256 and s is its
// sine; r = s / 1.333 is the sine of the refracted angle by Snell's law. Entry a becomes 1.333 ×
// cos(refracted angle) − a and entry b becomes −1 / 1.333, so MakeVertices can form the refracted
// direction as b × (e + a × n). Because i stops at 255, a stays below 1 and s above 0, so both
// divisions stay finite.
const std::array<RefractionEntry, 256>& RefractionTable() {
    static const std::array<RefractionEntry, 256> table = [] {
        std::array<RefractionEntry, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const float a = static_cast<float>(i) / 256.0f;
            const float s = std::sin(std::acos(a));
            const float r = s / kRefractiveIndex;
            // Alpha in the top byte falls with the cube of 255 − i: i = 0 gives 16581375 / 65536 =
            // 253 and i = 255 gives 0, so alpha is highest where the eye grazes the surface.
            const auto fade = static_cast<uint32_t>((255 - i) * (255 - i) * (255 - i) / 65536);
            t[i] = {(s / r) * std::cos(std::asin(r)) - a, -r / s, fade << 24};
        }
        return t;
    }();
    return table;
}

// With both factors 1 and a ratio of 0.5625 this gives 128 columns and 72 rows, 9216 vertices.
// With both factors 3.55 and a ratio of 1, 454 columns and 1610 rows exceed 65536, so the columns
// fall to floor(65536 / 1610) = 40.
WaterGridSize WaterGrid(double columnFactor, double rowFactor, double ratio) {
    uint32_t columns = EvenSide(std::floor(128.0 * columnFactor));
    const uint32_t rows = EvenSide(std::floor(columns * ratio * rowFactor));
    // The product is taken in 64 bits so that 16384 × 16384 cannot wrap before the check; only the
    // columns give way, and the rows stay as they are.
    if (uint64_t{columns} * rows > kMaxWaterVertices) {
        columns = EvenSide(std::floor(static_cast<double>(kMaxWaterVertices) / rows));
    }
    return {columns, rows};
}

std::vector<uint16_t> WaterStripIndices(uint32_t columns, uint32_t rows) {
    // Row bands in turn, left to right then right to left, each band a zigzag between its two
    // vertex rows. At a turn the strip runs down one column, which draws only empty
    // triangles. Cull mode none draws both windings.
    std::vector<uint16_t> indices;
    // Each band adds 2 × C indices, so the R − 1 bands fill 2 × C × (R − 1) of the count. For C =
    // R = 4 that is 24 of 32, and the last 8 repeat the final vertex.
    const size_t count = size_t{2} * columns * rows;
    indices.reserve(count);
    const auto at = [&](uint32_t column, uint32_t row) {
        // Every index fits 16 bits because WaterGrid caps C × R at 65536, which makes the largest
        // index 65535.
        return static_cast<uint16_t>(row * columns + column);
    };
    for (uint32_t band = 0; band + 1 < rows; ++band) {
        // Odd bands run right to left with their rows swapped, so each band starts where the last
        // one ended and the strip never jumps.
        const bool forward = band % 2 == 0;
        for (uint32_t k = 0; k < columns; ++k) {
            const uint32_t column = forward ? k : columns - 1 - k;
            indices.push_back(at(column, forward ? band : band + 1));
            indices.push_back(at(column, forward ? band + 1 : band));
        }
    }
    // The strip is drawn with 2 × C × R − 2 triangles: the rest repeats the last vertex.
    while (indices.size() < count) indices.push_back(indices.empty() ? 0 : indices.back());
    indices.resize(count);
    return indices;
}

WaterSimulation::WaterSimulation() : random(ds_rand) {}

void WaterSimulation::Build(double columnFactor, double rowFactor, double ratio) {
    // A ratio that is NaN, zero, negative or infinite falls back to a square surface.
    if (!(ratio > 0) || !std::isfinite(ratio)) ratio = 1.0;
    const WaterGridSize size = WaterGrid(columnFactor, rowFactor, ratio);
    columns_ = size.columns;
    rows_ = size.rows;
    height_ = 30.0f;
    // The surface is always 30 high and 30 / ratio wide; a ratio of 0.5625 gives about 53.3.
    width_ = static_cast<float>(30.0 / ratio);
    // Assigning both arrays afresh zeroes every height and velocity, so the water starts still.
    heights_.assign(VertexCount(), 0.0f);
    velocities_.assign(VertexCount(), 0.0f);
}

void WaterSimulation::Drop() {
    // Columns in [1, C − 2] and rows in [1, R − 2] keep the 3 × 3 patch off the border.
    if (columns_ < 3 || rows_ < 3) return;
    const uint32_t column = static_cast<uint32_t>(random()) % (columns_ - 2) + 1;
    const uint32_t row = static_cast<uint32_t>(random()) % (rows_ - 2) + 1;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int ring = (dx != 0) + (dy != 0);  // 0 centre, 1 edge, 2 diagonal
            // The nine shares sum to 0.25 + 4 × 0.125 + 4 × 0.0625 = 1, so a drop lowers the total
            // height by exactly dropStrength.
            const float share = ring == 0 ? 0.25f : ring == 1 ? 0.125f : 0.0625f;
            heights_[(row + dy) * columns_ + column + dx] -= dropStrength * share;
        }
    }
}

void WaterSimulation::Sweep() {
    const uint32_t c = columns_, r = rows_;
    double sum = 0;
    for (uint32_t j = 0; j < r; ++j) {
        for (uint32_t i = 0; i < c; ++i) {
            const size_t k = size_t{j} * c + i;
            // The border is forced to rest on every sweep, and this is what reflects the rings at
            // the edges.
            if (i == 0 || j == 0 || i + 1 == c || j + 1 == r) {
                heights_[k] = velocities_[k] = 0.0f;
                continue;
            }
            const float* h = heights_.data();
            const float edges = h[k - 1] + h[k + 1] + h[k - c] + h[k + c];
            const float diagonals = h[k - c - 1] + h[k - c + 1] + h[k + c - 1] + h[k + c + 1];
            // The edge weights 4 × 1/6 plus the diagonal weights 4 × 1/12 make 1, so target is a
            // weighted mean of the eight neighbours.
            const float target = edges / 6.0f + diagonals / 12.0f;
            // Velocity moves a quarter of the way towards that mean and keeps damping times its
            // old value. Interior heights change only after the loop, so neighbours read this
            // sweep's starting heights.
            velocities_[k] = (target - heights_[k]) * 0.25f + velocities_[k] * damping;
            sum += velocities_[k] + heights_[k];
        }
    }
    // The drift is averaged over all C × R vertices, with the border counted as zero.
    const auto mean = static_cast<float>(sum / (static_cast<double>(c) * r));
    if (!std::isfinite(mean)) {
        // A field that ran away (only extreme parameters get here) starts again still.
        std::fill(heights_.begin(), heights_.end(), 0.0f);
        std::fill(velocities_.begin(), velocities_.end(), 0.0f);
        return;
    }
    // Subtracting the mean keeps the average level from drifting as drops lower it.
    for (size_t k = 0; k < heights_.size(); ++k) heights_[k] += velocities_[k] * gain - mean;
}

void WaterSimulation::Step() {
    if (heights_.empty()) return;
    // The four sweeps in each call set how far the rings travel per frame.
    for (int sweep = 0; sweep < 4; ++sweep) Sweep();
}

void WaterSimulation::MakeVertices(const D3DXVECTOR3& eye, WaterVertex* out) const {
    const auto& table = RefractionTable();
    const uint32_t c = columns_, r = rows_;
    // With fewer than 2 vertices on a side, the spacing below would divide by zero.
    if (c < 2 || r < 2) return;
    const float shrink = 1.0f - 0.05f * depth;
    // Heights around a vertex, the grid taken as wrapping round at its edges.
    const auto h = [&](uint32_t i, int di, uint32_t j, int dj) {
        // Adding c and r before the modulo makes a −1 offset at column or row 0 come out as the
        // opposite edge.
        const uint32_t x = (i + c + di) % c, y = (j + r + dj) % r;
        return heights_[size_t{y} * c + x];
    };
    for (uint32_t j = 0; j < r; ++j) {
        // Vertices span −height/2 to +height/2 in z and −width/2 to +width/2 in x, so the grid is
        // centred on the origin.
        const float z = -height_ / 2 + static_cast<float>(j) * height_ / static_cast<float>(r - 1);
        for (uint32_t i = 0; i < c; ++i) {
            const float x = -width_ / 2 + static_cast<float>(i) * width_ / static_cast<float>(c - 1);
            const float y = h(i, 0, j, 0);
            const float left = h(i, -1, j, -1) + h(i, -1, j, 0) + h(i, -1, j, 1);
            const float right = h(i, 1, j, -1) + h(i, 1, j, 0) + h(i, 1, j, 1);
            const float up = h(i, -1, j, -1) + h(i, 0, j, -1) + h(i, 1, j, -1);
            const float down = h(i, -1, j, 1) + h(i, 0, j, 1) + h(i, 1, j, 1);
            // The normal tilts towards the lower side: heights that are larger on the left give a
            // positive x component.
            D3DXVECTOR3 n{left - right, 1.0f, up - down};
            D3DXVec3Normalize(&n, &n);
            D3DXVECTOR3 e{eye.x - x, eye.y - y, eye.z - z};
            D3DXVec3Normalize(&e, &e);
            // The viewing geometry keeps the cosine within [0, 1]; a wild surface could leave it
            // (NaN included).
            float cosine = D3DXVec3Dot(&n, &e);
            cosine = cosine > 0.0f ? std::min(cosine, 1.0f) : 0.0f;
            // A cosine in [0, 1] gives an index from 0 to 255; a cosine of 0.5 gives entry 128.
            const RefractionEntry& entry = table[static_cast<size_t>(std::lround(255.0f * cosine))];
            const D3DXVECTOR3 t{entry.b * (e.x + entry.a * n.x), entry.b * (e.y + entry.a * n.y),
                                entry.b * (e.z + entry.a * n.z)};
            // q is the vertex measured from the point 20 below the origin, the centre of the
            // sphere of radius 35 on which refracted rays land.
            const D3DXVECTOR3 q{x, y - 20.0f, z};
            const float beta = 2.0f * D3DXVec3Dot(&t, &q);
            const float gamma = D3DXVec3Dot(&q, &q) - kSphereRadiusSquared;
            // Outside the sphere (far corners of a wide picture) the ray may miss it: no shift.
            const float reach = std::max(beta * beta - 4.0f * gamma, 0.0f);
            // The code takes the larger root of λ² + βλ + γ = 0, with the coefficient of λ² taken
            // as 1, and scales it by depth. A depth of 0 therefore leaves the texture coordinates
            // unshifted.
            const float lambda = (std::sqrt(reach) - beta) / 2.0f * depth;
            WaterVertex& v = out[size_t{j} * c + i];
            // Texture coordinates map x from −width/2..width/2 and z from −height/2..height/2 onto
            // 0..1 after the shift. shrink, which is 0.99 at depth 0.2, draws them towards the
            // centre 0.5.
            v = {x, y, z, n.x, n.y, n.z, entry.colour,
                 shrink * (x + lambda * t.x) / width_ + 0.5f,
                 shrink * (z + lambda * t.z) / height_ + 0.5f};
        }
    }
}

}  // namespace lumetra
