/*
 * Implements the particle layers' shared routines: making the runtime object, turning inline
 * legacy frames into registered pictures, and setting up a particle's shape, size, pulse and
 * colour. BaseInit fixes the aspect and scale before calling SizeFromScale. PulseInit ends with
 * Colour, because the alpha is taken from the pulse and edgeFade it has just set.
 */
#include "particles/ParticleSystemCtrl.h"

#include <algorithm>
#include <cmath>

#include "base/Random.h"
#include "particles/SpriteArrayObj.h"
#include "scene/DocResManager.h"
#include "scene/SceneContext.h"

namespace lumetra {

std::unique_ptr<DS_ABObj> DS_ParticleSystemCtrl::CreateObject(SceneContext& scene) {
    // Done before cloning, so the clone carries the registered links rather than the legacy bytes.
    ResolvePictures(scene.resources);
    auto copy = CloneOf<DS_ParticleSystemCtrl>(*this);
    copy->scene = &scene;
    return std::make_unique<DS_SpriteArrayObj>(std::move(copy));
}

void DS_ParticleSystemCtrl::ResolvePictures(DS_DocResManager* resources) {
    // Only a description with no picture yet and a resource manager registers anything.
    if (picture.path.empty() && resources) {
        if (!legacyFrames.empty()) {
            const FileKey key = resources->RegisterBlocks(legacyFrames, legacyDelays);
            picture.path = key.path;
            picture.ident = key.ident;
        }
        if (!legacySecond.bytes.empty()) {
            const FileKey key = resources->RegisterBlocks({legacySecond}, {});
            picture2.path = key.path;
            picture2.ident = key.ident;
        }
    }
    // Cleared in every case, so a second call finds nothing to register.
    legacyFrames.clear();
    legacyDelays.clear();
    legacySecond = {};
}

uint32_t DS_ParticleSystemCtrl::DrawnCount() const {
    // A count of a million is drawn as kMaxSpriteQuads.
    return std::min<uint32_t>(count.value, kMaxSpriteQuads);
}

void DS_ParticleSystemCtrl::BaseInit(Particle& p) {
    p.motion = {};
    p.velocity = {};
    p.vRange[0] = p.uRange[0] = 0;
    p.vRange[1] = p.uRange[1] = 1;
    // A strip of 0 frames counts as one.
    p.aspect = pictureAspect * (sheet ? static_cast<float>(std::max<uint32_t>(frames, 1)) : 1.0f);
    p.right = {1, 0, 0};
    p.up = {0, 1, 0};
    p.position = {100, 100, 0};
    // A scale range that is not a number gives the plain scale; a huge one is held, so that
    // sprite sizes stay finite.
    constexpr float kMaxScale = 1.0e4f;
    const float scale = RandomBetween(scaleMin, scaleMax);
    p.scale = std::isnan(scale) ? 1.0f : std::clamp(scale, -kMaxScale, kMaxScale);
    // The half sizes depend on the aspect and scale set above, so this call must come last.
    SizeFromScale(p);
}

void DS_ParticleSystemCtrl::PulseInit(Particle& p) {
    p.resumeTime = p.waitClock = 0;
    p.lastChange = 0;
    p.reappearing = false;
    p.stopped = false;
    p.pulse = 1;
    p.edge = -1;
    p.edgeFade = 1;
    // A rate that is not a number leaves the pulse still.
    const float rate = std::isnan(pulseRate) ? 0.0f : pulseRate;
    // A rate of 0.5 gives a step of +0.5 or −0.5, chosen at random.
    p.pulseStep = RandomCoin() ? -rate : rate;
    Colour(p);
}

void DS_ParticleSystemCtrl::SizeFromScale(Particle& p) const {
    // The longer side gets c: with scale 2 and size 40, c is 40; aspect 0.5 gives a half width of
    // 40 and a half height of 20, and aspect 2 gives a half height of 40 and a half width of 20.
    const float c = p.scale * static_cast<float>(size.value) * 0.5f;
    if (p.aspect < 1) {
        p.halfWidth = c;
        p.halfHeight = p.aspect * c;
    } else {
        p.halfHeight = c;
        p.halfWidth = c / p.aspect;
    }
}

D3DXVECTOR3 DS_ParticleSystemCtrl::RandomPoint() const {
    const float x = RandomBetween(Left(), Right());
    const float y = RandomBetween(Top(), Bottom());
    return {x, y, 0};
}

float DS_ParticleSystemCtrl::Left() const {
    // With x0 at 0.25 and a picture 800 pixels wide, the left edge is at 200.
    return x0 * PictureWidth();
}
float DS_ParticleSystemCtrl::Right() const {
    return x1 * PictureWidth();
}
float DS_ParticleSystemCtrl::Top() const {
    return y0 * PictureHeight();
}
float DS_ParticleSystemCtrl::Bottom() const {
    return y1 * PictureHeight();
}

}  // namespace lumetra
