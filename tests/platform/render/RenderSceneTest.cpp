// Conformance scenes for the OpenGL device, drawn headless on llvmpipe and compared with
// reference images (tests/golden/render) and, where a behaviour has an exact answer, with
// expected pixels.

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "GoldenImage.h"
#include "RenderTestSupport.h"
#include "platform/headless/HeadlessDevice.h"
#include "platform/render/Effect.h"

namespace lumetra {
namespace {

using namespace test;

// llvmpipe is deterministic for one Mesa build; the margins absorb rounding differences
// between Mesa versions (filtering, interpolation), not behaviour changes.
constexpr int kMaxTolerance = 4;
// The pair of margins passed to MatchesGolden by every scene except the lighting one, which uses 6
// and 1.0.
constexpr double kMeanTolerance = 0.5;

// All tests in the suite share one headless device, created once for the suite and deleted at its
// end; Begin resets it to each test's size so a scene starts from default states and its own back
// buffer.
class RenderScene : public ::testing::Test {
protected:
    // release() hands the device to the raw static pointer; a failed creation leaves it null,
    // which Begin then reports in every test.
    static void SetUpTestSuite() { device_ = CreateHeadlessDevice(64, 64).release(); }
    static void TearDownTestSuite() {
        delete device_;
        device_ = nullptr;
    }

    // Every scene starts from a fresh device state at its own size.
    void Begin(UINT width, UINT height) {
        ASSERT_NE(device_, nullptr) << "no headless OpenGL device";
        ASSERT_EQ(device_->Reset(width, height), D3D_OK);
        // Lighting is on after Reset; turning it off lets the vertex diffuse colours feed the
        // texture stages, and only the lighting scene turns it back on.
        device_->SetRenderState(D3DRS_LIGHTING, FALSE);
        ASSERT_EQ(device_->BeginScene(), D3D_OK);
        // A new back buffer's contents are undefined, its depth included.
        device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1, 0);
    }

    Image Finish() {
        EXPECT_EQ(device_->EndScene(), D3D_OK);
        // Reads whatever surface is bound as render target 0, so a scene that switched targets
        // must rebind the back buffer before calling this.
        return *device_->ReadSurface(*device_->GetRenderTarget(0));
    }

    // Shorthand used by every draw and state call in the scenes.
    Device& D() { return *device_; }

    // 4×4 texels of distinct colours, opaque, point-sampled in the scenes.
    std::shared_ptr<Texture> Checker() {
        // Texel (x, y) takes colour (x + 2y) mod 4, so row 0 reads red, green, blue, yellow and
        // row 1 is shifted by two, starting blue; texel (1, 1) gives 3, yellow.
        static const D3DCOLOR colours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
        return MakeTexture(D(), 4, 4, [](UINT x, UINT y) { return colours[(x + 2 * y) % 4]; });
    }

