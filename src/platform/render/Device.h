#pragma once
// The device the scene draws through: the part of Direct3D 9 (and of D3DX's texture and
// effect creation) the layers use, with Direct3D's state values and defaults. Backends: the
// OpenGL device (GlDevice, made through CreateGlDevice or CreateHeadlessDevice) and the
// recording device for tests (RecordingDevice).
//
// Differences from Direct3D that callers may see:
// - resources are shared_ptr-owned instead of reference-counted COM objects;
// - textures have one level;
// - only stream 0, render target 0 and light 0 exist (other indices are refused);
// - creation failures give a null object and one line on stderr.

#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/render/D3D9Types.h"
#include "platform/render/D3DXMath.h"
#include "platform/render/Image.h"
#include "platform/render/Resources.h"

namespace lumetra {

class Effect;
class EffectPassProgram;

class Device {
public:
    virtual ~Device() = default;

    // Frame.
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    // Clears the whole viewport (rects are not supported: count must be 0), whatever the
    // colour and depth write masks say. Fails as a whole when D3DCLEAR_ZBUFFER is asked for
    // and no depth-stencil surface is bound.
    virtual HRESULT Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color, float z,
                          DWORD stencil) = 0;
    // Shows the back buffer in the device's window; does nothing (and succeeds) without one.
    virtual HRESULT Present() = 0;
    // Waits until every command given so far has run (timing, benchmarks).
    virtual void Finish() = 0;
    // Makes this device the one the calling thread draws with. Needed only where one thread
    // drives several devices (one per monitor): every call on a device and on its resources,
    // their release included, comes after its own MakeCurrent.
    virtual void MakeCurrent() {}

    // States.
    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
    virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) = 0;
    virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                                         DWORD value) = 0;
    virtual HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                                         DWORD* value) = 0;
    virtual HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) = 0;
    virtual HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) = 0;
    virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE type, const D3DXMATRIX* matrix) = 0;
    virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE type, D3DXMATRIX* matrix) = 0;
    virtual HRESULT SetLight(DWORD index, const D3DLIGHT9* light) = 0;
    virtual HRESULT LightEnable(DWORD index, BOOL enable) = 0;
    virtual HRESULT SetMaterial(const D3DMATERIAL9* material) = 0;
    virtual HRESULT SetViewport(const D3DVIEWPORT9* viewport) = 0;
    virtual HRESULT GetViewport(D3DVIEWPORT9* viewport) = 0;

    // Bindings.
    virtual HRESULT SetTexture(DWORD stage, std::shared_ptr<Texture> texture) = 0;
    virtual std::shared_ptr<Texture> GetTexture(DWORD stage) = 0;
    virtual HRESULT SetFVF(DWORD fvf) = 0;
    virtual HRESULT SetStreamSource(UINT stream, std::shared_ptr<VertexBuffer> buffer, UINT offset,
                                    UINT stride) = 0;
    virtual HRESULT SetIndices(std::shared_ptr<IndexBuffer> buffer) = 0;
    // Back to fixed-function vertex processing. Only null is accepted: shaders come with
    // effect passes.
    virtual HRESULT SetVertexShader(std::nullptr_t) = 0;
    virtual HRESULT SetPixelShader(std::nullptr_t) = 0;

    // Draws. A draw without a vertex buffer, or with zero primitives, does nothing.
    virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) = 0;
    virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex,
                                         UINT minVertexIndex, UINT numVertices, UINT startIndex,
                                         UINT primitiveCount) = 0;

    // Resources. Sizes must be 1..kMaxTextureSize; levels 0 or 1.
    virtual std::shared_ptr<Texture> CreateTexture(UINT width, UINT height, UINT levels,
                                                   DWORD usage, D3DFORMAT format, D3DPOOL pool) = 0;
    virtual std::shared_ptr<VertexBuffer> CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf,
                                                             D3DPOOL pool) = 0;
    virtual std::shared_ptr<IndexBuffer> CreateIndexBuffer(UINT length, DWORD usage,
                                                           D3DFORMAT format, D3DPOOL pool) = 0;
    // D3DXCreateTextureFromFileInMemoryEx as the layers call it (one level, managed, file
    // format). info receives the image's own size and format.
    virtual std::shared_ptr<Texture> CreateTextureFromFileInMemory(std::span<const uint8_t> bytes,
                                                                   D3DXIMAGE_INFO* info) = 0;
    virtual std::shared_ptr<Texture> CreateTextureFromFile(const std::string& path,
                                                           D3DXIMAGE_INFO* info) = 0;
    // D3DXCreateEffect for our effect files; null for anything else or a shader that does not
    // compile.
    virtual std::shared_ptr<Effect> CreateEffect(std::span<const uint8_t> bytes) = 0;

    // Render targets.
    virtual HRESULT SetRenderTarget(DWORD index, std::shared_ptr<Surface> surface) = 0;
    virtual std::shared_ptr<Surface> GetRenderTarget(DWORD index) = 0;
    virtual HRESULT SetDepthStencilSurface(std::shared_ptr<Surface> surface) = 0;
    virtual std::shared_ptr<Surface> GetDepthStencilSurface() = 0;
    virtual std::shared_ptr<Surface> GetBackBuffer() = 0;
    // The contents of a colour surface (render target or texture level) as an A8R8G8B8
    // image, row 0 at the top.
    virtual std::optional<Image> ReadSurface(const Surface& surface) = 0;
    // D3DXLoadSurfaceFromSurface: whole surfaces, resampled with a linear filter.
    virtual HRESULT LoadSurfaceFromSurface(const Surface& destination, const Surface& source) = 0;

    // Device loss. GL never loses its device, but the release-and-recreate path of the scene
    // must run: Reset fails while any D3DPOOL_DEFAULT resource is still alive (as Direct3D
    // does), resizes the back buffer and puts every state back to its default.
    virtual HRESULT TestCooperativeLevel() = 0;
    virtual HRESULT Reset(UINT backBufferWidth, UINT backBufferHeight) = 0;

    // Used by Effect: binds the program of the pass being drawn (null: fixed function) and
    // the effect's parameter values.
    virtual void BindEffectPass(const EffectPassProgram* program,
                                std::span<const float> values) = 0;
};

}  // namespace lumetra
