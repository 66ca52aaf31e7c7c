/*
 * Provides the state layer that concrete devices build on. Setters check their arguments, trace
 * the call, store the value in state_ and mark a dirty bit so a backend re-applies only the groups
 * that changed. Creation functions check size, levels, format and pool, report failures through
 * ReportRenderError and return null; the objects themselves come from the virtual New* functions.
 * D3DPOOL_DEFAULT resources are tracked by weak reference so that Reset refuses while any are
 * alive. File textures are decoded to an Image first, and surface copies go through ReadSurface
 * and a bilinear Resample.
 */
#include "platform/render/StateDevice.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/render/Diagnostics.h"

namespace lumetra {

namespace {

// 256 MiB ceilings for one buffer and for an image file read into memory. Larger requests fail
// before anything is allocated.
constexpr UINT kMaxBufferLength = 256u << 20;
constexpr size_t kMaxImageFileSize = 256u << 20;

// The same uncompressed formats that DecodeImage keeps for DDS files; CreateTexture refuses any
// other.
bool IsTextureFormat(D3DFORMAT f) {
    switch (f) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
        case D3DFMT_A8:
        case D3DFMT_L8:
        case D3DFMT_V8U8:
        case D3DFMT_V16U16:
            return true;
        default:
            return false;
    }
}

// Linear resampling of an A8R8G8B8 image to a new size (pixel centres aligned).
Image Resample(const Image& src, UINT width, UINT height) {
    // A same-size request returns an unchanged copy. The code assumes 4 bytes per pixel and a
    // non-zero source size.
    if (src.width == width && src.height == height) return src;
    Image out{width, height, src.format, std::vector<uint8_t>(size_t(width) * height * 4)};
    for (UINT y = 0; y < height; ++y) {
        // Maps the centre of destination row y into source coordinates and clamps to the edges.
        // Halving 4 rows to 2: y=0 gives 0.5 × 4 / 2 − 0.5 = 0.5, an even blend of rows 0 and 1.
        // Doubling 2 to 4: y=0 gives −0.25, which is clamped to 0.
        float sy = std::clamp((y + 0.5f) * src.height / height - 0.5f, 0.0f, float(src.height - 1));
        // y1 is clamped to the last row, so the bottom edge blends with itself rather than reading
        // past the image.
        UINT y0 = UINT(sy), y1 = std::min(y0 + 1, src.height - 1);
        float fy = sy - y0;
        for (UINT x = 0; x < width; ++x) {
            float sx =
                std::clamp((x + 0.5f) * src.width / width - 0.5f, 0.0f, float(src.width - 1));
            UINT x0 = UINT(sx), x1 = std::min(x0 + 1, src.width - 1);
            float fx = sx - x0;
            for (int c = 0; c < 4; ++c) {
                auto at = [&](UINT px, UINT py) {
                    return float(src.pixels[(size_t(py) * src.width + px) * 4 + c]);
                };
                // Interpolates across x on the two rows, then between them across y. The result is
                // a weighted average of four bytes, so it stays within 0..255 before lround.
                float top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * fx;
                float bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * fx;
                out.pixels[(size_t(y) * width + x) * 4 + c] =
                    uint8_t(std::lround(top + (bottom - top) * fy));
            }
        }
    }
    return out;
}

}  // namespace

// autoDepth_ is stored before the size check, so a later Reset reuses the choice even if this call
// fails. Because the back buffer comes from NewTexture directly rather than CreateTexture, it is
// not tracked in defaultPool_ and never blocks Reset.
bool StateDevice::InitializeBackBuffer(UINT width, UINT height, bool autoDepth) {
    autoDepth_ = autoDepth;
    if (width == 0 || height == 0 || width > kMaxTextureSize || height > kMaxTextureSize) {
        ReportRenderError("device", "back buffer size " + std::to_string(width) + "x" +
                                        std::to_string(height) + " out of range");
        return false;
    }
    backBuffer_ =
        NewTexture({D3DFMT_A8R8G8B8, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, width, height});
    autoDepthSurface_ = autoDepth ? NewDepthSurface(width, height) : nullptr;
    if (!backBuffer_ || (autoDepth && !autoDepthSurface_)) return false;
    state_.SetDefaults(autoDepth);
    state_.renderTarget = backBuffer_->GetSurfaceLevel(0);
    state_.depthStencil = autoDepthSurface_;
    state_.viewport = {0, 0, width, height, 0, 1};
    // Everything is marked dirty so the backend re-applies the whole default state against the new
    // target.
    MarkDirty(kDirtyAll);
    return true;
}