    static Device* device_;
};

Device* RenderScene::device_ = nullptr;

// Sets the stage states of the cell, leaving the rest at their defaults.
struct StageSetup {
    // One SetTextureStageState call: stage number, state and value.
    DWORD stage;
    D3DTEXTURESTAGESTATETYPE type;
    DWORD value;
};

TEST_F(RenderScene, StageOperationsAndArguments) {
    // Sixteen 32×32 cells in two rows of eight, each holding a 28×28 quad drawn under one stage
    // configuration.
    Begin(256, 64);
    D().Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF404040, 1, 0);
    auto checker = Checker();
    // Second texture: left half opaque white, right half half-transparent magenta.
    auto second = MakeTexture(D(), 2, 2, [](UINT x, UINT) { return x ? 0x80FF00FF : 0xFFFFFFFF; });
    // Diffuse vertex colour and texture factor; the factor's alpha 0x80 is about half, which the
    // ALPHAREPLICATE and blended cells expose.
    const D3DCOLOR diffuse = 0xFF4080C0;
    const D3DCOLOR factor = 0x80C06020;
    struct Cell {
        std::vector<StageSetup> stages;
        // texture0 and texture1 choose whether each stage gets a texture, blend turns on
        // SRCALPHA/INVSRCALPHA blending, and a nonzero transform gives stage 1 the scaled and
        // shifted texture matrix.
        bool texture0 = true, texture1 = false, blend = false;
        DWORD transform = 0;
    };
    // Aggregate order is stages, texture0, texture1, blend, transform; omitted members keep the
    // defaults above.
    const std::vector<Cell> cells = {
        // Row 0.
        {{}},  // default: MODULATE(TEXTURE, CURRENT)
        {{{0, D3DTSS_COLOROP, D3DTOP_SELECTARG1}}},
        {{{0, D3DTSS_COLOROP, D3DTOP_SELECTARG1}, {0, D3DTSS_COLORARG1, D3DTA_DIFFUSE}}},
        {{{0, D3DTSS_COLOROP, D3DTOP_SELECTARG2}, {0, D3DTSS_COLORARG2, D3DTA_TFACTOR}}},
        {{{0, D3DTSS_COLORARG2, D3DTA_TFACTOR}}},  // MODULATE(TEXTURE, TFACTOR)
        {{{0, D3DTSS_COLOROP, D3DTOP_DISABLE}}},
        {{{0, D3DTSS_COLOROP, D3DTOP_SELECTARG1}}, false},  // null texture: the diffuse passes
        {{{0, D3DTSS_COLOROP, D3DTOP_SELECTARG1},
          {1, D3DTSS_COLOROP, D3DTOP_MODULATE},
          {1, D3DTSS_COLORARG2, D3DTA_CURRENT}},
         true,
         true},
        // Row 1.
        {{{0, D3DTSS_COLOROP, D3DTOP_SELECTARG2},
          {0, D3DTSS_COLORARG2, D3DTA_DIFFUSE},
          {0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE},
          {1, D3DTSS_COLOROP, D3DTOP_SELECTARG1},
          {1, D3DTSS_TEXCOORDINDEX, 0}},
         false,
         true},  // stage 1 textured after an untextured stage 0, reading set 0
        {{{0, D3DTSS_COLOROP, D3DTOP_SELECTARG1},
          {0, D3DTSS_COLORARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT}}},
        {{{0, D3DTSS_COLOROP, D3DTOP_SELECTARG1},
          {0, D3DTSS_COLORARG1, D3DTA_TFACTOR | D3DTA_ALPHAREPLICATE}}},
        {{{0, D3DTSS_COLOROP, D3DTOP_SELECTARG1},
          {0, D3DTSS_COLORARG1, D3DTA_DIFFUSE},
          {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
          {0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR}},
         true,
         false,
         true},  // TFACTOR alpha blended over the background
        {{{0, D3DTSS_COLOROP, D3DTOP_SELECTARG1},
          {0, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
          {0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
          {1, D3DTSS_COLOROP, D3DTOP_MODULATE},
          {1, D3DTSS_ALPHAOP, D3DTOP_MODULATE}},
         true,
         true,
         true},  // texture alpha of both stages, blended
        {{{0, D3DTSS_COLOROP, D3DTOP_SELECTARG1},
          {0, D3DTSS_COLORARG1, D3DTA_DIFFUSE},
          {0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE},
          {1, D3DTSS_COLOROP, D3DTOP_SELECTARG1},
          {1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2}},
         false,
         true,
         false,
         1},  // stage 1 texture transform: scaled ×2, shifted by 0.25
        {{{0, D3DTSS_COLOROP, D3DTOP_ADD}, {0, D3DTSS_COLORARG2, D3DTA_DIFFUSE}}},
        {{{0, D3DTSS_COLOROP, D3DTOP_SELECTARG1},
          {1, D3DTSS_COLOROP, D3DTOP_MODULATE},
          {1, D3DTSS_COLORARG2, D3DTA_CURRENT}}},  // null texture on stage 1 passes stage 0
    };
    D3DXMATRIX identity, transform;
    D3DXMatrixIdentity(&identity);
    transform = identity;
    // Doubles u and v; with D3DTTFF_COUNT2 the coordinate enters as (u, v, 1, 0), so u' = 2u +
    // 0.25 and v' = 2v + 0.25.
    transform._11 = transform._22 = 2;
    transform._31 = transform._32 = 0.25f;  // 2D coordinates translate through row 3
    for (size_t i = 0; i < cells.size(); ++i) {
        const Cell& cell = cells[i];
        // Every cell starts from the same baseline, stage 0 modulating the texture with the
        // diffuse and stage 1 disabled, because stage states stay set from one draw to the next
        // and the previous cell's setup would otherwise leak in.
        for (DWORD s = 0; s < 2; ++s) {
            D().SetTextureStageState(s, D3DTSS_COLOROP, s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE);
            D().SetTextureStageState(s, D3DTSS_COLORARG1, D3DTA_TEXTURE);
            D().SetTextureStageState(s, D3DTSS_COLORARG2, D3DTA_CURRENT);
            D().SetTextureStageState(s, D3DTSS_ALPHAOP,
                                     s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE);
            D().SetTextureStageState(s, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
            D().SetTextureStageState(s, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
            D().SetTextureStageState(s, D3DTSS_TEXCOORDINDEX, s);
            D().SetTextureStageState(s, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
        }
        for (const auto& s : cell.stages) D().SetTextureStageState(s.stage, s.type, s.value);
        // A null texture is bound when the cell asks for none, clearing the previous cell's
        // binding.
        D().SetTexture(0, cell.texture0 ? checker : nullptr);
        D().SetTexture(1, cell.texture1 ? second : nullptr);
        // Only read when stage 1's TEXTURETRANSFORMFLAGS enables a transform, which only the
        // transform cell does.
        D().SetTransform(D3DTS_TEXTURE1, cell.transform ? &transform : &identity);
        D().SetRenderState(D3DRS_TEXTUREFACTOR, factor);
        D().SetRenderState(D3DRS_ALPHABLENDENABLE, cell.blend);
        D().SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        D().SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        // Cell 13 lands at x = 5 · 32 = 160, y = 32; the second row holds cells 8 to 15.
        float x = float(i % 8) * 32, y = float(i / 8) * 32;
        DrawRhwQuad(D(), x + 2, y + 2, x + 30, y + 30, diffuse);
    }
    Image image = Finish();
    // Cells with an exact answer: diffuse (SELECTARG1 DIFFUSE, DISABLE, null texture),
    // TFACTOR (SELECTARG2), texture × TFACTOR on a red texel, 1 − texture on a red texel.
    EXPECT_TRUE(ColourNear(PixelAt(image, 2 * 32 + 16, 16), diffuse, 1));
    EXPECT_TRUE(ColourNear(PixelAt(image, 5 * 32 + 16, 16), diffuse, 1));
    EXPECT_TRUE(ColourNear(PixelAt(image, 6 * 32 + 16, 16), diffuse, 1));
    // Cell 3 selects the factor; both sides are forced opaque so only its RGB 0xC06020 is
    // compared.
    EXPECT_TRUE(ColourNear(PixelAt(image, 3 * 32 + 16, 16) | 0xFF000000, factor | 0xFF000000, 1));
    // Cell 4 at its top-left red texel: (255, 0, 0) × (0xC0, 0x60, 0x20) / 255 gives 0xC00000.
    EXPECT_TRUE(ColourNear(PixelAt(image, 4 * 32 + 4, 4) & 0xFFFFFF, 0xC00000, 1));
    // Cell 9: the complement of red (1, 0, 0) is (0, 1, 1), cyan.
    EXPECT_TRUE(ColourNear(PixelAt(image, 1 * 32 + 4, 32 + 4) & 0xFFFFFF, 0x00FFFF, 1));
    // ALPHAREPLICATE of TFACTOR: grey 0x80.
    EXPECT_TRUE(ColourNear(PixelAt(image, 2 * 32 + 16, 32 + 16) & 0xFFFFFF, 0x808080, 1));
    // Stage 1 alone: the second texture's white left half.
    EXPECT_TRUE(ColourNear(PixelAt(image, 4, 32 + 16) & 0xFFFFFF, 0xFFFFFF, 1));
    // Texture transform (u, v, 1, 0) × M: u' = 2u + 0.25, so the cell's left edge already
    // reads the texture's magenta right half (u' ≥ 0.5 from u = 0.125).
    EXPECT_TRUE(ColourNear(PixelAt(image, 5 * 32 + 3, 32 + 4) & 0xFFFFFF, 0xFFFFFF, 1));
    EXPECT_TRUE(ColourNear(PixelAt(image, 5 * 32 + 8, 32 + 4) & 0xFFFFFF, 0xFF00FF, 1));
    // Null texture on stage 1: stage 0's texel (red at the cell's top-left).
    EXPECT_TRUE(ColourNear(PixelAt(image, 7 * 32 + 4, 32 + 4) & 0xFFFFFF, 0xFF0000, 1));
    EXPECT_TRUE(MatchesGolden("stage_operations", image, kMaxTolerance, kMeanTolerance));
}

TEST_F(RenderScene, BumpEnvMapOffsetsTheNextStage) {
    // A BUMPENVMAP stage 0 reads (du, dv) from its texture, multiplies it by the 2×2 BUMPENVMAT
    // matrix and adds the result to stage 1's coordinates, so the ramp's colour reveals how far
    // each pixel's lookup moved.
    Begin(64, 64);
    // Stage 1 reads a horizontal ramp: red = u, green = v, so offsets show as colour.
    auto ramp = MakeTexture(
        D(), 64, 64, [](UINT x, UINT y) { return D3DCOLOR_ARGB(255, x * 4 + 2, y * 4 + 2, 0); });
    // V8U8 field: du = +0.5 on the left half, 0 on the right; dv = 0.
    auto bump = D().CreateTexture(64, 32, 1, 0, D3DFMT_V8U8, D3DPOOL_MANAGED);
    ASSERT_TRUE(bump);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(bump->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (UINT y = 0; y < 32; ++y)
        for (UINT x = 0; x < 64; ++x) {
            // Rows are addressed through Pitch; each V8U8 texel is two signed bytes, U then V.
            auto* p = static_cast<int8_t*>(locked.pBits) + y * UINT(locked.Pitch) + x * 2;
            // 64 as a signed 8-bit value is 64/127, about 0.504.
            p[0] = x < 32 ? 64 : 0;  // U
            p[1] = 0;                // V
        }
    bump->UnlockRect(0);
    // V16U16 field: dv = -0.5 everywhere.
    auto bump16 = D().CreateTexture(8, 8, 1, 0, D3DFMT_V16U16, D3DPOOL_MANAGED);
    ASSERT_TRUE(bump16);
    ASSERT_EQ(bump16->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (UINT i = 0; i < 64; ++i) {
        // The 64 texels are written as consecutive int16 pairs, U then V; -16384 is about -0.5 of
        // the signed 16-bit range.
        auto* p = static_cast<int16_t*>(locked.pBits) + i * 2;
        p[0] = 0;
        p[1] = -16384;
    }
    bump16->UnlockRect(0);

    D().SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_BUMPENVMAP);
    D().SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    D().SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    D().SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    D().SetTexture(1, ramp);
    // Point sampling keeps each lookup on one texel, and clamping pins coordinates that the
    // offsets push outside 0..1 to the edge texels.
    for (DWORD s = 0; s < 2; ++s) {
        D().SetSamplerState(s, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        D().SetSamplerState(s, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        D().SetSamplerState(s, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        D().SetSamplerState(s, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    }
    // Top half: u' = u + 0.5 · du  (M00 = 0.5).
    D().SetTexture(0, bump);
    // M00 scales du into u and M11 scales dv into v; with dv 0 in this texture only M00 moves
    // anything.
    D().SetTextureStageState(0, D3DTSS_BUMPENVMAT00, FloatToDword(0.5f));
    D().SetTextureStageState(0, D3DTSS_BUMPENVMAT11, FloatToDword(0.5f));
    DrawRhwQuad(D(), 0, 0, 64, 32, 0xFFFFFFFF, 0, 0, 1, 0.5f);
    // Bottom half: v' = v + M11 · dv with M11 = 0.5 and dv = -0.5, and M10 = 1 moving u by dv.
    D().SetTexture(0, bump16);
    // M00 and M11 keep their 0.5 from the top half because stage states persist; only M10 is
    // added.
    D().SetTextureStageState(0, D3DTSS_BUMPENVMAT10, FloatToDword(1.0f));
    DrawRhwQuad(D(), 0, 32, 64, 64, 0xFFFFFFFF, 0, 0.5f, 1, 1);
    Image image = Finish();

    // du = 64/127: left-half texels move right by 0.252 of the ramp, about 16 texels.
    int shifted = Channel(PixelAt(image, 8, 8), 16);
    EXPECT_NEAR(shifted, (8 + 16) * 4 + 2, 4);
    // At x = 40 du is 0, so the ramp is read unshifted.
    EXPECT_NEAR(Channel(PixelAt(image, 40, 8), 16), 40 * 4 + 2, 1);
    // dv = -0.5: v moves up by 0.25 (16 texels) and u left by 0.5 (32 texels, clamped).
    EXPECT_NEAR(Channel(PixelAt(image, 48, 48), 8), (48 - 16) * 4 + 2, 4);
    EXPECT_NEAR(Channel(PixelAt(image, 48, 48), 16), (48 - 32) * 4 + 2, 4);
    EXPECT_TRUE(MatchesGolden("bump_env_map", image, kMaxTolerance, kMeanTolerance));
}

TEST_F(RenderScene, AlphaBlendFactorsAndOperations) {
    // A grey ramp is drawn first with blending off, then four 24×24 quads, one per blend mode,
    // each over its own 32-pixel stretch of the ramp.
    Begin(128, 32);
    D().SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    D().SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    D().SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    D().SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    // Background: a horizontal grey ramp drawn without blending.
    std::vector<RhwVertex> ramp = {{0, 0, 0, 1, 0xFF000000, 0, 0, 0, 0},
                                   {128, 0, 0, 1, 0xFFFFFFFF, 0, 0, 0, 0},
                                   {0, 32, 0, 1, 0xFF000000, 0, 0, 0, 0},
                                   {128, 32, 0, 1, 0xFFFFFFFF, 0, 0, 0, 0}};
    DrawVertices(D(), D3DPT_TRIANGLESTRIP, kRhwFvf, ramp, 2);
    struct Mode {
        DWORD src, dest, op;
        D3DCOLOR colour;
    };
    const Mode modes[] = {
        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD, 0x80FF0000},  // translucent
        {D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_ADD, 0x8000FF00},          // additive
        {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_ADD, 0xFF000040},               // ONE/ONE
        {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_MAX, 0xFF20FF20},               // max
    };
    D().SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    for (int i = 0; i < 4; ++i) {
        D().SetRenderState(D3DRS_SRCBLEND, modes[i].src);
        D().SetRenderState(D3DRS_DESTBLEND, modes[i].dest);
        D().SetRenderState(D3DRS_BLENDOP, modes[i].op);
        DrawRhwQuad(D(), float(i * 32 + 4), 4, float(i * 32 + 28), 28, modes[i].colour);
    }
    Image image = Finish();
    // Background grey at x (pixel centre x + 0.5): about 255 · (x + 0.5) / 128.
    auto grey = [](int x) { return int(std::lround(255.0 * (x + 0.5) / 128)); };
    int g = grey(16);
    // Translucent red at alpha 128: red = (255 · 128 + 33 · 127) / 255 ≈ 144, green = 33 · 127 /
    // 255 ≈ 16.
    EXPECT_NEAR(Channel(PixelAt(image, 16, 16), 16), (255 * 128 + g * 127) / 255, 2);
    EXPECT_NEAR(Channel(PixelAt(image, 16, 16), 8), g * 127 / 255, 2);
    g = grey(48);
    // Additive green at alpha 128 adds 128 to the grey 97 at x = 48, giving 225; red keeps the
    // grey.
    EXPECT_NEAR(Channel(PixelAt(image, 48, 16), 8), std::min(255, g + 128), 2);
    EXPECT_NEAR(Channel(PixelAt(image, 48, 16), 16), g, 2);
    g = grey(112);
    // MAX at x = 112, grey 224: red is max(224, 0x20) = 224 and green max(224, 255) = 255.
    EXPECT_NEAR(Channel(PixelAt(image, 112, 16), 16), std::max(g, 0x20), 2);
    EXPECT_EQ(Channel(PixelAt(image, 112, 16), 8), 0xFF);
    EXPECT_TRUE(MatchesGolden("alpha_blending", image, kMaxTolerance, kMeanTolerance));
}

TEST_F(RenderScene, DirectionalLightWithSpecularOnTheWaterVertex) {
    // Two hemisphere-shaped grids are lit by one directional light: the left shows the specular
    // highlight over the texture, the right the diffuse shading of its vertex colour.
    Begin(128, 64);
    // Two 16×16 grids bulging toward the viewer, drawn with indexed triangle lists.
    const int n = 16;
    auto grid = [&](float left, D3DCOLOR colour) {
        std::vector<LitVertex> v;
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) {
                // x and y run from -1 to 1; the normal (x, -y, z) with z = -sqrt(1 - r²) points
                // toward negative z.
                float x = float(i) / n * 2 - 1, y = float(j) / n * 2 - 1;
                // Clamping r² at 0.99 keeps corners, where r² reaches 2, away from the root of a
                // negative; their z becomes -sqrt(0.01) = -0.1.
                float r2 = std::min(x * x + y * y, 0.99f);
                float z = -std::sqrt(1 - r2);
                v.push_back({left + (x + 1) * 32, (y + 1) * 32, 0, x, -y, z, colour, float(i) / n,
                             float(j) / n});
            }
        return v;
    };
    std::vector<uint16_t> indices;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // Each cell splits into triangles (a, b, c) and (b, d, c), with a top-left, b right of
            // it, c below and d diagonal; for cell (0, 0) that is 0, 1, 17 and 1, 18, 17.
            uint16_t a = uint16_t(j * (n + 1) + i), b = uint16_t(a + 1), c = uint16_t(a + n + 1),
                     d = uint16_t(c + 1);
            indices.insert(indices.end(), {a, b, c, b, d, c});
        }
    // 16 · 16 · 6 = 1536 sixteen-bit indices, 3072 bytes; the grid's 289 vertices fit easily in 16
    // bits.
    auto ib = D().CreateIndexBuffer(UINT(indices.size() * 2), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                    D3DPOOL_MANAGED);
    ASSERT_TRUE(ib);
    void* p;
    // Size 0 locks from the offset to the end, here the whole buffer.
    ASSERT_EQ(ib->Lock(0, 0, &p, 0), D3D_OK);
    std::memcpy(p, indices.data(), indices.size() * 2);
    ib->Unlock();

    D3DXMATRIX projection;
    // The projection maps the 128×64 picture in pixels with y downward, so grid positions are
    // pixel coordinates.
    D3DXMatrixOrthoOffCenterLH(&projection, 0, 128, 64, 0, -5000, 5000);
    D().SetTransform(D3DTS_PROJECTION, &projection);
    D3DLIGHT9 light;
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 1};
    light.Specular = {1, 1, 1, 0};
    light.Direction = {0.5f, -1.0f, 1.0f};
    D().SetLight(0, &light);
    D().LightEnable(0, TRUE);
    D3DMATERIAL9 material;
    material.Diffuse = {0, 0, 0, 1};
    material.Specular = {0.9f, 0.9f, 0.9f, 1};
    // Specular 0.9 with power 32 gives a small, tight highlight.
    material.Power = 32;
    D().SetMaterial(&material);
    D().SetRenderState(D3DRS_LIGHTING, TRUE);
    D().SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    // Culling off, so the grids draw whatever their index winding.
    D().SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    D().SetIndices(ib);
    D().SetFVF(kLitFvf);

    // Left: texture plus specular (the water's look). Right: lit diffuse from the vertex colour.
    auto checker = Checker();
    D().SetTexture(0, checker);
    D().SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    auto left = MakeVertexBuffer(D(), kLitFvf, grid(0, 0xFF000000));
    D().SetStreamSource(0, left, 0, sizeof(LitVertex));
    // Base 0, vertex range 0 to 289, start 0, and 2 · 16 · 16 = 512 triangles.
    ASSERT_EQ(D().DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, (n + 1) * (n + 1), 0, 2 * n * n),
              D3D_OK);
    // Stage 0 stays on SELECTARG1 but now takes the lit diffuse instead of the texture.
    D().SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    auto right = MakeVertexBuffer(D(), kLitFvf, grid(64, 0xFF3080FF));
    D().SetStreamSource(0, right, 0, sizeof(LitVertex));
    ASSERT_EQ(D().DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, (n + 1) * (n + 1), 0, 2 * n * n),
              D3D_OK);
    Image image = Finish();
    // The light comes from the upper left, toward the viewer: the highlight is up-left of the
    // centre and the lower right of the right grid is darker than its upper left.
    auto brightness = [&](UINT x, UINT y) {
        D3DCOLOR c = PixelAt(image, x, y);
        return Channel(c, 16) + Channel(c, 8) + Channel(c, 0);
    };
    // A point up-left of the right grid's centre must outshine one down-right of it by more than
    // 60.
    EXPECT_GT(brightness(64 + 20, 20), brightness(64 + 44, 44) + 60);
    // Its own margins, 6 and 1.0, are looser than the shared constants.
    EXPECT_TRUE(MatchesGolden("lighting_highlight", image, 6, 1.0));
}

TEST_F(RenderScene, PlacedQuadsThroughOrthographicProjectionMatchPretransformed) {
    // The same textured square is drawn twice: pre-transformed on the left, and on the right as a
    // unit square placed by world and projection matrices; the two halves must agree pixel for
    // pixel.
    Begin(128, 64);
    // Orientation texture: red top-left texel, green top-right, blue bottom-left, white rest.
    auto texture = MakeTexture(D(), 4, 4, [](UINT x, UINT y) -> D3DCOLOR {
        if (x == 0 && y == 0) return 0xFFFF0000;
        if (x == 3 && y == 0) return 0xFF00FF00;
        if (x == 0 && y == 3) return 0xFF0000FF;
        return 0xFFFFFFFF;
    });
    D().SetTexture(0, texture);
    D().SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    D().Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF202020, 1, 0);
    // RHW quad from (8, 8) to (56, 56), 48 pixels a side.
    DrawRhwQuad(D(), 8, 8, 56, 56, 0xFFFFFFFF);

    // The same quad placed in picture pixels: unit square scaled to 48 and moved to (72, 8).
    D3DXMATRIX projection, scale, move, world;
    D3DXMatrixOrthoOffCenterLH(&projection, 0, 128, 64, 0, -5000, 5000);
    D3DXMatrixScaling(&scale, 48, 48, 1);
    D3DXMatrixTranslation(&move, 72, 8, 0);
    // Scale first, then move: corner (1, 1) goes to (48, 48) and then (120, 56), exactly 64 pixels
    // right of the left quad's (56, 56).
    world = scale * move;
    D().SetTransform(D3DTS_PROJECTION, &projection);
    D().SetTransform(D3DTS_WORLD, &world);
    std::vector<PlacedVertex> quad = {
        {0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}, {1, 1, 0, 1, 1}};
    DrawVertices(D(), D3DPT_TRIANGLESTRIP, kPlacedFvf, quad, 2);
    Image image = Finish();
    // 48 pixels over 4 texels gives 12 per texel; pixel 10 is 2 pixels into the quad, in texel 0,
    // and pixel 54 is 46 in, texel 3, so the corners show the orientation marks exactly.
    EXPECT_TRUE(ColourNear(PixelAt(image, 10, 10), 0xFFFF0000, 0));
    EXPECT_TRUE(ColourNear(PixelAt(image, 54, 10), 0xFF00FF00, 0));
    EXPECT_TRUE(ColourNear(PixelAt(image, 10, 54), 0xFF0000FF, 0));
    int differing = 0;
    for (UINT y = 0; y < 64; ++y)
        for (UINT x = 0; x < 64; ++x)
            differing += !ColourNear(PixelAt(image, x, y), PixelAt(image, x + 64, y), 1);
    EXPECT_EQ(differing, 0);
    EXPECT_TRUE(MatchesGolden("placed_quads", image, kMaxTolerance, kMeanTolerance));
}

TEST_F(RenderScene, CullModesFollowScreenWinding) {
    // Two triangles side by side, one wound clockwise on screen and one counter-clockwise, are
    // drawn under each cull mode.
    Begin(64, 32);
    D().SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    D().SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    auto triangle = [&](float x, bool clockwise, D3DCOLOR colour) {
        // (x, 4), (x + 24, 4), (x, 28) runs right then down-left, clockwise with y downward;
        // swapping the last two reverses it.
        std::vector<RhwVertex> v = {{x, 4, 0, 1, colour, 0, 0, 0, 0},
                                    {x + 24, 4, 0, 1, colour, 0, 0, 0, 0},
                                    {x, 28, 0, 1, colour, 0, 0, 0, 0}};
        if (!clockwise) std::swap(v[1], v[2]);
        DrawVertices(D(), D3DPT_TRIANGLELIST, kRhwFvf, v, 1);
    };
    // Default CULLMODE is CCW: the clockwise triangle shows, the other is culled.
    triangle(2, true, 0xFFFF0000);
    triangle(34, false, 0xFFFF0000);
    D().SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    // Under CW the green clockwise triangle is culled and the blue counter-clockwise one shows, so
    // the left keeps its earlier red.
    triangle(2, true, 0xFF00FF00);
    triangle(34, false, 0xFF0000FF);
    Image image = Finish();
    EXPECT_EQ(PixelAt(image, 6, 8), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(image, 38, 8), 0xFF0000FFu);
    EXPECT_TRUE(MatchesGolden("cull_modes", image, kMaxTolerance, kMeanTolerance));
}

TEST_F(RenderScene, RenderTargetPingPongKeepsRowZeroAtTheTop) {
    // Draws into a 64×64 target, copies it into a 32×32 target, then shows that on the back
    // buffer; if any step flipped rows, the red and green marks would end up at the bottom.
    Begin(64, 64);
    auto a = D().CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    auto b = D().CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    ASSERT_TRUE(a && b);
    auto backBuffer = D().GetRenderTarget(0);
    D().SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    D().SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    // Target A: blue, with a red mark in the top-left corner and a green one top-right.
    ASSERT_EQ(D().SetRenderTarget(0, a->GetSurfaceLevel(0)), D3D_OK);
    D().Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1, 0);
    DrawRhwQuad(D(), 0, 0, 16, 16, 0xFFFF0000);
    DrawRhwQuad(D(), 48, 0, 64, 16, 0xFF00FF00);
    // A into B (half size), B onto the back buffer.
    D().SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    // Point sampling for the 2:1 shrink, so the copy keeps the exact mark colours.
    D().SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    ASSERT_EQ(D().SetRenderTarget(0, b->GetSurfaceLevel(0)), D3D_OK);
    D().SetTexture(0, a);
    DrawRhwQuad(D(), 0, 0, 32, 32, 0xFFFFFFFF);
    ASSERT_EQ(D().SetRenderTarget(0, backBuffer), D3D_OK);
    D().SetTexture(0, b);
    DrawRhwQuad(D(), 0, 0, 64, 64, 0xFFFFFFFF);
    // Unbinds b so no render-target texture stays bound after the scene.
    D().SetTexture(0, nullptr);
    Image image = Finish();
    // Target A is read back directly to confirm the marks before any copy.
    auto readA = D().ReadSurface(*a->GetSurfaceLevel(0));
    ASSERT_TRUE(readA);
    EXPECT_EQ(PixelAt(*readA, 2, 2), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(*readA, 62, 2), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(*readA, 2, 62), 0xFF0000FFu);
    EXPECT_EQ(PixelAt(image, 4, 4), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(image, 60, 4), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(image, 4, 60), 0xFF0000FFu);
    EXPECT_TRUE(MatchesGolden("render_target_ping_pong", image, kMaxTolerance, kMeanTolerance));
}

TEST_F(RenderScene, SetRenderTargetResetsTheViewport) {
    // Viewport 8, 8, 16, 16 is set on the back buffer, then replaced by the full 32×32 target when
    // the target is bound.
    Begin(64, 64);
    auto target =
        D().CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    ASSERT_TRUE(target);
    auto backBuffer = D().GetRenderTarget(0);
    D3DVIEWPORT9 small{8, 8, 16, 16, 0, 1};
    ASSERT_EQ(D().SetViewport(&small), D3D_OK);
    ASSERT_EQ(D().SetRenderTarget(0, target->GetSurfaceLevel(0)), D3D_OK);
    D3DVIEWPORT9 viewport;
    D().GetViewport(&viewport);
    EXPECT_EQ(viewport, (D3DVIEWPORT9{0, 0, 32, 32, 0, 1}));
    // The clear and a full-target pre-transformed quad both cover the whole target.
    D().Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1, 0);
    D().SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    D().SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    // Red on the target's right half, over the green clear.
    DrawRhwQuad(D(), 16, 0, 32, 32, 0xFFFF0000);
    ASSERT_EQ(D().SetRenderTarget(0, backBuffer), D3D_OK);
    // Switching back to the back buffer resets the viewport again, to 64×64.
    D().GetViewport(&viewport);
    EXPECT_EQ(viewport, (D3DVIEWPORT9{0, 0, 64, 64, 0, 1}));
    D().Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1, 0);
    D().SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    D().SetTexture(0, target);
    // The 32×32 target stretched over 64×64: its red right half covers x ≥ 32, green fills the
    // rest, and row 0 stays at the top.
    DrawRhwQuad(D(), 0, 0, 64, 64, 0xFFFFFFFF);
    D().SetTexture(0, nullptr);
    Image image = Finish();
    EXPECT_EQ(PixelAt(image, 2, 2), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(image, 2, 61), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(image, 61, 61), 0xFFFF0000u);
    EXPECT_TRUE(MatchesGolden("set_render_target_viewport", image, kMaxTolerance, kMeanTolerance));
}

TEST_F(RenderScene, ClearIgnoresTheColourWriteMaskAndDrawsRespectIt) {
    // Renders to a target without depth: a clear must write all four channels whatever the
    // colour-write mask, while draws write only the channels the mask allows.
    Begin(64, 64);
    auto target =
        D().CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    ASSERT_TRUE(target);
    ASSERT_EQ(D().SetRenderTarget(0, target->GetSurfaceLevel(0)), D3D_OK);
    ASSERT_EQ(D().SetDepthStencilSurface(nullptr), D3D_OK);
    D().SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN |
                                                   D3DCOLORWRITEENABLE_BLUE);
    // No depth surface is bound, so depth writes are switched off as well.
    D().SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    // The mask excludes alpha, yet the clear sets alpha 0x40 along with the RGB 0x102030.
    ASSERT_EQ(D().Clear(0, nullptr, D3DCLEAR_TARGET, 0x40102030, 1, 0), D3D_OK);
    // Without a depth surface a depth clear fails as a whole and clears nothing.
    EXPECT_EQ(D().Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFF, 1, 0),
              D3DERR_INVALIDCALL);
    D().SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    D().SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    D().SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    DrawRhwQuad(D(), 0, 0, 32, 64, 0xFFFFFFFF);
    D().SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED);
    // Only red is enabled, so the black quad zeroes red and leaves green 0x20, blue 0x30 and alpha
    // 0x40.
    DrawRhwQuad(D(), 32, 0, 64, 64, 0xFF000000);
    auto read = D().ReadSurface(*target->GetSurfaceLevel(0));
    ASSERT_TRUE(read);
    EXPECT_EQ(PixelAt(*read, 8, 8), 0x40FFFFFFu);   // RGB drawn, alpha kept from the clear
    EXPECT_EQ(PixelAt(*read, 40, 8), 0x40002030u);  // only red written
    // Show the target on the back buffer (alpha as grey on the bottom half).
    ASSERT_EQ(D().SetRenderTarget(0, D().GetBackBuffer()), D3D_OK);
    // All four channels writable again before drawing to the back buffer.
    D().SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    D().SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    D().SetTexture(0, target);
    DrawRhwQuad(D(), 0, 0, 64, 32, 0xFFFFFFFF, 0, 0, 1, 1);
    D().SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE);
    DrawRhwQuad(D(), 0, 32, 64, 64, 0xFFFFFFFF, 0, 0, 1, 1);
    D().SetTexture(0, nullptr);
    Image image = Finish();
    EXPECT_TRUE(MatchesGolden("clear_and_colour_write", image, kMaxTolerance, kMeanTolerance));
}

