#pragma once
// Everything the device remembers between calls, with Direct3D 9's defaults: render states,
// texture-stage and sampler states, transforms, light 0, material, viewport and bindings.

#include <array>
#include <memory>

#include "platform/render/D3D9Types.h"
#include "platform/render/D3DXMath.h"
#include "platform/render/Resources.h"

namespace lumetra {

struct DeviceState {
    std::array<DWORD, kRenderStateCount> renderStates{};
    std::array<std::array<DWORD, kStageStateCount>, kStageCount> stageStates{};
    std::array<std::array<DWORD, kSamplerStateCount>, kSamplerCount> samplerStates{};
    D3DXMATRIX world, view, projection;
    std::array<D3DXMATRIX, kStageCount> textureTransforms;
    D3DLIGHT9 light;
    bool lightEnabled = false;
    D3DMATERIAL9 material;
    D3DVIEWPORT9 viewport;
    std::array<std::shared_ptr<Texture>, kSamplerCount> textures;
    DWORD fvf = 0;
    std::shared_ptr<VertexBuffer> stream;
    UINT streamOffset = 0;
    UINT streamStride = 0;
    std::shared_ptr<IndexBuffer> indices;
    std::shared_ptr<Surface> renderTarget;
    std::shared_ptr<Surface> depthStencil;

    // Direct3D's defaults. ZENABLE is TRUE when the device has an automatic depth buffer.
    void SetDefaults(bool autoDepth);
};

}  // namespace lumetra
