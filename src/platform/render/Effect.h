#pragma once
// An effect: techniques of passes, each pass with its render states, sampler states and
// GLSL programs, and parameters set by name as the layers do with D3DX effects. Unknown
// technique and parameter names are ignored (the call returns D3DERR_INVALIDCALL and changes
// nothing), as D3DX does. Begin with flags 0 saves every state the technique's passes
// change, and End restores them.
//
// An effect belongs to the device that made it and must not outlive it.

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/render/D3DXMath.h"
#include "platform/render/EffectFile.h"
#include "platform/render/Resources.h"

namespace lumetra {

class Device;

// What a backend keeps for one pass (its linked GL program, say).
class EffectPassProgram {
public:
    virtual ~EffectPassProgram() = default;
};

constexpr DWORD D3DXFX_DONOTSAVESTATE = 1;

class Effect {
public:
    using PassPrograms = std::vector<std::vector<std::unique_ptr<EffectPassProgram>>>;

    // programs[t][p] belongs to pass p of technique t.
    Effect(Device& device, EffectDescription description, PassPrograms programs);

    HRESULT SetTechnique(std::string_view name);
    const std::string& GetCurrentTechnique() const;
    HRESULT SetTexture(std::string_view name, std::shared_ptr<Texture> texture);
    HRESULT SetFloat(std::string_view name, float value);
    // Writes min(count, size of the parameter) floats.
    HRESULT SetFloatArray(std::string_view name, const float* values, UINT count);
    HRESULT SetVector(std::string_view name, const D3DXVECTOR4* value);
    HRESULT SetMatrix(std::string_view name, const D3DXMATRIX* value);

    HRESULT Begin(UINT* passes, DWORD flags);
    HRESULT BeginPass(UINT pass);
    // Sends parameters changed inside a pass.
    HRESULT CommitChanges();
    HRESULT EndPass();
    HRESULT End();
    // Nothing to release on OpenGL; kept for the scene's device-loss path.
    HRESULT OnLostDevice() { return D3D_OK; }
    HRESULT OnResetDevice() { return D3D_OK; }

    const EffectDescription& Description() const { return description_; }
    // All float parameter values, each at ValueOffset(parameter index).
    std::span<const float> Values() const { return values_; }
    int ValueOffset(int parameter) const { return offsets_[size_t(parameter)]; }

private:
    struct SavedState {
        std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>> renderStates;
        std::vector<std::tuple<DWORD, D3DSAMPLERSTATETYPE, DWORD>> samplerStates;
        std::vector<std::pair<DWORD, std::shared_ptr<Texture>>> textures;
    };

    float* FloatSlot(std::string_view name, int* count);
    void SaveState();
    void BindSamplers();

    Device& device_;
    EffectDescription description_;
    PassPrograms programs_;
    std::vector<float> values_;
    std::vector<int> offsets_;
    std::vector<std::shared_ptr<Texture>> textures_;  // by parameter index
    size_t technique_ = 0;
    bool begun_ = false;
    int pass_ = -1;
    bool saveState_ = true;
    SavedState saved_;
};

}  // namespace lumetra