// Common draws the tinted texture opaquely and then adds a constant glow with ONE/ONE blending;
// Transposed uses its own vertex shader, which applies WorldViewProj and swaps the texture
// coordinates, under CullMode NONE.
const char kTwoPassEffect[] = R"(lumetra_effect 1
// Two passes over a textured quad: the texture tinted, then a constant added.
parameter texture Picture;
parameter float4 Tint = 1, 1, 1, 1;
parameter float4x4 WorldViewProj;
sampler PictureSampler : Picture {
    MinFilter = POINT;
    MagFilter = POINT;
    AddressU = CLAMP;
    AddressV = CLAMP;
}
shader Tinted [[
void main() { lm_Color = texture(PictureSampler, lm_TexCoord0) * Tint; }
]]
shader Glow [[
void main() { lm_Color = vec4(0.25, 0.125, 0.0, 1.0); }
]]
shader Placed [[
void main() {
    gl_Position = WorldViewProj * vec4(lm_InPosition.xyz, 1.0);
    lm_TexCoord0 = lm_InTexCoord0.yx;
    lm_Diffuse = vec4(1.0);
}
]]
technique Common {
    pass Base { AlphaBlendEnable = FALSE; PixelShader = Tinted; }
    pass Add { AlphaBlendEnable = TRUE; SrcBlend = ONE; DestBlend = ONE; BlendOp = ADD; PixelShader = Glow; }
}
technique Transposed {
    pass Only { CullMode = NONE; VertexShader = Placed; PixelShader = Tinted; }
}
)";

