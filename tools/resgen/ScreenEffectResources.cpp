#include "ScreenEffectResources.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace lumetra::resgen {

// What every screen effect shares. "Scale" takes picture coordinates to square effect units;
// "Mask" says where the effect applies (its alpha; no mask reads opaque black, so then the
// effect applies everywhere); "Background" is what the effect redraws. Each effect defines
// `vec4 EffectColour(vec2 uv)`: its colour and its own coverage.
//
// "Main" lays the effect over what is drawn, by mask × coverage; "MainFX" redraws the whole
// scene copy, with the effect mixed in by the same weight (the copy's alpha is not used).
std::string ScreenEffectFile(const std::string& scaleType, const std::string& backgroundAddress,
                             const std::string& declarations, const std::string& body) {
    const std::string head = "lumetra_effect 1\nparameter " + scaleType + " Scale = " +
                             (scaleType == "float4" ? "1, 1, 1, 1" : "1, 1") + R"(;
parameter texture Mask;
parameter texture Background;
)" + declarations + R"(
sampler MaskSampler : Mask {
    AddressU = CLAMP; AddressV = CLAMP; MinFilter = LINEAR; MagFilter = LINEAR;
}
sampler BackgroundSampler : Background {
    AddressU = )" + backgroundAddress + "; AddressV = " + backgroundAddress + R"(;
    MinFilter = LINEAR; MagFilter = LINEAR;
}
)";
    const std::string shared = R"(
float MaskWeight(vec2 uv) { return texture(MaskSampler, uv).a; }
vec3 BackgroundAt(vec2 uv) { return texture(BackgroundSampler, uv).rgb; }
// Shifts given in square effect units, as picture coordinates.
vec2 Unsquare(vec2 shift) { return shift * vec2(Scale.y / Scale.x, 1.0); }
)" + body;
    return head + "shader MainShader [[" + shared + R"(
void main() {
    vec4 c = EffectColour(lm_TexCoord0);
    lm_Color = vec4(c.rgb, clamp(c.a * MaskWeight(lm_TexCoord0), 0.0, 1.0));
}
]]
shader MainFXShader [[)" + shared + R"(
void main() {
    vec4 c = EffectColour(lm_TexCoord0);
    float w = clamp(c.a * MaskWeight(lm_TexCoord0), 0.0, 1.0);
    lm_Color = vec4(mix(BackgroundAt(lm_TexCoord0), c.rgb, w), 1.0);
}
]]
technique Main {
    pass P0 {
        ZEnable = FALSE; CullMode = NONE;
        AlphaBlendEnable = TRUE; SrcBlend = SRCALPHA; DestBlend = INVSRCALPHA; BlendOp = ADD;
        PixelShader = MainShader;
    }
}
technique MainFX {
    pass P0 {
        ZEnable = FALSE; CullMode = NONE;
        AlphaBlendEnable = FALSE;
        PixelShader = MainFXShader;
    }
}
)";
}

namespace {

std::string Effect(const std::string& backgroundAddress, const std::string& declarations,
                   const std::string& body) {
    return ScreenEffectFile("float2", backgroundAddress, declarations, body);
}

// 75: the background shifted by "offset"; it wraps, so a whole picture's shift tiles.
std::string BackgroundCopy() {
    return Effect("WRAP", "parameter float2 offset = 0, 0;\n", R"(
vec4 EffectColour(vec2 uv) { return vec4(BackgroundAt(uv + offset), 1.0); }
)");
}

// 76: the picture's light raised by "multiplier".
std::string Light() {
    return Effect("MIRROR", "parameter float multiplier = 0;\n", R"(
vec4 EffectColour(vec2 uv) { return vec4(BackgroundAt(uv) * (1.0 + multiplier), 1.0); }
)");
}

// 77: straight waves along "direction" that shift the picture along "direction_n".
std::string Waves() {
    return Effect("MIRROR", R"(parameter float2 direction = -1, 0;
parameter float2 direction_n = 0, 1;
parameter float frequency = 38.46;
parameter float amplitude = 0.0125;
parameter float time = 0;
)",
                  R"(
vec4 EffectColour(vec2 uv) {
    float s = dot(uv * Scale, direction) * frequency + time;
    return vec4(BackgroundAt(uv + Unsquare(direction_n * amplitude * sin(s))), 1.0);
}
)");
}

// 78: the pattern tiled: picture coordinates times "scale" through "coord_transf" (a row
// vector times the 2 × 2 matrix), moved by "offset"; its alpha is its coverage.
std::string PatternBrush() {
    return Effect("MIRROR", R"(parameter texture Pattern;
parameter float2 scale = 1, 1;
parameter float2 offset = 0, 0;
parameter float4 coord_transf = 1, 0, 0, 1;
sampler PatternSampler : Pattern {
    AddressU = WRAP; AddressV = WRAP; MinFilter = LINEAR; MagFilter = LINEAR;
}
)",
                  R"(
vec4 EffectColour(vec2 uv) {
    vec2 v = uv * scale;
    vec2 q = vec2(dot(v, coord_transf.xz), dot(v, coord_transf.yw)) + offset;
    return texture(PatternSampler, q);
}
)");
}

