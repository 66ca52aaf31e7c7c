#include "GlowLightningResources.h"
#include "Noise.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace lumetra::resgen {

namespace {

// A bolt sheet: two bolt images one above the other (v 0–0.5 and 0.5–1), each a jagged
// streak running across, faded in over the left cap (u < 0.195) and out over the right one
// (u > 0.805). `spread` widens the streak (the glow pictures are the same bolts, blurred);
// `plain` makes the simpler, thicker look of style 0.
void BoltSheet(float u, float v, bool plain, float spread, float rgba[4]) {
    const int image = v < 0.5f ? 0 : 1;
    const float y = (v - 0.5f * image) * 2;  // 0..1 inside the image
    const int seed = (plain ? 40 : 20) + image;
    const float wander = (TiledFractal(u, 0.3f, plain ? 4 : 8, 3, seed) - 0.5f) * (plain ? 0.35f : 0.55f);
    const float centre = 0.5f + wander * Smooth(0.0f, 0.25f, u) * Smooth(1.0f, 0.75f, u);
    const float width = (plain ? 0.07f : 0.045f) * spread;
    const float d = (y - centre) / width;
    float core = std::exp(-d * d);
    // A thin branch off the main streak in the fancier look.
    if (!plain) {
        const float branch = centre + (u - 0.4f) * (image == 0 ? 0.9f : -0.9f);
        const float db = (y - branch) / (width * 0.6f);
        if (u > 0.4f && u < 0.62f) core = std::max(core, 0.6f * std::exp(-db * db) * Smooth(0.62f, 0.45f, u));
    }
    const float ends = Smooth(0.02f, 0.15f, u) * Smooth(0.98f, 0.85f, u);
    const float a = std::clamp(core * ends, 0.0f, 1.0f);
    const float white = std::clamp(core * core, 0.0f, 1.0f);
    rgba[0] = 0.75f + 0.25f * white;
    rgba[1] = 0.85f + 0.15f * white;
    rgba[2] = 1.0f;
    rgba[3] = a;
}

// A ribbon across v (bright in the middle, v 0.5), varying a little along u so that the
// ribbon's texture advance shows; tiles along u.
void Ribbon(float u, float v, float width, int seed, float rgba[4]) {
    const float d = (v - 0.5f) / width;
    const float streak = 0.8f + 0.2f * TiledNoise(u, 0.5f, 8, seed);
    const float a = std::clamp(std::exp(-d * d) * streak, 0.0f, 1.0f);
    rgba[0] = rgba[1] = rgba[2] = 1.0f;
    rgba[3] = a;
}

void Dot(float u, float v, float rgba[4]) {
    const float d = std::hypot(u - 0.5f, v - 0.5f) * 2;
    rgba[0] = rgba[1] = rgba[2] = 1.0f;
    rgba[3] = Smooth(1.0f, 0.0f, d) * Smooth(1.0f, 0.0f, d);
}

// The explosion's colour ramp by density (u): dark red smoke, red, orange, yellow, white.
void FireRamp(float u, float, float rgba[4]) {
    struct Stop { float at, r, g, b; };
    static constexpr Stop kStops[] = {{0.0f, 0.05f, 0.02f, 0.02f}, {0.25f, 0.45f, 0.06f, 0.02f},
                                      {0.5f, 0.9f, 0.3f, 0.05f},   {0.75f, 1.0f, 0.7f, 0.2f},
                                      {1.0f, 1.0f, 0.97f, 0.85f}};
    for (size_t i = 1; i < std::size(kStops); ++i) {
        if (u <= kStops[i].at || i + 1 == std::size(kStops)) {
            const Stop& a = kStops[i - 1];
            const Stop& b = kStops[i];
            const float t = std::clamp((u - a.at) / (b.at - a.at), 0.0f, 1.0f);
            rgba[0] = a.r + (b.r - a.r) * t;
            rgba[1] = a.g + (b.g - a.g) * t;
            rgba[2] = a.b + (b.b - a.b) * t;
            break;
        }
    }
    rgba[3] = 1.0f;
}

void FireNoise(float u, float v, float rgba[4]) {
    const float n = TiledFractal(u, v, 4, 5, 77);
    rgba[0] = rgba[1] = rgba[2] = n;
    rgba[3] = 1.0f;
}

// The demo's storm: heavy clouds over a dark plain with a low horizon.
void Storm(float u, float v, float rgba[4]) {
    const float horizon = 0.78f + 0.03f * (TiledFractal(u, 0.1f, 6, 3, 5) - 0.5f);
    if (v > horizon) {
        const float g = 0.06f + 0.04f * TiledFractal(u * 3, v * 3, 8, 4, 9);
        rgba[0] = g * 0.8f, rgba[1] = g * 0.9f, rgba[2] = g * 0.7f;
    } else {
        const float cloud = TiledFractal(u * 1.6f, v * 2.4f, 4, 5, 11);
        const float lit = Smooth(0.35f, 0.8f, cloud) * (0.5f + 0.5f * v / horizon);
        const float base = 0.08f + 0.1f * (1 - v);
        rgba[0] = base + 0.25f * lit;
        rgba[1] = base + 0.27f * lit;
        rgba[2] = base * 1.4f + 0.33f * lit;
    }
    rgba[3] = 1.0f;
}

// 97: the glow draw's four techniques. "Blend_Max" gathers the sprites' glow (texture ×
// vertex colour, premultiplied) under maximum blending; "Blend_Screen" and "Blend_Normal"
// redraw the scene behind (Texture1) with the glow target (Texture2) tinted by "BlendColor"
// (its alpha the strength) laid over it; "Common" draws the sprites with their colours.
std::string GlowEffect() {
    return R"(lumetra_effect 1
parameter texture Texture1;
parameter texture Texture2;
parameter float4 BlendColor = 1, 1, 1, 1;

sampler Sampler1 : Texture1 { AddressU = CLAMP; AddressV = CLAMP; MinFilter = LINEAR; MagFilter = LINEAR; }
sampler Sampler2 : Texture2 { AddressU = CLAMP; AddressV = CLAMP; MinFilter = LINEAR; MagFilter = LINEAR; }

shader GlowMax [[
void main() {
    vec4 t = texture(Sampler1, lm_TexCoord0);
    lm_Color = vec4(t.rgb * t.a * lm_Diffuse.rgb * lm_Diffuse.a, 1.0);
}
]]
shader Screen [[
void main() {
    vec3 bg = texture(Sampler1, lm_TexCoord0).rgb;
    vec3 glow = clamp(texture(Sampler2, lm_TexCoord0).rgb * BlendColor.rgb * BlendColor.a, 0.0, 1.0);
    lm_Color = vec4(1.0 - (1.0 - bg) * (1.0 - glow), 1.0);
}
]]
shader Normal [[
void main() {
    vec3 bg = texture(Sampler1, lm_TexCoord0).rgb;
    vec3 g = texture(Sampler2, lm_TexCoord0).rgb;
    float intensity = max(max(g.r, g.g), g.b);
    lm_Color = vec4(mix(bg, BlendColor.rgb, clamp(intensity * BlendColor.a, 0.0, 1.0)), 1.0);
}
]]
shader Tinted [[
void main() {
    lm_Color = texture(Sampler1, lm_TexCoord0) * lm_Diffuse;
}
]]

technique Blend_Max {
    pass P0 { AlphaBlendEnable = TRUE; SrcBlend = ONE; DestBlend = ONE; BlendOp = MAX; CullMode = NONE; ZEnable = FALSE; PixelShader = GlowMax; }
}
technique Blend_Screen {
    pass P0 { AlphaBlendEnable = FALSE; CullMode = NONE; ZEnable = FALSE; PixelShader = Screen; }
}
technique Blend_Normal {
    pass P0 { AlphaBlendEnable = FALSE; CullMode = NONE; ZEnable = FALSE; PixelShader = Normal; }
}
technique Common {
    pass P0 { AlphaBlendEnable = TRUE; SrcBlend = SRCALPHA; DestBlend = INVSRCALPHA; BlendOp = ADD; CullMode = NONE; ZEnable = FALSE; PixelShader = Tinted; }
}
)";
}

