#include "MotionEffectResources.h"
#include "Noise.h"

#include "ScreenEffectResources.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace lumetra::resgen {

namespace {

// The screen effects' common frame, with the background mirrored at its edges.
std::string PictureEffect(const std::string& scaleType, const std::string& declarations,
                          const std::string& body) {
    return ScreenEffectFile(scaleType, "MIRROR", declarations, body);
}

// 91: the picture shifted by "Direction" (picture units).
std::string Move() {
    return PictureEffect("float2", "parameter float2 Direction = 0, 0;\n", R"(
vec4 EffectColour(vec2 uv) { return vec4(BackgroundAt(uv + Direction), 1.0); }
)");
}

// 102: the picture zoomed about "center": in by amplitude.x, out by amplitude.y.
std::string Expand() {
    return PictureEffect("float2", "parameter float2 amplitude = 0, 0;\nparameter float2 center = 0.5, 0.5;\n",
                         R"(
vec4 EffectColour(vec2 uv) {
    vec2 q = center + (uv - center) / (1.0 + amplitude.x) * (1.0 + amplitude.y);
    return vec4(BackgroundAt(q), 1.0);
}
)");
}

// 103: rings about "center" (distances made round by "bg_scale_factor") that shift the
// picture along the radius.
std::string RadialWave() {
    return PictureEffect("float2", R"(parameter float2 bg_scale_factor = 1, 1;
parameter float2 center = 0.5, 0.5;
parameter float frequency = 166.7;
parameter float amplitude = 0.0125;
parameter float time = 0;
)",
                         R"(
vec4 EffectColour(vec2 uv) {
    vec2 d = (uv - center) * bg_scale_factor;
    float r = length(d);
    vec2 outwards = r > 1e-6 ? d / r : vec2(0.0);
    vec2 shift = outwards * amplitude * sin(r * frequency - time) / max(bg_scale_factor, vec2(1e-6));
    return vec4(BackgroundAt(uv + shift), 1.0);
}
)");
}

// 105: the picture turned about the centre ("offset" is minus the centre) by
// "coord_transf", a row vector times the 2 × 2 matrix, in square units.
std::string Rotation() {
    return PictureEffect("float2", "parameter float4 coord_transf = 1, 0, 0, 1;\nparameter float2 offset = -0.5, -0.5;\n",
                         R"(
vec4 EffectColour(vec2 uv) {
    vec2 p = (uv + offset) * Scale;
    vec2 q = vec2(dot(p, coord_transf.xz), dot(p, coord_transf.yw));
    return vec4(BackgroundAt(q / Scale - offset), 1.0);
}
)");
}

// 106: the picture bent about "Center": turned by "Angle", more so further out by "Bend".
// "Scale" is (a / S, 1 / S, S / a, S): to square units and back.
std::string Bend() {
    return PictureEffect("float4", "parameter float2 Center = 0.5, 0.5;\nparameter float Angle = 0;\nparameter float Bend = 0;\n",
                         R"(
vec4 EffectColour(vec2 uv) {
    vec2 p = (uv - Center) * Scale.xy;
    float a = Angle * (1.0 + Bend * length(p));
    float c = cos(a), s = sin(a);
    vec2 q = vec2(c * p.x - s * p.y, s * p.x + c * p.y);
    return vec4(BackgroundAt(Center + q * Scale.zw), 1.0);
}
)");
}

