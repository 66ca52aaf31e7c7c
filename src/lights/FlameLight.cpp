#include "lights/FlameLight.h"

#include <cmath>

#include "platform/render/Device.h"
#include "platform/render/Effect.h"
#include "scene/DocResManager.h"
#include "scene/LibraryNames.h"
#include "scene/SceneContext.h"
#include "scene/StoredParams.h"

namespace lumetra {

namespace {

constexpr uint64_t kFlamePattern = 7;
constexpr uint64_t kShimmerBump = 62;
constexpr uint64_t kShimmerEffect = 63;

}  // namespace

DS_FlameLight::ShimmerPass::ShimmerPass()
    : bump(kResourceLibraryName, kShimmerBump), effect(kResourceLibraryName, kShimmerEffect) {}

DS_FlameLight::DS_FlameLight() {
    fire.pattern.path = kResourceLibraryName;
    fire.pattern.ident = kFlamePattern;
    // Only a screen effect layer draws through its mask; a fresh fire of a light names none.
    fire.mask.guid = u"{00000000-0000-0000-0000-000000000000}";
}

void DS_FlameLight::Fields(FieldVisitor& v) {
    const int32_t version = v.Version();
    Param(v, "flamesOn", flamesOn);
    Param(v, "shimmerOn", shimmerOn);
    Param(v, "flameHeight", flameHeight);
    if (version < 2) Param(v, "fireSpeed", fire.speed);  // later kept in the fire record
    v.BeginGroup("shimmer");
    Param(v, "bump", shimmer.bump);
    Param(v, "effect", shimmer.effect);
    Param(v, "speed", shimmer.speed);
    Param(v, "strength", shimmer.strength);
    Param(v, "bumpScale", shimmer.bumpScale);
    v.EndGroup();
    if (version < 2) {
        Param(v, "oldImage1", oldImage1);
        Param(v, "oldImage2", oldImage2);
    } else {
        // Read over the light's own fire, so that what a fire record (or a JSON form) leaves
        // out keeps the flame defaults.
        v.Item("fire", fire);
    }
    BaseRecord<DS_2D_Light>(v, *this);
}

void DS_FlameLight::CreateDeviceObjects() {
    DS_2D_Light::CreateDeviceObjects();
    shimmerEffect_.reset();
    shimmerBump_.reset();
    if (DS_DocResManager* resources = Resources()) {
        shimmerEffect_ = resources->EffectFor(shimmer.effect);
        shimmerBump_ = resources->PictureFor(shimmer.bump).First();
    }
    if (!shimmerEffect_) shimmerOn.value = 0;
    PictureChanged();
    fire.scene = scene_;
    fire.BindResources(nullptr);
}

void DS_FlameLight::ResetDeviceObjects() {
    DS_2D_Light::ResetDeviceObjects();
    Device* device = DrawingDevice();
    if (!device) return;
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    for (DWORD sampler = 0; sampler < 4; ++sampler) {
        device->SetSamplerState(sampler, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(sampler, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    }
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
}

void DS_FlameLight::PictureChanged() {
    DS_2D_Light::PictureChanged();
    const float w = static_cast<float>(pictureWidth_), h = static_cast<float>(pictureHeight_);
    shimmerQuad_.Set(MakeQuad(0, 0, w, h));
    ratio_ = pictureWidth_ > 0 && pictureHeight_ > 0 ? h / w : 1.0f;
    PlaceFireQuad();
}

void DS_FlameLight::PlaceFireQuad() {
    const float w = static_cast<float>(pictureWidth_), h = static_cast<float>(pictureHeight_);
    // A height from the document far beyond any picture still gives finite corners.
    const float bottom = (1.0f + 0.005f * static_cast<float>(flameHeight.value)) * h;
    const float top = bottom - 0.65f * h;
    // The strip runs bottom left, top left, bottom right, top right; v runs from 0 at the
    // band's top to 0.95 at its bottom.
    fireQuad_.Set({QuadVertex{0, bottom, 0, 0, 0.95f}, QuadVertex{0, top, 0, 0, 0},
                   QuadVertex{w, bottom, 0, 1, 0.95f}, QuadVertex{w, top, 0, 1, 0}});
}

void DS_FlameLight::DrawBackground(float frame) {
    DS_2D_Light::DrawBackground(frame);
    const std::shared_ptr<Effect>& fx = fire.EffectInstance();
    if (flamesOn.value == 0 || !fx || !DrawingDevice()) return;
    PlaceFireQuad();  // the height may have changed
    fire.SetFlameParameters(fireQuad_.world);
    fx->SetTechnique("AsEffect");
    DrawQuadPasses(fireQuad_, *fx);
}

bool DS_FlameLight::UsesSceneCopy() const { return shimmerOn.value == 1 && shimmerEffect_ != nullptr; }

void DS_FlameLight::DrawBorders() {
    // The same test as the one that began the copy: a shimmer value other than 1 began none.
    if (UsesSceneCopy() && sceneCopy_.Exists() && DrawingDevice()) {
        const std::shared_ptr<Texture> copy = EndSceneCopy(false).Current();
        shimmerEffect_->SetTexture("SceneTex", copy);
        shimmerEffect_->SetTexture("Bumpmap", shimmerBump_);
        shimmerEffect_->SetTechnique("BumpmapDistortLow2");
        DrawQuadPasses(shimmerQuad_, *shimmerEffect_);
    }
    if (Device* device = DrawingDevice()) device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    DS_2D_Light::DrawBorders();
    if (Device* device = DrawingDevice()) device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
}

void DS_FlameLight::Advance(double t) {
    fire.AdvanceTime(t);
    DS_2D_Light::Advance(t);
    if (!shimmerEffect_) return;
    shimmer.speed.AdvanceClock(t);
    const auto phase = static_cast<float>(shimmer.speed.phase);
    shimmerEffect_->SetFloat("stenght", FiniteOr(shimmer.strength.result, 0) * 0.05f);
    const float offset[2] = {phase, -phase};
    shimmerEffect_->SetFloatArray("Offset", offset, 2);
    const float b = FiniteOr(shimmer.bumpScale.result, 1);
    const float scale[2] = {b, ratio_ * b};
    shimmerEffect_->SetFloatArray("bump_scale", scale, 2);
}

}  // namespace lumetra