// 107: the lightning. "BlendMask_Max" gathers ribbons (texture coverage × vertex colour) in
// the bolt target; the others lay the target over the scene: "CommonTex" as a premultiplied
// layer, "Blend_ScreenTex" and "Blend_ColorDodgeTex" by redrawing the scene behind
// (Texture1) with the bolt (Texture2), "Blend_SumTex" adding it.
std::string LightningEffect() {
    return R"(lumetra_effect 1
parameter texture Texture1;
parameter texture Texture2;

sampler Ribbon : Texture1 { AddressU = WRAP; AddressV = CLAMP; MinFilter = LINEAR; MagFilter = LINEAR; }
sampler Sampler1 : Texture1 { AddressU = CLAMP; AddressV = CLAMP; MinFilter = LINEAR; MagFilter = LINEAR; }
sampler Sampler2 : Texture2 { AddressU = CLAMP; AddressV = CLAMP; MinFilter = LINEAR; MagFilter = LINEAR; }

shader MaskMax [[
void main() {
    vec4 t = texture(Ribbon, lm_TexCoord0);
    float mask = max(max(t.r, t.g), t.b) * t.a;
    lm_Color = vec4(lm_Diffuse.rgb * lm_Diffuse.a * mask, 1.0);
}
]]
shader Premultiplied [[
void main() {
    vec3 b = texture(Sampler1, lm_TexCoord0).rgb;
    lm_Color = vec4(b, max(max(b.r, b.g), b.b));
}
]]
shader Screen [[
void main() {
    vec3 bg = texture(Sampler1, lm_TexCoord0).rgb;
    vec3 b = texture(Sampler2, lm_TexCoord0).rgb;
    lm_Color = vec4(1.0 - (1.0 - bg) * (1.0 - b), 1.0);
}
]]
shader Dodge [[
void main() {
    vec3 bg = texture(Sampler1, lm_TexCoord0).rgb;
    vec3 b = texture(Sampler2, lm_TexCoord0).rgb;
    lm_Color = vec4(clamp(bg / max(1.0 - b, vec3(1e-3)), 0.0, 1.0), 1.0);
}
]]
shader Sum [[
void main() {
    lm_Color = vec4(texture(Sampler1, lm_TexCoord0).rgb, 1.0);
}
]]

technique BlendMask_Max {
    pass P0 { AlphaBlendEnable = TRUE; SrcBlend = ONE; DestBlend = ONE; BlendOp = MAX; CullMode = NONE; ZEnable = FALSE; PixelShader = MaskMax; }
}
technique CommonTex {
    pass P0 { AlphaBlendEnable = TRUE; SrcBlend = ONE; DestBlend = INVSRCALPHA; BlendOp = ADD; CullMode = NONE; ZEnable = FALSE; PixelShader = Premultiplied; }
}
technique Blend_ScreenTex {
    pass P0 { AlphaBlendEnable = FALSE; CullMode = NONE; ZEnable = FALSE; PixelShader = Screen; }
}
technique Blend_ColorDodgeTex {
    pass P0 { AlphaBlendEnable = FALSE; CullMode = NONE; ZEnable = FALSE; PixelShader = Dodge; }
}
technique Blend_SumTex {
    pass P0 { AlphaBlendEnable = TRUE; SrcBlend = ONE; DestBlend = ONE; BlendOp = ADD; CullMode = NONE; ZEnable = FALSE; PixelShader = Sum; }
}
)";
}