// 104: over the effect's own area: "Noise" redraws the picture shifted by a scrolling noise;
// "ColorWaves" lays one wave of "base_color", a band carried along the fall, where the
// picture seen shifted along the fall is brighter than "treshold".
std::string Waterfall() {
    return R"(lumetra_effect 1
parameter texture Mask;
parameter texture Background;
parameter texture NoiseMap;
parameter float2 noise_shift = 0, 0;
parameter float2 bump_scale = 1, 1;
parameter float noise_amplitude = 0;
parameter float3 base_color = 1, 1, 1;
parameter float treshold = 0.5;
parameter float2 shift = 0, 0;
parameter float transluency = 0;
sampler MaskSampler : Mask {
    AddressU = CLAMP; AddressV = CLAMP; MinFilter = LINEAR; MagFilter = LINEAR;
}
sampler BackgroundSampler : Background {
    AddressU = MIRROR; AddressV = MIRROR; MinFilter = LINEAR; MagFilter = LINEAR;
}
sampler NoiseSampler : NoiseMap {
    AddressU = WRAP; AddressV = WRAP; MinFilter = LINEAR; MagFilter = LINEAR;
}
shader NoiseShader [[
void main() {
    vec2 uv = lm_TexCoord0;
    vec2 n = texture(NoiseSampler, uv * bump_scale * 0.05 + noise_shift * 0.05).rg - 0.5;
    vec3 c = texture(BackgroundSampler, uv + n * noise_amplitude).rgb;
    lm_Color = vec4(c, texture(MaskSampler, lm_TexCoord1).a);
}
]]
shader WavesShader [[
void main() {
    vec3 seen = texture(BackgroundSampler, lm_TexCoord0 - shift).rgb;
    float light = dot(seen, vec3(0.299, 0.587, 0.114));
    float over = clamp((light - treshold) / max(1.0 - treshold, 0.01), 0.0, 1.0);
    // The wave is a soft band across the fall (three to the picture), carried along it by
    // the shift; its fading hides the jump back when the shift starts again.
    float along = length(shift);
    vec2 fall = along > 1e-6 ? -shift / along : vec2(0.0, 1.0);
    float band = pow(0.5 + 0.5 * cos(6.2831853 * 3.0 * (dot(lm_TexCoord0, fall) - along)), 4.0);
    float a = clamp(over * transluency * band, 0.0, 1.0) * texture(MaskSampler, lm_TexCoord1).a;
    lm_Color = vec4(base_color, a);
}
]]
technique Noise {
    pass P0 {
        ZEnable = FALSE; CullMode = NONE;
        AlphaBlendEnable = TRUE; SrcBlend = SRCALPHA; DestBlend = INVSRCALPHA; BlendOp = ADD;
        PixelShader = NoiseShader;
    }
}
technique ColorWaves {
    pass P0 {
        ZEnable = FALSE; CullMode = NONE;
        AlphaBlendEnable = TRUE; SrcBlend = SRCALPHA; DestBlend = ONE; BlendOp = ADD;
        PixelShader = WavesShader;
    }
}
)";
}

// 92: flames. Three noise look-ups scrolling up at the speeds "c11", "c12", "c13" bend a
// look-up into the flame pattern; its density i, strongest at the bottom, colours the flame
// from "ColorK1" (edges) to "ColorK1" + "ColorK2" (core). "Main" (an area of its own: the
// first pair runs over the flames, the second is the picture's place, for the mask) adds
// the flame by "Brightness" and "Density"; "AsEffect" (the flame light's band) lays fixed
// flame colours by the density alone, so that no fire layer's colours leak into it.
std::string Fire() {
    const std::string density = R"(
float FlameDensity(vec2 uv) {
    // The noise scrolls upwards (its look-up moves down the texture) at three speeds.
    float n1 = texture(NoiseSampler, uv * vec2(1.0, 1.0) + c11 * 0.4).r;
    float n2 = texture(NoiseSampler, uv * vec2(2.0, 2.0) + c12 * 0.4).r;
    float n3 = texture(NoiseSampler, uv * vec2(3.0, 3.0) + c13 * 0.4).r;
    float n = (n1 + 0.5 * n2 + 0.25 * n3) / 1.75 - 0.5;
    float rise = clamp(uv.y, 0.0, 1.0);  // 1 at the bottom
    vec2 bent = uv + vec2(n * 0.12, n * 0.35) * (1.2 - rise);
    float i = texture(PatternSampler, bent).r;
    return clamp(i * (0.75 + 0.6 * n + 0.25 * rise), 0.0, 1.0);
}
)";
    return R"(lumetra_effect 1
