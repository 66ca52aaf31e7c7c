#include "lights/FlameFire.h"

#include "scene/ABObjConstructor.h"
#include "scene/LibraryNames.h"
#include "scene/StoredParams.h"

namespace lumetra {

namespace {

constexpr uint64_t kFirePattern = 93;
constexpr uint64_t kFireNoise = 8;
constexpr uint64_t kFireEffect = 92;

}  // namespace

FlameFire::FlameFire()
    : pattern(kResourceLibraryName, kFirePattern),
      noise(kResourceLibraryName, kFireNoise),
      // Only a screen effect layer draws through its mask; a fresh fire of a light names none.
      maskGuid(u"{00000000-0000-0000-0000-000000000000}"),
      effect(kResourceLibraryName, kFireEffect) {}

void FlameFire::Fields(FieldVisitor& v) {
    const int32_t version = v.Version();
    if (version >= 2) {
        // Version 2 kept the area and the reserved integer here; version 3 moved them into
        // the base record.
        if (version == 2) Param(v, "area", area);
        Param(v, "colour1", colour1);
        Param(v, "colour2", colour2);
        Param(v, "mode", mode);
        Param(v, "pattern", pattern);
        Param(v, "noise", noise);
        if (version == 2) Param(v, "reserved", reserved);
        Param(v, "density", density);
        Param(v, "brightness", brightness);
        Param(v, "textureScale", textureScale);
    }
    v.Record("base", kEffectBaseName, kEffectBaseVersion,
             [this](FieldVisitor& v) { EffectBaseFields(v); });
}

void FlameFire::EffectBaseFields(FieldVisitor& v) {
    const int32_t version = v.Version();
    Param(v, "speed", speed);
    Param(v, "usesBackground", usesBackground);
    v.String("maskGuid", maskGuid);
    v.String("maskName", maskName);
    v.Bool("maskFlag", maskFlag);
    Param(v, "effect", effect);
    if (version >= 2) Param(v, "scale", scale);
    if (version >= 3) {
        Param(v, "area", area);
        Param(v, "reserved", reserved);
    }
    v.Record("base", DS_ABObj_Constructor::kClassName, DS_ABObj_Constructor::kVersion,
             [this](FieldVisitor& v) { v.String("name", name); });
}

}  // namespace lumetra