TEST_F(RenderScene, EffectWithTwoPassesRestoresPassStatesAfterEnd) {
    // Blend states are set before the effect so the test can check that End puts back exactly
    // these values, not the passes' own.
    Begin(64, 64);
    auto effect = D().CreateEffect(
        {reinterpret_cast<const uint8_t*>(kTwoPassEffect), sizeof kTwoPassEffect - 1});
    ASSERT_TRUE(effect);
    auto texture = Checker();
    D3DXMATRIX projection;
    // Common's passes have no vertex shader, so the fixed-function path takes positions through
    // this pixel projection.
    D3DXMatrixOrthoOffCenterLH(&projection, 0, 64, 64, 0, -5000, 5000);
    D().SetTransform(D3DTS_PROJECTION, &projection);
    D().SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    D().SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    D().Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1, 0);

    std::vector<PlacedVertex> top = {
        {4, 4, 0, 0, 0}, {60, 4, 0, 1, 0}, {4, 30, 0, 0, 1}, {60, 30, 0, 1, 1}};
    auto vb = MakeVertexBuffer(D(), kPlacedFvf, top);
    D().SetFVF(kPlacedFvf);
    D().SetStreamSource(0, vb, 0, sizeof(PlacedVertex));
    D3DXVECTOR4 tint{0.5f, 1, 1, 1};
    EXPECT_EQ(effect->SetTechnique("NoSuchTechnique"), D3DERR_INVALIDCALL);  // ignored
    EXPECT_EQ(effect->SetFloat("NoSuchParameter", 1), D3DERR_INVALIDCALL);   // ignored
    ASSERT_EQ(effect->SetTechnique("Common"), D3D_OK);
    effect->SetTexture("Picture", texture);
    effect->SetVector("Tint", &tint);
    UINT passes = 0;
    ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
    ASSERT_EQ(passes, 2u);
    // Each pass sets its states and shader, draws the same quad, and ends before the next begins.
    for (UINT pass = 0; pass < passes; ++pass) {
        effect->BeginPass(pass);
        EXPECT_EQ(D().DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
        effect->EndPass();
    }
    effect->End();
    DWORD value = 0;
    D().GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
    // ALPHABLENDENABLE and SRCBLEND are back to what was set before Begin, and DESTBLEND to its
    // default ZERO, although pass Add set it to ONE.
    EXPECT_EQ(value, DWORD(TRUE));
    D().GetRenderState(D3DRS_SRCBLEND, &value);
    EXPECT_EQ(value, DWORD(D3DBLEND_SRCALPHA));
    D().GetRenderState(D3DRS_DESTBLEND, &value);
    EXPECT_EQ(value, DWORD(D3DBLEND_ZERO));
    // Texture stage 0 is unbound again, as it was before Begin bound Picture.
    EXPECT_EQ(D().GetTexture(0), nullptr);

    // A pass with its own vertex stage (texture coordinates swapped) in the bottom half.
    std::vector<PlacedVertex> bottom = {
        {4, 34, 0, 0, 0}, {60, 34, 0, 1, 0}, {4, 60, 0, 0, 1}, {60, 60, 0, 1, 1}};
    auto vb2 = MakeVertexBuffer(D(), kPlacedFvf, bottom);
    D().SetStreamSource(0, vb2, 0, sizeof(PlacedVertex));
    D3DXMATRIX wvp = projection;
    // The Placed shader receives the pixel projection; the vertices are already in pixels.
    effect->SetMatrix("WorldViewProj", &wvp);
    // The quad is clockwise: culled unless the pass's CullMode = NONE applies.
    D().SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    effect->SetTechnique("Transposed");
    effect->Begin(&passes, 0);
    effect->BeginPass(0);
    EXPECT_EQ(D().DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    effect->EndPass();
    effect->End();
    D().GetRenderState(D3DRS_CULLMODE, &value);
    // The pass's CullMode NONE is undone, leaving the CW set before Begin.
    EXPECT_EQ(value, DWORD(D3DCULL_CW));
    // After End the fixed-function stages draw again: a diffuse quad in the middle.
    D().SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    D().SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    D().SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    D().SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    DrawRhwQuad(D(), 28, 28, 36, 36, 0xFFFFFFFF);
    Image image = Finish();
    // Red texel × tint (0.5, 1, 1) + (0.25, 0.125, 0): red 128 + 64.
    EXPECT_TRUE(ColourNear(PixelAt(image, 6, 6), 0xFFC02000, 2));
    EXPECT_EQ(PixelAt(image, 32, 32), 0xFFFFFFFFu);
    EXPECT_TRUE(MatchesGolden("effect_two_passes", image, kMaxTolerance, kMeanTolerance));
}

TEST_F(RenderScene, TextureFormatsFromBytesAndLocks) {
    // Four 28×28 quads in 32-pixel cells, alpha-blended over 0x808080 grey: a DXT1 image loaded
    // from DDS bytes, then A8, L8 and X8R8G8B8 textures filled through locks.
    Begin(128, 32);
    D().SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    D().SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    D().SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    D().SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    D().Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF808080, 1, 0);
    // DXT1: one 4×4 block, colour 0 = red (0xF800) > colour 1 = blue (0x001F), so four
    // opaque colours; the rows use indices 0 (red), 1 (blue), 2 and 3 (the two blends).
    std::vector<uint8_t> dds(128 + 8, 0);
    auto put = [&](size_t at, uint32_t v) { std::memcpy(&dds[at], &v, 4); };
    std::memcpy(dds.data(), "DDS ", 4);
    put(4, 124);
    put(8, 0x1007);
    put(12, 4);
    put(16, 4);
    put(76, 32);
    put(80, 0x4);
    put(84, D3DFMT_DXT1);
    const uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0x00, 0x55, 0xAA, 0xFF};
    std::memcpy(&dds[128], block, 8);
    D3DXIMAGE_INFO info;
    auto dxt = D().CreateTextureFromFileInMemory(dds, &info);
    ASSERT_TRUE(dxt);
    EXPECT_EQ(info.Format, D3DFMT_DXT1);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_DDS);
    // A8 (alpha only, colour black), L8 (grey, opaque) and X8R8G8B8 (alpha ignored).
    auto fill = [&](D3DFORMAT format, UINT bpp, uint8_t value) {
        auto t = D().CreateTexture(4, 4, 1, 0, format, D3DPOOL_MANAGED);
        D3DLOCKED_RECT locked;
        EXPECT_EQ(t->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < 4; ++y)
            std::memset(static_cast<uint8_t*>(locked.pBits) + y * UINT(locked.Pitch),
                        value + y * 32, 4 * bpp);
        t->UnlockRect(0);
        return t;
    };
    // Row 0 of each: A8 alpha 0x40, L8 grey 0x40, X8R8G8B8 all bytes 0x10.
    std::shared_ptr<Texture> textures[4] = {dxt, fill(D3DFMT_A8, 1, 0x40), fill(D3DFMT_L8, 1, 0x40),
                                            fill(D3DFMT_X8R8G8B8, 4, 0x10)};
    for (int i = 0; i < 4; ++i) {
        D().SetTexture(0, textures[i]);
        DrawRhwQuad(D(), float(i * 32 + 2), 2, float(i * 32 + 30), 30, 0xFFFFFFFF);
    }
    D().SetTexture(0, nullptr);
    Image image = Finish();
    EXPECT_TRUE(ColourNear(PixelAt(image, 4, 4), 0xFFFF0000, 2));   // DXT1 colour 0
    // 7 pixels per texel row in a 28-pixel quad: y = 12 is 10 pixels in, texel row 1, index 1.
    EXPECT_TRUE(ColourNear(PixelAt(image, 4, 12), 0xFF0000FF, 2));  // DXT1 colour 1
    // A8: black at alpha 0.25 over 0x80 grey (alpha blends too: 0.25² + 0.75).
    EXPECT_TRUE(ColourNear(PixelAt(image, 36, 4), 0xCF5F5F5F, 2));
    EXPECT_TRUE(ColourNear(PixelAt(image, 68, 4), 0xFF404040, 1));   // L8 0x40
    EXPECT_TRUE(ColourNear(PixelAt(image, 100, 4), 0xFF101010, 1));  // X8: alpha 0x10 ignored
    EXPECT_TRUE(MatchesGolden("texture_formats", image, kMaxTolerance, kMeanTolerance));
}