// 108: the explosion's fireball on its quad: a round density eroded by two noise samples
// (mixed by "time"), by the fade ("phase_3rd") and lit by the ignition ("phase_1st"),
// coloured through the ramp and between the two colours.
std::string ExplosionEffect() {
    return R"(lumetra_effect 1
parameter texture GradientTex;
parameter texture NoiseTex;
parameter float3 color1 = 1, 0.6, 0.2;
parameter float3 color2 = 1, 0.2, 0;
parameter float4 noise_shift = 0, 0, 0, 0;
parameter float3 noise_params = 0.79, 0.15, 0.42;
parameter float2 time = 0, 1;
parameter float2 phase_3rd = 0, 1;
parameter float phase_1st = 0;

sampler Gradient : GradientTex { AddressU = CLAMP; AddressV = CLAMP; MinFilter = LINEAR; MagFilter = LINEAR; }
sampler Noise : NoiseTex { AddressU = WRAP; AddressV = WRAP; MinFilter = LINEAR; MagFilter = LINEAR; }

shader Fireball [[
void main() {
    vec2 p = lm_TexCoord0 * 2.0 - 1.0;
    float radial = 1.0 - length(p);
    float n1 = texture(Noise, lm_TexCoord0 * 0.7 + noise_shift.xy).r;
    float n2 = texture(Noise, lm_TexCoord0 * 0.7 + noise_shift.zw).r;
    float n = n1 * time.y + n2 * time.x;
    float shaped = radial * (1.6 - noise_params.x) + (n - 0.5) * noise_params.y * 3.0 - phase_3rd.x * 0.8;
    float density = smoothstep(0.0, max(noise_params.z, 0.01), shaped);
    float heat = clamp(density + phase_1st * 0.25, 0.0, 1.0);
    vec3 ramp = texture(Gradient, vec2(heat, 0.5)).rgb;
    vec3 tint = mix(color2, color1, heat);
    lm_Color = vec4(ramp * (0.4 + 0.6 * tint) * (1.0 + phase_1st * 0.5), clamp(density * 1.4, 0.0, 1.0) * lm_Diffuse.a);
}
]]

technique Main {
    pass P0 { AlphaBlendEnable = TRUE; SrcBlend = SRCALPHA; DestBlend = INVSRCALPHA; BlendOp = ADD; CullMode = NONE; ZEnable = FALSE; PixelShader = Fireball; }
}
)";
}

