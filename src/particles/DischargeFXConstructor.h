#pragma once
// An electric discharge: a jagged bolt between two points, one glowing sprite a segment,
// re-shaped ten times a unit of layer time and flickering between the two bolt images of its
// picture.

#include <vector>

#include "particles/FXParticleSystemCtrl.h"

namespace lumetra {

class DS_DischargeFXConstructor : public DS_GlowEffectCtrl {
public:
    LUMETRA_STORED_CLASS(DS_DischargeFXConstructor, 1)

    // The library's two bolt sheets (style 0 and the others) and the glows drawn from them,
    // used when picture2 names no file.
    static constexpr uint64_t kLibraryBoltSheet = 95, kLibraryBoltSheetPlain = 98;
    static constexpr uint64_t kLibraryBoltGlow = 125, kLibraryBoltGlowPlain = 126;

    // One segment of the bolt: one particle.
    struct PathNode {
        D3DXVECTOR3 midpoint{0, 0, 0};
        D3DXVECTOR3 direction{0, 0, 0};      // unit
        D3DXVECTOR3 perpendicular{0, 0, 0};  // unit
        float length = 0;
    };

    DS_DischargeFXConstructor();
    void Fields(FieldVisitor& v) override;

    // Points the picture at the library sheet of the style, takes the textures, and places
    // the ends the first time the layer is put on a picture.
    void PrepareEffect() override;
    // Every 0.1 of layer time the shape moved to becomes the shape moved from, and a new
    // one is made.
    void Animate() override;
    // Makes both shapes for the count (once for a count, not once a particle).
    void Spawn(Particle& p) override;
    // The next segment: its place between the two shapes, its bolt image and its caps.
    void UpdateParticle(Particle& p) override;
    void UpdateParticles(std::span<Particle> particles, ParticleQuads* quads) override {
        RunRules(particles, quads, [this](Particle& p) { DS_DischargeFXConstructor::UpdateParticle(p); });
    }

    // Lays a path of path.size() segments from start to end: each aims at the end with a
    // sideways random turn of up to the jaggedness; the last aims straight at it.
    void Shape(std::vector<PathNode>& path) const;

    // The bolt's ends in picture pixels; placed the first time the layer is put on a picture.
    MediaParamT<D3DXVECTOR3> start;
    MediaParamT<D3DXVECTOR3> end;
    UINTSclaleTo<float> jaggedness{0.01f, 0.0f, 50};  // sideways randomness of a segment
    MediaParamT<int> style{1};  // 0 and other values pick one of two library bolt pictures
    // Seconds between image changes: 0.1 at 0, none (every frame) at 100.
    UINTSclaleTo<float> flickerInterval{-0.001f, 0.1f, 100};
    UINTSclaleTo<float> morphSpeed{0.1f, 0.0f, 50};  // how fast the bolt takes its new shape

    // Not stored: the run-time shape.
    std::vector<PathNode> current, target;
    D3DXVECTOR3 startCopy{0, 0, 0};
    int32_t segment = 0;     // the next particle to update this frame
    double shapeTime = 0;    // layer time of the last re-shape
    bool reshaped = true;
};

}  // namespace lumetra
