/*
 * Turns Direct3D fixed-function device state into GLSL sources and uniform data.
 * FillFixedFunctionBlock copies matrices, light, material and vertex switches into the std140
 * block every program declares; MakePixelKey reduces the texture-stage states to a cache key, and
 * FixedFunctionPixelShader writes one pixel program per key. The vertex program is one fixed text,
 * and effect shaders get the same block, inputs and clip conversion around their own code. Every
 * program is the constant pieces below concatenated with the version line first and each
 * declaration before its use.
 */
#include "platform/render/FixedFunctionShaders.h"

#include <cstring>
#include <sstream>

namespace lumetra {

namespace {

const char* const kVersion = "#version 330 core\n";

// Member order and types must match FixedFunctionBlock: under std140 each mat4 takes 64 bytes and
// each vec4 or ivec4 16, so with only these types there is no padding and the struct can be
// uploaded as is. Adding or moving a member means changing both.
const char* const kBlock = R"(layout(std140) uniform lm_FixedFunction {
    mat4 lm_WorldViewProj;
    mat4 lm_WorldView;
    mat4 lm_View;
    mat4 lm_World;
    mat4 lm_Projection;
    mat4 lm_TextureTransform0;
    mat4 lm_TextureTransform1;
    vec4 lm_ViewportRect;
    vec4 lm_TextureFactor;
    vec4 lm_BumpMatrix0;
    vec4 lm_BumpMatrix1;
    vec4 lm_LightDirection;
    vec4 lm_LightDiffuse;
    vec4 lm_LightSpecular;
    vec4 lm_LightAmbient;
    vec4 lm_MaterialDiffuse;
    vec4 lm_MaterialAmbient;
    vec4 lm_MaterialSpecular;
    vec4 lm_MaterialEmissive;
    vec4 lm_GlobalAmbient;
    vec4 lm_Misc;
    ivec4 lm_Flags;
    ivec4 lm_TexSetup;
};
#define lm_ViewportSize (lm_ViewportRect.zw)
)";

// Locations match AttributeLocation, and the out names match kPixelInputs so the two stages link.
const char* const kVertexInputs = R"(layout(location = 0) in vec4 lm_InPosition;
layout(location = 1) in vec3 lm_InNormal;
layout(location = 2) in vec4 lm_InColor;
layout(location = 3) in vec2 lm_InTexCoord0;
layout(location = 4) in vec2 lm_InTexCoord1;
out vec4 lm_Diffuse;
out vec4 lm_Specular;
out vec2 lm_TexCoord0;
out vec2 lm_TexCoord1;
)";

const char* const kPixelInputs = R"(in vec4 lm_Diffuse;
in vec4 lm_Specular;
in vec2 lm_TexCoord0;
in vec2 lm_TexCoord1;
out vec4 lm_Color;
)";

// Direct3D clip space to ours: y negated (row 0 at the top of every target), depth 0..w to
// -w..w.
const char* const kClipFix =
    "vec4 lm_ToGlClip(vec4 p) { return vec4(p.x, -p.y, 2.0 * p.z - p.w, p.w); }\n";

// Pre-transformed example: with viewport (0, 0, 640, 480), a vertex at (320, 240) gives ndc (0, 0)
// and one at (0, 0) gives (-1, 1), the top-left; multiplying by w = 1/rhw lets the divide give
// these back. (flags & 3) == 2 means lighting on and not pre-transformed; specular needs an
// enabled light and nDotL > 0, and without the local viewer the eye direction is fixed at -z.
const char* const kVertexMain = R"(
vec2 lm_StageCoord(int set, int transform, mat4 m) {
    vec2 tc = set == 1 ? lm_InTexCoord1 : lm_InTexCoord0;
    if (transform != 0) tc = (m * vec4(tc, 1.0, 0.0)).xy;
    return tc;
}

