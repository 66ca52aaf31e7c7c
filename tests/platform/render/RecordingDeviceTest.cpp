/*
 * Exercises RecordingDevice, which keeps Direct3D 9 style state and records the calls it receives.
 * The tests check its start-up defaults, the argument checks that return D3DERR_INVALIDCALL, the
 * rules that tie render targets, viewports and depth clears together, lost-device reset, lock
 * bounds, and refusal of bad creation requests with exactly one stderr line each. Effect tests
 * check technique choice, typed parameter setters, and passes that set states which End restores.
 * Bytes turns text into the byte spans that creation calls take; Lines counts the messages a
 * failure writes.
 */
#include <gtest/gtest.h>

#include "platform/render/Effect.h"
#include "platform/render/RecordingDevice.h"

namespace lumetra {
namespace {

// A view over the string's own bytes, not a copy; it stays valid only while s lives, which holds
// because each use is inside the same expression.
std::span<const uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Each failure report is expected to be one newline-terminated line, so counting '\n' gives the
// number of messages.
size_t Lines(const std::string& s) {
    return size_t(std::count(s.begin(), s.end(), '\n'));
}

TEST(RecordingDevice, StartsWithDirect3DDefaults) {
    RecordingDevice device;
    struct Case {
        D3DRENDERSTATETYPE state;
        DWORD value;
    };
    // The expected values are Direct3D's defaults; a device built without arguments must report
    // them before any Set call.
    for (const auto& c :
         {Case{D3DRS_LIGHTING, 1}, Case{D3DRS_CULLMODE, D3DCULL_CCW}, Case{D3DRS_ZENABLE, 1},
          Case{D3DRS_COLORWRITEENABLE, 0xF}, Case{D3DRS_BLENDOP, D3DBLENDOP_ADD},
          Case{D3DRS_SRCBLEND, D3DBLEND_ONE}, Case{D3DRS_TEXTUREFACTOR, 0xFFFFFFFF}}) {
        DWORD value = 0;
        ASSERT_EQ(device.GetRenderState(c.state, &value), D3D_OK);
        EXPECT_EQ(value, c.value) << "render state " << c.state;
    }
    DWORD value = 0;
    // Stage 0 modulates and stage 1 is disabled; each stage's TEXCOORDINDEX equals its own number.
    device.GetTextureStageState(0, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, DWORD(D3DTOP_MODULATE));
    device.GetTextureStageState(1, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, DWORD(D3DTOP_DISABLE));
    device.GetTextureStageState(1, D3DTSS_TEXCOORDINDEX, &value);
    EXPECT_EQ(value, 1u);
    device.GetSamplerState(3, D3DSAMP_ADDRESSU, &value);
    EXPECT_EQ(value, DWORD(D3DTADDRESS_WRAP));
    D3DVIEWPORT9 viewport;
    device.GetViewport(&viewport);
    // The default-constructed device has a 640×480 back buffer, and the viewport covers it with
    // depth 0..1.
    EXPECT_EQ(viewport, (D3DVIEWPORT9{0, 0, 640, 480, 0, 1}));
}

TEST(RecordingDevice, RecordsCallsAndRefusesOutOfRangeStates) {
    RecordingDevice device;
    // Drops anything recorded during construction so the count below starts at zero.
    device.ClearCalls();
    EXPECT_EQ(device.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE), D3D_OK);
    EXPECT_EQ(device.SetRenderState(D3DRENDERSTATETYPE(300), 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(device.SetTextureStageState(8, D3DTSS_COLOROP, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(device.SetSamplerState(0, D3DSAMPLERSTATETYPE(99), 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(device.SetTransform(D3DTRANSFORMSTATETYPE(99), nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device.SetStreamSource(1, nullptr, 0, 0), D3DERR_INVALIDCALL);
    // Six calls: the accepted one and all five refused ones are recorded.
    ASSERT_EQ(device.Calls().size(), 6u);
    EXPECT_EQ(device.Calls()[0].ToString(), "SetRenderState(27, 1)");
    // A draw with nothing bound, or no primitives, draws nothing and is not an error.
    device.BeginScene();
    // No stream source is bound, yet the call returns D3D_OK and is still counted by name.
    EXPECT_EQ(device.DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    EXPECT_EQ(device.Count("DrawPrimitive"), 1u);
}

TEST(RecordingDevice, RenderTargetsResetTheViewportAndClearNeedsDepthForZ) {
    RecordingDevice device(640, 480);
    auto target =
        device.CreateTexture(512, 512, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    ASSERT_TRUE(target);
    auto back = device.GetRenderTarget(0);
    auto depth = device.GetDepthStencilSurface();
    D3DVIEWPORT9 small{10, 10, 20, 20, 0, 1};
    ASSERT_EQ(device.SetViewport(&small), D3D_OK);
    // Binding the 512×512 target replaces the 10, 10, 20, 20 viewport with one covering the whole
    // target.
    ASSERT_EQ(device.SetRenderTarget(0, target->GetSurfaceLevel(0)), D3D_OK);
    ASSERT_EQ(device.SetDepthStencilSurface(nullptr), D3D_OK);
    D3DVIEWPORT9 viewport;
    device.GetViewport(&viewport);
    EXPECT_EQ(viewport, (D3DVIEWPORT9{0, 0, 512, 512, 0, 1}));
    // With the depth surface unbound, a clear that includes D3DCLEAR_ZBUFFER is refused as a
    // whole, while a colour-only clear succeeds.
    EXPECT_EQ(device.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1, 0),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device.Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0), D3D_OK);
    // A texture that is not a render target cannot be one, nor can a viewport outgrow it.
    auto plain = device.CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    EXPECT_EQ(device.SetRenderTarget(0, plain->GetSurfaceLevel(0)), D3DERR_INVALIDCALL);
    D3DVIEWPORT9 tooBig{0, 0, 513, 512, 0, 1};
    // 513 is one pixel wider than the bound 512 target.
    EXPECT_EQ(device.SetViewport(&tooBig), D3DERR_INVALIDCALL);
    // Restores the back buffer and depth surface captured before the switch; GetRenderTarget then
    // returns the same surface object.
    ASSERT_EQ(device.SetRenderTarget(0, back), D3D_OK);
    ASSERT_EQ(device.SetDepthStencilSurface(depth), D3D_OK);
    EXPECT_EQ(device.GetRenderTarget(0), back);
}

TEST(RecordingDevice, ResetFailsWhileDefaultPoolResourcesLiveThenRestoresDefaults) {
    RecordingDevice device(640, 480);
    // Turned off so the test can see Reset put it back to the default TRUE.
    device.SetRenderState(D3DRS_LIGHTING, FALSE);
    auto target =
        device.CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    auto managed = device.CreateVertexBuffer(64, 0, D3DFVF_XYZ, D3DPOOL_MANAGED);
    device.LoseDevice();
    // After LoseDevice the device reports DEVICENOTRESET until a Reset succeeds.
    EXPECT_EQ(device.TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    testing::internal::CaptureStderr();
    // The live D3DPOOL_DEFAULT render target blocks the reset, with one line of explanation on
    // stderr.
    EXPECT_EQ(device.Reset(800, 600), D3DERR_INVALIDCALL);
    EXPECT_EQ(Lines(testing::internal::GetCapturedStderr()), 1u);
    target.reset();  // the scene's OnLostDevice releases it
    // Once the last reference to the target is gone, the same Reset succeeds and resizes the back
    // buffer to 800×600.
    ASSERT_EQ(device.Reset(800, 600), D3D_OK);
    EXPECT_EQ(device.TestCooperativeLevel(), D3D_OK);
    D3DSURFACE_DESC desc;
    device.GetBackBuffer()->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 800u);
    DWORD lighting = 0;
    device.GetRenderState(D3DRS_LIGHTING, &lighting);
    EXPECT_EQ(lighting, 1u);
    EXPECT_TRUE(managed);  // managed resources survive
}

TEST(RecordingDevice, LocksAreBoundedAndUnlockKeepsTheData) {
    RecordingDevice device;
    auto vb = device.CreateVertexBuffer(64, 0, D3DFVF_XYZ, D3DPOOL_MANAGED);
    void* p = nullptr;
    // The buffer is 64 bytes: offset 60 plus 8 bytes ends at 68, and offset 65 starts past the
    // end.
    EXPECT_EQ(vb->Lock(60, 8, &p, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(vb->Lock(65, 0, &p, 0), D3DERR_INVALIDCALL);
    ASSERT_EQ(vb->Lock(60, 0, &p, 0), D3D_OK);             // 0: to the end
    EXPECT_EQ(vb->Lock(0, 0, &p, 0), D3DERR_INVALIDCALL);  // already locked
    // p points at byte 60, so index 3 is byte 63 of the buffer.
    static_cast<uint8_t*>(p)[3] = 7;
    vb->Unlock();
    EXPECT_EQ(vb->Data()[63], 7);
    // V8U8 has two bytes per texel, so an 8-texel row has a pitch of 16.
    auto texture = device.CreateTexture(8, 4, 1, 0, D3DFMT_V8U8, D3DPOOL_MANAGED);
    D3DLOCKED_RECT locked;
    RECT outside{4, 0, 9, 4};
    EXPECT_EQ(texture->LockRect(0, &locked, &outside, 0), D3DERR_INVALIDCALL);
    RECT inside{4, 1, 8, 4};
    ASSERT_EQ(texture->LockRect(0, &locked, &inside, 0), D3D_OK);
    EXPECT_EQ(locked.Pitch, 16);
    // The locked pointer starts at the rectangle's corner: row 1 × 16 bytes plus column 4 × 2
    // bytes = 24.
    EXPECT_EQ(static_cast<uint8_t*>(locked.pBits) - texture->Pixels().data(), 16 + 8);
    texture->UnlockRect(0);
    auto target =
        device.CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    // A D3DPOOL_DEFAULT render target cannot be locked at all.
    EXPECT_EQ(target->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
}

TEST(RecordingDevice, BadCreationRequestsGiveNullAndOneMessage) {
    RecordingDevice device;
    const std::string garbage = "\x89PNG but not really";
    const std::vector<std::pair<const char*, std::function<bool()>>> cases = {
        {"zero-sized texture",
         [&] { return !device.CreateTexture(0, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED); }},
        {"huge texture",
         [&] {
             return !device.CreateTexture(1u << 20, 1u << 20, 1, 0, D3DFMT_A8R8G8B8,
                                          D3DPOOL_MANAGED);
         }},
        {"unsupported format",
         [&] { return !device.CreateTexture(16, 16, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED); }},
        {"managed render target",
         [&] {
             return !device.CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                          D3DPOOL_MANAGED);
         }},
        {"corrupt image",
         [&] { return !device.CreateTextureFromFileInMemory(Bytes(garbage), nullptr); }},
        {"missing file",
         [&] { return !device.CreateTextureFromFile("/nonexistent/x.png", nullptr); }},
        {"empty vertex buffer",
         [&] { return !device.CreateVertexBuffer(0, 0, 0, D3DPOOL_MANAGED); }},
        {"bad index format",
         [&] { return !device.CreateIndexBuffer(12, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED); }},
        {"effect bytes not ours", [&] { return !device.CreateEffect(Bytes("technique T {}")); }},
        {"effect syntax error",
         [&] {
             // Has the lumetra_effect 1 header line that the previous case lacks, but the pass
             // body x is not a state assignment.
             return !device.CreateEffect(Bytes("lumetra_effect 1\ntechnique T { pass P { x } }"));
         }},
    };
    // Stderr is captured per case so each refusal's message count is checked on its own, and
    // SCOPED_TRACE names the failing case.
    for (const auto& [name, refused] : cases) {
        SCOPED_TRACE(name);
        testing::internal::CaptureStderr();
        EXPECT_TRUE(refused());
        EXPECT_EQ(Lines(testing::internal::GetCapturedStderr()), 1u);
    }
}

// Technique First is listed first and is current after creation; Second has two passes that change
// cull mode and blend op, and its pass A also applies S1's CLAMP and Texture1. Scale defaults to
// four ones and time has no default.
const char kEffect[] = R"(lumetra_effect 1
parameter texture Texture1;
parameter float4 Scale = 1, 1, 1, 1;
parameter float time;
sampler S1 : Texture1 { AddressU = CLAMP; }
shader P [[ void main() { lm_Color = texture(S1, lm_TexCoord0) * Scale * time; } ]]
technique First { pass A { AlphaBlendEnable = TRUE; DestBlend = ONE; PixelShader = P; } }
technique Second {
    pass A { CullMode = NONE; PixelShader = P; }
    pass B { CullMode = CW; BlendOp = MAX; }
}
)";

TEST(RecordingDevice, EffectPassesSetTheirStatesAndEndRestoresThem) {
    RecordingDevice device;
    auto effect = device.CreateEffect(Bytes(kEffect));
    ASSERT_TRUE(effect);
    auto texture = device.CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    auto previous = device.CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    // A texture bound before Begin, which End must put back.
    device.SetTexture(0, previous);
    EXPECT_EQ(effect->GetCurrentTechnique(), "First");
    ASSERT_EQ(effect->SetTechnique("Second"), D3D_OK);
    // An unknown technique is refused and Second stays current.
    EXPECT_EQ(effect->SetTechnique("Third"), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->GetCurrentTechnique(), "Second");
    const float two[2] = {2, 3};
    // Only two floats are written: Scale becomes 2, 3, 1, 1, keeping its default ones in the last
    // two slots.
    EXPECT_EQ(effect->SetFloatArray("Scale", two, 2), D3D_OK);  // the count matters
    EXPECT_EQ(effect->SetFloat("time", 0.5f), D3D_OK);
    EXPECT_EQ(effect->SetTexture("Texture1", texture), D3D_OK);
    // Setters check the parameter's declared type: a texture cannot go into a float, nor a float
    // into a texture.
    EXPECT_EQ(effect->SetTexture("time", texture), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetFloat("Texture1", 1), D3DERR_INVALIDCALL);

    UINT passes = 0;
    ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
    ASSERT_EQ(passes, 2u);
    // The passes are numbered 0 and 1, so 2 is out of range.
    EXPECT_EQ(effect->BeginPass(2), D3DERR_INVALIDCALL);
    ASSERT_EQ(effect->BeginPass(0), D3D_OK);
    DWORD value = 0;
    device.GetRenderState(D3DRS_CULLMODE, &value);
    EXPECT_EQ(value, DWORD(D3DCULL_NONE));
    // S1 is applied as sampler 0, its CLAMP replacing the default WRAP, and its texture parameter
    // is bound to stage 0.
    device.GetSamplerState(0, D3DSAMP_ADDRESSU, &value);
    EXPECT_EQ(value, DWORD(D3DTADDRESS_CLAMP));
    EXPECT_EQ(device.GetTexture(0), texture);
    EXPECT_TRUE(device.EffectPassBound());
    // The values handed to the pass: Scale's four floats followed by time.
    EXPECT_EQ(device.EffectValues(), (std::vector<float>{2, 3, 1, 1, 0.5f}));
    effect->EndPass();
    effect->BeginPass(1);
    device.GetRenderState(D3DRS_BLENDOP, &value);
    EXPECT_EQ(value, DWORD(D3DBLENDOP_MAX));
    effect->EndPass();
    ASSERT_EQ(effect->End(), D3D_OK);

    // After End no pass is bound, each state the passes changed is back to its value before Begin,
    // and the earlier texture is rebound.
    EXPECT_FALSE(device.EffectPassBound());
    device.GetRenderState(D3DRS_CULLMODE, &value);
    EXPECT_EQ(value, DWORD(D3DCULL_CCW));
    device.GetRenderState(D3DRS_BLENDOP, &value);
    EXPECT_EQ(value, DWORD(D3DBLENDOP_ADD));
    device.GetSamplerState(0, D3DSAMP_ADDRESSU, &value);
    EXPECT_EQ(value, DWORD(D3DTADDRESS_WRAP));
    EXPECT_EQ(device.GetTexture(0), previous);
    // End without a matching Begin is refused.
    EXPECT_EQ(effect->End(), D3DERR_INVALIDCALL);
}

}  // namespace
}  // namespace lumetra
