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

    // The library's explosion effect, colour ramp and noise (drawn with when the layer's own
    // cannot be).
    static constexpr uint64_t kLibraryEffect = 108, kLibraryRamp = 130, kLibraryNoise = 131;
    // The seeded replay draws one more pair of offsets every second of a cycle; past this
    // many the last pair repeats (a cycle of days would make each change draw millions).
    static constexpr uint32_t kMaxSequence = 100000;

    uint64_t OwnEffect() const override { return kLibraryEffect; }
    void ResetHook() override;
    void PrepareEffect() override;
    void UpdateParticle(Particle& p) override;
    bool SetEffectParams(DS_ABRender& render) override;
    // The next noise offset: a free random pair, or the next pair of the seeded sequence.
    void NewTarget();
    // The timeline's length in milliseconds (not wrapping).
    uint64_t CycleLength() const;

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

    // Not stored: the run-time state.
    std::shared_ptr<Texture> gradientTexture, noiseTexture;
    float currentOffset[2] = {0, 0}, targetOffset[2] = {0, 0};
    double lastSecond = 0;
    uint32_t sequence = 1;
    float clock = 0;  // milliseconds into the timeline
    // What SetEffectParams last gave the effect (for tests).
    float phase1 = 0, phase3 = 0;

private:
    ControlSet<DS_ExplosionConstructor> bindings_{this};
};

}  // namespace lumetra
