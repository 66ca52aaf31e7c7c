#pragma once
// Sprite layers whose sprites do not travel. A static object stands one picture, turned by an
// angle, at a fixed centre and keeps a box that bounds it; a flower is a static object that
// sways from its base; a discharge is a static object whose strip animation jumps to a random
// cell. Grass is a field of blades standing on the bottom of the area, swaying in a wave.

#include "params/MediaRectangle.h"
#include "particles/ParticleSystemCtrl.h"

namespace lumetra {

class DS_StatObjConstructor : public DS_ParticleSystemCtrl {
public:
    LUMETRA_STORED_CLASS(DS_StatObjConstructor, 2)

    void Fields(FieldVisitor& v) override;
    // The static sprites do not draw yet: an inert object, noted by the scene.
    std::unique_ptr<DS_ABObj> CreateObject(SceneContext& scene) override;

    // In picture pixels: the sprite's bounding box (left to bottom, rewritten when the sprite
    // is placed) and where it stands (extra1, extra2: the centre x and y).
    MediaRectangle rectangle;
    MediaParamT<unsigned int> rotation{0};  // degrees
};

class DS_FlowerConstructor : public DS_StatObjConstructor {
public:
    LUMETRA_STORED_CLASS(DS_FlowerConstructor, 1)

    void Fields(FieldVisitor& v) override;

    float sway = 1.5f;  // degrees of lean at the top of the swing
};

// A static object whose strip animation shows a random other cell each time it steps.
class DS_DischargeConstructor : public DS_StatObjConstructor {
public:
    LUMETRA_STORED_CLASS(DS_DischargeConstructor, 1)

    void Fields(FieldVisitor& v) override;
};

class DS_GrassConstructor : public DS_ParticleSystemCtrl {
public:
    LUMETRA_STORED_CLASS(DS_GrassConstructor, 1)

    void Fields(FieldVisitor& v) override;
    std::unique_ptr<DS_ABObj> CreateObject(SceneContext& scene) override;

    float sway = 3.0f;  // degrees of lean at the top of the swing
};

}  // namespace lumetra