// 88: the picture wobbles as seen from under water.
std::string Underwater() {
    return Effect("MIRROR", R"(parameter float2 frequency = 10, 10;
parameter float amplitude = 0.00625;
parameter float time = 0;
)",
                  R"(
vec4 EffectColour(vec2 uv) {
    vec2 shift = vec2(sin(uv.y * frequency.y + time), sin(uv.x * frequency.x + time));
    shift += 0.5 * vec2(sin(uv.y * frequency.y * 2.3 - 1.3 * time),
                        sin(uv.x * frequency.x * 1.7 + 1.1 * time));
    return vec4(BackgroundAt(uv + amplitude * shift), 1.0);
}
)");
}

// 90: a water surface: the bump image in two drifting layers, turned and scaled by
// "BampTrans", with long waves along "Direction1"; the picture is seen through it, refracted
// by the depth's "P2", darkened on slopes, lit by "Vhalf" and tinted by "Color".
std::string Water() {
    return Effect("MIRROR", R"(parameter texture BumpMap;
parameter float4 BampTrans = 0.02, 0, 0, 0.02;
parameter float3 P1 = -0.998, -1, -0.998;
parameter float3 P2 = 1, 1.0327, 1;
parameter float Time = 0;
parameter float2 Direction1 = -34.8, -29.2;
parameter float2 Direction2 = -0.0019, -0.0016;
parameter float Shadows = 0;
parameter float3 Vhalf = 0.447, 0.894, 0;
parameter float3 Color = 1, 1, 1;
sampler BumpSampler : BumpMap {
    AddressU = WRAP; AddressV = WRAP; MinFilter = LINEAR; MagFilter = LINEAR;
}
)",
                  R"(
vec4 EffectColour(vec2 uv) {
    vec2 p = uv * Scale;
    vec2 n1 = texture(BumpSampler, p + Direction2 * Time).rg * 2.0 - 1.0;
    vec2 n2 = texture(BumpSampler, p * 1.7 - Direction2 * Time * 0.6 + 0.37).rg * 2.0 - 1.0;
    vec2 n = 0.5 * (n1 + n2);
    vec2 tilt = vec2(dot(n, BampTrans.xy), dot(n, BampTrans.zw));
    float along = length(Direction1);
    vec2 towards = along > 0.0 ? Direction1 / along : vec2(1.0, 0.0);
    tilt += towards * (0.01 * cos(dot(p, Direction1) - Time));
    vec3 normal = normalize(vec3(tilt, 1.0));
    float refraction = clamp(P2.y - 1.0, 0.0, 4.0);
    vec3 colour = BackgroundAt(uv + Unsquare(normal.xy * refraction * 8.0));
    colour *= 1.0 - clamp(Shadows, 0.0, 1.0) * clamp(length(normal.xy) * 25.0, 0.0, 1.0);
    float highlight = pow(max(dot(normal, normalize(Vhalf)), 0.0), 60.0);
    return vec4(colour * Color + vec3(highlight), 1.0);
}
)");
}

}  // namespace

std::vector<std::pair<int, std::string>> ScreenEffectFiles() {
    return {{75, BackgroundCopy()}, {76, Light()},      {77, Waves()},
            {78, PatternBrush()},   {88, Underwater()}, {90, Water()}};
}

float LakeRippleHeight(float u, float v) {
    // Ripples from many directions: waves with whole numbers of periods across the tile, so
    // it tiles, their directions and phases drawn from a fixed sequence.
    constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
    uint32_t state = 20261213u;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f;
    };
    float h = 0, total = 0;
    for (int i = 0; i < 24; ++i) {
        const float angle = kTwoPi * next(), length = 6.0f + 18.0f * next();
        const float kx = std::round(length * std::cos(angle)), ky = std::round(length * std::sin(angle));
        const float amplitude = 1.0f / std::sqrt(kx * kx + ky * ky + 1.0f);
        h += amplitude * std::sin(kTwoPi * (kx * u + ky * v) + kTwoPi * next());
        total += amplitude;
    }
    return 0.5f + 0.5f * h / total * 1.6f;
}

void WaterBumpTexel(float u, float v, float rgba[4]) {
    // A sum of waves with whole numbers of periods across the tile, so it tiles; the normal
    // comes from the exact derivatives.
    constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
    struct Wave {
        float kx, ky, amplitude, phase;
    };
    constexpr Wave kWaves[] = {{3, 1, 0.30f, 0.0f},  {-2, 3, 0.25f, 1.3f}, {5, -2, 0.15f, 2.1f},
                               {1, 6, 0.12f, 0.7f},  {-7, -4, 0.08f, 4.0f}, {9, 5, 0.05f, 3.3f},
                               {-4, 11, 0.04f, 5.1f}};
    float h = 0, dhdu = 0, dhdv = 0;
    for (const Wave& w : kWaves) {
        const float a = kTwoPi * (w.kx * u + w.ky * v) + w.phase;
        h += w.amplitude * std::sin(a);
        dhdu += w.amplitude * kTwoPi * w.kx * std::cos(a);
        dhdv += w.amplitude * kTwoPi * w.ky * std::cos(a);
    }
    const float strength = 0.04f;
    const float nx = -dhdu * strength, ny = -dhdv * strength;
    const float length = std::sqrt(nx * nx + ny * ny + 1.0f);
    rgba[0] = 0.5f + 0.5f * nx / length;
    rgba[1] = 0.5f + 0.5f * ny / length;
    rgba[2] = 0.5f + 0.5f * h;
    rgba[3] = 1.0f;
}

}  // namespace lumetra::resgen
