#include "particles/DischargeFXConstructor.h"

#include <cmath>

#include "base/Random.h"
#include "scene/LibraryNames.h"
#include "scene/StoredParams.h"

namespace lumetra {

namespace {

// A unit vector along v; the zero vector for a zero or non-finite v (start equal to end
// would otherwise make every node NaN).
D3DXVECTOR3 Unit(const D3DXVECTOR3& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!(length > 0) || !std::isfinite(length)) return {0, 0, 0};
    return {v.x / length, v.y / length, v.z / length};
}

D3DXVECTOR3 Finite(const D3DXVECTOR3& v) {
    const auto f = [](float x) { return std::isfinite(x) ? x : 0.0f; };
    return {f(v.x), f(v.y), f(v.z)};
}

D3DXVECTOR3 Lerp(const D3DXVECTOR3& a, const D3DXVECTOR3& b, float x) {
    return {a.x + x * (b.x - a.x), a.y + x * (b.y - a.y), a.z + x * (b.z - a.z)};
}

}  // namespace

DS_DischargeFXConstructor::DS_DischargeFXConstructor() {
    blend.value = 1;  // screen
    size.value = 50;
    colour.value = 0xFFFFCCu;
    glowColour.value = 0xFF9900u;
    effect.path = kResourceLibraryName;
    effect.ident = kLibraryGlowEffect;
}

void DS_DischargeFXConstructor::Fields(FieldVisitor& v) {
    Param(v, "start", start);
    Param(v, "end", end);
    Param(v, "jaggedness", jaggedness);
    Param(v, "style", style);
    Param(v, "flickerInterval", flickerInterval);
    Param(v, "morphSpeed", morphSpeed);
    BaseRecord<DS_GlowEffectCtrl>(v, *this);
}

void DS_DischargeFXConstructor::PrepareEffect() {
    DS_FXParticleSystemCtrl::PrepareEffect();
    const bool plain = style.value == 0;
    picture.path = kResourceLibraryName;
    picture.ident = plain ? kLibraryBoltSheetPlain : kLibraryBoltSheet;
    // The glow is picture2's; without one, the library's glow of the same sheet.
    DS_FileLink3 glow;
    if (picture2.path.empty()) {
        glow.path = kResourceLibraryName;
        glow.ident = plain ? kLibraryBoltGlowPlain : kLibraryBoltGlow;
    } else {
        glow.path = picture2.path;
        glow.ident = picture2.ident;
    }
    TakeTextures(picture, glow);
    if (!fresh) {
        start.value = {100, 100, 0};
        end.value = {Right() - 100, Bottom() - 100, 0};
        startCopy = start.value;
        fresh = true;
    }
}

void DS_DischargeFXConstructor::Shape(std::vector<PathNode>& path) const {
    const size_t n = path.size();
    const D3DXVECTOR3 from = Finite(start.value), to = Finite(end.value);
    const float j = std::isfinite(jaggedness.result) ? jaggedness.result : 0.0f;
    const D3DXVECTOR3 whole{to.x - from.x, to.y - from.y, to.z - from.z};
    const D3DXVECTOR3 across = Unit({whole.y, -whole.x, 0});
    D3DXVECTOR3 cur = from;
    for (size_t e = 0; e < n; ++e) {
        const D3DXVECTOR3 d{to.x - cur.x, to.y - cur.y, to.z - cur.z};
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        const float seg = length / static_cast<float>(n - e);
        D3DXVECTOR3 dir = d;
        if (e + 1 != n) {
            const float r1 = RandomBetween(-j, j);
            const float r2 = RandomBetween(-j, j);
            dir = {d.x + r1 * d.y, d.y + r2 * d.x, 2 * d.z};
        }
        PathNode& node = path[e];
        node.direction = Unit(dir);
        node.perpendicular = across;
        const D3DXVECTOR3 next{cur.x + seg * node.direction.x, cur.y + seg * node.direction.y,
                               cur.z + seg * node.direction.z};
        node.midpoint = {(cur.x + next.x) / 2, (cur.y + next.y) / 2, (cur.z + next.z) / 2};
        node.length = seg;
        cur = next;
    }
}

void DS_DischargeFXConstructor::Spawn(Particle&) {
    // Every new particle would reshape the whole bolt, which made creating n segments cost
    // n² steps; the paths are made once for each new count instead.
    const size_t n = DrawnCount();
    if (current.size() == n && target.size() == n) return;
    current.assign(n, PathNode{});
    target.assign(n, PathNode{});
    Shape(current);
    Shape(target);
}

void DS_DischargeFXConstructor::Animate() {
    startCopy = start.value;
    segment = 0;
    // A clock that went back (a restarted slide) starts the morph again from there.
    if (time < shapeTime) shapeTime = time;
    if (time - shapeTime > 0.1) {
        shapeTime = time;
        reshaped = true;
        current = target;
        Shape(target);
    } else {
        reshaped = false;
    }
}

void DS_DischargeFXConstructor::UpdateParticle(Particle& p) {
    const size_t k = static_cast<size_t>(segment < 0 ? 0 : segment);
    segment = segment + 1;
    // Particles beyond the count (kept after it was lowered) have no segment; they are not
    // drawn either.
    if (k >= current.size() || k >= target.size()) return;
    const float x = static_cast<float>((time - shapeTime) * morphSpeed.result);
    const PathNode& a = current[k];
    const PathNode& b = target[k];
    p.right = Lerp(a.direction, b.direction, x);
    p.up = Lerp(a.perpendicular, b.perpendicular, x);
    p.position = Lerp(a.midpoint, b.midpoint, x);
    p.halfWidth = (a.length + x * (b.length - a.length)) * 0.5f;
    p.halfHeight = static_cast<float>(size.value) * 0.5f;
    p.motion = {0, 0, 0};
    p.velocity = {0, 0, 0};
    // The sheet holds two bolt images one above the other: each segment shows one of them,
    // maybe upside down, and changes at the flicker interval.
    if (flickerInterval.result < lastTime - p.lastChange) {
        p.lastChange = lastTime;
        if (RandomCoin()) {
            p.vRange[0] = 0.0f, p.vRange[1] = 0.5f;
        } else {
            p.vRange[0] = 0.5f, p.vRange[1] = 1.0f;
        }
        if (RandomCoin()) std::swap(p.vRange[0], p.vRange[1]);
    }
    // Inner segments show the middle of the sheet; the ends add its caps.
    p.uRange[0] = k == 0 ? 0.0f : 0.195f;
    p.uRange[1] = k + 1 == current.size() ? 1.0f : 0.805f;
    Colour(p);
}

}  // namespace lumetra