void main() {
    int flags = lm_Flags.x;
    vec4 clip;
    if ((flags & 1) != 0) {
        // Pre-transformed: pixels from the top-left of the viewport, rhw in w.
        vec4 p = lm_InPosition;
        float w = p.w != 0.0 ? 1.0 / p.w : 1.0;
        vec2 ndc = vec2((p.x - lm_ViewportRect.x) / lm_ViewportRect.z * 2.0 - 1.0,
                        1.0 - (p.y - lm_ViewportRect.y) / lm_ViewportRect.w * 2.0);
        clip = vec4(ndc * w, p.z * w, w);
    } else {
        clip = lm_WorldViewProj * vec4(lm_InPosition.xyz, 1.0);
    }
    gl_Position = lm_ToGlClip(clip);
    gl_PointSize = lm_Misc.y;

    vec4 colour = (flags & 64) != 0 ? lm_InColor : vec4(1.0);
    lm_Specular = vec4(0.0);
    if ((flags & 3) == 2) {
        vec4 materialDiffuse = (flags & 8) != 0 ? colour : lm_MaterialDiffuse;
        vec3 lit = lm_MaterialEmissive.rgb + lm_MaterialAmbient.rgb * lm_GlobalAmbient.rgb;
        if ((flags & 4) != 0) {
            vec3 position = (lm_WorldView * vec4(lm_InPosition.xyz, 1.0)).xyz;
            vec3 normal = normalize(mat3(lm_WorldView) * lm_InNormal);
            vec3 toLight = -normalize(mat3(lm_View) * lm_LightDirection.xyz);
            float nDotL = max(dot(normal, toLight), 0.0);
            lit += lm_MaterialAmbient.rgb * lm_LightAmbient.rgb +
                   materialDiffuse.rgb * lm_LightDiffuse.rgb * nDotL;
            if ((flags & 32) != 0 && nDotL > 0.0) {
                vec3 toEye = (flags & 16) != 0 ? normalize(-position) : vec3(0.0, 0.0, -1.0);
                vec3 halfway = normalize(toLight + toEye);
                float s = pow(max(dot(normal, halfway), 0.0), lm_Misc.x);
                lm_Specular = vec4(clamp(lm_MaterialSpecular.rgb * lm_LightSpecular.rgb * s, 0.0, 1.0), 0.0);
            }
        }
        lm_Diffuse = vec4(clamp(lit, 0.0, 1.0), materialDiffuse.a);
    } else {
        lm_Diffuse = colour;
    }
    lm_TexCoord0 = lm_StageCoord(lm_TexSetup.x, lm_TexSetup.z, lm_TextureTransform0);
    lm_TexCoord1 = lm_StageCoord(lm_TexSetup.y, lm_TexSetup.w, lm_TextureTransform1);
}
)";

// Copies the matrix's 16 floats (64 bytes) unchanged, with no transposition.
void CopyMatrix(float* out, const D3DXMATRIX& m) {
    std::memcpy(out, m.Data(), 64);
}

void CopyColour(float* out, const D3DCOLORVALUE& c) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

// Unpacks A8R8G8B8 into r, g, b, a in 0..1; for example 0x80FF0000 gives (1, 0, 0, 0.502).
void ColourFromArgb(float* out, D3DCOLOR c) {
    out[0] = float((c >> 16) & 0xFF) / 255.0f;
    out[1] = float((c >> 8) & 0xFF) / 255.0f;
    out[2] = float(c & 0xFF) / 255.0f;
    out[3] = float(c >> 24) / 255.0f;
}

// BUMPENVMAP and BLENDTEXTUREALPHA read the texture whatever their arguments; otherwise only
// arguments the operation uses count, so SELECTARG1 with a texture in arg2 needs none.
bool UsesTexture(DWORD op, DWORD arg1, DWORD arg2) {
    if (op == D3DTOP_BUMPENVMAP || op == D3DTOP_BLENDTEXTUREALPHA) return true;
    bool usesArg2 = op != D3DTOP_SELECTARG1;
    bool usesArg1 = op != D3DTOP_SELECTARG2;
    return (usesArg1 && (arg1 & D3DTA_SELECTMASK) == D3DTA_TEXTURE) ||
           (usesArg2 && (arg2 & D3DTA_SELECTMASK) == D3DTA_TEXTURE);
}

}  // namespace