parameter float4x4 WorldViewProj;
parameter float4x4 ViewProj;
parameter texture Noise;
parameter texture Pattern;
parameter texture Mask;
parameter texture Background;
parameter float2 c11 = 0, 0;
parameter float2 c12 = 0, 0;
parameter float2 c13 = 0, 0;
parameter float3 ColorK1 = 1, 0, 0;
parameter float3 ColorK2 = 0, 1, 0;
parameter float2 bg_scale_factor = 1, 1;
parameter float Brightness = 0.3;
parameter float Density = 0;
sampler NoiseSampler : Noise {
    AddressU = WRAP; AddressV = WRAP; MinFilter = LINEAR; MagFilter = LINEAR;
}
sampler PatternSampler : Pattern {
    AddressU = WRAP; AddressV = CLAMP; MinFilter = LINEAR; MagFilter = LINEAR;
}
sampler MaskSampler : Mask {
    AddressU = CLAMP; AddressV = CLAMP; MinFilter = LINEAR; MagFilter = LINEAR;
}
shader FlameVertex [[
void main() {
    gl_Position = WorldViewProj * lm_InPosition;
    lm_TexCoord0 = lm_InTexCoord0;
    lm_TexCoord1 = lm_InTexCoord1;
    lm_Diffuse = vec4(1.0);
    lm_Specular = vec4(0.0);
}
]]
shader MainPixel [[)" + density + R"(
void main() {
    float i = FlameDensity(lm_TexCoord0);
    vec3 c = ColorK1 + ColorK2 * i;
    float a = clamp(i * (0.5 + Brightness) + Density * i, 0.0, 1.0);
    lm_Color = vec4(c, a * texture(MaskSampler, lm_TexCoord1).a);
}
]]
shader AsEffectPixel [[)" + density + R"(
void main() {
    float i = FlameDensity(lm_TexCoord0);
    vec3 c = mix(vec3(0.85, 0.12, 0.0), vec3(1.0, 0.9, 0.45), i * i);
    lm_Color = vec4(c, clamp(i * 2.0, 0.0, 1.0));
}
]]
technique Main {
    pass P0 {
        ZEnable = FALSE; CullMode = NONE;
        AlphaBlendEnable = TRUE; SrcBlend = SRCALPHA; DestBlend = ONE; BlendOp = ADD;
        VertexShader = FlameVertex;
        PixelShader = MainPixel;
    }
}
technique AsEffect {
    pass P0 {
        ZEnable = FALSE; CullMode = NONE;
        AlphaBlendEnable = TRUE; SrcBlend = SRCALPHA; DestBlend = INVSRCALPHA; BlendOp = ADD;
        VertexShader = FlameVertex;
        PixelShader = AsEffectPixel;
    }
}
)";
}

// 63: the whole slide seen through rising heat: the bump, scrolled by "Offset" and scaled
// by "bump_scale", shifts the look-up into the scene copy by up to "stenght".
std::string Shimmer() {
    return R"(lumetra_effect 1
parameter texture SceneTex;
parameter texture Bumpmap;
parameter float stenght = 0.0025;
parameter float2 Offset = 0, 0;
parameter float2 bump_scale = 0.208, 0.208;
sampler SceneSampler : SceneTex {
    AddressU = CLAMP; AddressV = CLAMP; MinFilter = LINEAR; MagFilter = LINEAR;
}
sampler BumpSampler : Bumpmap {
    AddressU = WRAP; AddressV = WRAP; MinFilter = LINEAR; MagFilter = LINEAR;
}
shader Distort [[
void main() {
    vec2 o = (texture(BumpSampler, lm_TexCoord0 * bump_scale + Offset).rg - 0.5) * 2.0 * stenght;
    lm_Color = vec4(texture(SceneSampler, lm_TexCoord0 + o).rgb, 1.0);
}
]]
technique BumpmapDistortLow2 {
    pass P0 {
        ZEnable = FALSE; CullMode = NONE; AlphaBlendEnable = FALSE;
        PixelShader = Distort;
    }
}
)";
}

}  // namespace

std::vector<std::pair<int, std::string>> MotionEffectFiles() {
    return {{63, Shimmer()},     {91, Move()},       {92, Fire()},     {102, Expand()},
            {103, RadialWave()}, {104, Waterfall()}, {105, Rotation()}, {106, Bend()}};
}

