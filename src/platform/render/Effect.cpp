/*
 * Runs an effect's passes on a Device. The constructor packs every float parameter into one
 * values_ array, and the setters write into it by name. Begin, BeginPass, CommitChanges, EndPass
 * and End push pass states, sampler bindings and those values to the device. Calls go Begin, then
 * BeginPass/EndPass pairs, then End, and BeginPass fails while a pass is open. With state saving
 * on, Begin records the device's current value of each state the technique touches, and End writes
 * those values back.
 */
#include "platform/render/Effect.h"

#include <algorithm>

#include "platform/render/Device.h"

namespace lumetra {

Effect::Effect(Device& device, EffectDescription description, PassPrograms programs)
    : device_(device), description_(std::move(description)), programs_(std::move(programs)) {
    // Slots follow declaration order and each is as long as the default value; e.g. a float4 then
    // a float4x4 give offsets 0 and 4 and 20 floats in all.
    for (const auto& p : description_.parameters) {
        offsets_.push_back(int(values_.size()));
        values_.insert(values_.end(), p.defaultValue.begin(), p.defaultValue.end());
    }
    // textures_ is indexed by parameter number, so only texture parameters' entries are ever
    // filled.
    textures_.resize(description_.parameters.size());
}

HRESULT Effect::SetTechnique(std::string_view name) {
    for (size_t i = 0; i < description_.techniques.size(); ++i) {
        if (description_.techniques[i].name == name) {
            // Later Begin, BeginPass, CommitChanges and SaveState calls read this technique.
            technique_ = i;
            return D3D_OK;
        }
    }
    return D3DERR_INVALIDCALL;
}

const std::string& Effect::GetCurrentTechnique() const {
    return description_.techniques[technique_].name;
}

HRESULT Effect::SetTexture(std::string_view name, std::shared_ptr<Texture> texture) {
    int index = description_.FindParameter(name);
    if (index < 0 || description_.parameters[size_t(index)].type != EffectParameterType::Texture)
        return D3DERR_INVALIDCALL;
    textures_[size_t(index)] = std::move(texture);
    return D3D_OK;
}

float* Effect::FloatSlot(std::string_view name, int* count) {
    int index = description_.FindParameter(name);
    if (index < 0) return nullptr;
    *count = FloatCount(description_.parameters[size_t(index)].type);
    // Texture parameters hold no floats, so float setters reject them just as they reject an
    // unknown name.
    if (*count == 0) return nullptr;
    return values_.data() + offsets_[size_t(index)];
}

HRESULT Effect::SetFloat(std::string_view name, float value) {
    return SetFloatArray(name, &value, 1);
}

HRESULT Effect::SetFloatArray(std::string_view name, const float* values, UINT count) {
    int size = 0;
    float* slot = FloatSlot(name, &size);
    if (!slot || !values) return D3DERR_INVALIDCALL;
    // Extra floats are dropped, and too few leave the rest of the slot unchanged; e.g. SetVector
    // on a float3 writes x, y, z and ignores w.
    std::copy_n(values, std::min<UINT>(count, UINT(size)), slot);
    return D3D_OK;
}

HRESULT Effect::SetVector(std::string_view name, const D3DXVECTOR4* value) {
    if (!value) return D3DERR_INVALIDCALL;
    float v[4] = {value->x, value->y, value->z, value->w};
    return SetFloatArray(name, v, 4);
}

HRESULT Effect::SetMatrix(std::string_view name, const D3DXMATRIX* value) {
    if (!value) return D3DERR_INVALIDCALL;
    // Sends the matrix's 16 floats in the order Data() gives them, without transposing.
    return SetFloatArray(name, value->Data(), 16);
}

void Effect::SaveState() {
    saved_ = {};
    // A state set by several passes is saved once, so End restores it once.
    for (const auto& pass : description_.techniques[technique_].passes) {
        for (const auto& entry : pass.states) {
            const auto state = entry.first;
            bool known = std::any_of(saved_.renderStates.begin(), saved_.renderStates.end(),
                                     [state](const auto& s) { return s.first == state; });
            if (known) continue;
            DWORD current = 0;
            device_.GetRenderState(state, &current);
            saved_.renderStates.emplace_back(state, current);
        }
    }
    // Sampler unit numbers are the samplers' declaration indices; each unit's current texture is
    // saved too, because BindSamplers replaces it.
    for (DWORD unit = 0; unit < description_.samplers.size(); ++unit) {
        for (const auto& [state, value] : description_.samplers[unit].states) {
            DWORD current = 0;
            device_.GetSamplerState(unit, state, &current);
            saved_.samplerStates.emplace_back(unit, state, current);
        }
        saved_.textures.emplace_back(unit, device_.GetTexture(unit));
    }
}

HRESULT Effect::Begin(UINT* passes, DWORD flags) {
    if (begun_) return D3DERR_INVALIDCALL;
    begun_ = true;
    pass_ = -1;
    // With D3DXFX_DONOTSAVESTATE nothing is recorded, and End then restores nothing.
    saveState_ = !(flags & D3DXFX_DONOTSAVESTATE);
    if (saveState_) SaveState();
    // passes may be null when the caller does not need the count.
    if (passes) *passes = UINT(description_.techniques[technique_].passes.size());
    return D3D_OK;
}

void Effect::BindSamplers() {
    for (DWORD unit = 0; unit < description_.samplers.size(); ++unit) {
        const auto& sampler = description_.samplers[unit];
        // Each unit gets the texture currently set for the parameter its sampler names, then the
        // sampler's declared states.
        device_.SetTexture(unit, textures_[size_t(description_.FindParameter(sampler.texture))]);
        for (const auto& [state, value] : sampler.states)
            device_.SetSamplerState(unit, state, value);
    }
}

HRESULT Effect::BeginPass(UINT pass) {
    const auto& technique = description_.techniques[technique_];
    // A second BeginPass without EndPass, or a pass index past the technique's count, fails and
    // changes nothing.
    if (!begun_ || pass_ >= 0 || pass >= technique.passes.size()) return D3DERR_INVALIDCALL;
    pass_ = int(pass);
    for (const auto& [state, value] : technique.passes[pass].states)
        device_.SetRenderState(state, value);
    BindSamplers();
    // All of values_ is sent; the pass program reads each parameter at its offset.
    device_.BindEffectPass(programs_[technique_][pass].get(), values_);
    return D3D_OK;
}

HRESULT Effect::CommitChanges() {
    if (pass_ < 0) return D3DERR_INVALIDCALL;
    BindSamplers();
    // Re-sends textures and every value, so setters called after BeginPass reach the active
    // program.
    device_.BindEffectPass(programs_[technique_][size_t(pass_)].get(), values_);
    return D3D_OK;
}

HRESULT Effect::EndPass() {
    if (pass_ < 0) return D3DERR_INVALIDCALL;
    pass_ = -1;
    // Binding a null program with an empty span leaves no effect program active after the pass.
    device_.BindEffectPass(nullptr, {});
    return D3D_OK;
}

HRESULT Effect::End() {
    if (!begun_) return D3DERR_INVALIDCALL;
    // End closes an open pass itself, so the last EndPass may be skipped.
    if (pass_ >= 0) EndPass();
    begun_ = false;
    if (saveState_) {
        for (const auto& [state, value] : saved_.renderStates) device_.SetRenderState(state, value);
        for (const auto& [unit, state, value] : saved_.samplerStates)
            device_.SetSamplerState(unit, state, value);
        for (auto& [unit, texture] : saved_.textures) device_.SetTexture(unit, texture);
        // Clearing saved_ releases the texture references it held once they are restored.
        saved_ = {};
    }
    return D3D_OK;
}

}  // namespace lumetra
