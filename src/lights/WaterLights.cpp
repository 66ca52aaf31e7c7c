#include "lights/WaterLights.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/render/Device.h"
#include "scene/DocResManager.h"
#include "scene/SceneContext.h"
#include "scene/StoredParams.h"
#include "scene/TextureFactory.h"

namespace lumetra {

void FakeUndervater::Fields(FieldVisitor& v) {
    if (v.Version() >= 2) {
        v.Item("effect", effect);
    } else {
        // The first form kept only the effect's speed, at twice its value.
        uint32_t stored = effect.speed.value * 2;
        v.UInt("doubleSpeed", stored);
        if (v.Loading()) effect.speed.SetValue(stored / 2);
    }
    BaseRecord<DS_2D_Light>(v, *this);
}

void FakeUndervater::CreateDeviceObjects() {
    DS_2D_Light::CreateDeviceObjects();
    effect.scene = scene_;
    effect.BindResources(nullptr);
}

void FakeUndervater::Advance(double t) {
    DS_2D_Light::Advance(t);
    effect.AdvanceTime(t);
}

bool FakeUndervater::UsesSceneCopy() const { return effect.EffectInstance() != nullptr; }

void FakeUndervater::DrawBorders() {
    if (UsesSceneCopy() && sceneCopy_.Exists()) {
        background_ = EndSceneCopy(false).Current();
        effect.RenderEffect(*this);
        background_ = pictureTexture_;
    }
    DS_2D_Light::DrawBorders();
}

// ---- lake

namespace {

constexpr uint64_t kLakeHeightField = 2;  // the library's shared water height field
constexpr UINT kReflectionWidth = 1024, kReflectionHeight = 512;
constexpr float kFarV = 0.7f;  // the lake plane's texture v at its far edge (second pair)

struct PlaneVertex {  // XYZ | TEX2: 28 bytes
    float x, y, z, u0, v0, u1, v1;
};
struct HazeVertex {  // XYZ | DIFFUSE: 16 bytes
    float x, y, z;
    D3DCOLOR colour;
};
struct ReflectionVertex {  // XYZRHW | TEX1
    float x, y, z, rhw, u, v;
};

constexpr DWORD kPlaneFvf = D3DFVF_XYZ | D3DFVF_TEX2;
constexpr DWORD kHazeFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;
constexpr DWORD kReflectionFvf = D3DFVF_XYZRHW | D3DFVF_TEX1;

// Near edge at y = −500, z = 10, far edge at y = 0, z = 1000; the first pair's v runs from
// 0.7 (near) to 0 (far), the second's from 0 to 0.7.
constexpr PlaneVertex kPlane[6] = {
    {-1000, -500, 10, 0, kFarV, 0, 0}, {-1000, 0, 1000, 0, 0, 0, kFarV}, {1000, -500, 10, 1, kFarV, 1, 0},
    {1000, -500, 10, 1, kFarV, 1, 0},  {-1000, 0, 1000, 0, 0, 0, kFarV}, {1000, 0, 1000, 1, 0, 1, kFarV}};

// The camera that sees the lake plane: behind its near edge so that the whole plane shows,
// the near edge at the bottom of the view and the far edge on its middle line.
constexpr float kEyeZ = -1197.0f;

bool Fill(const std::shared_ptr<VertexBuffer>& buffer, const void* data, size_t bytes) {
    void* target = nullptr;
    if (!buffer || buffer->Lock(0, 0, &target, 0) != D3D_OK) return false;
    std::memcpy(target, data, bytes);
    buffer->Unlock();
    return true;
}

D3DCOLOR HazeColour(uint32_t colorref, float alpha) {
    const auto a = static_cast<DWORD>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f + 0.5f);
    const DWORD r = colorref & 0xFF, g = (colorref >> 8) & 0xFF, b = (colorref >> 16) & 0xFF;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

}  // namespace

std::vector<uint8_t> LakeBumpMap(const std::vector<uint8_t>& argb, unsigned width,
                                 unsigned height, float fade, float amplitude) {
    std::vector<uint8_t> out(size_t(width) * height * 2, 0);
    if (width == 0 || height == 0 || argb.size() < size_t(width) * height * 4) return out;
    if (!std::isfinite(fade)) fade = 0;
    if (!std::isfinite(amplitude)) amplitude = 0;
    std::vector<float> h(size_t(width) * height);
    for (unsigned y = 0; y < height; ++y) {
        const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
        const float grey = std::clamp(fade * (1.0f - v / kFarV), 0.0f, 1.0f);
        for (unsigned x = 0; x < width; ++x) {
            const uint8_t* p = &argb[(size_t(y) * width + x) * 4];  // B, G, R, A
            const float luminance = (0.114f * p[0] + 0.587f * p[1] + 0.299f * p[2]) / 255.0f;
            h[size_t(y) * width + x] = luminance + (0.5f - luminance) * grey;
        }
    }
    const auto at = [&](long x, long y) {
        x = (x % long(width) + long(width)) % long(width);
        y = std::clamp(y, 0L, long(height) - 1);
        return h[size_t(y) * width + size_t(x)];
    };
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            const float dx = (at(long(x) + 1, y) - at(long(x) - 1, y)) * 0.5f * amplitude;
            const float dy = (at(x, long(y) + 1) - at(x, long(y) - 1)) * 0.5f * amplitude;
            const float length = std::sqrt(dx * dx + dy * dy + 1.0f);
            uint8_t* q = &out[(size_t(y) * width + x) * 2];
            q[0] = static_cast<uint8_t>(static_cast<int8_t>(std::lround(-dx / length * 127.0f)));
            q[1] = static_cast<uint8_t>(static_cast<int8_t>(std::lround(-dy / length * 127.0f)));
        }
    }
    return out;
}

