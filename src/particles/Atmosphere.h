#pragma once
// Light and weather over the picture: slowly drifting, breathing and turning fog patches;
// lightning flashes at random places; slanted rays of light standing the whole picture high;
// twinkling stars that grow and shrink with their brightness.

#include "particles/ParticleSystemCtrl.h"

namespace lumetra {

class DS_FogConstructor : public DS_ParticleSystemCtrl {
public:
    LUMETRA_STORED_CLASS(DS_FogConstructor, 1)

    DS_FogConstructor();
    void Fields(FieldVisitor& v) override;
    // The atmosphere layers do not draw yet: an inert object, noted by the scene.
    std::unique_ptr<DS_ABObj> CreateObject(SceneContext& scene) override;

    float maxSpeedX = 40;  // pixels a unit of layer time
    float maxSpeedY = 40;
};

// Lightning flashes (the class name is stored so). Its record is the sprite record alone.
class DS_LightingConstructor : public DS_ParticleSystemCtrl {
public:
    LUMETRA_STORED_CLASS(DS_LightingConstructor, 1)

    DS_LightingConstructor();
    void Fields(FieldVisitor& v) override;
    std::unique_ptr<DS_ABObj> CreateObject(SceneContext& scene) override;
};

class DS_GodRayConstructor : public DS_ParticleSystemCtrl {
public:
    LUMETRA_STORED_CLASS(DS_GodRayConstructor, 1)

    void Fields(FieldVisitor& v) override;
    std::unique_ptr<DS_ABObj> CreateObject(SceneContext& scene) override;

    MediaParamT<unsigned int> tilt{80};  // degrees; 90 and 270 stand upright
};

// Twinkling stars. Its record is the sprite record alone.
class DS_SparkleConstructor : public DS_ParticleSystemCtrl {
public:
    LUMETRA_STORED_CLASS(DS_SparkleConstructor, 1)

    DS_SparkleConstructor();
    void Fields(FieldVisitor& v) override;
    std::unique_ptr<DS_ABObj> CreateObject(SceneContext& scene) override;
};

}  // namespace lumetra
