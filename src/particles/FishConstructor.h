#pragma once
// Swimming and flying creatures: sprites that wander inside the layer's area with occasional
// changes of course, facing the way they move. The fish is the family head; a bird keeps up
// a brisk pace; a ghost fades in and out and reappears elsewhere.

#include "particles/ParticleSystemCtrl.h"

namespace lumetra {

class DS_FishConstructor : public DS_ParticleSystemCtrl {
public:
    LUMETRA_STORED_CLASS(DS_FishConstructor, 1)

    void Fields(FieldVisitor& v) override;
    // The creatures do not move yet: an inert object, noted by the scene.
    std::unique_ptr<DS_ABObj> CreateObject(SceneContext& scene) override;

    float maxSpeedX = 80;  // pixels a unit of layer time
    float maxSpeedY = 50;
};

// A fish that never hovers. Its record frames a complete fish record.
class DS_BirdConstructor : public DS_FishConstructor {
public:
    LUMETRA_STORED_CLASS(DS_BirdConstructor, 1)

    void Fields(FieldVisitor& v) override;
};

// A fish that fades in and out. Its record frames a complete fish record; the ghost's own
// defaults (slower, half transparent, pulsing) hold until that record sets them.
class DS_GhostConstructor : public DS_FishConstructor {
public:
    LUMETRA_STORED_CLASS(DS_GhostConstructor, 1)

    DS_GhostConstructor();
    void Fields(FieldVisitor& v) override;
};

}  // namespace lumetra
