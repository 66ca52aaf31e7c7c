#pragma once
// The device's resources: textures with their level-0 surface, depth-stencil surfaces, and
// vertex and index buffers. Each keeps a CPU copy of its contents (render targets excepted), so
// that locking for reading works as with managed resources and a backend only uploads what an
// unlock changed. Ownership is shared: a surface keeps its texture alive, as in Direct3D.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/render/D3D9Types.h"

namespace lumetra {

class Texture;

class Surface {
public:
    enum class Kind { Color, DepthStencil };
    Surface(Kind kind, const D3DSURFACE_DESC& desc, Texture* owner);
    virtual ~Surface() = default;
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    HRESULT GetDesc(D3DSURFACE_DESC* out) const;
    const D3DSURFACE_DESC& Desc() const { return desc_; }
    Kind GetKind() const { return kind_; }
    // The texture this surface is level 0 of; null for a depth-stencil surface.
    Texture* OwnerTexture() const { return owner_; }
    uint32_t Id() const { return id_; }

private:
    Kind kind_;
    D3DSURFACE_DESC desc_;
    Texture* owner_;
    uint32_t id_;
};

class Texture : public std::enable_shared_from_this<Texture> {
public:
    // `pixels` is the level's first content (Direct3D layout); any other size than the level's
    // gives a level of zeros. Render targets keep no CPU copy.
    explicit Texture(const D3DSURFACE_DESC& desc, std::vector<uint8_t> pixels = {});
    virtual ~Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    const D3DSURFACE_DESC& Desc() const { return desc_; }
    UINT Width() const { return desc_.Width; }
    UINT Height() const { return desc_.Height; }
    D3DFORMAT Format() const { return desc_.Format; }
    bool IsRenderTarget() const { return (desc_.Usage & D3DUSAGE_RENDERTARGET) != 0; }
    UINT GetLevelCount() const { return 1; }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* out) const;

    // Level 0 only. A render target cannot be locked (read it through the device). A null
    // rect locks the whole level; unlocking uploads the locked rectangle unless the lock was
    // read-only.
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* out, const RECT* rect, DWORD flags);
    HRESULT UnlockRect(UINT level);

    // Level 0 as a surface; the pointer shares ownership of the texture.
    std::shared_ptr<Surface> GetSurfaceLevel(UINT level);

    // The CPU copy (Direct3D memory layout, rows top first); empty for render targets.
    const std::vector<uint8_t>& Pixels() const { return pixels_; }
    UINT Pitch() const;
    uint32_t Id() const { return surface_.Id(); }

    // Replaces the whole level (same size and format) and uploads it.
    void Replace(std::vector<uint8_t> pixels);

protected:
    // Copies the given rectangle of the CPU copy to the backend.
    virtual void Upload(const RECT& /*dirty*/) {}

private:
    D3DSURFACE_DESC desc_;
    std::vector<uint8_t> pixels_;
    Surface surface_;
    bool locked_ = false;
    RECT lockRect_;
    DWORD lockFlags_ = 0;
};

// Vertex and index buffers share locking: bounds are checked, size 0 means "to the end".
class Buffer {
public:
    Buffer(UINT length, DWORD usage, D3DPOOL pool);
    virtual ~Buffer() = default;
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags);
    HRESULT Unlock();
    UINT Length() const { return UINT(data_.size()); }
    DWORD Usage() const { return usage_; }
    D3DPOOL Pool() const { return pool_; }
    const uint8_t* Data() const { return data_.data(); }
    uint32_t Id() const { return id_; }

protected:
    virtual void Upload(UINT /*offset*/, UINT /*size*/) {}

private:
    std::vector<uint8_t> data_;
    DWORD usage_;
    D3DPOOL pool_;
    uint32_t id_;
    bool locked_ = false;
    UINT lockOffset_ = 0, lockSize_ = 0;
    DWORD lockFlags_ = 0;
};

class VertexBuffer : public Buffer {
public:
    VertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
        : Buffer(length, usage, pool), fvf_(fvf) {}
    DWORD Fvf() const { return fvf_; }

private:
    DWORD fvf_;
};

class IndexBuffer : public Buffer {
public:
    IndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool)
        : Buffer(length, usage, pool), format_(format) {}
    D3DFORMAT Format() const { return format_; }
    UINT IndexSize() const { return format_ == D3DFMT_INDEX32 ? 4 : 2; }

private:
    D3DFORMAT format_;
};

uint32_t NextResourceId();

}  // namespace lumetra
