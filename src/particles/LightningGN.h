#pragma once
// The lightning layer: a branching bolt between two points with up to three generations of
// forks, living on a millisecond cycle (dark delay, growth from the start towards the end,
// flicker, fade, dark pause) after which a new shape is made. Drawn as glowing ribbons with a
// narrow core and a dot at each bolt end.

#include "params/ScaledParams.h"
#include "particles/ParticleGenerator.h"

namespace lumetra {

class DS_LightningGN : public DS_StringGenerator {
public:
    LUMETRA_STORED_CLASS(DS_LightningGN, 1)

    void Fields(FieldVisitor& v) override;
    // The lightning does not draw yet: an inert object, noted by the scene.
    std::unique_ptr<DS_ABObj> CreateObject(SceneContext& scene) override;

    // Every record sets all of these; a new layer starts at 0.
    MediaParamT<unsigned int> glowWidth{0};  // glow ribbon width in pixels at node width 1
    MediaParamT<unsigned int> levels{0};     // subdivision passes of the main bolt
    UINTSclaleTo<float> jitter{0.004f, 0.0f};  // sideways displacement, of the segment length
    MediaParamT<unsigned int> seed{0};         // the shape's seed when the shape is fixed
    UINTSclaleTo<float> branchLength{0.01f, 0.0f};  // of the distance to the bolt's end
    UINTSclaleTo<float> branchAngle{0.015707964f, 0.0f};  // radians (π ÷ 200 a step)
    UINTSclaleTo<float> taper{-0.01f, 1.0f};  // width factor at the far end of a bolt
    MediaParamT<unsigned int> forks1{0};      // forks of the main bolt
    MediaParamT<unsigned int> forks2{0};      // forks of those forks, all together
    MediaParamT<unsigned int> forks3{0};      // forks of the second generation, all together
    MediaParamT<unsigned int> growTime{0};    // milliseconds
    MediaParamT<unsigned int> fadeTime{0};
    MediaParamT<unsigned int> flickerTime{0};
    MediaParamT<unsigned int> pauseMin{0}, pauseMax{0};  // dark pause after a cycle
    MediaParamT<unsigned int> delayMin{0}, delayMax{0};  // dark delay before a cycle
    UINTSclaleTo<float> flicker{0.01f, 0.0f};  // depth of the flicker
    MediaParamT<unsigned int> coreWidth{0};    // core ribbon and end dot size at node width 1
    MediaParamT<int> varyShape{0};  // 0: every shape is made from the seed
};

}  // namespace lumetra
