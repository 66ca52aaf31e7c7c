#pragma once
// GLSL for the fixed-function emulation and the framing of effect shaders.
//
// Vertex work is one program for every state: its switches (pre-transformed positions,
// lighting, texture-coordinate routing and transforms) are uniforms, which cost nothing per
// pixel. The pixel stage is generated for each combination of texture-stage states that
// matters (PixelKey) and cached by the device. Both read the device state from one uniform
// block (FixedFunctionBlock), shared by every program.
//
// Coordinates: every target, the back buffer included, is an FBO drawn with clip-space y
// negated, so that row 0 of every target and texture is the top, as in Direct3D; Direct3D's
// clip depth 0..w becomes GL's -w..w.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/render/DeviceState.h"
#include "platform/render/EffectFile.h"

namespace lumetra {

// std140 mirror of the GLSL block lm_FixedFunction.
struct FixedFunctionBlock {
    float worldViewProj[16];
    float worldView[16];
    float view[16];
    float world[16];
    float projection[16];
    float textureTransform[2][16];
    float viewportRect[4];
    float textureFactor[4];
    float bumpMatrix[2][4];  // M00, M01, M10, M11 of stages 0 and 1
    float lightDirection[4];
    float lightDiffuse[4];
    float lightSpecular[4];
    float lightAmbient[4];
    float materialDiffuse[4];
    float materialAmbient[4];
    float materialSpecular[4];
    float materialEmissive[4];
    float globalAmbient[4];
    float misc[4];        // x: material power, y: point size
    int32_t flags[4];     // x: VertexFlag bits
    int32_t texSetup[4];  // x, y: coordinate set of stages 0, 1; z, w: their transform flags
};

enum VertexFlag : int32_t {
    kVertexPretransformed = 1,
    kVertexLighting = 2,
    kVertexLightEnabled = 4,
    kVertexDiffuseFromColor = 8,
    kVertexLocalViewer = 16,
    kVertexSpecular = 32,
    kVertexHasColor = 64,
};

// Fills the block from the state; fvf and viewport decide the vertex switches.
void FillFixedFunctionBlock(const DeviceState& state, FixedFunctionBlock* block);

// What the generated pixel stage depends on, normalised so that states without visible
// effect (arguments of unused operations, stages after a disabled one) do not split the cache.
// Bytes 6s..6s+5: COLOROP, COLORARG1, COLORARG2, ALPHAOP, ALPHAARG1, ALPHAARG2 of stage s
// (COLOROP 0: the stage and all after it are off); byte 12: PixelFlag bits.
struct PixelKey {
    std::array<uint8_t, 13> bytes{};
    friend bool operator==(const PixelKey&, const PixelKey&) = default;
};

enum PixelFlag : uint8_t { kPixelSpecular = 1, kPixelPointSprite = 2 };

struct PixelKeyHash {
    size_t operator()(const PixelKey& k) const {
        uint64_t h = 1469598103934665603ull;
        for (uint8_t b : k.bytes) h = (h ^ b) * 1099511628211ull;
        return size_t(h);
    }
};

PixelKey MakePixelKey(const DeviceState& state, bool pointList);

std::string FixedFunctionVertexShader();
std::string FixedFunctionPixelShader(const PixelKey& key);

// Full GLSL of an effect shader: the declarations of the effect's parameters and samplers,
// the built-ins, then the shader's code.
std::string EffectPixelShader(const EffectDescription& effect, const EffectShaderDecl& shader);
std::string EffectVertexShader(const EffectDescription& effect, const EffectShaderDecl& shader);

// Attribute locations used by every vertex stage.
enum AttributeLocation {
    kAttrPosition = 0,
    kAttrNormal,
    kAttrColor,
    kAttrTexCoord0,
    kAttrTexCoord1
};

}  // namespace lumetra