TEST_F(RenderScene, PointSpritesAreTexturedSquares) {
    // Two points, each expanded into a 24×24 sprite centred on it, with the 2×2 texels stretched
    // across the sprite.
    Begin(64, 64);
    auto texture = MakeTexture(D(), 2, 2, [](UINT x, UINT y) {
        return y == 0 ? (x ? 0xFF00FF00 : 0xFFFF0000) : 0xFF0000FF;
    });
    D().SetTexture(0, texture);
    D().SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    D().SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
    // Float render states travel as the float's bit pattern in a DWORD.
    D().SetRenderState(D3DRS_POINTSIZE, FloatToDword(24.0f));
    std::vector<RhwVertex> points = {{16, 16, 0, 1, 0xFFFFFFFF, 0, 0, 0, 0},
                                     {48, 48, 0, 1, 0xFFFFFFFF, 0, 0, 0, 0}};
    DrawVertices(D(), D3DPT_POINTLIST, kRhwFvf, points, 2);
    Image image = Finish();
    // The first sprite spans 4 to 28 on both axes: (8, 8) is in its top-left quarter, (24, 8)
    // top-right, (16, 24) bottom half.
    EXPECT_EQ(PixelAt(image, 8, 8), 0xFFFF0000u);    // sprite top-left texel
    EXPECT_EQ(PixelAt(image, 24, 8), 0xFF00FF00u);   // top-right
    EXPECT_EQ(PixelAt(image, 16, 24), 0xFF0000FFu);  // bottom
    EXPECT_TRUE(MatchesGolden("point_sprites", image, kMaxTolerance, kMeanTolerance));
}

}  // namespace
}  // namespace lumetra

