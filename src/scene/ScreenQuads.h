#pragma once
// The quads the light, the slide show and the desktop icon layer draw: each keeps its four
// vertices on the CPU and a vertex buffer it fills when the vertices changed.

#include <array>
#include <cstring>
#include <memory>

#include "platform/render/Device.h"
#include "scene/SceneView.h"

namespace lumetra {

template <class Vertex, DWORD Fvf>
class ScreenQuadT {
public:
    static constexpr DWORD kFvf = Fvf;
    std::array<Vertex, 4> vertices{};
    std::shared_ptr<Texture> texture;

    void Changed() { dirty_ = true; }
    // Binds the quad's vertices as stream 0 (creating or refilling the buffer as needed).
    // False when the device cannot give a buffer.
    bool Bind(Device& device) {
        if (!buffer_) {
            buffer_ = device.CreateVertexBuffer(sizeof(vertices), D3DUSAGE_WRITEONLY, Fvf,
                                                D3DPOOL_MANAGED);
            if (!buffer_) return false;
            dirty_ = true;
        }
        if (dirty_) {
            void* data = nullptr;
            if (buffer_->Lock(0, 0, &data, 0) != D3D_OK) return false;
            std::memcpy(data, vertices.data(), sizeof(vertices));
            buffer_->Unlock();
            dirty_ = false;
        }
        device.SetFVF(Fvf);
        device.SetStreamSource(0, buffer_, 0, sizeof(Vertex));
        return true;
    }
    void Release() { buffer_.reset(); }

private:
    std::shared_ptr<VertexBuffer> buffer_;
    bool dirty_ = true;
};

// A quad placed in picture pixels through the view (the picture and the borders).
struct PlacedQuad : ScreenQuadT<QuadVertex, D3DFVF_XYZ | D3DFVF_TEX1> {
    D3DXMATRIX world = [] {
        D3DXMATRIX m;
        D3DXMatrixIdentity(&m);
        return m;
    }();
    // Takes new vertices; the buffer is refilled only when they differ.
    void Set(const Quad& quad) {
        if (std::memcmp(vertices.data(), quad.data(), sizeof(vertices)) == 0) return;
        for (size_t i = 0; i < 4; ++i) vertices[i] = quad[i];
        Changed();
    }
};

struct ColorOverlayVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
};
// A coloured rectangle in back-buffer pixels (the fade between slides).
struct ColorOverlayQuad : ScreenQuadT<ColorOverlayVertex, D3DFVF_XYZRHW | D3DFVF_DIFFUSE> {
    void SetRect(float left, float top, float right, float bottom, D3DCOLOR colour) {
        vertices = {{{left, bottom, 0, 1, colour},
                     {left, top, 0, 1, colour},
                     {right, bottom, 0, 1, colour},
                     {right, top, 0, 1, colour}}};
        Changed();
    }
    void SetAlpha(uint8_t alpha) {
        for (auto& v : vertices) v.colour = (v.colour & 0x00FFFFFFu) | (DWORD{alpha} << 24);
        Changed();
    }
    uint8_t Alpha() const { return static_cast<uint8_t>(vertices[0].colour >> 24); }
};

struct TexturedOverlayVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
// A textured rectangle in back-buffer pixels (the desktop icons).
struct TexturedOverlayQuad
    : ScreenQuadT<TexturedOverlayVertex, D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1> {
    void SetRect(float left, float top, float right, float bottom, D3DCOLOR colour) {
        vertices = {{{left, bottom, 0, 1, colour, 0, 1},
                     {left, top, 0, 1, colour, 0, 0},
                     {right, bottom, 0, 1, colour, 1, 1},
                     {right, top, 0, 1, colour, 1, 0}}};
        Changed();
    }
};

}  // namespace lumetra