// The value is stored as given; only the state index is checked against the table size. The call
// is traced even when it is rejected.
HRESULT StateDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    Trace("SetRenderState", {double(state), double(value)});
    if (state >= kRenderStateCount) return D3DERR_INVALIDCALL;
    state_.renderStates[state] = value;
    MarkDirty(kDirtyRenderStates);
    return D3D_OK;
}

HRESULT StateDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
    if (state >= kRenderStateCount || !value) return D3DERR_INVALIDCALL;
    *value = state_.renderStates[state];
    return D3D_OK;
}

// The stage and type are checked against the fixed table sizes; the value itself is stored
// unchecked.
HRESULT StateDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    Trace("SetTextureStageState", {double(stage), double(type), double(value)});
    if (stage >= kStageCount || type >= kStageStateCount) return D3DERR_INVALIDCALL;
    state_.stageStates[stage][type] = value;
    MarkDirty(kDirtyStages);
    return D3D_OK;
}

HRESULT StateDevice::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                                          DWORD* value) {
    if (stage >= kStageCount || type >= kStageStateCount || !value) return D3DERR_INVALIDCALL;
    *value = state_.stageStates[stage][type];
    return D3D_OK;
}

HRESULT StateDevice::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
    Trace("SetSamplerState", {double(sampler), double(type), double(value)});
    if (sampler >= kSamplerCount || type >= kSamplerStateCount) return D3DERR_INVALIDCALL;
    state_.samplerStates[sampler][type] = value;
    MarkDirty(kDirtySamplers);
    return D3D_OK;
}

HRESULT StateDevice::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) {
    if (sampler >= kSamplerCount || type >= kSamplerStateCount || !value) return D3DERR_INVALIDCALL;
    *value = state_.samplerStates[sampler][type];
    return D3D_OK;
}

namespace {

// Texture transforms take kStageCount consecutive values from D3DTS_TEXTURE0. Any other type gives
// null, which both SetTransform and GetTransform reject.
D3DXMATRIX* TransformSlot(DeviceState& s, D3DTRANSFORMSTATETYPE type) {
    if (type == D3DTS_WORLD) return &s.world;
    if (type == D3DTS_VIEW) return &s.view;
    if (type == D3DTS_PROJECTION) return &s.projection;
    if (type >= D3DTS_TEXTURE0 && type < D3DTS_TEXTURE0 + kStageCount)
        return &s.textureTransforms[type - D3DTS_TEXTURE0];
    return nullptr;
}

}  // namespace

HRESULT StateDevice::SetTransform(D3DTRANSFORMSTATETYPE type, const D3DXMATRIX* matrix) {
    Trace("SetTransform", {double(type)});
    D3DXMATRIX* slot = TransformSlot(state_, type);
    if (!slot || !matrix) return D3DERR_INVALIDCALL;
    *slot = *matrix;
    MarkDirty(kDirtyTransforms);
    return D3D_OK;
}

HRESULT StateDevice::GetTransform(D3DTRANSFORMSTATETYPE type, D3DXMATRIX* matrix) {
    D3DXMATRIX* slot = TransformSlot(state_, type);
    if (!slot || !matrix) return D3DERR_INVALIDCALL;
    *matrix = *slot;
    return D3D_OK;
}