namespace lumetra {
namespace {

using namespace test;

// Each refusal is expected to write one newline-terminated message to stderr.
size_t Lines(const std::string& s) {
    return size_t(std::count(s.begin(), s.end(), '\n'));
}

TEST_F(RenderScene, BadInputGivesNullOrAnErrorNeverACrash) {
    // Each bad request must return null with exactly one stderr line, and each out-of-range draw
    // must return D3DERR_INVALIDCALL.
    Begin(64, 64);
    const std::string compileError = R"(lumetra_effect 1
shader Broken [[ void main() { lm_Color = undefinedThing; } ]]
technique T { pass P { PixelShader = Broken; } }
)";
    const std::string vertexWithoutPixel = R"(lumetra_effect 1
shader V [[ void main() { gl_Position = vec4(0.0); } ]]
technique T { pass P { VertexShader = V; } }
)";
    const std::string corruptJpeg = "\xFF\xD8\xFF\xE0 truncated";
    auto bytes = [](const std::string& s) {
        return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    };
    const std::vector<std::pair<const char*, std::function<bool()>>> refusals = {
        {"GLSL compile error", [&] { return !D().CreateEffect(bytes(compileError)); }},
        {"vertex shader alone", [&] { return !D().CreateEffect(bytes(vertexWithoutPixel)); }},
        {"corrupt JPEG",
         [&] { return !D().CreateTextureFromFileInMemory(bytes(corruptJpeg), nullptr); }},
        {"huge texture",
         [&] { return !D().CreateTexture(100000, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED); }},
        {"zero-sized render target",
         [&] {
             return !D().CreateTexture(0, 0, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                       D3DPOOL_DEFAULT);
         }},
        {"headless device of size 0", [&] { return !CreateHeadlessDevice(0, 64); }},
    };
    // Stderr is captured per case and SCOPED_TRACE names it, so a failure points at one request.
    for (const auto& [name, refused] : refusals) {
        SCOPED_TRACE(name);
        testing::internal::CaptureStderr();
        EXPECT_TRUE(refused());
        EXPECT_EQ(Lines(testing::internal::GetCapturedStderr()), 1u);
    }

