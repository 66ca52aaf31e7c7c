/*
 * Runs a fireball as one particle at the layer's centre, sized by a millisecond clock that runs
 * through delay, growth, burn, fade and pause, then starts again. Each frame UpdateParticle steps
 * the clock and sets the particle's size and pulse. SetEffectParams turns the same clock into
 * shader phases and, at each new whole second of layer time, moves the noise offset on to a new
 * target drawn by NewTarget. PrepareEffect loads the effect and textures and draws the first
 * target before drawing starts.
 */
#include "particles/ExplosionConstructor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/Random.h"
#include "platform/render/Effect.h"
#include "scene/DocResManager.h"
#include "scene/LibraryNames.h"
#include "scene/StoredParams.h"

namespace lumetra {

DS_ExplosionConstructor::DS_ExplosionConstructor() {
    size.value = 250;
    speed.value = 100;  // the layer's clock runs twice as fast
    effect.path = kResourceLibraryName;
    effect.ident = kLibraryEffect;
    // Edits made through the binding recompute driftAlong and driftAcross; a loaded record does
    // not pass through it.
    bindings_.BindValue(&DS_ExplosionConstructor::SetDriftDirection, driftDirection);
}

void DS_ExplosionConstructor::Fields(FieldVisitor& v) {
    Param(v, "noise1", noise1);
    Param(v, "noise2", noise2);
    Param(v, "noise3", noise3);
    Param(v, "driftDirection", driftDirection);
    Param(v, "driftSpeed", driftSpeed);
    Param(v, "growTime", growTime);
    Param(v, "burnTime", burnTime);
    Param(v, "fadeTime", fadeTime);
    Param(v, "delay", delay);
    Param(v, "pause", pause);
    Param(v, "seed", seed);
    Param(v, "seedMode", seedMode);
    Param(v, "colour2", colour2);
    BaseRecord<DS_StatBaseFXCtrl>(v, *this);
}

void DS_ExplosionConstructor::AfterLoad() { SetDriftDirection(driftDirection.value); }

void DS_ExplosionConstructor::SetDriftDirection(unsigned int degrees) {
    // For 90 degrees the angle is π/2, so (1,0,0) turns to about (0,1,0) and (0,1,0) to about
    // (−1,0,0).
    const float angle = static_cast<float>(degrees) * std::numbers::pi_v<float> / 180.0f;
    D3DXMATRIX turn;
    D3DXMatrixRotationZ(&turn, angle);
    const D3DXVECTOR3 x{1, 0, 0}, y{0, 1, 0};
    D3DXVec3Transform(&driftAlong, &x, &turn);
    D3DXVec3Transform(&driftAcross, &y, &turn);
}

void DS_ExplosionConstructor::ResetHook() {
    // This is the same reset UpdateParticle applies when the clock passes the cycle's end.
    clock = 0;
    sequence = 1;
    currentOffset[0] = currentOffset[1] = targetOffset[0] = targetOffset[1] = 0;
    driftSpeed.phase = 0;
}

uint64_t DS_ExplosionConstructor::CycleLength() const {
    // The first term is widened to 64 bits, so five values near 4,000,000,000 add up to about
    // 2×10¹⁰ without wrapping.
    return uint64_t{pause.value} + fadeTime.value + burnTime.value + growTime.value + delay.value;
}

void DS_ExplosionConstructor::PrepareEffect() {
    DS_StatBaseFXCtrl::PrepareEffect();
    // With no scene or no resources the textures keep what they held, but a target is still drawn.
    if (DS_DocResManager* resources = scene ? scene->resources : nullptr) {
        // Without its own pictures the fireball takes the library's ramp and noise.
        const auto first = [&](const DS_FileLink3& link, uint64_t library) {
            auto texture = resources->PictureFor(link).First();
            if (!texture) texture = resources->PictureFor(FileKey{kResourceLibraryName, library}).First();
            return texture;
        };
        gradientTexture = first(picture, kLibraryRamp);
        noiseTexture = first(picture2, kLibraryNoise);
    }
    NewTarget();
}

void DS_ExplosionConstructor::NewTarget() {
    // In free mode each call gives a fresh pair, and nothing is replayed.
    if (seedMode.value != 0) {
        targetOffset[0] = RandomBetween(0, 1);
        targetOffset[1] = RandomBetween(0, 1);
        return;
    }
    // The seed is set again and the sequence redrawn from its start, so call n of a cycle keeps
    // the nth pair. For example, sequence 3 draws three pairs and keeps the last one, and each
    // replay gets the same offsets.
    ds_srand(seed.value);
    const uint32_t pairs = std::min(sequence, kMaxSequence);
    for (uint32_t i = 0; i < pairs; ++i) {
        targetOffset[0] = RandomBetween(0, 1);
        targetOffset[1] = RandomBetween(0, 1);
    }
    if (sequence < kMaxSequence) ++sequence;
}

void DS_ExplosionConstructor::UpdateParticle(Particle& p) {
    // The step, scaled by 1000, adds to the clock in milliseconds.
    clock += shortStep * 1000;
    driftSpeed.AdvanceClock(time);
    // The comparison is made in double because a float clock is compared with a 64-bit length.
    if (static_cast<double>(clock) > static_cast<double>(CycleLength())) {
        clock = 0;
        sequence = 1;
        currentOffset[0] = currentOffset[1] = targetOffset[0] = targetOffset[1] = 0;
        driftSpeed.phase = 0;
    }
    p.position = centre.value;
    const double d = delay.value, grow = growTime.value;
    float c = 1;
    if (clock < d + grow) {
        // A growth of no length is complete at once (its ratios would be infinite).
        const double g = grow > 0 ? (clock - d) / grow : 1.0;
        p.pulse = static_cast<float>(std::clamp(g * 5, 0.0, 1.0));
        Colour(p);
        c = static_cast<float>(g * 3 * 0.25 + 0.25);
    }
    const double shows = d + grow + burnTime.value + fadeTime.value;
    // For example, size 250 with c 0.625 gives a half size of 78.125. After growth c stays 1.
    const float half = static_cast<float>(size.value / 2) * c;
    // The particle has zero size during the delay and during the pause after the fade.
    const bool hidden = clock < d || clock > shows;
    p.halfWidth = p.halfHeight = hidden ? 0.0f : half;
}

bool DS_ExplosionConstructor::SetEffectParams(DS_ABRender&) {
    // Red is in the low byte, so 0x0000FF gives (1, 0, 0).
    const auto rgb = [](uint32_t c, float out[3]) {
        out[0] = static_cast<float>(c & 0xFF) / 255.0f;
        out[1] = static_cast<float>((c >> 8) & 0xFF) / 255.0f;
        out[2] = static_cast<float>((c >> 16) & 0xFF) / 255.0f;
    };
    float color1[3], color2[3];
    rgb(colour.value, color1);
    rgb(colour2.value, color2);
    const float noiseParams[3] = {noise1.result, noise2.result, noise3.result};
    const double whole = std::floor(time);
    const float f = static_cast<float>(time - whole);
    // If one frame skips several seconds, only one new target is drawn.
    if (whole < lastSecond) lastSecond = whole;  // the clock went back (a restarted slide)
    if (lastSecond < whole) {
        currentOffset[0] = targetOffset[0];
        currentOffset[1] = targetOffset[1];
        NewTarget();
        lastSecond = whole;
    }
    const double dl = delay.value, grow = growTime.value, burn = burnTime.value, fade = fadeTime.value;
    // Phases of no length count as complete.
    phase3 = clock > burn + grow + dl ? (fade > 0 ? static_cast<float>((clock - grow - burn - dl) / fade) : 1.0f) : 0.0f;
    // The value falls from 2 at the end of the delay to 0 at the end of growth; clock 500 in the
    // example above gives 1.
    phase1 = clock < grow + dl && grow > 0 ? static_cast<float>((1 - (clock - dl) / grow) * 2) : 0.0f;
    // The phases and offsets above are updated even when there is no effect.
    if (!loadedEffect) return false;
    Effect& effect = *loadedEffect;
    const float drift = static_cast<float>(driftSpeed.phase);
    // Drift moves both offsets along driftAlong, x down and y up. At direction 0 with a drift of
    // 0.3, the x offsets fall by 0.3.
    const float shift[4] = {currentOffset[0] - driftAlong.x * drift, currentOffset[1] + driftAlong.y * drift,
                            targetOffset[0] - driftAlong.x * drift, targetOffset[1] + driftAlong.y * drift};
    const float timeWeights[2] = {f, 1 - f};
    const float third[2] = {phase3, 1 - phase3};
    effect.SetTechnique("Main");
    effect.SetTexture("GradientTex", gradientTexture);
    effect.SetTexture("NoiseTex", noiseTexture);
    effect.SetFloatArray("color1", color1, 3);
    effect.SetFloatArray("color2", color2, 3);
    effect.SetFloatArray("noise_shift", shift, 4);
    effect.SetFloatArray("noise_params", noiseParams, 3);
    effect.SetFloatArray("time", timeWeights, 2);
    effect.SetFloatArray("phase_3rd", third, 2);
    effect.SetFloat("phase_1st", phase1);
    return true;
}

}  // namespace lumetra