HRESULT StateDevice::SetLight(DWORD index, const D3DLIGHT9* light) {
    Trace("SetLight", {double(index)});
    // Only light 0 is modelled, and only directional lights; a point or spot light fails.
    if (index != 0 || !light || light->Type != D3DLIGHT_DIRECTIONAL) return D3DERR_INVALIDCALL;
    state_.light = *light;
    MarkDirty(kDirtyLighting);
    return D3D_OK;
}

HRESULT StateDevice::LightEnable(DWORD index, BOOL enable) {
    Trace("LightEnable", {double(index), double(enable)});
    if (index != 0) return D3DERR_INVALIDCALL;
    state_.lightEnabled = enable != 0;
    MarkDirty(kDirtyLighting);
    return D3D_OK;
}

HRESULT StateDevice::SetMaterial(const D3DMATERIAL9* material) {
    Trace("SetMaterial", {});
    if (!material) return D3DERR_INVALIDCALL;
    state_.material = *material;
    MarkDirty(kDirtyLighting);
    return D3D_OK;
}

HRESULT StateDevice::SetViewport(const D3DVIEWPORT9* viewport) {
    // Returns before tracing when the viewport is null, because the trace reads its fields.
    if (!viewport) return D3DERR_INVALIDCALL;
    Trace("SetViewport", {double(viewport->X), double(viewport->Y), double(viewport->Width),
                          double(viewport->Height)});
    const D3DSURFACE_DESC& target = state_.renderTarget->Desc();
    // The viewport must be non-empty and fit the current render target. The sums are done in 64
    // bits so a large X cannot wrap. On a 640x480 target, X 600 with Width 50 fails.
    if (viewport->Width == 0 || viewport->Height == 0 ||
        uint64_t(viewport->X) + viewport->Width > target.Width ||
        uint64_t(viewport->Y) + viewport->Height > target.Height)
        return D3DERR_INVALIDCALL;
    state_.viewport = *viewport;
    MarkDirty(kDirtyViewport);
    return D3D_OK;
}

HRESULT StateDevice::GetViewport(D3DVIEWPORT9* viewport) {
    if (!viewport) return D3DERR_INVALIDCALL;
    *viewport = state_.viewport;
    return D3D_OK;
}

HRESULT StateDevice::SetTexture(DWORD stage, std::shared_ptr<Texture> texture) {
    Trace("SetTexture", {double(stage), TraceId(texture)});
    // The stage limit is kSamplerCount, and a null texture unbinds the stage.
    if (stage >= kSamplerCount) return D3DERR_INVALIDCALL;
    state_.textures[stage] = std::move(texture);
    MarkDirty(kDirtyTextures);
    return D3D_OK;
}

std::shared_ptr<Texture> StateDevice::GetTexture(DWORD stage) {
    // An out-of-range stage yields null rather than an error.
    return stage < kSamplerCount ? state_.textures[stage] : nullptr;
}

HRESULT StateDevice::SetFVF(DWORD fvf) {
    Trace("SetFVF", {double(fvf)});
    state_.fvf = fvf;
    MarkDirty(kDirtyStream);
    return D3D_OK;
}

HRESULT StateDevice::SetStreamSource(UINT stream, std::shared_ptr<VertexBuffer> buffer, UINT offset,
                                     UINT stride) {
    Trace("SetStreamSource", {double(stream), TraceId(buffer), double(offset), double(stride)});
    // Only stream 0 exists; the offset and stride are stored without checks.
    if (stream != 0) return D3DERR_INVALIDCALL;
    state_.stream = std::move(buffer);
    state_.streamOffset = offset;
    state_.streamStride = stride;
    MarkDirty(kDirtyStream);
    return D3D_OK;
}

HRESULT StateDevice::SetIndices(std::shared_ptr<IndexBuffer> buffer) {
    Trace("SetIndices", {TraceId(buffer)});
    state_.indices = std::move(buffer);
    MarkDirty(kDirtyStream);
    return D3D_OK;
}

