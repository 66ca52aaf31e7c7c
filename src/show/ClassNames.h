#pragma once
// Every class name a document may store at a registry position, by registry. A name is
// registered once its class exists; until then a document naming it cannot be read.

#include <array>

namespace lumetra {

inline constexpr std::array<const char16_t*, 7> kLightClassNames = {
    u"DS_2D_Light",    u"DS_FlameLight", u"DS_GlassBallLight", u"DS_MatrixCodeLight",
    u"FakeUndervater", u"FakeLake2D",    u"DS_WaterRingLight",
};

inline constexpr std::array<const char16_t*, 1> kSlideClassNames = {u"DS_SlideContainer"};

inline constexpr std::array<const char16_t*, 34> kLayerClassNames = {
    // particle systems
    u"DS_GodRayConstructor", u"DS_SparkleConstructor", u"DS_FlowConstructor",
    u"DS_FishConstructor", u"DS_GhostConstructor", u"DS_FogConstructor",
    u"DS_LightingConstructor", u"DS_GrassConstructor", u"DS_RainConstructor",
    u"DS_StatObjConstructor", u"DS_FlowerConstructor", u"DS_BirdConstructor",
    u"DS_DischargeConstructor", u"DS_DischargeFXConstructor", u"DS_ExplosionConstructor",
    u"DS_LightningGN", u"DS_StaticTextConstructor",
    // animated 3D objects
    u"DS_ButterflyConstructor", u"DS_ClockConstructor", u"DS_3D_in_2D_array_Constructor",
    // screen effects
    u"DS_BackgroundCopy", u"DS_WavesFX", u"DS_LightFX", u"DS_PatternBrush", u"DS_PatternBrushC",
    u"DS_WaterFX", u"DS_MoveFX", u"DS_FireFX", u"DS_ExpandFX", u"DS_RadialWaveFX",
    u"DS_RotationFX", u"DS_WaterfallFX", u"DS_BendFX",
    // sound
    u"DS_WAV_Constructor",
};

}  // namespace lumetra
