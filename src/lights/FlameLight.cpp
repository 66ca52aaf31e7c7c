#include "lights/FlameLight.h"

#include "scene/LibraryNames.h"
#include "scene/StoredParams.h"

namespace lumetra {

namespace {

constexpr uint64_t kFlamePattern = 7;
constexpr uint64_t kShimmerBump = 62;
constexpr uint64_t kShimmerEffect = 63;

}  // namespace

DS_FlameLight::ShimmerPass::ShimmerPass()
    : bump(kResourceLibraryName, kShimmerBump), effect(kResourceLibraryName, kShimmerEffect) {}

DS_FlameLight::DS_FlameLight() {
    fire.pattern.path = kResourceLibraryName;
    fire.pattern.ident = kFlamePattern;
    // Only a screen effect layer draws through its mask; a fresh fire of a light names none.
    fire.mask.guid = u"{00000000-0000-0000-0000-000000000000}";
}

void DS_FlameLight::Fields(FieldVisitor& v) {
    const int32_t version = v.Version();
    Param(v, "flamesOn", flamesOn);
    Param(v, "shimmerOn", shimmerOn);
    Param(v, "flameHeight", flameHeight);
    if (version < 2) Param(v, "fireSpeed", fire.speed);  // later kept in the fire record
    v.BeginGroup("shimmer");
    Param(v, "bump", shimmer.bump);
    Param(v, "effect", shimmer.effect);
    Param(v, "speed", shimmer.speed);
    Param(v, "strength", shimmer.strength);
    Param(v, "bumpScale", shimmer.bumpScale);
    v.EndGroup();
    if (version < 2) {
        Param(v, "oldImage1", oldImage1);
        Param(v, "oldImage2", oldImage2);
    } else {
        // Read over the light's own fire, so that what a fire record (or a JSON form) leaves
        // out keeps the flame defaults.
        v.Item("fire", fire);
    }
    BaseRecord<DS_2D_Light>(v, *this);
}

}  // namespace lumetra