FakeLake2D::FakeLake2D() = default;
FakeLake2D::~FakeLake2D() = default;

float FakeLake2D::LakeFraction() const {
    const float horizonValue = horizon.result;
    return std::isfinite(horizonValue) ? std::clamp(horizonValue, 0.02f, 0.98f) : 0.375f;
}

int FakeLake2D::ReflectionShift() const {
    const float horizonValue = horizon.result;
    if (!(horizonValue > 0) || pictureHeight_ == 0) return 0;
    const float lakeHeight = LakeFraction() * static_cast<float>(pictureHeight_);
    const float shift = lakeHeight / static_cast<float>(pictureHeight_) *
                        static_cast<float>(reflectionShift.value) / horizonValue;
    if (!std::isfinite(shift) || std::fabs(shift) > 1e6f) return 0;
    return static_cast<int>(shift);
}

std::pair<float, float> FakeLake2D::HazeAlphas() const {
    const float h = std::clamp(hazeAlpha.result, 0.0f, 1.0f);
    const float f = std::clamp(hazeFade.result, 0.0f, 1.0f);
    return {h, h * (1.0f - f)};
}

void FakeLake2D::MakeBumpMap() {
    bumpTexture_.reset();
    Device* device = DrawingDevice();
    TextureFactory* textures = scene_ ? scene_->textures : nullptr;
    if (!device) return;
    // A bump map the document keeps under the GUID wins over the one made here.
    if (DS_DocResManager* resources = Resources()) {
        if (auto stored = resources->MaskFor(bump.guid)) {
            bumpTexture_ = std::move(stored);
            return;
        }
    }
    std::shared_ptr<Texture> heights = textures ? textures->SharedTexture(kLakeHeightField) : nullptr;
    if (!heights || heights->Format() != D3DFMT_A8R8G8B8 || heights->Pixels().empty()) return;
    const unsigned w = heights->Width(), h = heights->Height();
    const std::vector<uint8_t> map =
        LakeBumpMap(heights->Pixels(), w, h, bumpFade.result, static_cast<float>(waveHeight.value));
    bumpTexture_ = device->CreateTexture(w, h, 1, 0, D3DFMT_V8U8, D3DPOOL_MANAGED);
    if (bumpTexture_) bumpTexture_->Replace(map);
}

void FakeLake2D::CreateDeviceObjects() {
    DS_2D_Light::CreateDeviceObjects();
    MakeBumpMap();
    reflectionDrawn_ = false;
}