// 109: the static text's quad: its texture through the vertex colours.
std::string StaticTextEffect() {
    return R"(lumetra_effect 1
parameter texture Texture1;

sampler Sampler1 : Texture1 { AddressU = CLAMP; AddressV = CLAMP; MinFilter = LINEAR; MagFilter = LINEAR; }

shader Tinted [[
void main() {
    lm_Color = texture(Sampler1, lm_TexCoord0) * lm_Diffuse;
}
]]

technique Common {
    pass P0 { AlphaBlendEnable = TRUE; SrcBlend = SRCALPHA; DestBlend = INVSRCALPHA; BlendOp = ADD; CullMode = NONE; ZEnable = FALSE; PixelShader = Tinted; }
}
)";
}

}  // namespace

std::vector<std::pair<int, std::string>> GlowLightningEffectFiles() {
    return {{97, GlowEffect()}, {107, LightningEffect()}, {108, ExplosionEffect()}, {109, StaticTextEffect()}};
}

std::vector<GlowLightningPicture> GlowLightningPictures() {
    return {
        {95, 256, 64, [](float u, float v, float c[4]) { BoltSheet(u, v, false, 1.0f, c); }},
        {98, 256, 64, [](float u, float v, float c[4]) { BoltSheet(u, v, true, 1.0f, c); }},
        {125, 128, 32, [](float u, float v, float c[4]) { BoltSheet(u, v, false, 4.0f, c); }},
        {126, 128, 32, [](float u, float v, float c[4]) { BoltSheet(u, v, true, 4.0f, c); }},
        {127, 64, 32, [](float u, float v, float c[4]) { Ribbon(u, v, 0.22f, 3, c); }},
        {128, 64, 32, [](float u, float v, float c[4]) { Ribbon(u, v, 0.09f, 4, c); }},
        {129, 32, 32, Dot},
        {130, 256, 8, FireRamp},
        {131, 256, 256, FireNoise},
        {132, 1280, 800, Storm},
    };
}

}  // namespace lumetra::resgen
