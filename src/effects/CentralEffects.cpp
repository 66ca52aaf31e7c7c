#include "effects/CentralEffects.h"

#include "scene/StoredParams.h"

namespace lumetra {

void DS_CentralBased::Fields(FieldVisitor& v) {
    Param(v, "centre", centre);
    BaseRecord<DS_FX_Constructor>(v, *this);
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

// ---- rotation

DS_RotationFX::DS_RotationFX() { SetSpeed(0, 0.005f); }

void DS_RotationFX::Fields(FieldVisitor& v) {
    Param(v, "stretch", stretch);
    Param(v, "angle", angle);
    Param(v, "reverse", reverse);
    BaseRecord<DS_CentralBased>(v, *this);
}

// ---- bend

DS_BendFX::DS_BendFX() { SetSpeed(0, 0.02f); }

void DS_BendFX::Fields(FieldVisitor& v) {
    Param(v, "swing1", swing1);
    Param(v, "swing2", swing2);
    Param(v, "bend", bend);
    Param(v, "mode", mode);
    BaseRecord<DS_CentralBased>(v, *this);
}

}  // namespace lumetra
