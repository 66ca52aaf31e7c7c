#include "effects/DirectionEffects.h"

#include "scene/StoredParams.h"

namespace lumetra {

DS_DirectionBased::DS_DirectionBased() {
    controls_.BindCall(&DS_DirectionBased::UpdateDirection, angle);
    UpdateDirection();
}

void DS_DirectionBased::Fields(FieldVisitor& v) {
    Param(v, "amplitude", amplitude);
    Param(v, "angle", angle);
    BaseRecord<DS_FX_Constructor>(v, *this);
}

void DS_DirectionBased::UpdateDirection() {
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

DS_WaterfallFX::DS_WaterfallFX() { SetSpeed(0, 0.02f); }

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

}  // namespace lumetra