// The signature accepts only null. The call is recorded and changes no state.
HRESULT StateDevice::SetVertexShader(std::nullptr_t) {
    Trace("SetVertexShader", {0});
    return D3D_OK;
}

HRESULT StateDevice::SetPixelShader(std::nullptr_t) {
    Trace("SetPixelShader", {0});
    return D3D_OK;
}

// Holds weak references, so tracking does not keep a resource alive. Expired entries are pruned on
// each addition to keep the list short, and other pools are not tracked.
void StateDevice::TrackDefaultPool(std::shared_ptr<const void> resource, D3DPOOL pool) {
    if (pool != D3DPOOL_DEFAULT) return;
    std::erase_if(defaultPool_, [](const auto& w) { return w.expired(); });
    defaultPool_.push_back(resource);
}

std::shared_ptr<Texture> StateDevice::CreateTexture(UINT width, UINT height, UINT levels,
                                                    DWORD usage, D3DFORMAT format, D3DPOOL pool) {
    Trace("CreateTexture", {double(width), double(height), double(levels), double(usage),
                            double(format), double(pool)});
    std::string what = "CreateTexture " + std::to_string(width) + "x" + std::to_string(height);
    // Checks run in order: size, level count, format, then render-target rules; the first failure
    // is reported. Levels 0 and 1 both give a single level.
    if (width == 0 || height == 0 || width > kMaxTextureSize || height > kMaxTextureSize) {
        ReportRenderError(what, "size out of range (1 to " + std::to_string(kMaxTextureSize) + ")");
        return nullptr;
    }
    if (levels > 1) {
        ReportRenderError(what, "only one level is supported");
        return nullptr;
    }
    if (!IsTextureFormat(format)) {
        ReportRenderError(what, "format " + std::to_string(format) + " is not supported");
        return nullptr;
    }
    bool target = usage & D3DUSAGE_RENDERTARGET;
    // For example, an L8 render target, or an A8R8G8B8 one in D3DPOOL_MANAGED, fails here.
    if (target &&
        (pool != D3DPOOL_DEFAULT || (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8))) {
        ReportRenderError(what, "a render target must be A8R8G8B8 or X8R8G8B8 in D3DPOOL_DEFAULT");
        return nullptr;
    }
    auto texture = NewTexture({format, usage, pool, width, height});
    if (!texture) {
        ReportRenderError(what, "the backend could not create it");
        return nullptr;
    }
    TrackDefaultPool(texture, pool);
    return texture;
}

std::shared_ptr<VertexBuffer> StateDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf,
                                                              D3DPOOL pool) {
    Trace("CreateVertexBuffer", {double(length), double(usage), double(fvf), double(pool)});
    // Only the length is checked; usage and fvf pass through unchecked.
    if (length == 0 || length > kMaxBufferLength) {
        ReportRenderError("CreateVertexBuffer",
                          "length " + std::to_string(length) + " out of range");
        return nullptr;
    }
    auto buffer = NewVertexBuffer(length, usage, fvf, pool);
    if (buffer) TrackDefaultPool(buffer, pool);
    return buffer;
}

std::shared_ptr<IndexBuffer> StateDevice::CreateIndexBuffer(UINT length, DWORD usage,
                                                            D3DFORMAT format, D3DPOOL pool) {
    Trace("CreateIndexBuffer", {double(length), double(usage), double(format), double(pool)});
    // The index format must be 16- or 32-bit, which is what IndexBuffer::IndexSize distinguishes.
    if (length == 0 || length > kMaxBufferLength ||
        (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32)) {
        ReportRenderError("CreateIndexBuffer", "length " + std::to_string(length) + " or format " +
                                                   std::to_string(format) + " not supported");
        return nullptr;
    }
    auto buffer = NewIndexBuffer(length, usage, format, pool);
    if (buffer) TrackDefaultPool(buffer, pool);
    return buffer;
}

