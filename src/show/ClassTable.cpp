// The class table: one row per class a document may name at a registry position. A new
// class gets its row here (in place of its not-built row when documents already name it).

#include "show/ClassTable.h"

#include "effects/CentralEffects.h"
#include "effects/DirectionEffects.h"
#include "effects/FireFX.h"
#include "effects/PictureEffects.h"
#include "effects/WaterEffects.h"
#include "lights/FlameLight.h"
#include "lights/GlassBallLight.h"
#include "lights/Light2D.h"
#include "lights/MatrixCodeLight.h"
#include "lights/WaterLights.h"
#include "lights/WaterRingLight.h"
#include "objects3d/ButterflyConstructor.h"
#include "objects3d/ClockConstructor.h"
#include "objects3d/MeshArrayConstructor.h"
#include "particles/Atmosphere.h"
#include "particles/DischargeFXConstructor.h"
#include "particles/ExplosionConstructor.h"
#include "particles/FishConstructor.h"
#include "particles/FlowConstructor.h"
#include "particles/LightningGN.h"
#include "particles/StaticSprites.h"
#include "particles/StaticTextConstructor.h"
#include "show/SlideContainer.h"
#include "sound/SoundCtrl.h"

namespace lumetra {

namespace {

// Rows are grouped by registry, and each registry takes the built rows of its kind in table order.
// Being constexpr, the table is fixed at compile time, and the static_asserts in BuiltRow stop the
// build when a class sits under the wrong family base or is abstract.
constexpr ClassRow kClassTable[] = {
    // lights
    LightRow<DS_2D_Light>(),
    LightRow<DS_FlameLight>(),
    LightRow<DS_GlassBallLight>(),
    LightRow<DS_MatrixCodeLight>(),
    LightRow<FakeUndervater>(),
    LightRow<FakeLake2D>(),
    LightRow<DS_WaterRingLight>(),

    // slides
    SlideRow<DS_SlideContainer>(),

    // layers: particle systems
    LayerRow<DS_GodRayConstructor>(),
    LayerRow<DS_SparkleConstructor>(),
    LayerRow<DS_FlowConstructor>(),
    LayerRow<DS_FishConstructor>(),
    LayerRow<DS_GhostConstructor>(),
    LayerRow<DS_FogConstructor>(),
    LayerRow<DS_LightingConstructor>(),
    LayerRow<DS_GrassConstructor>(),
    LayerRow<DS_RainConstructor>(),
    LayerRow<DS_StatObjConstructor>(),
    LayerRow<DS_FlowerConstructor>(),
    LayerRow<DS_BirdConstructor>(),
    LayerRow<DS_DischargeConstructor>(),
    LayerRow<DS_DischargeFXConstructor>(),
    LayerRow<DS_ExplosionConstructor>(),
    LayerRow<DS_LightningGN>(),
    LayerRow<DS_StaticTextConstructor>(),
    // layers: animated 3D objects
    LayerRow<DS_ButterflyConstructor>(),
    LayerRow<DS_ClockConstructor>(),
    LayerRow<DS_3D_in_2D_array_Constructor>(),
    // layers: screen effects
    LayerRow<DS_BackgroundCopy>(),
    LayerRow<DS_WavesFX>(),
    LayerRow<DS_LightFX>(),
    LayerRow<DS_PatternBrush>(),
    LayerRow<DS_PatternBrushC>(),
    LayerRow<DS_WaterFX>(),
    LayerRow<DS_MoveFX>(),
    LayerRow<DS_FireFX>(),
    LayerRow<DS_ExpandFX>(),
    LayerRow<DS_RadialWaveFX>(),
    LayerRow<DS_RotationFX>(),
    LayerRow<DS_WaterfallFX>(),
    LayerRow<DS_BendFX>(),
    // layers: sound
    LayerRow<DS_WAV_Constructor>(),
};

}  // namespace

// Gives the short name a registry is known by in messages and in the record layouts.
const char* RegistryName(ClassRegistry registry) {
    switch (registry) {
        case ClassRegistry::kLight:
            return "lights";
        case ClassRegistry::kSlide:
            return "slides";
        case ClassRegistry::kLayer:
            return "layers";
    }
    // Reached only for a value outside the three enumerators, so the function still returns a
    // name, here an empty one.
    return "";
}

// A view over the static array, valid for the whole run and never owned by the caller.
std::span<const ClassRow> ClassTable() { return kClassTable; }

// Returns a pointer into the static table, or null when the name is not listed; a listed name
// spelt in other letter case also gives null.
const ClassRow* FindClassRow(const ds_string& name) {
    for (const ClassRow& row : kClassTable) {
        // A linear scan comparing code units exactly; the first matching row wins, so a repeated
        // name would never reach its later row.
        if (name == row.name) return &row;
    }
    return nullptr;
}

}  // namespace lumetra
