#pragma once
// A noise-animated fireball at the layer's centre that grows, burns and fades on a repeating
// millisecond timeline.

#include "params/ControlSet.h"
#include "particles/FXParticleSystemCtrl.h"

namespace lumetra {

class DS_ExplosionConstructor : public DS_StatBaseFXCtrl {
public:
    LUMETRA_STORED_CLASS(DS_ExplosionConstructor, 1)

    DS_ExplosionConstructor();
    void Fields(FieldVisitor& v) override;
    // The reader stores the drift direction without telling its binding: the drift vectors
    // are recomputed here.
    void AfterLoad() override;

    // The two drift vectors for a direction in degrees.
    void SetDriftDirection(unsigned int degrees);

    // The three components of the noise's parameters.
    UINTSclaleTo<float> noise1{-0.01f, 1.0f, 21};  // 1 − 0.01 × value
    UINTSclaleTo<float> noise2{0.01f, 0.0f, 15};
    UINTSclaleTo<float> noise3{0.01f, 0.0f, 42};
    MediaParamT<unsigned int> driftDirection{0};      // degrees
    MediaSpeedParam driftSpeed{0.005f, 0.0f, 50};     // how fast the noise drifts
    MediaParamT<unsigned int> growTime{0};            // the timeline, in milliseconds
    MediaParamT<unsigned int> burnTime{0};
    MediaParamT<unsigned int> fadeTime{0};
    MediaParamT<unsigned int> delay{0};
    MediaParamT<unsigned int> pause{0};
    MediaParamT<unsigned int> seed{0};                // the noise offsets' seed
    MediaParamT<int> seedMode{0};                     // 0: the seeded sequence; else free
    MediaColor colour2{0};                            // the fireball's second colour

    // Derived from the drift direction: (1, 0, 0) and (0, 1, 0) turned about z by it.
    D3DXVECTOR4 driftAlong, driftAcross;

private:
    ControlSet<DS_ExplosionConstructor> bindings_{this};
};

}  // namespace lumetra
