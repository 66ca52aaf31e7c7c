/*
 * Stores the records of the shader-drawn bases and makes their scene objects. Each Fields writes
 * its own params and then frames its base's record, so a member's record nests every base below
 * it. CreateObject gives the scene a clone bound to that scene: an FXObj for the static layers, a
 * GlowingObj for the glows, and a not-drawn object for the bare effect base. PrepareEffect chains
 * downward: the effect loads first, then the static layers place their centre and the glows take
 * their textures.
 */
#include "particles/FXParticleSystemCtrl.h"

#include "particles/ShaderDrawn.h"
#include "scene/DocResManager.h"
#include "scene/NotDrawnYet.h"
#include "scene/StoredParams.h"

namespace lumetra {

void DS_FXParticleSystemCtrl::Fields(FieldVisitor& v) {
    Param(v, "effect", effect);
    BaseRecord<DS_BaseSpriteProp>(v, *this);
}

std::unique_ptr<DS_ABObj> DS_FXParticleSystemCtrl::CreateObject(SceneContext& scene) {
    return NotDrawnYet(*this, scene);
}

void DS_FXParticleSystemCtrl::PrepareEffect() {
    loadedEffect = LayerEffect(scene, effect, OwnEffect(), ClassName());
}

void DS_BaseFXCtrl::Fields(FieldVisitor& v) {
    BaseRecord<DS_FXParticleSystemCtrl>(v, *this);
}

void DS_StatBaseFXCtrl::Fields(FieldVisitor& v) {
    Param(v, "centre", centre);
    // Records older than version 2 keep width and height at 0.
    if (v.Version() >= 2) {
        Param(v, "width", width);
        Param(v, "height", height);
    }
    BaseRecord<DS_BaseFXCtrl>(v, *this);
}

std::unique_ptr<DS_ABObj> DS_StatBaseFXCtrl::CreateObject(SceneContext& scene) {
    auto copy = CloneOf<DS_StatBaseFXCtrl>(*this);
    copy->scene = &scene;
    return std::make_unique<DS_FXObj>(std::move(copy));
}

void DS_StatBaseFXCtrl::PrepareEffect() {
    DS_FXParticleSystemCtrl::PrepareEffect();
    // The centre is set once; later calls keep a centre that has been moved. A 640×480 picture
    // gives (320, 240).
    if (!fresh) {
        centre.value.x = PictureWidth() / 2;
        centre.value.y = PictureHeight() / 2;
        fresh = true;
    }
}

void DS_GlowEffectCtrl::Fields(FieldVisitor& v) {
    Param(v, "glowColour", glowColour);
    Param(v, "strength", strength);
    BaseRecord<DS_FXParticleSystemCtrl>(v, *this);
}

std::unique_ptr<DS_ABObj> DS_GlowEffectCtrl::CreateObject(SceneContext& scene) {
    auto copy = CloneOf<DS_GlowEffectCtrl>(*this);
    copy->scene = &scene;
    return std::make_unique<DS_GlowingObj>(std::move(copy));
}

void DS_GlowEffectCtrl::PrepareEffect() {
    DS_FXParticleSystemCtrl::PrepareEffect();
    TakeTextures(picture, picture2);
}

void DS_GlowEffectCtrl::TakeTextures(const DS_FileLink3& sprite, const DS_FileLink3& glow) {
    DS_DocResManager* resources = scene ? scene->resources : nullptr;
    if (!resources) return;
    const PictureEntry& entry = resources->PictureFor(sprite);
    spriteTexture = entry.First();
    glowTexture = resources->PictureFor(glow).First();
    // The sprites keep the picture's proportions: height ÷ width of the stored image.
    pictureAspect = entry.width > 0 && entry.height > 0
                        ? static_cast<float>(entry.height) / static_cast<float>(entry.width)
                        : entry.aspect;
}

}  // namespace lumetra
