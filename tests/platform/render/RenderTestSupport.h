#pragma once
// Small helpers for the render scenes: vertex layouts of the formats the layers use, quads,
// textures filled by a function, pixel access.

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/render/Device.h"

namespace lumetra::test {

// XYZRHW | DIFFUSE | TEX2
struct RhwVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u0, v0, u1, v1;
};
constexpr DWORD kRhwFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX2;

// XYZ | TEX1
struct PlacedVertex {
    float x, y, z, u, v;
};
constexpr DWORD kPlacedFvf = D3DFVF_XYZ | D3DFVF_TEX1;

// XYZ | NORMAL | DIFFUSE | TEX1: the 36-byte water-grid vertex.
struct LitVertex {
    float x, y, z, nx, ny, nz;
    D3DCOLOR colour;
    float u, v;
};
constexpr DWORD kLitFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;
static_assert(sizeof(LitVertex) == 36);

template <typename V>
std::shared_ptr<VertexBuffer> MakeVertexBuffer(Device& device, DWORD fvf, const std::vector<V>& v) {
    auto vb = device.CreateVertexBuffer(UINT(sizeof(V) * v.size()), D3DUSAGE_WRITEONLY, fvf,
                                        D3DPOOL_MANAGED);
    void* p = nullptr;
    if (vb && vb->Lock(0, 0, &p, 0) == D3D_OK) {
        std::memcpy(p, v.data(), sizeof(V) * v.size());
        vb->Unlock();
    }
    return vb;
}

template <typename V>
void DrawVertices(Device& device, D3DPRIMITIVETYPE type, DWORD fvf, const std::vector<V>& v,
                  UINT primitives) {
    auto vb = MakeVertexBuffer(device, fvf, v);
    ASSERT_TRUE(vb);
    device.SetFVF(fvf);
    device.SetStreamSource(0, vb, 0, sizeof(V));
    ASSERT_EQ(device.DrawPrimitive(type, 0, primitives), D3D_OK);
}

// A pre-transformed quad as a strip, top-left first (clockwise on screen); both texture
// coordinate sets span u0..u1, v0..v1.
inline void DrawRhwQuad(Device& device, float x0, float y0, float x1, float y1, D3DCOLOR colour,
                        float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1) {
    std::vector<RhwVertex> v = {{x0, y0, 0, 1, colour, u0, v0, u0, v0},
                                {x1, y0, 0, 1, colour, u1, v0, u1, v0},
                                {x0, y1, 0, 1, colour, u0, v1, u0, v1},
                                {x1, y1, 0, 1, colour, u1, v1, u1, v1}};
    DrawVertices(device, D3DPT_TRIANGLESTRIP, kRhwFvf, v, 2);
}

// A managed A8R8G8B8 texture whose texel (x, y) is fill(x, y).
inline std::shared_ptr<Texture> MakeTexture(Device& device, UINT w, UINT h,
                                            const std::function<D3DCOLOR(UINT, UINT)>& fill) {
    auto texture = device.CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    D3DLOCKED_RECT locked;
    if (!texture || texture->LockRect(0, &locked, nullptr, 0) != D3D_OK) return nullptr;
    for (UINT y = 0; y < h; ++y)
        for (UINT x = 0; x < w; ++x) {
            D3DCOLOR c = fill(x, y);
            std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * UINT(locked.Pitch) + x * 4, &c,
                        4);
        }
    texture->UnlockRect(0);
    return texture;
}

inline D3DCOLOR PixelAt(const Image& image, UINT x, UINT y) {
    D3DCOLOR c;
    std::memcpy(&c, &image.pixels[(size_t(y) * image.width + x) * 4], 4);
    return c;
}

inline std::string Hex(D3DCOLOR c) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", c);
    return text;
}

inline int Channel(D3DCOLOR c, int shift) {
    return int((c >> shift) & 0xFF);
}

// Whether two colours differ by at most tolerance in every channel.
inline ::testing::AssertionResult ColourNear(D3DCOLOR actual, D3DCOLOR expected, int tolerance) {
    for (int shift : {0, 8, 16, 24}) {
        if (std::abs(Channel(actual, shift) - Channel(expected, shift)) > tolerance)
            return ::testing::AssertionFailure()
                   << "colour " << Hex(actual) << " is not near " << Hex(expected);
    }
    return ::testing::AssertionSuccess();
}

}  // namespace lumetra::test
