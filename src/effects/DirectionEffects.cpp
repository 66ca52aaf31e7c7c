/*
 * Drives the direction effects from the speed phase. The base turns the stored angle into a unit
 * direction, and each member turns the phase into offsets along it. DS_MoveFX computes one offset
 * per frame, which RenderEffect feeds as "Direction" before drawing the whole picture.
 * DS_WaterfallFX sizes its wave list and loads the noise picture when bound. Each frame it fills
 * every wave's shift and translucency and the noise shift, then draws a noise pass and one colour
 * pass per wave over its own-area grid.
 */
#include "effects/DirectionEffects.h"

#include <algorithm>
#include <cmath>

#include "base/FractalNoise.h"
#include "platform/render/Effect.h"
#include "scene/ABRender.h"
#include "scene/DocResManager.h"
#include "scene/SceneContext.h"
#include "scene/StoredParams.h"

namespace lumetra {

DS_DirectionBased::DS_DirectionBased() {
    // Loading bypasses this binding, which is why AfterLoad recomputes the direction too.
    controls_.BindCall(&DS_DirectionBased::UpdateDirection, angle);
    UpdateDirection();
}

void DS_DirectionBased::Fields(FieldVisitor& v) {
    Param(v, "amplitude", amplitude);
    Param(v, "angle", angle);
    BaseRecord<DS_FX_Constructor>(v, *this);
}

void DS_DirectionBased::UpdateDirection() {
    // Subtracting the angle from 360 turns the other way: angle 90 rotates by 270 degrees, taking
    // (1, 0) to about (0, −1).
    direction = RotatedAboutZ(1, 0, Radians(360.0f - static_cast<float>(angle.value)));
}

DS_MoveFX::DS_MoveFX() {
    SetSpeed(50, 0.02f);
    SetLibraryEffect(91);
    Configure(amplitude, 50, 0.0002f, 0.0f);
}

void DS_MoveFX::Fields(FieldVisitor& v) {
    const int32_t version = v.Version();
    Param(v, "mode", mode);
    if (version >= 2) Param(v, "secondAmplitude", secondAmplitude);
    BaseRecord<DS_DirectionBased>(v, *this);
    // Older records sway between equal amplitudes: the second takes the first's value and
    // factor, which come in the base record.
    if (v.Loading() && version < 2) {
        Configure(secondAmplitude, amplitude.value, amplitude.scale, secondAmplitude.offset);
    }
}

DS_WaterfallFX::DS_WaterfallFX() {
    SetSpeed(0, 0.02f);
    SetLibraryEffect(104);
}

void DS_WaterfallFX::Fields(FieldVisitor& v) {
    Param(v, "waveAmplitude", waveAmplitude);
    Param(v, "waveCount", waveCount);
    Param(v, "threshold", threshold);
    Param(v, "noiseAmplitude", noiseAmplitude);
    Param(v, "translucency", translucency);
    Param(v, "noiseImage", noiseImage);
    ColourULong(v, "colour", colour);
    Param(v, "off", off);
    BaseRecord<DS_DirectionBased>(v, *this);
}

void DS_MoveFX::AdvanceTime(double t) {
    DS_FX_Constructor::AdvanceTime(t);
    const float phase = Phase();
    // Any mode other than 1, not only 0, takes the sine.
    const float c = mode.value == 1 ? FractalNoise(50.0f * phase, 75.0f, 0.5f, 1) : std::sin(phase);
    const float a1 = FiniteOr(amplitude.result, 0), a2 = FiniteOr(secondAmplitude.result, 0);
    // As c runs from 1 to −1, d runs from −a1 to a2: with a1 0.01 and a2 0.004, the sway spans
    // −0.01 to 0.004.
    const float d = FiniteOr(-(c * (a1 + a2) / 2 + (a1 - a2) / 2), 0);
    offset = {direction.x * d, direction.y * d};
}

void DS_MoveFX::RenderEffect(DS_ABRender& light) {
    const std::shared_ptr<Effect>& fx = EffectInstance();
    if (!fx) return;
    const float fed[2] = {offset.x, offset.y};
    fx->SetFloatArray("Direction", fed, 2);
    DrawWholePicture(light);
}

void DS_WaterfallFX::BindResources(std::shared_ptr<Texture> maskEntry) {
    // The noise and the waves are laid over what is drawn, inside the area: they need no copy
    // of the scene, and a layer that asked for one would leave the rest of the screen empty.
    usesBackground.value = 0;
    // A count of 0 leaves no waves, so no colour pass is drawn.
    waves.assign(std::min(waveCount.value, kMaxWaves), Wave{});
    // Dropped first, so a missing manager or an empty path leaves no noise texture rather than the
    // previous one.
    noiseTexture.reset();
    if (DS_DocResManager* resources = scene ? scene->resources : nullptr) {
        if (!noiseImage.path.empty()) noiseTexture = resources->PictureFor(noiseImage).First();
    }
    DS_FX_Constructor::BindResources(std::move(maskEntry));
    // Fills the new waves at the clock's last time, so the first draw does not show them all at
    // zero.
    AdvanceTime(speed.lastTime);
}

void DS_WaterfallFX::AdvanceTime(double t) {
    DS_FX_Constructor::AdvanceTime(t);
    const float phase = Phase();
    const float a = FiniteOr(waveAmplitude.result, 0), most = FiniteOr(translucency.result, 0);
    const size_t n = waves.size();
    for (size_t i = 0; i < n; ++i) {
        // Offsetting by i / n spreads the waves evenly over one turn: with n 4 they are a quarter
        // turn apart.
        const float p = FiniteOr(phase + static_cast<float>(i) / static_cast<float>(n), 0);
        // The fractional part stays in [0, 1) for negative phases too: −0.25 gives 0.75.
        const float f = p - std::floor(p);
        waves[i].shift = {-a * direction.x * f, -a * direction.y * f};
        // A triangle over the turn: 0 at f 0, half the translucency at f 0.25, and the full
        // translucency at f 0.5.
        waves[i].translucency = most * (1.0f - std::fabs(2.0f * f - 1.0f));
    }
    // EffectScale is never 0, so the noise scrolls at a tenth of the phase rate over S without a
    // division by zero.
    const float k = FiniteOr(-0.1f * phase / EffectScale(), 0);
    noiseShift = {k * direction.x, k * direction.y};
}

void DS_WaterfallFX::RenderEffect(DS_ABRender& light) {
    const std::shared_ptr<Effect>& fx = EffectInstance();
    if (!fx) return;
    fx->SetTexture("Mask", MaskTexture());
    fx->SetTexture("Background", light.BackgroundTexture());
    // The textures above are set even when the effect is off or no device exists; only the drawing
    // is skipped.
    if (off.value != 0 || !scene || !scene->device) return;
    grid.SetOverPicture({area.corner1.value, area.corner2.value, area.corner3.value, area.corner4.value},
                        static_cast<float>(light.PictureWidth()), static_cast<float>(light.PictureHeight()));
    const float noiseAmplitudeValue = FiniteOr(noiseAmplitude.result, 0);
    if (noiseAmplitudeValue != 0) {
        fx->SetTechnique("Noise");
        fx->SetTexture("NoiseMap", noiseTexture);
        const float shift[2] = {noiseShift.x, noiseShift.y};
        fx->SetFloatArray("noise_shift", shift, 2);
        const float s = EffectScale(), bump[2] = {PictureAspect(light) / s, 1 / s};
        fx->SetFloatArray("bump_scale", bump, 2);
        fx->SetFloat("noise_amplitude", noiseAmplitudeValue);
        grid.DrawPasses(*scene->device, scene->view, *fx);
    }
    if (waves.empty()) return;
    fx->SetTechnique("ColorWaves");
    const uint32_t c = colour.value;  // red in the low byte
    // Each byte becomes a channel in 0..1: 0x0080FF gives red 1, green about 0.5 and blue 0.
    const float rgb[3] = {static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
                          static_cast<float>((c >> 16) & 0xFF) / 255.0f};
    fx->SetFloatArray("base_color", rgb, 3);
    fx->SetFloat("treshold", FiniteOr(threshold.result, 1));
    for (const Wave& wave : waves) {
        const float shift[2] = {wave.shift.x, wave.shift.y};
        fx->SetFloatArray("shift", shift, 2);
        fx->SetFloat("transluency", wave.translucency);
        grid.DrawPasses(*scene->device, scene->view, *fx);
    }
}

}  // namespace lumetra
