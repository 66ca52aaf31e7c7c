#include "effects/PictureEffects.h"

#include "scene/StoredParams.h"

namespace lumetra {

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

}  // namespace lumetra
