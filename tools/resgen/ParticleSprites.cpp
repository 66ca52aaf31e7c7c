// The sprites of the creature, swaying and atmosphere layers. Light sprites (fog, rays,
// sparkles, bolts) are white so that the layer's colour tints them; the creatures and plants
// carry colours of their own (the layer's colour multiplies them).

#include "ParticleSprites.h"
#include "Noise.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace lumetra::resgen {

namespace {

constexpr float kTau = 6.2831853f;

struct Colour {
    float r, g, b, a;
};

float Fractal(float x, float y, int octaves, int seed) {
    float sum = 0, amplitude = 0.5f, total = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amplitude * ValueNoise(x, y, 0, seed + o);
        total += amplitude;
        x *= 2, y *= 2, amplitude *= 0.5f;
    }
    return sum / total;
}

void Put(float out[4], Colour c) {
    out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = std::clamp(c.a, 0.0f, 1.0f);
}

Colour Over(Colour top, Colour under) {
    const float a = top.a + under.a * (1 - top.a);
    if (a <= 0) return {0, 0, 0, 0};
    const auto mix = [&](float t, float u) { return (t * top.a + u * under.a * (1 - top.a)) / a; };
    return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), a};
}

// A fish facing right: a golden body with a darker back, a forked tail, a fin and an eye.
void Fish(float u, float v, float out[4]) {
    const float x = u * 2 - 1, y = v * 2 - 1;  // [-1, 1]², head to the right
    const float body = std::pow((x - 0.15f) / 0.72f, 2.0f) + std::pow(y / 0.55f, 2.0f);
    const float bodyA = Smooth(1.0f, 0.9f, body);
    const float tailX = (-0.55f - x) / 0.4f;  // 0 at the body, 1 at the tail's end
    const float tailA = tailX > 0 && tailX < 1 && std::fabs(y) < 0.15f + 0.75f * tailX &&
                                std::fabs(y) > 0.5f * tailX - 0.2f
                            ? 1.0f
                            : 0.0f;
    const float back = Smooth(0.2f, -0.5f, y);
    Colour c{1.0f - 0.3f * back, 0.62f - 0.25f * back, 0.18f, std::max(bodyA, tailA * 0.95f)};
    c.r *= 0.9f + 0.1f * Fractal(u * 16, v * 8, 2, 5);
    const float eye = std::hypot(x - 0.6f, y + 0.12f);
    if (eye < 0.09f) c = {0.05f, 0.05f, 0.08f, 1};
    else if (eye < 0.14f) c = {1, 1, 1, bodyA};
    const float gill = std::fabs(x - 0.38f - 0.1f * y * y);
    if (gill < 0.03f && bodyA > 0.5f) c.r *= 0.7f, c.g *= 0.7f;
    Put(out, c);
}

// A bird in flight facing right: dark body, swept wings raised, a short beak.
void Bird(float u, float v, float out[4]) {
    const float x = u * 2 - 1, y = v * 2 - 1;
    float a = Smooth(1.0f, 0.85f, std::pow((x - 0.05f) / 0.5f, 2.0f) + std::pow((y - 0.2f) / 0.18f, 2.0f));
    // Wings: two curved blades rising from the body to the upper corners.
    for (const float side : {-1.0f, 1.0f}) {
        const float t = (x * side + 0.05f) / 0.9f;  // along the wing
        if (t > 0 && t < 1) {
            const float centre = 0.15f - 0.8f * t + 0.4f * t * t;
            const float half = 0.26f * (1 - t) + 0.04f;
            a = std::max(a, Smooth(half, half * 0.6f, std::fabs(y - centre)));
        }
    }
    const float head = std::hypot(x - 0.55f, y - 0.1f);
    a = std::max(a, Smooth(0.16f, 0.12f, head));
    const bool beak = x > 0.66f && x < 0.85f && std::fabs(y - 0.12f) < 0.06f * (0.85f - x) / 0.19f;
    Colour c{0.16f, 0.17f, 0.22f, a};
    if (beak) c = {0.95f, 0.7f, 0.2f, 1};
    Put(out, c);
}

