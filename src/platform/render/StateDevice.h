#pragma once
// The half of a device that is the same for every backend: state keeping with Direct3D's
// defaults and validation, resource creation checks and diagnostics, texture and effect
// loading, render-target bookkeeping and the reset rules. A backend supplies the resources,
// the drawing and the read-back.

#include <initializer_list>
#include <vector>

#include "platform/render/Device.h"
#include "platform/render/DeviceState.h"
#include "platform/render/Effect.h"

namespace lumetra {

class StateDevice : public Device {
public:
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE type, const D3DXMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE type, D3DXMATRIX* matrix) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT SetMaterial(const D3DMATERIAL9* material) override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override;

    HRESULT SetTexture(DWORD stage, std::shared_ptr<Texture> texture) override;
    std::shared_ptr<Texture> GetTexture(DWORD stage) override;
    HRESULT SetFVF(DWORD fvf) override;
    HRESULT SetStreamSource(UINT stream, std::shared_ptr<VertexBuffer> buffer, UINT offset,
                            UINT stride) override;
    HRESULT SetIndices(std::shared_ptr<IndexBuffer> buffer) override;
    HRESULT SetVertexShader(std::nullptr_t) override;
    HRESULT SetPixelShader(std::nullptr_t) override;

    std::shared_ptr<Texture> CreateTexture(UINT width, UINT height, UINT levels, DWORD usage,
                                           D3DFORMAT format, D3DPOOL pool) override;
    std::shared_ptr<VertexBuffer> CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf,
                                                     D3DPOOL pool) override;
    std::shared_ptr<IndexBuffer> CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format,
                                                   D3DPOOL pool) override;
    std::shared_ptr<Texture> CreateTextureFromFileInMemory(std::span<const uint8_t> bytes,
                                                           D3DXIMAGE_INFO* info) override;
    std::shared_ptr<Texture> CreateTextureFromFile(const std::string& path,
                                                   D3DXIMAGE_INFO* info) override;
    std::shared_ptr<Effect> CreateEffect(std::span<const uint8_t> bytes) override;

    HRESULT SetRenderTarget(DWORD index, std::shared_ptr<Surface> surface) override;
    std::shared_ptr<Surface> GetRenderTarget(DWORD index) override;
    HRESULT SetDepthStencilSurface(std::shared_ptr<Surface> surface) override;
    std::shared_ptr<Surface> GetDepthStencilSurface() override;
    std::shared_ptr<Surface> GetBackBuffer() override;
    std::optional<Image> ReadSurface(const Surface& surface) override;
    HRESULT LoadSurfaceFromSurface(const Surface& destination, const Surface& source) override;

    HRESULT TestCooperativeLevel() override { return D3D_OK; }
    HRESULT Reset(UINT backBufferWidth, UINT backBufferHeight) override;

    const DeviceState& State() const { return state_; }

protected:
    // What changed since the backend last looked (see TakeDirty).
    enum Dirty : uint32_t {
        kDirtyRenderStates = 1u << 0,
        kDirtyStages = 1u << 1,
        kDirtySamplers = 1u << 2,
        kDirtyTransforms = 1u << 3,
        kDirtyLighting = 1u << 4,
        kDirtyTextures = 1u << 5,
        kDirtyStream = 1u << 6,
        kDirtyTarget = 1u << 7,
        kDirtyViewport = 1u << 8,
        kDirtyAll = 0xFFFFFFFFu,
    };

    StateDevice() = default;

    // Called by the backend once it can create resources: makes the back buffer (and its
    // depth buffer when asked for), binds them and sets the default states.
    bool InitializeBackBuffer(UINT width, UINT height, bool autoDepth);

    // `pixels`: the first content, as Texture takes it (empty: zeros).
    virtual std::shared_ptr<Texture> NewTexture(const D3DSURFACE_DESC& desc,
                                                std::vector<uint8_t> pixels = {}) = 0;
    virtual std::shared_ptr<Surface> NewDepthSurface(UINT width, UINT height) = 0;
    virtual std::shared_ptr<VertexBuffer> NewVertexBuffer(UINT length, DWORD usage, DWORD fvf,
                                                          D3DPOOL pool) = 0;
    virtual std::shared_ptr<IndexBuffer> NewIndexBuffer(UINT length, DWORD usage, D3DFORMAT format,
                                                        D3DPOOL pool) = 0;
    // Null with *error set when the pass's shaders do not compile or link.
    virtual std::unique_ptr<EffectPassProgram> CompilePass(const EffectDescription& effect,
                                                           const EffectPassDecl& pass,
                                                           std::string* error) = 0;
    // Render-target contents, row 0 at the top.
    virtual std::optional<Image> ReadRenderTarget(Texture& target) = 0;
    // Replaces a render target's contents.
    virtual void WriteRenderTarget(Texture& target, const Image& image) = 0;

    // A trace of the calls, for the recording device; the other backends ignore it.
    virtual void Trace(const char* /*call*/, std::initializer_list<double> /*args*/) {}

    uint32_t TakeDirty() {
        uint32_t d = dirty_;
        dirty_ = 0;
        return d;
    }
    void MarkDirty(uint32_t bits) { dirty_ |= bits; }
    DeviceState state_;

private:
    void TrackDefaultPool(std::shared_ptr<const void> resource, D3DPOOL pool);

    uint32_t dirty_ = kDirtyAll;
    bool autoDepth_ = false;
    std::shared_ptr<Texture> backBuffer_;
    std::shared_ptr<Surface> autoDepthSurface_;
    std::vector<std::weak_ptr<const void>> defaultPool_;
};

// Resource id for traces (0 for null).
template <typename T>
double TraceId(const std::shared_ptr<T>& p) {
    return p ? double(p->Id()) : 0.0;
}

}  // namespace lumetra
