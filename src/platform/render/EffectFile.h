#pragma once
// Our effect file format (docs/effects.md): parameters, samplers, GLSL shaders, and
// techniques made of passes with their own render states. The parser only checks the text;
// compiling the GLSL is the backend's job.

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/D3D9Types.h"

namespace lumetra {

enum class EffectParameterType { Texture, Float, Float2, Float3, Float4, Float4x4 };

// Number of floats a value of the type holds (0 for a texture).
int FloatCount(EffectParameterType type);

struct EffectParameterDecl {
    std::string name;
    EffectParameterType type = EffectParameterType::Float;
    std::vector<float> defaultValue;  // FloatCount(type) floats
};

struct EffectSamplerDecl {
    std::string name;     // the GLSL sampler2D
    std::string texture;  // the texture parameter it reads
    std::vector<std::pair<D3DSAMPLERSTATETYPE, DWORD>> states;
};

struct EffectShaderDecl {
    std::string name;
    std::string code;
    int line = 0;  // line of the first code line in the file, for compiler messages
};

struct EffectPassDecl {
    std::string name;
    std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>> states;
    std::string pixelShader;   // empty: fixed-function pixel stage
    std::string vertexShader;  // empty: fixed-function vertex stage
};

struct EffectTechniqueDecl {
    std::string name;
    std::vector<EffectPassDecl> passes;
};

struct EffectDescription {
    std::vector<EffectParameterDecl> parameters;
    std::vector<EffectSamplerDecl> samplers;
    std::vector<EffectShaderDecl> shaders;
    std::vector<EffectTechniqueDecl> techniques;

    const EffectShaderDecl* FindShader(const std::string& name) const;
    int FindParameter(std::string_view name) const;
};

// The first line every effect file starts with.
inline constexpr std::string_view kEffectFileMagic = "lumetra_effect 1";

// Parses effect bytes. Bytes that do not start with the magic line (Direct3D effect code
// stored in an old document, say) and syntax errors give nothing and set *error to a
// message with the line number.
std::optional<EffectDescription> ParseEffectFile(std::span<const uint8_t> bytes,
                                                 std::string* error);

}  // namespace lumetra