std::shared_ptr<Texture> StateDevice::CreateTextureFromFileInMemory(std::span<const uint8_t> bytes,
                                                                    D3DXIMAGE_INFO* info) {
    Trace("CreateTextureFromFileInMemory", {double(bytes.size())});
    std::string error;
    auto decoded = DecodeImage(bytes, &error);
    if (!decoded) {
        ReportRenderError("CreateTextureFromFileInMemory", error);
        return nullptr;
    }
    // Made with the decoded pixels: one copy and one upload rather than zeros first.
    Image& image = decoded->image;
    // File textures always get usage 0 in D3DPOOL_MANAGED, so they are never tracked and survive
    // Reset.
    auto texture = NewTexture({image.format, 0, D3DPOOL_MANAGED, image.width, image.height},
                              std::move(image.pixels));
    if (!texture) {
        ReportRenderError("CreateTextureFromFileInMemory", "the backend could not create it");
        return nullptr;
    }
    // *info is written only on success, so a failed load leaves the caller's struct untouched.
    if (info) *info = decoded->info;
    return texture;
}

std::shared_ptr<Texture> StateDevice::CreateTextureFromFile(const std::string& path,
                                                            D3DXIMAGE_INFO* info) {
    // Opening at the end makes tellg return the file size; a negative value means the position
    // could not be read.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) {
        ReportRenderError("CreateTextureFromFile " + path, "cannot open the file");
        return nullptr;
    }
    auto size = file.tellg();
    // The size is checked before the vector is allocated, so an oversized file costs no memory.
    if (size < 0 || size_t(size) > kMaxImageFileSize) {
        ReportRenderError("CreateTextureFromFile " + path, "file too large");
        return nullptr;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    file.seekg(0);
    file.read(reinterpret_cast<char*>(bytes.data()), size);
    if (!file) {
        ReportRenderError("CreateTextureFromFile " + path, "cannot read the file");
        return nullptr;
    }
    // The file read itself is not traced; the record shows the CreateTextureFromFileInMemory call
    // made here.
    return CreateTextureFromFileInMemory(bytes, info);
}

std::shared_ptr<Effect> StateDevice::CreateEffect(std::span<const uint8_t> bytes) {
    Trace("CreateEffect", {double(bytes.size())});
    std::string error;
    auto description = ParseEffectFile(bytes, &error);
    if (!description) {
        ReportRenderError("CreateEffect", error);
        return nullptr;
    }
    Effect::PassPrograms programs;
    // Compiles every pass of every technique, in the description's order. One failing pass fails
    // the whole effect, the error names its technique and pass, and the programs already compiled
    // are discarded.
    for (const auto& technique : description->techniques) {
        // A technique's slot is added before its passes, so a technique with no passes still keeps
        // the technique indices aligned.
        programs.emplace_back();
        for (const auto& pass : technique.passes) {
            auto program = CompilePass(*description, pass, &error);
            if (!program) {
                ReportRenderError("CreateEffect", "technique " + technique.name + " pass " +
                                                      pass.name + ": " + error);
                return nullptr;
            }
            programs.back().push_back(std::move(program));
        }
    }
    return std::make_shared<Effect>(*this, std::move(*description), std::move(programs));
}

HRESULT StateDevice::SetRenderTarget(DWORD index, std::shared_ptr<Surface> surface) {
    Trace("SetRenderTarget", {double(index), TraceId(surface)});
    // Only a colour surface whose owning texture is a render target is accepted, meaning the back
    // buffer or a render-target texture from CreateTexture; a plain texture's surface or a depth
    // surface fails.
    if (index != 0 || !surface || surface->GetKind() != Surface::Kind::Color ||
        !surface->OwnerTexture() || !surface->OwnerTexture()->IsRenderTarget())
        return D3DERR_INVALIDCALL;
    // Direct3D sets the viewport to the whole new target.
    state_.viewport = {0, 0, surface->Desc().Width, surface->Desc().Height, 0, 1};
    // The viewport is taken from the surface before it is moved.
    state_.renderTarget = std::move(surface);
    MarkDirty(kDirtyTarget | kDirtyViewport);
    return D3D_OK;
}

