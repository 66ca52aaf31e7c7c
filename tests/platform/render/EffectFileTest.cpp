/*
 * Checks the effect-file parser in two ways. One text uses every kind of declaration and must be
 * read into parameters, samplers, shaders and techniques with the right values. Each entry of a
 * table of malformed texts must be refused, with an error naming the fault and, where the case
 * gives one, its line. Both tests go through the local Parse helper, which hands the text to the
 * parser as raw bytes.
 */
#include <gtest/gtest.h>

#include "platform/render/EffectFile.h"

namespace lumetra {
namespace {

// The string's bytes are viewed in place as the byte span ParseEffectFile takes, so the text must
// stay alive for the call; each caller passes a string that outlives it.
std::optional<EffectDescription> Parse(const std::string& text, std::string* error) {
    return ParseEffectFile({reinterpret_cast<const uint8_t*>(text.data()), text.size()}, error);
}

TEST(EffectFile, ReadsParametersSamplersShadersAndPasses) {
    const std::string text = R"(lumetra_effect 1
/* block comment
   over two lines */
parameter texture Texture1;
parameter float time = 0.5;
parameter float4 BlendColor = 1, 0.5, 0.25, 1;
parameter float4x4 WorldViewProj;
sampler Sampler1 : Texture1 { AddressU = MIRROR; MinFilter = LINEAR; }
shader Glow [[
void main() { lm_Color = texture(Sampler1, lm_TexCoord0); }
]]
technique Blend_Max {
    pass P0 {
        AlphaBlendEnable = TRUE;
        BlendOp = MAX;
        CullMode = NONE;
        ColorWriteEnable = RED | GREEN | BLUE;
        PixelShader = Glow;
    }
    pass StatesOnly { ZEnable = FALSE; }
}
)";
    std::string error;
    auto effect = Parse(text, &error);
    ASSERT_TRUE(effect) << error;
    ASSERT_EQ(effect->parameters.size(), 4u);
    // Parameters keep declaration order: [1] is time, [2] BlendColor, and [3] the float4x4, which
    // has no initializer yet still gets 16 default values.
    EXPECT_EQ(effect->parameters[1].defaultValue, std::vector<float>{0.5f});
    EXPECT_EQ(effect->parameters[2].defaultValue, (std::vector<float>{1, 0.5f, 0.25f, 1}));
    EXPECT_EQ(effect->parameters[3].defaultValue.size(), 16u);
    ASSERT_EQ(effect->samplers.size(), 1u);
    EXPECT_EQ(effect->samplers[0].texture, "Texture1");
    // The sampler's first state is AddressU, the first one written in its braces, with MIRROR
    // mapped to the matching Direct3D address mode.
    EXPECT_EQ(effect->samplers[0].states[0],
              (std::pair{D3DSAMP_ADDRESSU, DWORD(D3DTADDRESS_MIRROR)}));
    ASSERT_EQ(effect->shaders.size(), 1u);
    EXPECT_EQ(effect->shaders[0].line, 9);  // the line of [[, where the code starts
    ASSERT_EQ(effect->techniques.size(), 1u);
    const auto& pass = effect->techniques[0].passes[0];
    EXPECT_EQ(pass.pixelShader, "Glow");
    using State = std::pair<D3DRENDERSTATETYPE, DWORD>;
    // States keep source order, TRUE becomes 1, and RED | GREEN | BLUE is combined into the colour
    // write mask 7. PixelShader is not among the states: it goes to the pass's pixelShader field.
    EXPECT_EQ(pass.states, (std::vector<State>{{D3DRS_ALPHABLENDENABLE, 1},
                                               {D3DRS_BLENDOP, D3DBLENDOP_MAX},
                                               {D3DRS_CULLMODE, D3DCULL_NONE},
                                               {D3DRS_COLORWRITEENABLE, 7}}));
    // A pass that sets only states leaves its pixel shader name empty.
    EXPECT_TRUE(effect->techniques[0].passes[1].pixelShader.empty());
}

TEST(EffectFile, RejectsWhatItCannotReadWithTheLine) {
    const std::string head = "lumetra_effect 1\n";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"// Direct3D effect source\nfloat4 main() : COLOR { return 0; }", "not a Lumetra effect"},
        {std::string("\x01\x09\xFF\xFE binary", 12), "not a Lumetra effect"},
        {"lumetra_effect 2\ntechnique T { pass P { } }", "not a Lumetra effect"},
        {head, "no technique"},
        {head + "technique T { }", "has no pass"},
        {head + "technique T { pass P { Bogus = TRUE; } }", "line 2: unknown pass state"},
        {head + "technique T { pass P { AlphaBlendEnable = MAYBE; } }", "unknown value"},
        {head + "technique T {\n pass P { PixelShader = Missing; } }", "line 3: unknown shader"},
        {head + "parameter float4 x = 1, 2, 3, 4, 5;", "too many values"},
        {head + "parameter double x;", "unknown parameter type"},
        {head + "sampler S : Missing { }", "not a texture parameter"},
        {head + "parameter float t;\nparameter float t;", "declared twice"},
        {head + "shader S [[ void main() {}", "without closing ]]"},
        {head + "technique T { pass P { AlphaBlendEnable = TRUE } }", "expected ';'"},
        {head + "technique T { pass P { AlphaRef = 1.5; } }", "whole numbers"},
        {head + "technique T { pass P { ZEnable = 1e40; } }", "bad number"},
        {head + "technique T { pass P @ }", "unexpected character"},
        {head + "technique T { pass P {", "expected a name"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        std::string error;
        // Only a substring of the error is required, so a message may carry more text around it,
        // such as the line prefix.
        EXPECT_FALSE(Parse(text, &error));
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace lumetra