// A ghost: a pale sheet with a round head, a wavy hem and two dark eyes.
void Ghost(float u, float v, float out[4]) {
    const float x = u * 2 - 1;
    const float hem = 0.9f + 0.05f * std::sin(u * kTau * 3);
    float a = 0;
    if (v < 0.45f) {
        a = Smooth(0.82f, 0.72f, std::hypot(x, (v - 0.45f) / 0.5f));
    } else if (v < hem) {
        a = Smooth(0.82f, 0.72f, std::fabs(x) + 0.1f * (v - 0.45f));
    }
    a *= 0.85f + 0.15f * Smooth(hem, hem - 0.3f, v);
    Colour c{0.92f, 0.95f, 1.0f, a * 0.9f};
    for (const float side : {-1.0f, 1.0f}) {
        if (std::hypot((x - side * 0.28f) / 0.12f, (v - 0.36f) / 0.1f) < 1) c = {0.1f, 0.1f, 0.18f, 1};
    }
    if (std::hypot(x / 0.16f, (v - 0.55f) / 0.07f) < 1) c = {0.1f, 0.1f, 0.18f, 1};
    Put(out, c);
}

// A flower on its stem: the stem rises from the middle of the bottom edge (its foot) to a
// blossom of five pink petals round a yellow heart, with one leaf.
void Flower(float u, float v, float out[4]) {
    const float x = u - 0.5f;
    Colour c{0, 0, 0, 0};
    const float stemX = 0.03f * std::sin(v * 3.0f);
    if (v > 0.3f && std::fabs(x - stemX) < 0.035f) c = {0.2f, 0.55f, 0.18f, 1};
    // The leaf.
    const float lx = (x - 0.12f) / 0.16f, ly = (v - 0.68f + 0.25f * (x - 0.0f)) / 0.05f;
    if (x > 0 && lx * lx + ly * ly < 1) c = {0.25f, 0.62f, 0.2f, 1};
    // The blossom, centred at (0.5, 0.25) of a picture twice as high as wide.
    const float bx = x, by = (v - 0.22f) * 2;
    const float r = std::hypot(bx, by), angle = std::atan2(by, bx);
    const float petal = 0.3f + 0.14f * std::cos(5 * angle);
    if (r < petal) {
        const float shade = 0.75f + 0.25f * (1 - r / petal);
        c = Over({0.98f * shade, 0.45f * shade, 0.65f * shade, Smooth(petal, petal - 0.03f, r)}, c);
    }
    if (r < 0.1f) c = {1.0f, 0.85f, 0.2f, 1};
    Put(out, c);
}

// A blade of grass: wide at its root (the bottom edge), tapering to a point, a lighter rib.
void GrassBlade(float u, float v, float out[4]) {
    const float height = 1 - v;  // 0 at the root
    const float centre = 0.5f + 0.18f * height * height;
    const float half = 0.42f * (1 - height) + 0.02f;
    const float d = std::fabs(u - centre);
    const float a = Smooth(half, half * 0.7f, d) * Smooth(1.0f, 0.97f, height);
    const float rib = Smooth(half * 0.3f, 0.0f, d) * 0.25f;
    Put(out, {0.22f + rib + 0.25f * height, 0.5f + rib + 0.25f * height, 0.16f + 0.1f * height, a});
}

// A puff of fog: a soft round cloud of noise, white.
void FogPuff(float u, float v, float out[4]) {
    const float d = std::hypot(u - 0.5f, v - 0.5f) * 2;
    const float cloud = Fractal(u * 4, v * 4, 4, 71);
    const float a = Smooth(1.0f, 0.3f, d + 0.35f * (cloud - 0.5f)) * (0.45f + 0.55f * cloud);
    Put(out, {1, 1, 1, a});
}

// A ray of light: a soft vertical band, brightest in the middle third of its height, with
// faint streaks along it.
void Ray(float u, float v, float out[4]) {
    const float across = std::exp(-std::pow((u - 0.5f) * 3.2f, 2.0f));
    const float along = Smooth(0.0f, 0.35f, v) * Smooth(1.0f, 0.7f, v);
    const float streaks = 0.75f + 0.25f * ValueNoise(u * 12, 0.5f, 0, 83);
    Put(out, {1, 0.98f, 0.9f, across * along * streaks});
}

// A sparkle: a four-pointed star with a round glow.
void Sparkle(float u, float v, float out[4]) {
    const float x = std::fabs(u - 0.5f) * 2, y = std::fabs(v - 0.5f) * 2;
    const float d = std::hypot(x, y);
    const float rays = Smooth(0.12f, 0.0f, x * (0.3f + y * 3)) * Smooth(1.0f, 0.6f, y) +
                       Smooth(0.12f, 0.0f, y * (0.3f + x * 3)) * Smooth(1.0f, 0.6f, x);
    const float glow = Smooth(0.6f, 0.0f, d) * 0.6f + Smooth(0.15f, 0.0f, d);
    Put(out, {1, 1, 1, std::min(1.0f, rays + glow)});
}