std::shared_ptr<Surface> StateDevice::GetRenderTarget(DWORD index) {
    return index == 0 ? state_.renderTarget : nullptr;
}

HRESULT StateDevice::SetDepthStencilSurface(std::shared_ptr<Surface> surface) {
    Trace("SetDepthStencilSurface", {TraceId(surface)});
    // Null is accepted and unbinds depth; a later depth or stencil Clear then fails.
    if (surface && surface->GetKind() != Surface::Kind::DepthStencil) return D3DERR_INVALIDCALL;
    state_.depthStencil = std::move(surface);
    MarkDirty(kDirtyTarget);
    return D3D_OK;
}

std::shared_ptr<Surface> StateDevice::GetDepthStencilSurface() {
    return state_.depthStencil;
}

std::shared_ptr<Surface> StateDevice::GetBackBuffer() {
    return backBuffer_ ? backBuffer_->GetSurfaceLevel(0) : nullptr;
}

// A depth surface has no owning texture and yields nothing. A render target is read through the
// backend, and any other texture returns a copy of its CPU pixels in their own format.
std::optional<Image> StateDevice::ReadSurface(const Surface& surface) {
    Texture* texture = surface.OwnerTexture();
    if (!texture) return std::nullopt;
    if (texture->IsRenderTarget()) return ReadRenderTarget(*texture);
    return Image{texture->Width(), texture->Height(), texture->Format(), texture->Pixels()};
}

HRESULT StateDevice::LoadSurfaceFromSurface(const Surface& destination, const Surface& source) {
    Trace("LoadSurfaceFromSurface", {double(destination.Id()), double(source.Id())});
    auto image = ReadSurface(source);
    Texture* target = destination.OwnerTexture();
    auto colour = [](D3DFORMAT f) { return f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8; };
    // Both ends must be 32-bit colour, and the source is resampled to the destination's size.
    // Copying the 640x480 back buffer into a 320x240 texture halves it.
    if (!image || !target || !colour(image->format) || !colour(target->Format()))
        return D3DERR_INVALIDCALL;
    Image resized = Resample(*image, target->Width(), target->Height());
    // A render target is written through the backend; otherwise Replace swaps in the whole level
    // and uploads it.
    if (target->IsRenderTarget())
        WriteRenderTarget(*target, resized);
    else
        target->Replace(std::move(resized.pixels));
    return D3D_OK;
}

HRESULT StateDevice::Reset(UINT backBufferWidth, UINT backBufferHeight) {
    Trace("Reset", {double(backBufferWidth), double(backBufferHeight)});
    // Fails while any D3DPOOL_DEFAULT resource from this device is still referenced; one live
    // render-target texture gives "1 D3DPOOL_DEFAULT resources are still alive". The size check
    // repeats InitializeBackBuffer's so that a bad size fails before the state is cleared.
    std::erase_if(defaultPool_, [](const auto& w) { return w.expired(); });
    if (!defaultPool_.empty()) {
        ReportRenderError("Reset", std::to_string(defaultPool_.size()) +
                                       " D3DPOOL_DEFAULT resources are still alive");
        return D3DERR_INVALIDCALL;
    }
    if (backBufferWidth == 0 || backBufferHeight == 0 || backBufferWidth > kMaxTextureSize ||
        backBufferHeight > kMaxTextureSize) {
        ReportRenderError("Reset", "back buffer size out of range");
        return D3DERR_INVALIDCALL;
    }
    // Clears all bound state and drops the old back buffer and depth surface before building new
    // ones with the depth choice stored earlier.
    state_ = {};
    backBuffer_ = nullptr;
    autoDepthSurface_ = nullptr;
    return InitializeBackBuffer(backBufferWidth, backBufferHeight, autoDepth_) ? D3D_OK
                                                                               : D3DERR_INVALIDCALL;
}

}  // namespace lumetra