void FakeLake2D::ResetDeviceObjects() {
    DS_2D_Light::ResetDeviceObjects();
    Device* device = DrawingDevice();
    if (!device) return;
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
    device->SetRenderState(D3DRS_DITHERENABLE, TRUE);
    device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    device->SetSamplerState(1, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(1, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(1, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
    device->SetSamplerState(1, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
    device->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    reflection_.Release();
    reflectionDrawn_ = false;
}

void FakeLake2D::LostDeviceObjects() {
    DS_2D_Light::LostDeviceObjects();
    reflection_.Release();
    reflectionDrawn_ = false;
}

void FakeLake2D::Advance(double t) {
    DS_2D_Light::Advance(t);
    waveSpeed.AdvanceClock(t);
    const float a = 4.5f * static_cast<float>(waveSpeed.phase);
    bumpMatrix_[0] = 0.04f * std::cos(a);
    bumpMatrix_[1] = -0.04f * std::sin(a);
    bumpMatrix_[2] = 0.04f * std::sin(a);
    bumpMatrix_[3] = 0.04f * std::cos(a);
}

void FakeLake2D::PictureChanged() {
    DS_2D_Light::PictureChanged();
    reflectionDrawn_ = false;
}

void FakeLake2D::SetScreenSize(unsigned width, unsigned height) {
    DS_2D_Light::SetScreenSize(width, height);
    if (!insideTarget_) reflectionDrawn_ = false;
}

void FakeLake2D::SetPlacementMode(int mode) {
    DS_2D_Light::SetPlacementMode(mode);
    reflectionDrawn_ = false;
}

// The reflection: the picture above the shore, upside down, so that the lake plane's second
// texture pair (v 0 near, 0.7 far) finds at its far edge what lies just above the shore and
// at its near edge the top of the picture.
void FakeLake2D::DrawReflection(Device& device) {
    reflectionDrawn_ = true;
    if (!pictureTexture_) return;
    if (!reflection_.Exists() &&
        !reflection_.CreateAtSize(device, kReflectionWidth, kReflectionHeight))
        return;
    const float pictureHeight = static_cast<float>(std::max(pictureHeight_, 1u));
    const float shore = (1.0f - LakeFraction()) * pictureHeight - static_cast<float>(ReflectionShift());
    const float bottomV = shore / (kFarV * pictureHeight);
    const float w = static_cast<float>(reflection_.Width()), h = static_cast<float>(reflection_.Height());
    const ReflectionVertex quad[4] = {{0, h, 0, 1, 0, bottomV}, {0, 0, 0, 1, 0, 0},
                                      {w, h, 0, 1, 1, bottomV}, {w, 0, 0, 1, 1, 0}};
    auto buffer = device.CreateVertexBuffer(sizeof quad, D3DUSAGE_WRITEONLY, kReflectionFvf, D3DPOOL_MANAGED);
    if (!Fill(buffer, quad, sizeof quad)) return;
    reflection_.Begin(device);
    device.Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device.SetTexture(0, pictureTexture_);
    device.SetFVF(kReflectionFvf);
    device.SetStreamSource(0, buffer, 0, sizeof(ReflectionVertex));
    device.DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    reflection_.End(device);
}

void FakeLake2D::DrawLakePlane(Device& device) {
    // The texture scale repeats the ripples across the lake (the bump map's u; its rows keep
    // their fade from far to near).
    const float across = std::clamp(textureScale.result, 0.01f, 100.0f);
    if (!plane_ || across != planeScale_) {
        PlaneVertex vertices[6];
        std::copy(std::begin(kPlane), std::end(kPlane), vertices);
        for (PlaneVertex& vertex : vertices) vertex.u0 *= across;
        if (!plane_) plane_ = device.CreateVertexBuffer(sizeof vertices, D3DUSAGE_WRITEONLY, kPlaneFvf, D3DPOOL_MANAGED);
        if (!Fill(plane_, vertices, sizeof vertices)) {
            plane_.reset();
            return;
        }
        planeScale_ = across;
    }
    // The plane seen in perspective, its view's lower half laid over the lake in picture
    // pixels; w stays with the vertices so that the textures are perspective-correct.
    const float w = static_cast<float>(std::max(pictureWidth_, 1u));
    const float h = static_cast<float>(std::max(pictureHeight_, 1u));
    const float shore = (1.0f - LakeFraction()) * h;
    const float halfFov = 3.14159265f / 8.0f;
    const float aspect = 1000.0f / (std::tan(halfFov) * (1000.0f - kEyeZ));
    D3DXMATRIX view, projection, toPicture, world;
    const D3DXVECTOR3 eye{0, 0, kEyeZ}, at{0, 0, 0}, up{0, 1, 0};
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, 2 * halfFov, aspect, 1.0f, 5000.0f);
    // Clip x −1…1 to 0…w, clip y −1…0 to h…shore, both scaled with w; z and w kept.
    D3DXMatrixIdentity(&toPicture);
    toPicture._11 = w / 2;
    toPicture._41 = w / 2;
    toPicture._22 = -(h - shore);
    toPicture._42 = shore;
    toPicture._33 = 1.0f / 5000.0f;  // keep depth small: the scene's projection is flat
    toPicture._44 = 1;
    world = view * projection * toPicture;
    scene_->view.Transform(device, world);

    device.SetTexture(0, bumpTexture_);
    device.SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    device.SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    device.SetTextureStageState(0, D3DTSS_BUMPENVMAT00, FloatToDword(bumpMatrix_[0]));
    device.SetTextureStageState(0, D3DTSS_BUMPENVMAT01, FloatToDword(bumpMatrix_[1]));
    device.SetTextureStageState(0, D3DTSS_BUMPENVMAT10, FloatToDword(bumpMatrix_[2]));
    device.SetTextureStageState(0, D3DTSS_BUMPENVMAT11, FloatToDword(bumpMatrix_[3]));
    device.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_BUMPENVMAP);
    device.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    device.SetTexture(1, reflection_.Current());
    device.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device.SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device.SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    device.SetFVF(kPlaneFvf);
    device.SetStreamSource(0, plane_, 0, sizeof(PlaneVertex));
    // Without a bump map or a reflection the lake is not drawn: the picture shows plain.
    if (bumpTexture_ && reflection_.Exists()) device.DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);

    device.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device.SetTexture(1, nullptr);
    device.SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
    device.SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
}

// Two haze quads over the lake in the picture's pixels: the first strong at the shore and
// weak at the bottom, the second rising from nothing at the shore to the weak alpha, so that
// the near water keeps some haze too.
void FakeLake2D::DrawHaze(Device& device) {
    const float w = static_cast<float>(pictureWidth_), h = static_cast<float>(pictureHeight_);
    const float shore = (1.0f - LakeFraction()) * h;
    const auto [strong, weak] = HazeAlphas();
    const D3DCOLOR s = HazeColour(hazeColour.value, strong), k = HazeColour(hazeColour.value, weak);
    const D3DCOLOR none = HazeColour(hazeColour.value, 0);
    const HazeVertex quads[8] = {{0, shore, 0, s},    {w, shore, 0, s},    {0, h, 0, k}, {w, h, 0, k},
                                 {0, shore, 0, none}, {w, shore, 0, none}, {0, h, 0, k}, {w, h, 0, k}};
    if (!haze_) haze_ = device.CreateVertexBuffer(sizeof quads, D3DUSAGE_WRITEONLY, kHazeFvf, D3DPOOL_MANAGED);
    if (!Fill(haze_, quads, sizeof quads)) return;
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    scene_->view.Transform(device, identity);
    device.SetTexture(0, nullptr);
    device.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    device.SetFVF(kHazeFvf);
    device.SetStreamSource(0, haze_, 0, sizeof(HazeVertex));
    device.DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    device.DrawPrimitive(D3DPT_TRIANGLESTRIP, 4, 2);
    device.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
}

void FakeLake2D::DrawBackground(float frame) {
    Device* device = DrawingDevice();
    if (!device) return;
    if (!reflectionDrawn_) {
        // Drawn before the frame's own target work: the reflection keeps until the picture,
        // the screen or the placement changes.
        DrawReflection(*device);
    }
    if (device->GetDepthStencilSurface()) device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    DS_2D_Light::DrawBackground(frame);
    if (pictureWidth_ == 0 || pictureHeight_ == 0) return;
    DrawLakePlane(*device);
    DrawHaze(*device);
}

void FakeLake2D::Fields(FieldVisitor& v) {
    if (v.Version() >= 2) {
        Param(v, "textureScale", textureScale);
        Param(v, "waveSpeed", waveSpeed);
        Param(v, "horizon", horizon);
        Param(v, "bumpFade", bumpFade);
        Param(v, "hazeAlpha", hazeAlpha);
        Param(v, "hazeFade", hazeFade);
        Param(v, "waveHeight", waveHeight);
        Param(v, "reflectionShift", reflectionShift);
        Param(v, "placementMode", placementMode);
        ColourULong(v, "hazeColour", hazeColour);
    }
    bump.Fields(v, "bump");
    BaseRecord<DS_2D_Light>(v, *this);
}

}  // namespace lumetra