void FlameTongueTexel(float u, float v, int seed, float rgba[4]) {
    // Tongues: across, a few bright columns of varying height; each narrows towards its tip.
    const float rise = 1.0f - v;  // 0 at the bottom edge, 1 at the top
    const float reach = 0.35f + 0.55f * TiledFractal(u, 0.5f, 6, 2, seed);
    const float column = TiledFractal(u, 0.25f, 12, 2, seed + 7);
    const float width = std::clamp((column - 0.3f) * 2.5f, 0.0f, 1.0f);
    const float along = std::clamp(1.0f - rise / reach, 0.0f, 1.0f);
    const float base = std::clamp(1.0f - rise * 4.0f, 0.0f, 1.0f);  // a bed of embers
    const float d = std::clamp(std::max(along * std::sqrt(along) * (0.35f + 0.65f * width), base), 0.0f, 1.0f);
    rgba[0] = rgba[1] = rgba[2] = rgba[3] = d;
}

void TurbulenceTexel(float u, float v, float rgba[4]) {
    const float t = TiledFractal(u, v, 4, 5, 31);
    const float turbulent = std::fabs(2.0f * t - 1.0f);
    const float g = std::clamp(0.2f + 1.3f * (0.5f * t + 0.5f * turbulent) - 0.25f, 0.0f, 1.0f);
    rgba[0] = rgba[1] = rgba[2] = g;
    rgba[3] = 1;
}

void ShimmerBumpTexel(float u, float v, float rgba[4]) {
    rgba[0] = std::clamp(0.5f + 0.9f * (TiledFractal(u, v, 4, 3, 61) - 0.5f), 0.0f, 1.0f);
    rgba[1] = std::clamp(0.5f + 0.9f * (TiledFractal(u, v, 4, 3, 67) - 0.5f), 0.0f, 1.0f);
    rgba[2] = 0.5f;
    rgba[3] = 1;
}

void HearthTexel(float u, float v, float rgba[4]) {
    // Stone courses: rows of blocks, each a little lighter or darker, with dark joints.
    const float rows = 14.0f, row = std::floor(v * rows);
    const float shifted = u * 9.0f + (static_cast<int>(row) % 2 == 0 ? 0.0f : 0.5f);
    const float block = Hash(static_cast<int>(std::floor(shifted)), static_cast<int>(row), 71);
    const float fx = shifted - std::floor(shifted), fy = v * rows - row;
    const float joint = std::min(std::min(fx, 1 - fx) * 9.0f, std::min(fy, 1 - fy) * 14.0f * 0.64f);
    const float grain = TiledFractal(u * 2.0f, v * 2.0f, 16, 3, 73);
    float stone = (0.16f + 0.08f * block + 0.06f * grain) * std::clamp(joint * 2.0f, 0.35f, 1.0f);
    // The fire's warm light, strongest low and in the middle.
    const float glow = std::exp(-std::pow((u - 0.5f) * 1.8f, 2.0f)) * std::clamp(v * 1.3f - 0.2f, 0.0f, 1.0f);
    float r = stone * (0.8f + 1.6f * glow), g = stone * (0.7f + 0.9f * glow), b = stone * (0.75f + 0.3f * glow);
    // The hearth's floor: dark ashes along the bottom.
    if (v > 0.9f) {
        const float ash = 0.05f + 0.05f * TiledFractal(u * 4.0f, v, 32, 2, 79);
        r = ash * 1.4f, g = ash, b = ash * 0.8f;
    }
    rgba[0] = std::clamp(r, 0.0f, 1.0f);
    rgba[1] = std::clamp(g, 0.0f, 1.0f);
    rgba[2] = std::clamp(b, 0.0f, 1.0f);
    rgba[3] = 1;
}

std::vector<GeneratedPicture> MotionPictures() {
    return {
        {7, 256, 256, [](float u, float v, float c[4]) { FlameTongueTexel(u, v, 11, c); }},
        {93, 256, 256, [](float u, float v, float c[4]) { FlameTongueTexel(u, v, 23, c); }},
        {8, 256, 256, TurbulenceTexel},
        {62, 256, 256, ShimmerBumpTexel},
        {124, 1280, 800, HearthTexel},
    };
}

}  // namespace lumetra::resgen