    // Draws that would read past their buffers are refused instead of reaching GL.
    std::vector<RhwVertex> quad(4, RhwVertex{0, 0, 0, 1, 0xFFFFFFFF, 0, 0, 0, 0});
    auto vb = MakeVertexBuffer(D(), kRhwFvf, quad);
    D().SetFVF(kRhwFvf);
    D().SetStreamSource(0, vb, 0, sizeof(RhwVertex));
    // Four vertices: a strip of 3 triangles needs 5, and 2 triangles from vertex 1 need vertices 1
    // to 4.
    EXPECT_EQ(D().DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 3), D3DERR_INVALIDCALL);
    EXPECT_EQ(D().DrawPrimitive(D3DPT_TRIANGLESTRIP, 1, 2), D3DERR_INVALIDCALL);
    // Primitive type 9 is outside the enumeration.
    EXPECT_EQ(D().DrawPrimitive(D3DPRIMITIVETYPE(9), 0, 1), D3DERR_INVALIDCALL);
    D().SetStreamSource(0, vb, 0, 8);  // stride smaller than the vertex
    // An 8-byte stride is smaller than one RhwVertex, so vertices would overlap.
    EXPECT_EQ(D().DrawPrimitive(D3DPT_POINTLIST, 0, 1), D3DERR_INVALIDCALL);
    D().SetStreamSource(0, vb, 0, sizeof(RhwVertex));
    auto ib = D().CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED);
    void* p;
    ASSERT_EQ(ib->Lock(0, 0, &p, 0), D3D_OK);
    const uint16_t indices[6] = {0, 1, 2, 1, 3, 4};  // 4 is past the four vertices
    std::memcpy(p, indices, sizeof indices);
    ib->Unlock();
    // Refused before ib is bound.
    EXPECT_EQ(D().DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3DERR_INVALIDCALL);
    D().SetIndices(ib);
    // 2 triangles read all six indices, and index 4 is past vertices 0 to 3.
    EXPECT_EQ(D().DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3DERR_INVALIDCALL);
    // One triangle reads only 0, 1 and 2, all in range.
    EXPECT_EQ(D().DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 1), D3D_OK);
    // A base vertex of -1 would turn index 0 into vertex -1.
    EXPECT_EQ(D().DrawIndexedPrimitive(D3DPT_TRIANGLELIST, -1, 0, 4, 0, 1), D3DERR_INVALIDCALL);
    // Starting at index 1, six indices need slots 1 to 6, but the 12-byte buffer holds only 0 to
    // 5.
    EXPECT_EQ(D().DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 1, 2), D3DERR_INVALIDCALL);
    // Ends the scene; the image is not needed.
    Finish();
}

