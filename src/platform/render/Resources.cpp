/*
 * Implements the resource objects. Each texture and buffer takes a process-wide id, textures keep
 * a CPU copy of level 0 sized Pitch × Height, and locks hand out pointers into that copy or into a
 * buffer's data. Unlocking passes the locked range to a virtual Upload, which backends override,
 * unless the lock was read-only. A texture's surface is a member object, and the shared_ptr handed
 * out for it aliases the texture's own ownership.
 */
#include "platform/render/Resources.h"

#include <algorithm>
#include <atomic>

#include "platform/render/Image.h"

namespace lumetra {

// Ids start at 1, so 0 can stand for null in traces. The counter is atomic, so resources created
// on different threads still get distinct ids.
uint32_t NextResourceId() {
    static std::atomic<uint32_t> next{1};
    return next++;
}

Surface::Surface(Kind kind, const D3DSURFACE_DESC& desc, Texture* owner)
    : kind_(kind), desc_(desc), owner_(owner), id_(NextResourceId()) {}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* out) const {
    if (!out) return D3DERR_INVALIDCALL;
    *out = desc_;
    return D3D_OK;
}

// Render targets skip the CPU copy, so Pixels() stays empty. Otherwise a vector of the wrong size
// is dropped in favour of zeros; a 4x2 A8R8G8B8 level needs exactly 32 bytes.
Texture::Texture(const D3DSURFACE_DESC& desc, std::vector<uint8_t> pixels)
    : desc_(desc), surface_(Surface::Kind::Color, desc, this) {
    if (IsRenderTarget()) return;
    const size_t size = size_t(Pitch()) * desc.Height;
    if (pixels.size() == size)
        pixels_ = std::move(pixels);
    else
        pixels_.assign(size, 0);
}

UINT Texture::Pitch() const {
    return desc_.Width * BytesPerPixel(desc_.Format);
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* out) const {
    if (level != 0 || !out) return D3DERR_INVALIDCALL;
    *out = desc_;
    return D3D_OK;
}

// Only one lock at a time is allowed, and a rect must be non-empty and lie inside the level. pBits
// points at the rect's top-left pixel while Pitch stays the full row pitch. For left 2, top 1 in a
// 16-wide A8R8G8B8 level the offset is 1 × 64 + 2 × 4 = 72 bytes.
HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* out, const RECT* rect, DWORD flags) {
    if (level != 0 || !out || locked_ || IsRenderTarget()) return D3DERR_INVALIDCALL;
    RECT r{0, 0, int32_t(desc_.Width), int32_t(desc_.Height)};
    if (rect) {
        if (rect->left < 0 || rect->top < 0 || rect->right > r.right || rect->bottom > r.bottom ||
            rect->left >= rect->right || rect->top >= rect->bottom)
            return D3DERR_INVALIDCALL;
        r = *rect;
    }
    UINT bpp = BytesPerPixel(desc_.Format);
    out->Pitch = INT(Pitch());
    out->pBits = pixels_.data() + size_t(r.top) * Pitch() + size_t(r.left) * bpp;
    locked_ = true;
    lockRect_ = r;
    lockFlags_ = flags;
    return D3D_OK;
}

HRESULT Texture::UnlockRect(UINT level) {
    if (level != 0 || !locked_) return D3DERR_INVALIDCALL;
    locked_ = false;
    if (!(lockFlags_ & D3DLOCK_READONLY)) Upload(lockRect_);
    return D3D_OK;
}

std::shared_ptr<Surface> Texture::GetSurfaceLevel(UINT level) {
    if (level != 0) return nullptr;
    // The aliasing constructor points at the member surface but shares the texture's control
    // block, so holding the surface keeps the texture alive. The texture must already be owned by
    // a shared_ptr.
    return std::shared_ptr<Surface>(shared_from_this(), &surface_);
}

// A render target or a vector of a different size is ignored without any error.
void Texture::Replace(std::vector<uint8_t> pixels) {
    if (IsRenderTarget() || pixels.size() != pixels_.size()) return;
    pixels_ = std::move(pixels);
    Upload(RECT{0, 0, int32_t(desc_.Width), int32_t(desc_.Height)});
}

Buffer::Buffer(UINT length, DWORD usage, D3DPOOL pool)
    : data_(length, 0), usage_(usage), pool_(pool), id_(NextResourceId()) {}

// With length 100, Lock(40, 0) locks the last 60 bytes and Lock(40, 70) fails. Lock(100, 0)
// succeeds with size 0, and its Unlock uploads nothing.
HRESULT Buffer::Lock(UINT offset, UINT size, void** data, DWORD flags) {
    if (!data || locked_ || offset > data_.size()) return D3DERR_INVALIDCALL;
    if (size == 0) size = UINT(data_.size()) - offset;
    if (size > data_.size() - offset) return D3DERR_INVALIDCALL;
    *data = data_.data() + offset;
    locked_ = true;
    lockOffset_ = offset;
    lockSize_ = size;
    lockFlags_ = flags;
    return D3D_OK;
}

HRESULT Buffer::Unlock() {
    if (!locked_) return D3DERR_INVALIDCALL;
    locked_ = false;
    if (!(lockFlags_ & D3DLOCK_READONLY) && lockSize_ > 0) Upload(lockOffset_, lockSize_);
    return D3D_OK;
}

}  // namespace lumetra
