#include "effects/PictureEffects.h"

#include <cmath>

#include "base/FractalNoise.h"
#include "platform/render/Effect.h"
#include "scene/ABRender.h"
#include "scene/DocResManager.h"
#include "scene/SceneContext.h"
#include "scene/StoredParams.h"

namespace lumetra {

namespace {

// A picture size as a divisor: a picture without size counts as one pixel.
float Divisor(unsigned size) { return size > 0 ? static_cast<float>(size) : 1.0f; }

}  // namespace

// ---- pattern brush

DS_PatternBrush::DS_PatternBrush() {
    SetSpeed(50, 0.02f);
    SetLibraryEffect(78);
}

void DS_PatternBrush::Fields(FieldVisitor& v) {
    Param(v, "pattern", pattern);
    Param(v, "flipY", flipY);
    Param(v, "flipX", flipX);
    Param(v, "angle", angle);
    Param(v, "patternScale", patternScale);
    Param(v, "offsetX", offsetX);
    Param(v, "offsetY", offsetY);
    BaseRecord<DS_FX_Constructor>(v, *this);
}

void DS_PatternBrush::BindResources(std::shared_ptr<Texture> maskEntry) {
    DS_FX_Constructor::BindResources(std::move(maskEntry));
    frames.clear();
    durations.clear();
    patternWidth = patternHeight = 0;
    frameIndex = 0;
    DS_DocResManager* resources = scene ? scene->resources : nullptr;
    if (!resources || pattern.path.empty()) return;
    // A path naming the resource library is looked up there, any other in the document.
    const PictureEntry& entry = resources->PictureFor(pattern);
    frames = entry.textures;
    durations = entry.delays;
    patternWidth = entry.width;
    patternHeight = entry.height;
}

void DS_PatternBrush::AdvanceTime(double t) {
    DS_FX_Constructor::AdvanceTime(t);
    const double phase = speed.phase;
    if (phase < frameStart) frameStart = phase;
    // A still picture has no durations: only an animated one (a duration for the frame
    // shown, and more than one frame) steps.
    if (frames.size() < 2 || frameIndex >= durations.size()) return;
    if (durations[frameIndex] < phase - frameStart) {
        frameStart = phase;
        frameIndex = (frameIndex + 1) % frames.size();
    }
}

void DS_PatternBrush::RenderEffect(DS_ABRender& light) {
    const std::shared_ptr<Effect>& fx = EffectInstance();
    if (!fx || patternHeight == 0 || patternWidth == 0) return;
    if (!frames.empty()) fx->SetTexture("Pattern", frames[frameIndex < frames.size() ? frameIndex : 0]);
    const float pw = static_cast<float>(patternWidth), ph = static_cast<float>(patternHeight);
    float p = patternScale.result;
    if (!(p > 0) || !std::isfinite(p)) p = patternScale.scale > 0 ? patternScale.scale : 0.01f;
    tilesX = static_cast<float>(light.PictureWidth()) / (p * pw);
    tilesY = static_cast<float>(light.PictureHeight()) / (ph * p);
    const float scaleValues[2] = {pw / ph, 1.0f};
    fx->SetFloatArray("scale", scaleValues, 2);
    const float offsetValues[2] = {offsetX.result, offsetY.result};
    fx->SetFloatArray("offset", offsetValues, 2);
    // The shader takes the picture's coordinates times "scale" (pattern units made square)
    // into this matrix: tiles, turned, and back to the pattern's own units.
    D3DXMATRIX tiles, turn, aspect, m;
    D3DXMatrixScaling(&tiles, flipX.value ? -tilesX : tilesX, flipY.value ? -tilesY : tilesY, 1);
    D3DXMatrixRotationZ(&turn, Radians(static_cast<float>(angle.value)));
    D3DXMatrixScaling(&aspect, ph / pw, 1, 1);
    D3DXMatrixMultiply(&m, &tiles, &turn);
    D3DXMatrixMultiply(&m, &m, &aspect);
    const float transform[4] = {m._11, m._12, m._21, m._22};
    fx->SetFloatArray("coord_transf", transform, 4);
    DrawWholePicture(light);
}

void DS_PatternBrushC::Fields(FieldVisitor& v) {
    // Its own record holds nothing but the pattern brush's complete record, which ends with
    // the effect base. The name is checked: a document laid out otherwise (the brush's fields
    // directly, say) stops here instead of reading on out of step.
    v.RecordNamed("base", DS_PatternBrush::kClassName, DS_PatternBrush::kVersion,
                  [this](FieldVisitor& v) { DS_PatternBrush::Fields(v); });
}

// ---- background copy

DS_BackgroundCopy::DS_BackgroundCopy() { SetLibraryEffect(75); }

void DS_BackgroundCopy::Fields(FieldVisitor& v) {
    Param(v, "source", source);
    Param(v, "addRow", addRow);
    Param(v, "addColumn", addColumn);
    BaseRecord<DS_FX_Constructor>(v, *this);
}

void DS_BackgroundCopy::RenderEffect(DS_ABRender& light) {
    const std::shared_ptr<Effect>& fx = EffectInstance();
    if (!fx) return;
    float offset[2] = {static_cast<float>(source.left.value) / Divisor(light.PictureWidth()),
                       static_cast<float>(source.top.value) / Divisor(light.PictureHeight())};
    if (addColumn.value) offset[0] += 1.0f;
    if (addRow.value) offset[1] += 1.0f;
    fx->SetFloatArray("offset", offset, 2);
    DrawWholePicture(light);
}

// ---- waves

DS_WavesFX::DS_WavesFX() {
    SetSpeed(25, 1.0f);
    SetLibraryEffect(77);
    controls_.BindCall(&DS_WavesFX::UpdateDirections, angle);
    controls_.BindCall(&DS_WavesFX::UpdateDirections, turn);
    UpdateDirections();
}

void DS_WavesFX::Fields(FieldVisitor& v) {
    Param(v, "amplitude", amplitude);
    Param(v, "frequency", frequency);
    Param(v, "angle", angle);
    Param(v, "turn", turn);
    BaseRecord<DS_FX_Constructor>(v, *this);
}

void DS_WavesFX::UpdateDirections() {
    const float turnAngle = Radians(360.0f - static_cast<float>(angle.value));
    direction = RotatedAboutZ(1, 0, turnAngle);
    normal = turn.value != 0 ? RotatedAboutZ(-1, 0, turnAngle) : RotatedAboutZ(0, 1, turnAngle);
}

void DS_WavesFX::RenderEffect(DS_ABRender& light) {
    const std::shared_ptr<Effect>& fx = EffectInstance();
    if (!fx) return;
    const float fed[2] = {-direction.x, -direction.y};
    fx->SetFloatArray("direction", fed, 2);
    const float across[2] = {normal.x, normal.y};
    fx->SetFloatArray("direction_n", across, 2);
    fx->SetFloat("frequency", 1.0f / frequency.result);
    fx->SetFloat("amplitude", amplitude.result);
    fx->SetFloat("time", Phase() * 0.08f);
    DrawWholePicture(light);
}

// ---- light

DS_LightFX::DS_LightFX() {
    SetSpeed(40, 1.0f);
    SetLibraryEffect(76);
}

void DS_LightFX::Fields(FieldVisitor& v) {
    Param(v, "multiplier", multiplier);
    Param(v, "mode", mode);
    BaseRecord<DS_FX_Constructor>(v, *this);
}

float DS_LightFX::Brightness() const {
    const float phase = Phase();
    if (mode.value > 1) return (FractalNoise(10.0f * phase, 75.0f, 0.5f, 2) + 1.0f) / 2.0f;
    const float b = (std::sin(0.2f * phase) + 1.0f) / 2.0f;
    if (mode.value == 1) return b > 0.5f ? 1.0f : 0.0f;
    return b;
}

void DS_LightFX::RenderEffect(DS_ABRender& light) {
    const std::shared_ptr<Effect>& fx = EffectInstance();
    if (!fx) return;
    fx->SetFloat("multiplier", multiplier.result * Brightness());
    DrawWholePicture(light);
}

}  // namespace lumetra