void FillFixedFunctionBlock(const DeviceState& s, FixedFunctionBlock* b) {
    const auto& rs = s.renderStates;
    D3DXMATRIX worldView = s.world * s.view;
    CopyMatrix(b->worldViewProj, worldView * s.projection);
    CopyMatrix(b->worldView, worldView);
    CopyMatrix(b->view, s.view);
    CopyMatrix(b->world, s.world);
    CopyMatrix(b->projection, s.projection);
    for (int i = 0; i < 2; ++i) {
        CopyMatrix(b->textureTransform[i], s.textureTransforms[size_t(i)]);
        const auto& st = s.stageStates[size_t(i)];
        b->bumpMatrix[i][0] = DwordToFloat(st[D3DTSS_BUMPENVMAT00]);
        b->bumpMatrix[i][1] = DwordToFloat(st[D3DTSS_BUMPENVMAT01]);
        b->bumpMatrix[i][2] = DwordToFloat(st[D3DTSS_BUMPENVMAT10]);
        b->bumpMatrix[i][3] = DwordToFloat(st[D3DTSS_BUMPENVMAT11]);
        // Only the low 16 bits of the index name the set; the shader takes 1 as set 1 and any
        // other value as set 0. The transform flags keep their low byte, and any nonzero value
        // turns the transform on.
        b->texSetup[i] = int32_t(st[D3DTSS_TEXCOORDINDEX] & 0xFFFF);
        b->texSetup[2 + i] = int32_t(st[D3DTSS_TEXTURETRANSFORMFLAGS] & 0xFF);
    }
    b->viewportRect[0] = float(s.viewport.X);
    b->viewportRect[1] = float(s.viewport.Y);
    b->viewportRect[2] = float(s.viewport.Width);
    b->viewportRect[3] = float(s.viewport.Height);
    ColourFromArgb(b->textureFactor, rs[D3DRS_TEXTUREFACTOR]);
    b->lightDirection[0] = s.light.Direction.x;
    b->lightDirection[1] = s.light.Direction.y;
    b->lightDirection[2] = s.light.Direction.z;
    b->lightDirection[3] = 0;
    CopyColour(b->lightDiffuse, s.light.Diffuse);
    CopyColour(b->lightSpecular, s.light.Specular);
    CopyColour(b->lightAmbient, s.light.Ambient);
    CopyColour(b->materialDiffuse, s.material.Diffuse);
    CopyColour(b->materialAmbient, s.material.Ambient);
    CopyColour(b->materialSpecular, s.material.Specular);
    CopyColour(b->materialEmissive, s.material.Emissive);
    ColourFromArgb(b->globalAmbient, rs[D3DRS_AMBIENT]);
    b->misc[0] = s.material.Power;
    b->misc[1] = DwordToFloat(rs[D3DRS_POINTSIZE]);
    b->misc[2] = b->misc[3] = 0;

    // Example: an untransformed vertex with a diffuse colour, lighting on, an enabled light and
    // specular gives 2 | 4 | 32 | 64 = 102. A pre-transformed vertex gets bit 1, and the shader's
    // (flags & 3) == 2 test then skips lighting even if bit 2 is also set.
    bool hasColour = s.fvf & D3DFVF_DIFFUSE;
    int32_t flags = 0;
    if ((s.fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW) flags |= kVertexPretransformed;
    if (rs[D3DRS_LIGHTING]) flags |= kVertexLighting;
    if (s.lightEnabled) flags |= kVertexLightEnabled;
    if (hasColour) flags |= kVertexHasColor;
    if (hasColour && rs[D3DRS_COLORVERTEX] && rs[D3DRS_DIFFUSEMATERIALSOURCE] == D3DMCS_COLOR1)
        flags |= kVertexDiffuseFromColor;
    if (rs[D3DRS_LOCALVIEWER]) flags |= kVertexLocalViewer;
    if (rs[D3DRS_SPECULARENABLE]) flags |= kVertexSpecular;
    b->flags[0] = flags;
    // The unused lanes are zeroed so the whole ivec4 holds defined values.
    b->flags[1] = b->flags[2] = b->flags[3] = 0;
}

// Stages are read in order until one is disabled, has an operation above 0x1F, or reads an unbound
// texture; that stage's bytes and all later ones stay zero, which the pixel generator takes as the
// end. Example: stage 0 modulating texture and diffuse with stage 1 disabled leaves stage 1's
// bytes zero whatever its arguments hold.
PixelKey MakePixelKey(const DeviceState& s, bool pointList) {
    PixelKey key;
    for (size_t stage = 0; stage < kDrawnStageCount; ++stage) {
        const auto& st = s.stageStates[stage];
        DWORD colorOp = st[D3DTSS_COLOROP];
        if (colorOp == D3DTOP_DISABLE || colorOp > 0x1F) break;
        DWORD alphaOp = st[D3DTSS_ALPHAOP];
        bool texture = s.textures[stage] != nullptr;
        // A stage that reads a missing texture ends the cascade: the current colour passes.
        if (!texture && (UsesTexture(colorOp, st[D3DTSS_COLORARG1], st[D3DTSS_COLORARG2]) ||
                         (alphaOp != D3DTOP_DISABLE &&
                          UsesTexture(alphaOp, st[D3DTSS_ALPHAARG1], st[D3DTSS_ALPHAARG2]))))
            break;
        uint8_t* b = &key.bytes[stage * 6];
        b[0] = uint8_t(colorOp);
        // Arguments keep their low six bits, the selector with the complement and alpha-replicate
        // modifiers; an argument the operation ignores stays zero so it does not split the cache.
        if (colorOp != D3DTOP_SELECTARG2) b[1] = uint8_t(st[D3DTSS_COLORARG1] & 0x3F);
        if (colorOp != D3DTOP_SELECTARG1) b[2] = uint8_t(st[D3DTSS_COLORARG2] & 0x3F);
        // A bump stage makes no colour of its own, so its argument and alpha bytes stay zero.
        if (colorOp == D3DTOP_BUMPENVMAP) {
            b[1] = b[2] = 0;
            continue;
        }
        // Alpha operations the generator cannot use become DISABLE, which the pixel shader reads
        // as passing current alpha on.
        if (alphaOp > 0x1F || alphaOp == D3DTOP_BUMPENVMAP) alphaOp = D3DTOP_DISABLE;
        b[3] = uint8_t(alphaOp);
        if (alphaOp != D3DTOP_DISABLE) {
            if (alphaOp != D3DTOP_SELECTARG2) b[4] = uint8_t(st[D3DTSS_ALPHAARG1] & 0x3F);
            if (alphaOp != D3DTOP_SELECTARG1) b[5] = uint8_t(st[D3DTSS_ALPHAARG2] & 0x3F);
        }
    }
    uint8_t flags = 0;
    if (s.renderStates[D3DRS_SPECULARENABLE]) flags |= kPixelSpecular;
    // Point sprites apply only to point lists, so other primitives keep the same key.
    if (pointList && s.renderStates[D3DRS_POINTSPRITEENABLE]) flags |= kPixelPointSprite;
    key.bytes[12] = flags;
    return key;
}

std::string FixedFunctionVertexShader() {
    return std::string(kVersion) + kBlock + kVertexInputs + kClipFix + kVertexMain;
}

namespace {

// Builds one argument's GLSL: the complement is applied before alpha replication, so both bits
// give vec4((1 - x).a), and the swizzle then picks .rgb or .a. Any selector not listed, the
// current one included, reads the running value current.
std::string Argument(uint8_t arg, int stage, bool alpha) {
    std::string base;
    switch (arg & D3DTA_SELECTMASK) {
        case D3DTA_DIFFUSE:
            base = "lm_Diffuse";
            break;
        case D3DTA_TEXTURE:
            base = "tex" + std::to_string(stage);
            break;
        case D3DTA_TFACTOR:
            base = "lm_TextureFactor";
            break;
        case D3DTA_SPECULAR:
            base = "lm_Specular";
            break;
        default:
            base = "current";
            break;
    }
    if (arg & D3DTA_COMPLEMENT) base = "(vec4(1.0) - " + base + ")";
    if (arg & D3DTA_ALPHAREPLICATE) base = "vec4(" + base + ".a)";
    return base + (alpha ? ".a" : ".rgb");
}

// The blend cases use mix(a2, a1, f), that is a1 * f + a2 * (1 - f); MODULATE2X of tex0 and
// diffuse gives 2.0 * tex0.rgb * lm_Diffuse.rgb.
std::string Operation(uint8_t op, const std::string& a1, const std::string& a2, int stage) {
    std::string tex = "tex" + std::to_string(stage);
    switch (op) {
        case D3DTOP_SELECTARG2:
            return a2;
        case D3DTOP_MODULATE:
            return a1 + " * " + a2;
        case D3DTOP_MODULATE2X:
            return "2.0 * " + a1 + " * " + a2;
        case D3DTOP_MODULATE4X:
            return "4.0 * " + a1 + " * " + a2;
        case D3DTOP_ADD:
            return a1 + " + " + a2;
        case D3DTOP_ADDSIGNED:
            return a1 + " + " + a2 + " - 0.5";
        case D3DTOP_ADDSIGNED2X:
            return "2.0 * (" + a1 + " + " + a2 + " - 0.5)";
        case D3DTOP_SUBTRACT:
            return a1 + " - " + a2;
        case D3DTOP_ADDSMOOTH:
            return a1 + " + " + a2 + " - " + a1 + " * " + a2;
        case D3DTOP_BLENDDIFFUSEALPHA:
            return "mix(" + a2 + ", " + a1 + ", lm_Diffuse.a)";
        case D3DTOP_BLENDTEXTUREALPHA:
            return "mix(" + a2 + ", " + a1 + ", " + tex + ".a)";
        case D3DTOP_BLENDFACTORALPHA:
            return "mix(" + a2 + ", " + a1 + ", lm_TextureFactor.a)";
        case D3DTOP_BLENDCURRENTALPHA:
            return "mix(" + a2 + ", " + a1 + ", current.a)";
        default:  // SELECTARG1, and operations we do not emulate
            return a1;
    }
}

}  // namespace

// current starts as the interpolated diffuse colour and each stage replaces it clamped to 0..1, so
// a key with no stages outputs the vertex colour; point sprites read gl_PointCoord for both
// coordinate sets.
std::string FixedFunctionPixelShader(const PixelKey& key) {
    std::ostringstream out;
    out << kVersion << kBlock << kPixelInputs
        << "uniform sampler2D lm_Sampler0;\nuniform sampler2D lm_Sampler1;\n"
        << "void main() {\n    vec4 current = lm_Diffuse;\n";
    bool pointSprite = key.bytes[12] & kPixelPointSprite;
    out << "    vec2 tc0 = " << (pointSprite ? "gl_PointCoord" : "lm_TexCoord0") << ";\n"
        << "    vec2 tc1 = " << (pointSprite ? "gl_PointCoord" : "lm_TexCoord1") << ";\n";
    for (int stage = 0; stage < int(kDrawnStageCount); ++stage) {
        const uint8_t* b = &key.bytes[size_t(stage) * 6];
        if (b[0] == 0) break;
        std::string n = std::to_string(stage);
        std::string sampler = "lm_Sampler" + n;
        if (b[0] == D3DTOP_BUMPENVMAP) {
            // (du, dv) from this stage's signed texture offsets the next stage's coordinates:
            // u' = u + M00 du + M10 dv, v' = v + M01 du + M11 dv. The current colour passes.
            std::string m = "lm_BumpMatrix" + n;
            out << "    vec2 duv" << n << " = texture(" << sampler << ", tc" << n << ").rg;\n";
            if (stage + 1 < int(kDrawnStageCount))
                out << "    tc" << stage + 1 << " += vec2(dot(duv" << n << ", " << m
                    << ".xz), dot(duv" << n << ", " << m << ".yw));\n";
            continue;
        }
        // Every colour stage samples its texture even when its arguments do not read it, so texN
        // always exists for Argument and Operation.
        out << "    vec4 tex" << n << " = texture(" << sampler << ", tc" << n << ");\n";
        std::string colour =
            Operation(b[0], Argument(b[1], stage, false), Argument(b[2], stage, false), stage);
        // A zero or DISABLE alpha byte keeps current.a, so a stage can change colour alone.
        std::string alpha =
            b[3] == 0 || b[3] == D3DTOP_DISABLE
                ? std::string("current.a")
                : Operation(b[3], Argument(b[4], stage, true), Argument(b[5], stage, true), stage);
        out << "    current = clamp(vec4(" << colour << ", " << alpha << "), 0.0, 1.0);\n";
    }
    out << "    lm_Color = current;\n";
    // Specular is added once after all stages, then capped at 1.
    if (key.bytes[12] & kPixelSpecular)
        out << "    lm_Color.rgb = min(lm_Color.rgb + lm_Specular.rgb, vec3(1.0));\n";
    out << "}\n";
    return out.str();
}

namespace {

// Texture parameters have no GLSL type here and so get no uniform; samplers are declared on their
// own.
const char* GlslType(EffectParameterType type) {
    switch (type) {
        case EffectParameterType::Float:
            return "float";
        case EffectParameterType::Float2:
            return "vec2";
        case EffectParameterType::Float3:
            return "vec3";
        case EffectParameterType::Float4:
            return "vec4";
        case EffectParameterType::Float4x4:
            return "mat4";
        default:
            return nullptr;
    }
}

std::string EffectDeclarations(const EffectDescription& effect) {
    std::string out;
    for (const auto& p : effect.parameters)
        if (const char* type = GlslType(p.type))
            out += std::string("uniform ") + type + " " + p.name + ";\n";
    for (const auto& s : effect.samplers) out += "uniform sampler2D " + s.name + ";\n";
    return out;
}

// Placed right before the code, so the compiler numbers the shader's first line as shader.line and
// its messages point into the effect file.
std::string LineDirective(const EffectShaderDecl& shader) {
    return "#line " + std::to_string(shader.line) + "\n";
}

}  // namespace

// The effect's own main is the program's main, and lm_Color is the one declared output; the final
// newline ends the code's last line.
std::string EffectPixelShader(const EffectDescription& effect, const EffectShaderDecl& shader) {
    return std::string(kVersion) + kBlock + kPixelInputs + EffectDeclarations(effect) +
           LineDirective(shader) + shader.code + "\n";
}

// The define renames the effect's main to lm_EffectMain and the undef frees the name for the
// wrapper; the newline before the undef keeps that directive on its own line when the code has no
// final newline.
std::string EffectVertexShader(const EffectDescription& effect, const EffectShaderDecl& shader) {
    // The effect's main writes gl_Position in Direct3D clip space; ours converts it after.
    return std::string(kVersion) + kBlock + kVertexInputs + kClipFix + EffectDeclarations(effect) +
           "#define main lm_EffectMain\n" + LineDirective(shader) + shader.code +
           "\n#undef main\n" +
           "void main() {\n    lm_EffectMain();\n    gl_Position = lm_ToGlClip(gl_Position);\n}\n";
}

}  // namespace lumetra
