#include "particles/StaticSprites.h"

#include <cmath>
#include <numbers>

#include "base/Random.h"
#include "particles/SpriteArrayObj.h"
#include "particles/SpriteMath.h"
#include "scene/SceneContext.h"
#include "scene/StoredParams.h"

namespace lumetra {

float SwingAngle(double time) {
    return static_cast<float>(std::fmod(time, 2 * std::numbers::pi));
}

DS_StatObjConstructor::DS_StatObjConstructor() { D3DXMatrixIdentity(&rotationMatrix); }

void DS_StatObjConstructor::Fields(FieldVisitor& v) {
    v.BeginGroup("rectangle");
    Param(v, "left", rectangle.left);
    Param(v, "right", rectangle.right);
    Param(v, "top", rectangle.top);
    Param(v, "bottom", rectangle.bottom);
    Param(v, "centreX", rectangle.extra1);
    Param(v, "centreY", rectangle.extra2);
    v.EndGroup();
    Param(v, "rotation", rotation);
    if (v.Version() < 2) {
        // The oldest records kept the flips here; they are the sprite's own flips (which a
        // sprite record of this age does not carry).
        Param(v, "flipV", flipV);
        Param(v, "flipH", flipH);
    }
    BaseRecord<DS_BaseSpriteProp>(v, *this);
}

std::unique_ptr<DS_ABObj> DS_StatObjConstructor::CreateObject(SceneContext& scene) {
    // A layer read from a document keeps its stored centre (fresh stays true after
    // construction); one the editing tools just made is placed at the picture's centre.
    if (!fresh) {
        rectangle.extra1.SetValue(scene.geometry.pictureWidth / 2);
        rectangle.extra2.SetValue(scene.geometry.pictureHeight / 2);
        fresh = true;
    }
    auto object = DS_ParticleSystemCtrl::CreateObject(scene);
    static_cast<DS_SpriteArrayObj&>(*object).plain = true;
    return object;
}

void DS_StatObjConstructor::Spawn(Particle& p) {
    const float cx = static_cast<float>(rectangle.extra1.value);
    const float cy = static_cast<float>(rectangle.extra2.value);
    p.position = {cx, cy, 0};
    SizeFromScale(p);
    Colour(p);
    // The angle is negated as a float (negating the unsigned value would give a huge one).
    const float degrees = static_cast<float>(rotation.value);
    D3DXMatrixRotationZ(&rotationMatrix, -degrees * std::numbers::pi_v<float> / 180.0f);
    p.right = Turned(1, 0, rotationMatrix);
    p.up = Turned(0, 1, rotationMatrix);
    const D3DXVECTOR3& r = p.right;
    const D3DXVECTOR3& u = p.up;
    const float hw = p.halfWidth, hh = p.halfHeight;
    const float across = std::fabs(r.x * hw) + std::fabs(u.x * hh);
    const float down = std::fabs(u.y * hh) + std::fabs(r.y * hw);
    rectangle.left.SetValue(SaturatedInt(cx - across));
    rectangle.right.SetValue(SaturatedInt(cx + across));
    rectangle.top.SetValue(SaturatedInt(cy - down));
    rectangle.bottom.SetValue(SaturatedInt(cy + down));
}

Quad DS_StatObjConstructor::CornerQuad() const {
    const float l = static_cast<float>(rectangle.left.value);
    const float r = static_cast<float>(rectangle.right.value);
    const float t = static_cast<float>(rectangle.top.value);
    const float b = static_cast<float>(rectangle.bottom.value);
    return {{{l, b, 1, 0, 1}, {l, t, 1, 0, 0}, {r, b, 1, 1, 1}, {r, t, 1, 1, 0}}};
}

bool DS_StatObjConstructor::HitTest(float x, float y) const {
    return scene && Contains(scene->view, rectangle, x, y);
}

void DS_FlowerConstructor::Fields(FieldVisitor& v) {
    v.Float("sway", sway);
    BaseRecord<DS_StatObjConstructor>(v, *this);
}

void DS_FlowerConstructor::UpdateParticle(Particle& p) {
    const float s = std::sin(frameAngle_ + p.velocity.y);
    const float e = LeanTangent(s * sway);
    p.up = Turned(e, 1, rotationMatrix);
    // The foot of the sprite stays where it stands.
    const float hh = p.halfHeight;
    p.position.x = static_cast<float>(rectangle.extra1.value) - p.right.x * hh * e;
    p.position.y = static_cast<float>(rectangle.extra2.value) - e * hh * p.right.y;
}

void DS_DischargeConstructor::Fields(FieldVisitor& v) {
    BaseRecord<DS_StatObjConstructor>(v, *this);
}

unsigned int DS_DischargeConstructor::NextFrame(unsigned int frame) const {
    if (frames <= 1) return 0;
    // Each draw differs with a chance of at least one half; the bound only guards against
    // a generator stuck on one value.
    for (int tries = 0; tries < 64; ++tries) {
        const unsigned int next = static_cast<unsigned int>(ds_rand()) % frames;
        if (next != frame) return next;
    }
    return (frame + 1) % frames;
}

void DS_GrassConstructor::Fields(FieldVisitor& v) {
    v.Float("sway", sway);
    BaseRecord<DS_BaseSpriteProp>(v, *this);
}

void DS_GrassConstructor::Spawn(Particle& p) {
    p.position.x = RandomBetween(Left(), Right());
    p.position.y = Bottom() - p.halfHeight;  // standing on the area's bottom line
    p.velocity.z = p.position.x;             // the root
    p.velocity.y = RandomBetween(0, 1) * std::numbers::pi_v<float> / 2;  // the phase
    p.right = RandomCoin() ? D3DXVECTOR3{-1, 0, 0} : D3DXVECTOR3{1, 0, 0};
}

void DS_GrassConstructor::UpdateParticle(Particle& p) {
    const float w = PictureWidth();
    const float across = w > 0 ? p.position.x / w : 0.0f;
    const float s = std::sin(frameAngle_ + p.velocity.y +
                             across * 2 * std::numbers::pi_v<float>);
    const float r = LeanTangent(s * sway);
    p.up = {r, 1, 0};
    p.position.x = p.velocity.z - r * p.halfHeight;
}

}  // namespace lumetra
