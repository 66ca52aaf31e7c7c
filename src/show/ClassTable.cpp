// The class table: one row per class a document may name at a registry position. A new
// class gets its row here (in place of its not-built row when documents already name it).

#include "show/ClassTable.h"

#include "effects/CentralEffects.h"
#include "effects/DirectionEffects.h"
#include "effects/FireFX.h"
#include "effects/PictureEffects.h"
#include "effects/WaterEffects.h"
#include "lights/Light2D.h"
#include "lights/WaterLights.h"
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
    NotBuiltRow(u"DS_FlameLight", kLight),
    NotBuiltRow(u"DS_GlassBallLight", kLight),
    NotBuiltRow(u"DS_MatrixCodeLight", kLight),
    LightRow<FakeUndervater>(),
    LightRow<FakeLake2D>(),
    NotBuiltRow(u"DS_WaterRingLight", kLight),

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
    NotBuiltRow(u"DS_ButterflyConstructor", kLayer),
    NotBuiltRow(u"DS_ClockConstructor", kLayer),
    NotBuiltRow(u"DS_3D_in_2D_array_Constructor", kLayer),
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
