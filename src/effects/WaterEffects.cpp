/*
 * Two whole-picture effects. The underwater wobble passes frequency, amplitude and time to its
 * shader. The water surface combines a turning bump map, refraction terms derived from depth, wave
 * directions, shading and a tint. The angle's binding recomputes the wave direction, and
 * AdvanceTime rebuilds the bump matrix, so RenderEffect only reads them.
 */
#include "effects/WaterEffects.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Effect.h"
#include "scene/ABRender.h"
#include "scene/DocResManager.h"
#include "scene/LibraryNames.h"
#include "scene/SceneContext.h"
#include "scene/StoredParams.h"

namespace lumetra {

DS_UnderwaterFX::DS_UnderwaterFX() {
    SetSpeed(25, 1.0f);
    SetLibraryEffect(88);
}

void DS_UnderwaterFX::Fields(FieldVisitor& v) {
    Param(v, "amplitude", amplitude);
    Param(v, "frequency", frequency);
    BaseRecord<DS_FX_Constructor>(v, *this);
}

void DS_UnderwaterFX::RenderEffect(DS_ABRender& light) {
    const std::shared_ptr<Effect>& fx = EffectInstance();
    if (!fx) return;
    const float f = frequency.result;  // at least its offset, 0.001
    // The horizontal frequency is multiplied by PictureAspect(light); with f = 0.01 and an aspect
    // of 1.5 the pair is (150, 100).
    const float fed[2] = {PictureAspect(light) / f, 1.0f / f};
    fx->SetFloatArray("frequency", fed, 2);
    fx->SetFloat("amplitude", amplitude.result);
    fx->SetFloat("time", 0.08f * Phase());
    DrawWholePicture(light);
}

DS_WaterFX::DS_WaterFX() : bumpImage(kResourceLibraryName, 89) {
    SetSpeed(50, 0.02f);
    SetLibraryEffect(90);
    scale.SetValue(30);
    controls_.BindCall(&DS_WaterFX::UpdateDirection, angle);
    UpdateDirection();
}

void DS_WaterFX::Fields(FieldVisitor& v) {
    Param(v, "depth", depth);
    Param(v, "bumpStrength", bumpStrength);
    Param(v, "waveLength", waveLength);
    Param(v, "waveSpeed", waveSpeed);
    Param(v, "angle", angle);
    Param(v, "shadows", shadows);
    Param(v, "highlight", highlight);
    ColourULong(v, "colour", colour);
    Param(v, "bumpImage", bumpImage);
    BaseRecord<DS_FX_Constructor>(v, *this);
}

void DS_WaterFX::UpdateDirection() {
    direction = RotatedAboutZ(1, 0, Radians(static_cast<float>(angle.value)));
}

void DS_WaterFX::BindResources(std::shared_ptr<Texture> maskEntry) {
    bumpTexture.reset();
    if (DS_DocResManager* resources = scene ? scene->resources : nullptr) {
        bumpTexture = resources->PictureFor(bumpImage).First();
    }
    DS_FX_Constructor::BindResources(std::move(maskEntry));
    // The bump matrix depends on bumpStrength as well as the phase, so it is rebuilt here at the
    // last time seen instead of waiting for the next step.
    AdvanceTime(speed.lastTime);  // the bump matrix at the current phase
}

void DS_WaterFX::AdvanceTime(double t) {
    DS_FX_Constructor::AdvanceTime(t);
    const float c = bumpStrength.result, alpha = 4.5f * Phase();
    // A rotation by alpha scaled by the bump strength: at alpha 0 it is (c, 0, 0, c), and at a
    // quarter turn it is (0, −c, c, 0).
    bumpMatrix[0] = c * std::cos(alpha);
    bumpMatrix[1] = -c * std::sin(alpha);
    bumpMatrix[2] = c * std::sin(alpha);
    bumpMatrix[3] = c * std::cos(alpha);
}

float DS_WaterFX::Depth() const {
    const float k = depth.result;
    return std::isfinite(k) ? std::clamp(k, 0.0001f, 0.9f) : 0.0001f;
}

void DS_WaterFX::RenderEffect(DS_ABRender& light) {
    const std::shared_ptr<Effect>& fx = EffectInstance();
    if (!fx) return;
    const float dx = -direction.x, dy = -direction.y;
    fx->SetTexture("BumpMap", bumpTexture);
    fx->SetFloatArray("BampTrans", bumpMatrix, 4);
    // g = 2/k − 1 exceeds 1 for every clamped k, so the square root and the division by g − 1 stay
    // defined. For example, k = 0.5 gives g = 3, P1 (−0.5, −1, −0.5) and P2 (1, about 2.37, 1).
    const float k = Depth(), g = 2.0f / k - 1.0f;
    const float p1[3] = {k - 1.0f, -1.0f, k - 1.0f};
    const float p2[3] = {1.0f, (std::sqrt(g) + g) / (g - 1.0f), 1.0f};
    fx->SetFloatArray("P1", p1, 3);
    fx->SetFloatArray("P2", p2, 3);
    fx->SetFloat("Time", 2.0f * Phase());
    // Both wave vectors point against the direction. Direction1 is scaled by 0.5 / waveSpeed, and
    // Direction2 by half the wave length.
    const float along = 0.5f / waveSpeed.result, across = 0.5f * waveLength.result;
    const float direction1[2] = {along * dx, along * dy};
    const float direction2[2] = {across * dx, across * dy};
    fx->SetFloatArray("Direction1", direction1, 2);
    fx->SetFloatArray("Direction2", direction2, 2);
    fx->SetFloat("Shadows", shadows.result);
    // The highlight sets the height of the half vector: a highlight of 2 normalises (1, 2, 2) to
    // (1/3, 2/3, 2/3).
    D3DXVECTOR3 half{1.0f, 2.0f, highlight.result}, unit;
    D3DXVec3Normalize(&unit, &half);
    const float vhalf[3] = {unit.x, unit.y, unit.z};
    fx->SetFloatArray("Vhalf", vhalf, 3);
    const uint32_t c = colour.value;  // red in the low byte
    const float rgb[3] = {static_cast<float>(c & 0xFF) / 255.0f,
                          static_cast<float>((c >> 8) & 0xFF) / 255.0f,
                          static_cast<float>((c >> 16) & 0xFF) / 255.0f};
    fx->SetFloatArray("Color", rgb, 3);
    DrawWholePicture(light);
}

}  // namespace lumetra
