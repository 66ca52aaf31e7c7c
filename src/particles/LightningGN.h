#pragma once
// The lightning layer: a branching bolt between two points with up to three generations of
// forks, living on a millisecond cycle (dark delay, growth from the start towards the end,
// flicker, fade, dark pause) after which a new shape is made. Drawn as glowing ribbons with a
// narrow core and a dot at each bolt end.

#include <vector>

#include "params/ScaledParams.h"
#include "particles/ParticleGenerator.h"

namespace lumetra {

class DS_LightningGN : public DS_StringGenerator {
public:
    LUMETRA_STORED_CLASS(DS_LightningGN, 1)

    // The library's lightning effect and its three pictures (glow ribbon, core ribbon,
    // end dot), which new layers and the examples use.
    static constexpr uint64_t kLibraryEffect = 107;
    static constexpr uint64_t kLibraryGlowRibbon = 127, kLibraryCoreRibbon = 128, kLibraryEndDot = 129;

    // Ceilings for stored values (each level doubles a bolt's nodes): at most 12 levels, at
    // most 1000 forks of each generation, and at most kMaxNodes nodes in a shape, bolts and
    // forks together; a fork that would pass it is not made.
    static constexpr unsigned kMaxLevels = 12;
    static constexpr unsigned kMaxForks = 1000;
    static constexpr size_t kMaxNodes = 32768;

    struct BoltNode {
        D3DXVECTOR3 position{0, 0, 0};
        float width = 1;   // times the glow or core width
        float reach = 0;   // from the bolt's start value down to 0 at its far end
        std::vector<BoltNode> fork;  // the bolt leaving at this node; empty when none
    };
    struct PlanEntry {
        int32_t node = 0;
        std::vector<PlanEntry> plan;
    };

    void Fields(FieldVisitor& v) override;
    uint64_t OwnEffect() const override { return kLibraryEffect; }
    void ResetHook() override;
    void PrepareObject(DS_ParticlesObj& object) override;
    void Update(double t, DS_ParticlesObj& object) override;
    void Draw(DS_ABRender& render, DS_ParticlesObj& object) override;

    // A new shape: reseeded from `seed` unless varyShape, then the fork plan and the bolts.
    void MakeShape();
    // The fork plan of forks1, forks2 and forks3 (capped).
    std::vector<PlanEntry> MakePlan() const;
    // A bolt from a to b into `list`: `levels` subdivisions, corner cutting, forks as planned.
    void MakeBolt(const D3DXVECTOR3& a, const D3DXVECTOR3& b, std::vector<BoltNode>& list,
                  int levels, float width, std::vector<PlanEntry>& plan, float reach);
    // The brightness of a node of reach x at the current point of the cycle.
    float Brightness(float x) const;
    // Draws a new pause and delay (pause first).
    void DrawPauseAndDelay();
    // Writes the quads of the shape into the object's three arrays.
    void BuildGeometry(DS_ParticlesObj& object);
    // The cycle's length in milliseconds.
    uint64_t CycleLength() const;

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

    // Not stored: the cycle and the shape.
    float elapsed = 0;          // milliseconds into the cycle
    double previousTime = 0;    // seconds: the time of the last Update
    uint32_t pause = 0, delay = 0;
    std::vector<BoltNode> bolt;
    size_t nodeCount = 0;       // nodes of the shape, forks included
};

}  // namespace lumetra
