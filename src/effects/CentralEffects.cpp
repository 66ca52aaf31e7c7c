/*
 * Effects that act around a centre point on the picture. DS_CentralBased stores the centre and
 * whether it was set, puts it at the picture's middle at bind time when it is unset or not finite,
 * and turns it into fractions of the picture size. The expand, radial wave, rotation and bend
 * effects derive their animated values from Phase in AdvanceTime. RenderEffect feeds those values,
 * with the centre, to the effect instance and draws. Each Fields lists the class's own parameters
 * first and then its base record.
 */
#include "effects/CentralEffects.h"

#include <cmath>
#include <numbers>

#include "base/FractalNoise.h"
#include "platform/render/Effect.h"
#include "scene/ABRender.h"
#include "scene/NotDrawnYet.h"
#include "scene/SceneContext.h"
#include "scene/StoredParams.h"

namespace lumetra {

namespace {

// A picture size of 0 counts as 1, so the fractions below stay finite.
float Divisor(unsigned size) { return size > 0 ? static_cast<float>(size) : 1.0f; }

}  // namespace

void DS_CentralBased::Fields(FieldVisitor& v) {
    Param(v, "centre", centre);
    // Every loading visit marks the centre as set, including the reading done by a copy;
    // CreateObject puts the original flag back on its copy.
    if (v.Loading()) centreSet = true;
    BaseRecord<DS_FX_Constructor>(v, *this);
}

std::unique_ptr<DS_ABObj> DS_CentralBased::CreateObject(SceneContext& scene) {
    if (!DrawsItsKind()) return NotDrawnYet(*this, scene);
    // The copy is made by reading this description's record, which would count as setting
    // the centre: whether it was set is this description's.
    auto copy = CloneOf<DS_CentralBased>(*this);
    // The brush object owns the copy, which points at the scene it is drawn in.
    copy->scene = &scene;
    copy->centreSet = centreSet;
    return std::make_unique<DS_BrushObj>(std::move(copy));
}

void DS_CentralBased::SetCentreToMiddle() {
    // Without a scene the centre goes to (0, 0, 0); on a 1920 × 1080 picture it goes to (960, 540,
    // 0).
    const float w = scene ? static_cast<float>(scene->geometry.pictureWidth) : 0.0f;
    const float h = scene ? static_cast<float>(scene->geometry.pictureHeight) : 0.0f;
    centre.value = {w / 2, h / 2, 0};
}

void DS_CentralBased::BindResources(std::shared_ptr<Texture> maskEntry) {
    const D3DXVECTOR3& c = centre.value;
    // The flag is set afterwards, so later binds keep this centre instead of resetting it.
    if (!centreSet || !std::isfinite(c.x) || !std::isfinite(c.y)) SetCentreToMiddle();
    centreSet = true;
    DS_FX_Constructor::BindResources(std::move(maskEntry));
}

D3DXVECTOR2 DS_CentralBased::CentreOnPicture(const DS_ABRender& light) const {
    // A centre of (480, 270) on a 1920 × 1080 picture gives (0.25, 0.25); a coordinate that is not
    // finite counts as 0.
    return {FiniteOr(centre.value.x, 0) / Divisor(light.PictureWidth()),
            FiniteOr(centre.value.y, 0) / Divisor(light.PictureHeight())};
}

// ---- expand

DS_ExpandFX::DS_ExpandFX() {
    SetSpeed(50, 0.02f);
    SetLibraryEffect(102);
}

void DS_ExpandFX::Fields(FieldVisitor& v) {
    Param(v, "expand", expand);
    Param(v, "contract", contract);
    Param(v, "mode", mode);
    BaseRecord<DS_CentralBased>(v, *this);
}
void DS_ExpandFX::AdvanceTime(double t) {
    DS_FX_Constructor::AdvanceTime(t);
    // d + m equals expand and d − m equals minus contract, so both wave shapes swing between
    // −contract and expand. With expand 10 and contract 4: d = 3, m = 7, range −4 to 10.
    const float b = FiniteOr(expand.result, 0), c = FiniteOr(contract.result, 0);
    const float d = (b - c) / 2, m = (b + c) / 2, phase = Phase();
    if (mode.value != 0) {
        expansion = d + m * std::sin(phase);
    } else {
        // A triangle wave between d − m and d + m, one period in 2π of phase.
        const float turns = phase / (2 * std::numbers::pi_v<float>);
        float f = turns - std::floor(turns);
        if (f > 0.5f) f = 1 - f;
        // f runs 0 to 0.5 and back, so 4 × (f − 0.25) runs from −1 to 1: phase 0 gives −contract,
        // and half a turn gives expand.
        expansion = d + m * 4 * (f - 0.25f);
    }
    expansion = FiniteOr(expansion, 0);
}

void DS_ExpandFX::RenderEffect(DS_ABRender& light) {
    const std::shared_ptr<Effect>& fx = EffectInstance();
    if (!fx) return;
    // A positive expansion goes in the first slot; a negative one goes in the second as a
    // magnitude, e.g. −4 gives {0, 4}.
    const float fed[2] = {expansion > 0 ? expansion : 0.0f, expansion > 0 ? 0.0f : std::fabs(expansion)};
    fx->SetFloatArray("amplitude", fed, 2);
    const D3DXVECTOR2 c = CentreOnPicture(light);
    const float centreFed[2] = {c.x, c.y};
    fx->SetFloatArray("center", centreFed, 2);
    DrawWholePicture(light);
}

// ---- radial wave

DS_RadialWaveFX::DS_RadialWaveFX() {
    SetSpeed(50, 1.0f);
    SetLibraryEffect(103);
}

void DS_RadialWaveFX::Fields(FieldVisitor& v) {
    Param(v, "amplitude", amplitude);
    Param(v, "frequency", frequency);
    Param(v, "wavelength", wavelength);
    if (v.Version() >= 2) Param(v, "direction", direction);
    // Version 1 is taken to lack the direction (ripples run inwards). The centre record's
    // name is checked, so a document laid out otherwise stops here instead of reading on out
    // of step.
    v.RecordNamed("base", DS_CentralBased::kClassName, DS_CentralBased::kVersion,
                  [this](FieldVisitor& v) { DS_CentralBased::Fields(v); });
}

void DS_RadialWaveFX::RenderEffect(DS_ABRender& light) {
    const std::shared_ptr<Effect>& fx = EffectInstance();
    if (!fx) return;
    // The wavelength k is at least its offset, 25.
    const float k = wavelength.result > 0 ? wavelength.result : 25.0f;
    const float ratio = Divisor(light.PictureHeight()) / Divisor(light.PictureWidth());
    // The second scale grows with the picture's height over its width and shrinks with the
    // wavelength. A 1920 × 1080 picture with k = 25 gives 75 × 0.5625 / 25 = 1.6875. If the result
    // is not finite, the bare ratio is used.
    const float factor[2] = {1.0f, FiniteOr(75.0f * ratio / k, ratio)};
    fx->SetFloatArray("bg_scale_factor", factor, 2);
    const D3DXVECTOR2 c = CentreOnPicture(light);
    const float centreFed[2] = {c.x, c.y};
    fx->SetFloatArray("center", centreFed, 2);
    // The frequency is at least its offset, 0.001.
    const float f = frequency.result > 0 ? frequency.result : 0.001f;
    // The effect receives the reciprocal of the frequency, e.g. 0.5 becomes 2. The time runs at
    // 0.08 per unit of phase, and its sign follows the direction.
    fx->SetFloat("frequency", FiniteOr(1.0f / f, 1000.0f));
    fx->SetFloat("amplitude", FiniteOr(amplitude.result, 0));
    fx->SetFloat("time", (direction.value != 0 ? 0.08f : -0.08f) * Phase());
    DrawWholePicture(light);
}

// ---- rotation

DS_RotationFX::DS_RotationFX() {
    SetSpeed(0, 0.005f);
    SetLibraryEffect(105);
}

void DS_RotationFX::Fields(FieldVisitor& v) {
    Param(v, "stretch", stretch);
    Param(v, "angle", angle);
    Param(v, "reverse", reverse);
    BaseRecord<DS_CentralBased>(v, *this);
}

void DS_RotationFX::AdvanceTime(double t) {
    DS_FX_Constructor::AdvanceTime(t);
    turn = reverse.value != 0 ? -Phase() : Phase();
}

std::array<float, 4> DS_RotationFX::Transform() const {
    // A stretch of 0 (or one that is not a number) would divide by 0: the smallest stored
    // step, 0.001, stands in.
    float k = stretch.result;
    if (!std::isfinite(k) || k < 0.001f) k = 0.001f;
    D3DXMATRIX a, toAxis, fromAxis, r;
    D3DXMatrixRotationZ(&a, FiniteOr(turn, 0));
    // Scaling the off-diagonal terms by k and 1/k stretches the rotation. With k = 1 the matrix
    // stays a plain rotation by turn.
    a._12 *= k;
    a._21 /= k;
    const float theta = Radians(static_cast<float>(angle.value));
    D3DXMatrixRotationZ(&toAxis, -theta);
    D3DXMatrixRotationZ(&fromAxis, theta);
    // The stretched rotation is placed between a turn by −theta and a turn by theta, so the
    // stretch acts along the stored angle. With k = 1 the two turns cancel and the angle has no
    // effect.
    D3DXMatrixMultiply(&r, &toAxis, &a);
    D3DXMatrixMultiply(&r, &r, &fromAxis);
    return {r._11, r._12, r._21, r._22};
}

void DS_RotationFX::RenderEffect(DS_ABRender& light) {
    const std::shared_ptr<Effect>& fx = EffectInstance();
    if (!fx) return;
    const std::array<float, 4> m = Transform();
    fx->SetFloatArray("coord_transf", m.data(), 4);
    const D3DXVECTOR2 c = CentreOnPicture(light);
    // The centre is fed negated as the offset.
    const float offset[2] = {-c.x, -c.y};
    fx->SetFloatArray("offset", offset, 2);
    DrawWholePicture(light);
}

// ---- bend

DS_BendFX::DS_BendFX() {
    SetSpeed(0, 0.02f);
    SetLibraryEffect(106);
}

void DS_BendFX::Fields(FieldVisitor& v) {
    Param(v, "swing1", swing1);
    Param(v, "swing2", swing2);
    Param(v, "bend", bend);
    Param(v, "mode", mode);
    BaseRecord<DS_CentralBased>(v, *this);
}

void DS_BendFX::BindResources(std::shared_ptr<Texture> maskEntry) {
    DS_CentralBased::BindResources(std::move(maskEntry));
    // Recomputes bendAngle from the last time right after binding, so the first render uses the
    // current parameters rather than the value from before the bind.
    AdvanceTime(speed.lastTime);
}

void DS_BendFX::AdvanceTime(double t) {
    DS_FX_Constructor::AdvanceTime(t);
    const float c = FiniteOr(swing1.result, 0), d = FiniteOr(swing2.result, 0), phase = Phase();
    // e swings between −swing2 and swing1, e.g. swing1 30 and swing2 10 give a range of −10 to 30.
    // The noisy mode multiplies e by 1 + sin(noise), which lies between 0 and 2.
    float e = std::sin(phase) * (c + d) / 2 + (c - d) / 2;
    if (mode.value != 0) e += e * std::sin(FractalNoise(50.0f * phase, 75.0f, 0.5f, 3));
    bendAngle = FiniteOr(e, 0);
}

void DS_BendFX::RenderEffect(DS_ABRender& light) {
    const std::shared_ptr<Effect>& fx = EffectInstance();
    if (!fx) return;
    SetLongScaleParameters(light);
    const D3DXVECTOR2 c = CentreOnPicture(light);
    const float centreFed[2] = {c.x, c.y};
    fx->SetFloatArray("Center", centreFed, 2);
    fx->SetFloat("Angle", bendAngle);
    fx->SetFloat("Bend", FiniteOr(bend.result, 0));
    // The own area: without the background, "Main" over the area as a grid; with it, "MainFX"
    // over the whole picture.
    if (usesBackground.value != 0) {
        fx->SetTechnique("MainFX");
        light.DrawQuadPasses(light.PictureQuad(), *fx);
        return;
    }
    // The grid path needs the scene's device; without it nothing is drawn. The grid covers the
    // four stored corners, and each vertex's texture coordinates are its place on the picture.
    if (!scene || !scene->device) return;
    fx->SetTechnique("Main");
    grid.SetOverPicture({area.corner1.value, area.corner2.value, area.corner3.value, area.corner4.value},
                        static_cast<float>(light.PictureWidth()), static_cast<float>(light.PictureHeight()));
    grid.DrawPasses(*scene->device, scene->view, *fx);
}

}  // namespace lumetra
