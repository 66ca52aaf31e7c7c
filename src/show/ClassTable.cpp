// The class table: one row per class a document may name at a registry position. A new
// class gets its row here (in place of its not-built row when documents already name it).

#include "show/ClassTable.h"

#include "lights/FlameLight.h"
#include "lights/GlassBallLight.h"
#include "lights/Light2D.h"
#include "lights/MatrixCodeLight.h"
#include "lights/WaterRingLight.h"
#include "objects3d/ButterflyConstructor.h"
#include "objects3d/ClockConstructor.h"
#include "objects3d/MeshArrayConstructor.h"
#include "particles/FlowConstructor.h"
#include "show/SlideContainer.h"
#include "sound/SoundCtrl.h"

namespace lumetra {

namespace {

constexpr ClassRegistry kLight = ClassRegistry::kLight;
constexpr ClassRegistry kLayer = ClassRegistry::kLayer;

constexpr ClassRow kClassTable[] = {
    // lights
    LightRow<DS_2D_Light>(),
    LightRow<DS_FlameLight>(),
    LightRow<DS_GlassBallLight>(),
    LightRow<DS_MatrixCodeLight>(),
    NotBuiltRow(u"FakeUndervater", kLight),
    NotBuiltRow(u"FakeLake2D", kLight),
    LightRow<DS_WaterRingLight>(),

    // slides
    SlideRow<DS_SlideContainer>(),

    // layers: particle systems
    NotBuiltRow(u"DS_GodRayConstructor", kLayer),
    NotBuiltRow(u"DS_SparkleConstructor", kLayer),
    LayerRow<DS_FlowConstructor>(),
    NotBuiltRow(u"DS_FishConstructor", kLayer),
    NotBuiltRow(u"DS_GhostConstructor", kLayer),
    NotBuiltRow(u"DS_FogConstructor", kLayer),
    NotBuiltRow(u"DS_LightingConstructor", kLayer),
    NotBuiltRow(u"DS_GrassConstructor", kLayer),
    LayerRow<DS_RainConstructor>(),
    NotBuiltRow(u"DS_StatObjConstructor", kLayer),
    NotBuiltRow(u"DS_FlowerConstructor", kLayer),
    NotBuiltRow(u"DS_BirdConstructor", kLayer),
    NotBuiltRow(u"DS_DischargeConstructor", kLayer),
    NotBuiltRow(u"DS_DischargeFXConstructor", kLayer),
    NotBuiltRow(u"DS_ExplosionConstructor", kLayer),
    NotBuiltRow(u"DS_LightningGN", kLayer),
    NotBuiltRow(u"DS_StaticTextConstructor", kLayer),
    // layers: animated 3D objects
    LayerRow<DS_ButterflyConstructor>(),
    LayerRow<DS_ClockConstructor>(),
    LayerRow<DS_3D_in_2D_array_Constructor>(),
    // layers: screen effects
    NotBuiltRow(u"DS_BackgroundCopy", kLayer),
    NotBuiltRow(u"DS_WavesFX", kLayer),
    NotBuiltRow(u"DS_LightFX", kLayer),
    NotBuiltRow(u"DS_PatternBrush", kLayer),
    NotBuiltRow(u"DS_PatternBrushC", kLayer),
    NotBuiltRow(u"DS_WaterFX", kLayer),
    NotBuiltRow(u"DS_MoveFX", kLayer),
    NotBuiltRow(u"DS_FireFX", kLayer),
    NotBuiltRow(u"DS_ExpandFX", kLayer),
    NotBuiltRow(u"DS_RadialWaveFX", kLayer),
    NotBuiltRow(u"DS_RotationFX", kLayer),
    NotBuiltRow(u"DS_WaterfallFX", kLayer),
    NotBuiltRow(u"DS_BendFX", kLayer),
    // layers: sound
    LayerRow<DS_WAV_Constructor>(),
};

}  // namespace

const char* RegistryName(ClassRegistry registry) {
    switch (registry) {
        case ClassRegistry::kLight:
            return "lights";
        case ClassRegistry::kSlide:
            return "slides";
        case ClassRegistry::kLayer:
            return "layers";
    }
    return "";
}

std::span<const ClassRow> ClassTable() { return kClassTable; }

const ClassRow* FindClassRow(const ds_string& name) {
    for (const ClassRow& row : kClassTable) {
        if (name == row.name) return &row;
    }
    return nullptr;
}

}  // namespace lumetra
