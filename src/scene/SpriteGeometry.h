#pragma once
// The geometry under the sprite layers: a frame with its world and local matrices, a vertex
// buffer of position-colour-texture vertices, an index buffer, and an array of textured quads
// drawn with one indexed draw.
//
// Quad j of a sprite array occupies vertices 4j to 4j+3: lower-left, upper-left, lower-right,
// upper-right on the screen (y grows downward), drawn as the triangles (4j, 4j+1, 4j+2) and
// (4j+2, 4j+1, 4j+3).

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/render/Device.h"
#include "scene/AnimationBase.h"
#include "scene/ABObj.h"
#include "scene/ABObjConstructor.h"
#include "scene/SceneContext.h"

namespace lumetra {

namespace DX_V {
// Position, ARGB colour, one texture pair.
struct PCT {
    static constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;  // 0x142
    float x = 0, y = 0, z = 0;
    D3DCOLOR colour = 0;
    float u = 0, v = 0;
};
static_assert(sizeof(PCT) == 24);
}  // namespace DX_V

// The most quads one sprite array holds. Counts come from documents (4,000,000,000 is a
// valid stored count); a larger count is drawn with this many quads. At the ceiling an
// array holds 12 MiB of vertices, 3 MiB of indices and its particle records.
inline constexpr uint32_t kMaxSpriteQuads = 1u << 17;  // 131,072

// Above this many quads the vertex numbers no longer fit 16-bit indices.
inline constexpr uint32_t kMaxQuads16 = 16384;

// A node of a transform tree: the matrix drawing uses (world) and the frame's own (local).
class DS_Frame : public DS_ABObj {
public:
    explicit DS_Frame(std::unique_ptr<DS_ABObj_Constructor> description = nullptr)
        : DS_ABObj(std::move(description)) {
        D3DXMatrixIdentity(&world);
        D3DXMatrixIdentity(&local);
    }

    void Draw(DS_ABRender&) override {}
    void Update(double) override {}
    void DeviceReset() override {}

    // world := local (or what the frame's animation computes), then × parent when there is
    // one; the children follow with this world.
    void UpdateWorld(const D3DXMATRIX* parent) {
        if (animation) {
            animation->Apply(*this);
        } else {
            world = local;
        }
        if (parent) world = world * *parent;
        for (DS_Frame* child : children) {
            if (child) child->UpdateWorld(&world);
        }
    }

    float bounds[4] = {0, 0, 0, 0};  // radius and centre of a loaded mesh
    D3DXMATRIX world, local;
    bool frontFace = true;
    std::vector<DS_Frame*> children;  // owned by whoever built the tree
    std::unique_ptr<DS_AnimationBase> animation;  // moves the frame; none: world := local
};

template <class V>
class DS_SimpleMesh : public DS_Frame {
public:
    using DS_Frame::DS_Frame;

    // A buffer of `count` vertices in place of any earlier one (null when creation fails).
    void CreateVertices(Device* device, UINT count, DWORD usage, D3DPOOL pool) {
        vertexBuffer.reset();
        vertexCount = count;
        if (device && count > 0) {
            vertexBuffer =
                device->CreateVertexBuffer(count * UINT(sizeof(V)), usage, V::kFvf, pool);
        }
    }

    std::shared_ptr<VertexBuffer> vertexBuffer;
    V* lockPointer = nullptr;
    UINT vertexCount = 0;
    D3DPRIMITIVETYPE primitiveType = D3DPT_TRIANGLESTRIP;
    UINT primitiveCount = 0;
};

template <class V>
class DS_IndexedMesh : public DS_SimpleMesh<V> {
public:
    using DS_SimpleMesh<V>::DS_SimpleMesh;

    std::shared_ptr<IndexBuffer> indexBuffer;
    UINT indexedPrimitiveCount = 0;
    void* indexLockPointer = nullptr;
};

template <class V>
class DS_SpriteArrayT : public DS_IndexedMesh<V> {
public:
    using DS_IndexedMesh<V>::DS_IndexedMesh;

    // Buffers for n quads and the quads' indices. Arrays above 16,384 quads take 32-bit
    // indices (16-bit ones would wrap and join unrelated vertices); n is held to
    // kMaxSpriteQuads.
    void Resize(Device* device, UINT n) {
        if (n > kMaxSpriteQuads) n = kMaxSpriteQuads;
        this->CreateVertices(device, 4 * n, D3DUSAGE_WRITEONLY, D3DPOOL_MANAGED);
        this->primitiveType = D3DPT_TRIANGLELIST;
        this->primitiveCount = 0;
        this->indexedPrimitiveCount = 2 * n;
        this->indexBuffer.reset();
        if (!device || n == 0) return;
        if (n <= kMaxQuads16) {
            WriteIndices<uint16_t>(*device, n, D3DFMT_INDEX16);
        } else {
            WriteIndices<uint32_t>(*device, n, D3DFMT_INDEX32);
        }
    }

private:
    template <class I>
    void WriteIndices(Device& device, UINT n, D3DFORMAT format) {
        this->indexBuffer = device.CreateIndexBuffer(6 * n * UINT(sizeof(I)), D3DUSAGE_WRITEONLY,
                                                     format, D3DPOOL_MANAGED);
        void* data = nullptr;
        if (!this->indexBuffer || FAILED(this->indexBuffer->Lock(0, 0, &data, 0)) || !data) return;
        auto* out = static_cast<I*>(data);
        for (UINT j = 0; j < n; ++j) {
            const I first = static_cast<I>(4 * j);
            const I quad[6] = {first,        I(first + 1), I(first + 2),
                               I(first + 2), I(first + 1), I(first + 3)};
            std::memcpy(out + 6 * j, quad, sizeof quad);
        }
        this->indexBuffer->Unlock();
    }
};

// What the light needs to draw a textured sprite mesh (DS_ABRender::DrawTexturedMesh).
class TexturedSpriteMesh {
public:
    virtual ~TexturedSpriteMesh() = default;
    virtual const DS_IndexedMesh<DX_V::PCT>& Mesh() const = 0;
    // Binds the current picture frame, the indices and the vertex stream; false when there
    // is nothing to draw.
    virtual bool BindFrame(Device& device) = 0;
    virtual const std::shared_ptr<Texture>& SecondLayer() const = 0;
    virtual bool Additive() const = 0;
};

}  // namespace lumetra