TEST_F(RenderScene, ThirtyTwoBitIndicesReachPastSixteenBits) {
    // 70,000 vertices exceed the 65,536 a 16-bit index can reach.
    Begin(64, 64);
    // 70,000 vertices; the quad drawn uses the last four.
    std::vector<RhwVertex> v(70000, RhwVertex{0, 0, 0, 1, 0xFFFF0000, 0, 0, 0, 0});
    v[69996] = {8, 8, 0, 1, 0xFF00FF00, 0, 0, 0, 0};
    v[69997] = {56, 8, 0, 1, 0xFF00FF00, 0, 0, 0, 0};
    v[69998] = {8, 56, 0, 1, 0xFF00FF00, 0, 0, 0, 0};
    v[69999] = {56, 56, 0, 1, 0xFF00FF00, 0, 0, 0, 0};
    auto vb = MakeVertexBuffer(D(), kRhwFvf, v);
    // Six 32-bit indices, 24 bytes.
    auto ib = D().CreateIndexBuffer(6 * 4, 0, D3DFMT_INDEX32, D3DPOOL_MANAGED);
    void* p;
    ASSERT_EQ(ib->Lock(0, 0, &p, 0), D3D_OK);
    const uint32_t indices[6] = {69996, 69997, 69998, 69997, 69999, 69998};
    std::memcpy(p, indices, sizeof indices);
    ib->Unlock();
    D().SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    D().SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    D().SetFVF(kRhwFvf);
    D().SetStreamSource(0, vb, 0, sizeof(RhwVertex));
    D().SetIndices(ib);
    ASSERT_EQ(D().DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 70000, 0, 2), D3D_OK);
    Image image = Finish();
    // Green at the centre shows the indices reached 69996 to 69999; cut to 16 bits, 69996 would
    // become 4460, a red vertex at the origin.
    EXPECT_EQ(PixelAt(image, 32, 32), 0xFF00FF00u);
}

}  // namespace
}  // namespace lumetra