// The path of a jagged bolt from top to bottom: its x at height v, in [0, 1].
float BoltPath(float v, int seed) {
    float x = 0.5f, amplitude = 0.22f;
    for (int level = 0; level < 4; ++level) {
        const int segments = 3 << level;
        const float t = v * segments;
        const int i = std::min(static_cast<int>(t), segments - 1);
        const float f = t - i;
        const float a = Hash(i, level, seed) - 0.5f, b = Hash(i + 1, level, seed) - 0.5f;
        x += amplitude * (a + (b - a) * f);
        amplitude *= 0.45f;
    }
    return x;
}

float Bolt(float u, float v, int seed, float width) {
    const float d = std::fabs(u - BoltPath(v, seed));
    const float ends = Smooth(0.0f, 0.06f, v) * Smooth(1.0f, 0.9f, v);
    return (Smooth(width, 0.0f, d) * 0.9f + Smooth(width * 5, 0.0f, d) * 0.35f) * ends;
}

// A lightning bolt striking down, white with a glow, and a fork.
void LightningBolt(float u, float v, float out[4]) {
    float a = Bolt(u, v, 7, 0.035f);
    if (v > 0.35f && v < 0.75f) {
        const float t = (v - 0.35f) / 0.4f;
        const float forkX = BoltPath(0.35f, 7) + 0.25f * t + 0.05f * std::sin(t * 9);
        a = std::max(a, Smooth(0.025f, 0.0f, std::fabs(u - forkX)) * (1 - t) * 0.8f);
    }
    Put(out, {0.95f, 0.97f, 1.0f, std::min(1.0f, a)});
}

// A strip of four discharge cells side by side: a crackling arc between the cell's top
// and bottom, different in each cell.
void DischargeStrip(float u, float v, float out[4]) {
    const int cell = std::min(static_cast<int>(u * 4), 3);
    const float cu = u * 4 - cell;
    const float a = Bolt(cu, v, 31 + cell * 5, 0.05f) + 0.5f * Bolt(cu, v, 57 + cell * 3, 0.03f);
    Put(out, {0.9f, 0.95f, 1.0f, std::min(1.0f, a)});
}

// A meadow at noon: a clear sky with a few soft clouds, blue hills far off and a green
// meadow, lighter in its dips, under them.
void Meadow(float u, float v, float out[4]) {
    const float horizon = 0.52f;
    if (v < horizon) {
        const float height = (horizon - v) / horizon;  // 1 at the top
        Colour c{0.62f - 0.3f * height, 0.78f - 0.25f * height, 0.95f - 0.08f * height, 1};
        const float cloud = Smooth(0.55f, 0.75f, Fractal(u * 5, v * 12, 5, 91)) * Smooth(0.1f, 0.6f, height);
        c = Over({1, 1, 1, cloud * 0.85f}, c);
        const float hills = horizon - 0.22f * Fractal(u * 2, 0.3f, 5, 93) + 0.04f;
        if (v > hills) {
            const float haze = Fractal(u * 8, v * 8, 3, 95);
            c = {0.40f + 0.06f * haze, 0.52f + 0.06f * haze, 0.58f, 1};
        }
        // A dark line of trees along the foot of the hills.
        const float trees = horizon - 0.035f * Fractal(u * 24, 0.7f, 3, 99);
        if (v > trees) c = {0.16f, 0.30f, 0.18f, 1};
        Put(out, c);
        return;
    }
    const float depth = (v - horizon) / (1 - horizon);
    const float patches = Fractal(u * 6, v * 10, 4, 97);
    Colour c{0.30f + 0.12f * patches, 0.55f + 0.15f * patches - 0.1f * depth, 0.18f, 1};
    const float far = Smooth(0.3f, 0.0f, depth);
    c = {c.r + (0.45f - c.r) * far * 0.4f, c.g + (0.62f - c.g) * far * 0.4f, c.b + (0.4f - c.b) * far * 0.4f, 1};
    Put(out, c);
}

}  // namespace

std::vector<SpritePicture> ParticleSprites() {
    return {
        {113, 64, 32, Fish},
        {114, 64, 32, Bird},
        {115, 48, 64, Ghost},
        {116, 64, 128, Flower},
        {117, 16, 96, GrassBlade},
        {118, 128, 128, FogPuff},
        {119, 64, 256, Ray},
        {120, 32, 32, Sparkle},
        {121, 64, 256, LightningBolt},
        {122, 256, 64, DischargeStrip},
        {123, 1280, 800, Meadow},
    };
}

}  // namespace lumetra::resgen
