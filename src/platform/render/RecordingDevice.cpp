/*
 * Implements the recording device on top of StateDevice. Every call goes through Trace, including
 * the setters and creators StateDevice calls, so calls_ ends up holding the whole sequence of
 * device calls. Scene and draw calls are traced before they are checked, so a rejected call still
 * shows in the record with the same return code a state-tracking device would give. Resources are
 * plain in-memory objects whose Upload hooks do nothing. Effect passes compile to an empty
 * program, and render targets read back as zeros because nothing is rasterised.
 */
#include "platform/render/RecordingDevice.h"

#include <sstream>

namespace lumetra {

namespace {

// An empty program type. CompilePass returns one per pass so that Effect receives a non-null
// program for every pass; it carries no data.
class RecordingPass : public EffectPassProgram {};

}  // namespace

// Writes the separator only before the second and later arguments, so a call named Clear with
// arguments 0, 1 and 0 prints as "Clear(0, 1, 0)".
std::string RecordedCall::ToString() const {
    std::ostringstream out;
    out << name << '(';
    for (size_t i = 0; i < args.size(); ++i) out << (i ? ", " : "") << args[i];
    out << ')';
    return out.str();
}

// The back buffer is built in this constructor's body because only at that point do the virtual
// NewTexture and NewDepthSurface calls reach this class's overrides.
RecordingDevice::RecordingDevice(UINT backBufferWidth, UINT backBufferHeight, bool autoDepth) {
    InitializeBackBuffer(backBufferWidth, backBufferHeight, autoDepth);
}

void RecordingDevice::Trace(const char* call, std::initializer_list<double> args) {
    calls_.push_back({call, args});
}

// Counts exact name matches; each comparison adds 0 or 1.
size_t RecordingDevice::Count(std::string_view name) const {
    size_t n = 0;
    for (const auto& c : calls_) n += c.name == name;
    return n;
}

// A nested BeginScene is still recorded, returns D3DERR_INVALIDCALL and leaves the scene open.
HRESULT RecordingDevice::BeginScene() {
    Trace("BeginScene", {});
    if (inScene_) return D3DERR_INVALIDCALL;
    inScene_ = true;
    return D3D_OK;
}

HRESULT RecordingDevice::EndScene() {
    Trace("EndScene", {});
    if (!inScene_) return D3DERR_INVALIDCALL;
    inScene_ = false;
    return D3D_OK;
}

// Only whole-target clears are accepted: any rect count or rect pointer fails. Clearing depth or
// stencil needs a bound depth-stencil surface. For example, D3DCLEAR_ZBUFFER after
// SetDepthStencilSurface(nullptr) fails, while D3DCLEAR_TARGET alone passes.
HRESULT RecordingDevice::Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color, float z,
                               DWORD stencil) {
    Trace("Clear", {double(count), double(flags), double(color), double(z), double(stencil)});
    if (count != 0 || rects) return D3DERR_INVALIDCALL;
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !state_.depthStencil)
        return D3DERR_INVALIDCALL;
    return D3D_OK;
}

// Rejects a primitive type outside the point-list to triangle-fan range. A draw that emits
// nothing, because it has zero primitives or no stream is bound, succeeds even outside a scene;
// any other draw needs BeginScene first.
HRESULT RecordingDevice::CheckDraw(D3DPRIMITIVETYPE type, UINT primitiveCount) {
    if (type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN) return D3DERR_INVALIDCALL;
    if (primitiveCount == 0 || !state_.stream) return D3D_OK;
    return inScene_ ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT RecordingDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex,
                                       UINT primitiveCount) {
    Trace("DrawPrimitive", {double(type), double(startVertex), double(primitiveCount)});
    return CheckDraw(type, primitiveCount);
}

HRESULT RecordingDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex,
                                              UINT minVertexIndex, UINT numVertices,
                                              UINT startIndex, UINT primitiveCount) {
    Trace("DrawIndexedPrimitive",
          {double(type), double(baseVertexIndex), double(minVertexIndex), double(numVertices),
           double(startIndex), double(primitiveCount)});
    // An index buffer is required only when something would be drawn; after that the shared type
    // and scene checks apply.
    if (!state_.indices && primitiveCount) return D3DERR_INVALIDCALL;
    return CheckDraw(type, primitiveCount);
}

HRESULT RecordingDevice::Present() {
    Trace("Present", {});
    return D3D_OK;
}

// Not traced, so polling it every frame leaves the record unchanged. It reports only
// DEVICENOTRESET, never DEVICELOST.
HRESULT RecordingDevice::TestCooperativeLevel() {
    if (lost_) return D3DERR_DEVICENOTRESET;
    return D3D_OK;
}

// lost_ is cleared only when the base Reset succeeds. If Reset fails, for example while
// D3DPOOL_DEFAULT resources are alive, the device keeps reporting that it is not reset.
HRESULT RecordingDevice::Reset(UINT backBufferWidth, UINT backBufferHeight) {
    HRESULT hr = StateDevice::Reset(backBufferWidth, backBufferHeight);
    if (SUCCEEDED(hr)) lost_ = false;
    return hr;
}

// The program pointer is kept without ownership; the values are copied.
void RecordingDevice::BindEffectPass(const EffectPassProgram* program,
                                     std::span<const float> values) {
    Trace("BindEffectPass", {program ? 1.0 : 0.0});
    effectPass_ = program;
    effectValues_.assign(values.begin(), values.end());
}

std::shared_ptr<Texture> RecordingDevice::NewTexture(const D3DSURFACE_DESC& desc,
                                                     std::vector<uint8_t> pixels) {
    return std::make_shared<Texture>(desc, std::move(pixels));
}

std::shared_ptr<Surface> RecordingDevice::NewDepthSurface(UINT width, UINT height) {
    return std::make_shared<Surface>(
        Surface::Kind::DepthStencil,
        D3DSURFACE_DESC{D3DFMT_D24S8, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, width, height},
        nullptr);
}

std::shared_ptr<VertexBuffer> RecordingDevice::NewVertexBuffer(UINT length, DWORD usage, DWORD fvf,
                                                               D3DPOOL pool) {
    return std::make_shared<VertexBuffer>(length, usage, fvf, pool);
}

std::shared_ptr<IndexBuffer> RecordingDevice::NewIndexBuffer(UINT length, DWORD usage,
                                                             D3DFORMAT format, D3DPOOL pool) {
    return std::make_shared<IndexBuffer>(length, usage, format, pool);
}

std::unique_ptr<EffectPassProgram> RecordingDevice::CompilePass(const EffectDescription&,
                                                                const EffectPassDecl&,
                                                                std::string*) {
    return std::make_unique<RecordingPass>();
}

// Width × Height × 4 bytes, multiplied in size_t.
std::optional<Image> RecordingDevice::ReadRenderTarget(Texture& target) {
    // Nothing is drawn: a target reads as transparent black.
    return Image{target.Width(), target.Height(), D3DFMT_A8R8G8B8,
                 std::vector<uint8_t>(size_t(target.Width()) * target.Height() * 4, 0)};
}

// Discarded, because render targets hold no contents on this device.
void RecordingDevice::WriteRenderTarget(Texture&, const Image&) {}

}  // namespace lumetra
