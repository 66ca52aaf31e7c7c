/*
 * Draws a glass ball over the finished slide. The ball bends the scene under it through a
 * bump-mapped lens, and a backdrop is drawn around it. BeginSceneCopy opens the scene copy and
 * sets copyOpen_; DrawBorders then runs the ball pass, which ends that copy, so the pass runs only
 * in a frame where a copy was begun. CreateDeviceObjects builds the lens, mask and tint textures,
 * and ResetDeviceObjects sets the sampler and bump-matrix states that the pass relies on. One
 * motion phase is shared by every instance: Advance moves it forward, and it drives both the
 * sideways scroll of the scene and the wobble of the lens.
 */
#include "lights/GlassBallLight.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/render/Device.h"
#include "scene/DocResManager.h"
#include "scene/SceneContext.h"
#include "scene/StoredParams.h"

namespace lumetra {

namespace {

// The lens is a hemisphere of radius 128 centred at texel (128, 128), since 128² = 16,384.
constexpr int kLensSide = 256;
// The mask disc is centred at texel (512, 512).
constexpr int kMaskSide = 1024;
constexpr int kTintSide = 256;
// 25,600 at a right angle: the slope's angle scaled so that the steepest texel is 25,600.
constexpr double kLensScale = 25600.0 / (3.14159265358979323846 / 2);

// The motion shared by every glass ball light. The phase is kept within one period (2) of
// everything it drives, so that it never loses precision however long the player runs.
struct SharedMotion {
    // Kept in [0, 2). Both the scroll and the wobble repeat with this period.
    double phase = 0;
    // The time of the last Advance that moved the light. A later call with the same time adds no
    // step, so several lights advancing in one frame do not move the phase twice.
    double last = 0;
    bool started = false;
};
// A function-local static, so every instance reads and moves the same phase.
SharedMotion& Motion() {
    static SharedMotion motion;
    return motion;
}

// A vertex drawn in surface pixels with two texture pairs: the lens (or a picture over the
// ball) and the scene (or the backdrop) under it.
struct BallVertex {
    // The rhw is always 1, so the positions are surface pixels that are not transformed.
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u0, v0, u1, v1;
};
// Must match BallVertex field for field: a pre-transformed position, a diffuse colour, then two
// coordinate pairs.
constexpr DWORD kBallFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX2;

// The first coordinate pair always spans 0…1 over the quad. The second comes from `second`,
// indexed in strip order. Each call makes a new vertex buffer, and if that buffer can't be made or
// locked, nothing is drawn.
void DrawQuad(Device& device, float left, float top, float right, float bottom,
              const float (&second)[4][2]) {
    // Strip order: lower left, upper left, lower right, upper right.
    const BallVertex v[4] = {
        {left, bottom, 0.5f, 1, 0xFFFFFFFF, 0, 1, second[0][0], second[0][1]},
        {left, top, 0.5f, 1, 0xFFFFFFFF, 0, 0, second[1][0], second[1][1]},
        {right, bottom, 0.5f, 1, 0xFFFFFFFF, 1, 1, second[2][0], second[2][1]},
        {right, top, 0.5f, 1, 0xFFFFFFFF, 1, 0, second[3][0], second[3][1]},
    };
    auto buffer = device.CreateVertexBuffer(sizeof v, D3DUSAGE_WRITEONLY, kBallFvf, D3DPOOL_MANAGED);
    void* data = nullptr;
    if (!buffer || FAILED(buffer->Lock(0, 0, &data, 0)) || !data) return;
    std::memcpy(data, v, sizeof v);
    buffer->Unlock();
    device.SetFVF(kBallFvf);
    device.SetStreamSource(0, buffer, 0, sizeof(BallVertex));
    device.DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
}

// Second texture coordinates that map a rectangle of the surface onto [u0, u1] × [v0, v1].
void Span(float (&out)[4][2], float u0, float v0, float u1, float v1) {
    // The corners are in DrawQuad's strip order. For example, the lower left corner gets (u0, v1),
    // so v grows downwards.
    out[0][0] = u0, out[0][1] = v1;
    out[1][0] = u0, out[1][1] = v0;
    out[2][0] = u1, out[2][1] = v1;
    out[3][0] = u1, out[3][1] = v0;
}

// Fills a side × side texture with one level, row by row, through fill(rowStart, y). Rows are
// located by the locked pitch, so padding at the end of a row is skipped.
template <class Fill>
std::shared_ptr<Texture> MakeTexture(Device* device, UINT side, D3DFORMAT format, Fill fill) {
    if (!device) return nullptr;
    auto texture = device->CreateTexture(side, side, 1, 0, format, D3DPOOL_MANAGED);
    D3DLOCKED_RECT locked;
    // Returns null with no device, when the texture isn't created, or when its lock fails.
    if (!texture || FAILED(texture->LockRect(0, &locked, nullptr, 0))) return nullptr;
    for (UINT y = 0; y < side; ++y) fill(static_cast<uint8_t*>(locked.pBits) + size_t{y} * locked.Pitch, y);
    texture->UnlockRect(0);
    return texture;
}

// Gives the hemisphere's height at (x, y), or 0 off the disc. At the centre it is 128. At (228,
// 128), d = 10,000, so the height is √6,384 ≈ 79.9.
double LensHeight(int x, int y) {
    const double d = double(x - 128) * (x - 128) + double(y - 128) * (y - 128);
    return d < 16384.0 ? std::sqrt(16384.0 - d) : 0.0;
}

}  // namespace

// The order of the fields is the stored order, with the base record always last.
void DS_GlassBallLight::Fields(FieldVisitor& v) {
    Param(v, "highlight1", highlight1);
    Param(v, "highlight2", highlight2);
    Param(v, "shadow", shadow);
    Param(v, "backdrop", backdrop);
    Param(v, "motionSpeed", motionSpeed);
    Param(v, "ballPosition", ballPosition);
    Param(v, "size", size);
    Param(v, "bulge", bulge);
    Param(v, "highlight1On", highlight1On);
    Param(v, "highlight2On", highlight2On);
    Param(v, "shadowOn", shadowOn);
    Param(v, "backdropMode", backdropMode);
    Param(v, "motionMode", motionMode);
    Param(v, "colour1", colour1);
    Param(v, "colour2", colour2);
    BaseRecord<DS_2D_Light>(v, *this);
}

// Returns the height's drop towards the texel to the right and the texel below, each as an angle
// scaled so that π/2 maps to 25,600; this stays within int16. In the last column or row the
// neighbour is the texel itself, which gives 0. At the centre, 128 − √16,383 ≈ 0.0039, and that
// drop becomes 63.
std::pair<int16_t, int16_t> DS_GlassBallLight::LensTexel(int x, int y) {
    const double h = LensHeight(x, y);
    const double right = x + 1 < kLensSide ? LensHeight(x + 1, y) : h;
    const double below = y + 1 < kLensSide ? LensHeight(x, y + 1) : h;
    return {static_cast<int16_t>(std::atan(h - right) * kLensScale),
            static_cast<int16_t>(std::atan(h - below) * kLensScale)};
}

// Returns 255 beyond 508 texels from the centre (508² = 258,064) and 0 inside the disc. The mask's
// alpha is therefore opaque only outside the ball.
uint8_t DS_GlassBallLight::OutsideMask(int x, int y) {
    const int64_t d = int64_t{x - 512} * (x - 512) + int64_t{y - 512} * (y - 512);
    return d > 258064 ? 255 : 0;
}

// At size 0 the distance is 2,400 and the radius is ≈ 0.129 × the height. At size 100 the distance
// is 600 and the radius is ≈ 0.515 × the height.
float DS_GlassBallLight::BallRadius(unsigned sizeValue, float height) {
    // The ball quad (±256 units) seen from the camera distance 600 / (0.75 s / 100 + 0.25)
    // through a vertical field of view of π/4: size 100 spans the surface's height.
    const double s = std::min(sizeValue, 1000u);  // ten times the surface's height at most
    const double distance = 600.0 / (0.75 * s / 100.0 + 0.25);
    return static_cast<float>(256.0 / (distance * std::tan(3.14159265358979323846 / 8)) * height / 2);
}

// Resets the phase for all glass ball lights at once.
void DS_GlassBallLight::ResetMotion() { Motion() = SharedMotion{}; }
float DS_GlassBallLight::MotionPhase() { return static_cast<float>(Motion().phase); }

// Takes the fractional part of phase ÷ 2, mirrored for one direction. At phase 0.5, one way gives
// 0.75 and the other gives 0.25. Modes that do not scroll give 0.
float DS_GlassBallLight::ScrollFraction() const {
    const double half = 0.5 * Motion().phase;
    if (motionMode.value == kScrollOneWay) return static_cast<float>(-half - std::floor(-half));
    if (motionMode.value == kScrollOtherWay) return static_cast<float>(half - std::floor(half));
    return 0.0f;
}

void DS_GlassBallLight::CreateDeviceObjects() {
    DS_2D_Light::CreateDeviceObjects();
    if (DS_DocResManager* resources = Resources()) {
        highlightTextures_[0] = resources->PictureFor(highlight1).First();
        highlightTextures_[1] = resources->PictureFor(highlight2).First();
        shadowTexture_ = resources->PictureFor(shadow).First();
        const PictureEntry& entry = resources->PictureFor(backdrop);
        backdropPicture_ = {entry.First(), entry.width, entry.height};
    }
    Device* device = DrawingDevice();
    // Each V16U16 texel is four bytes: du, then dv, the two slopes from LensTexel.
    lens_ = MakeTexture(device, kLensSide, D3DFMT_V16U16, [](uint8_t* row, UINT y) {
        for (int x = 0; x < kLensSide; ++x) {
            const auto [du, dv] = LensTexel(x, static_cast<int>(y));
            std::memcpy(row + x * 4, &du, 2);
            std::memcpy(row + x * 4 + 2, &dv, 2);
        }
    });
    mask_ = MakeTexture(device, kMaskSide, D3DFMT_A8, [](uint8_t* row, UINT y) {
        for (int x = 0; x < kMaskSide; ++x) row[x] = OutsideMask(x, static_cast<int>(y));
    });
    // The colours are read when the tint is built, so a change to them shows only after the device
    // objects are created again.
    const uint32_t top = colour1.value, bottom = colour2.value;
    tint_ = MakeTexture(device, kTintSide, D3DFMT_A8R8G8B8, [&](uint8_t* row, UINT y) {
        // Row 0 is colour1 and the last row is colour2. Each channel is mixed and rounded: with
        // channels 0 and 255, row 128 gives 128.
        const float t = static_cast<float>(y) / (kTintSide - 1);
        const auto mix = [&](int shift) {
            const float a = static_cast<float>((top >> shift) & 0xFF);
            const float b = static_cast<float>((bottom >> shift) & 0xFF);
            return static_cast<uint32_t>(a + (b - a) * t + 0.5f);
        };
        const D3DCOLOR c = ArgbFromColorref(mix(0) | (mix(8) << 8) | (mix(16) << 16), 255);
        for (int x = 0; x < kTintSide; ++x) std::memcpy(row + x * 4, &c, 4);
    });
    // The backdrop is fitted only when the backdrop is a picture (mode 1) and the light itself
    // fits. In every other case it fills the surface. SetPlacementMode applies the same rule.
    backdropPlacement_ = backdropMode.value == 1 && displayMode_ == kPlacementFit ? kPlacementFit : kPlacementFill;
}

void DS_GlassBallLight::ResetDeviceObjects() {
    DS_2D_Light::ResetDeviceObjects();
    Device* device = DrawingDevice();
    if (!device) return;
    // Sampler 1 wraps, so scene coordinates that are bent past an edge come back in from the other
    // side.
    device->SetSamplerState(1, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetSamplerState(1, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    for (DWORD s = 0; s < 2; ++s) {
        device->SetSamplerState(s, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(s, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    }
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    // du is scaled by 0.2 and dv by 0.25 before they shift stage 1's coordinates.
    device->SetTextureStageState(0, D3DTSS_BUMPENVMAT00, FloatToDword(0.2f));
    device->SetTextureStageState(0, D3DTSS_BUMPENVMAT01, FloatToDword(0.0f));
    device->SetTextureStageState(0, D3DTSS_BUMPENVMAT10, FloatToDword(0.0f));
    device->SetTextureStageState(0, D3DTSS_BUMPENVMAT11, FloatToDword(0.25f));
    device->SetTextureStageState(0, D3DTSS_BUMPENVLSCALE, FloatToDword(1.0f));
    device->SetTextureStageState(0, D3DTSS_BUMPENVLOFFSET, FloatToDword(0.0f));
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

void DS_GlassBallLight::LostDeviceObjects() {
    DS_2D_Light::LostDeviceObjects();
    // A lost device ends the copy, so DrawBorders falls back to the base borders.
    copyOpen_ = false;
}

void DS_GlassBallLight::SetPlacementMode(int mode) {
    DS_2D_Light::SetPlacementMode(mode);
    backdropPlacement_ = backdropMode.value == 1 && mode == kPlacementFit ? kPlacementFit : kPlacementFill;
}

void DS_GlassBallLight::BeginSceneCopy() {
    DS_2D_Light::BeginSceneCopy();
    // Set only when the base really made a copy.
    copyOpen_ = sceneCopy_.Exists();
}

RenderTargetPair& DS_GlassBallLight::EndSceneCopy(bool clear) {
    copyOpen_ = false;
    return DS_2D_Light::EndSceneCopy(clear);
}

// Still mode zeroes the wobble and leaves the shared phase and time as they are.
void DS_GlassBallLight::Advance(double t) {
    DS_2D_Light::Advance(t);
    SharedMotion& motion = Motion();
    if (motionMode.value == kStill) {
        wobble_ = 0;
        return;
    }
    // Time going back (a new start) only sets the time.
    if (motion.started && t > motion.last) {
        // For example, a time step of 1 at a speed result of 1 adds 0.0625, so the phase wraps
        // after 32. A step that is not finite is skipped.
        const double step = (t - motion.last) * static_cast<double>(motionSpeed.result) * 0.0625;
        if (std::isfinite(step)) motion.phase = std::fmod(motion.phase + step, 2.0);
    }
    motion.last = t;
    motion.started = true;
    if (motionMode.value == kWobble) {
        const double half = 0.5 * motion.phase;
        // A triangle wave in [−1, 1]. Phase 0 gives 1, phase 0.5 gives 0 and phase 1 gives −1.
        wobble_ = static_cast<float>(std::abs(2 * (half - std::floor(half)) - 1) * 2 - 1);
    } else {
        wobble_ = 0;
    }
}

// When the pass runs, it takes the place of the base borders; they are not drawn as well.
void DS_GlassBallLight::DrawBorders() {
    if (effectOff.value != 0 || !copyOpen_) {
        DS_2D_Light::DrawBorders();
        return;
    }
    DrawBallPass();
}

void DS_GlassBallLight::DrawBallPass() {
    Device* device = DrawingDevice();
    if (!device) return;
    // A size of at least 1 keeps the divisions below finite.
    const float w = static_cast<float>(std::max(currentWidth_, 1u));
    const float h = static_cast<float>(std::max(currentHeight_, 1u));
    float full[4][2];
    Span(full, 0, 0, 1, 1);
    // The states for copying texture 0 as it is, with no blending or depth test.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTexture(1, nullptr);

    // The scene rolls sideways: drawn twice, side by side, into the copy's other texture.
    const float shift = ScrollFraction() * w;
    // For example, with a width of 1,000 and a fraction of 0.25, the shift is 250. The scene is
    // drawn at −250…750 and again at 750…1,750, so its left quarter reappears on the right.
    if (shift != 0) {
        device->SetTexture(0, SwapSceneCopy());
        DrawQuad(*device, -shift, 0, w - shift, h, full);
        DrawQuad(*device, w - shift, 0, 2 * w - shift, h, full);
    }
    // Ending the copy also clears copyOpen_.
    const std::shared_ptr<Texture> scene = EndSceneCopy(false).Current();

    // The backdrop around the ball, and the second coordinates that find it from a point of
    // the surface.
    std::shared_ptr<Texture> backdropTexture = tint_;
    // By default the tint gradient covers the whole surface.
    float bx0 = 0, by0 = 0, bx1 = w, by1 = h;
    // A backdrop picture that could not be loaded leaves the tint gradient in its place.
    if (backdropMode.value == 1 && backdropPicture_.texture) {
        backdropTexture = backdropPicture_.texture;
        const float pw = static_cast<float>(std::max(backdropPicture_.width, 1u));
        const float ph = static_cast<float>(std::max(backdropPicture_.height, 1u));
        // Fit takes the smaller scale and fill the larger. On a 1,920 × 1,080 surface, a 1,000 ×
        // 1,000 picture fits at 1,080 × 1,080 from x = 420. It fills at 1,920 × 1,920 from y =
        // −420.
        const float scale = backdropPlacement_ == kPlacementFit ? std::min(w / pw, h / ph)
                                                                : std::max(w / pw, h / ph);
        bx0 = (w - pw * scale) / 2, by0 = (h - ph * scale) / 2;
        bx1 = bx0 + pw * scale, by1 = by0 + ph * scale;
    }
    // With clearBackdrop_ set, the target becomes transparent, and neither the backdrop nor the
    // mask pass is drawn.
    if (clearBackdrop_) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00FFFFFF, 1.0f, 0);
    } else {
        // Black where a fitted backdrop leaves the surface bare.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device->SetTexture(0, backdropTexture);
        DrawQuad(*device, bx0, by0, bx1, by1, full);
    }

    // The ball: the lens bends the scene under it.
    const float radius = BallRadius(size.value, h);
    const SceneView& view = scene_->view;
    // Converts the ball's position from picture pixels to surface pixels through the fitted width.
    const float pictureScale = pictureWidth_ ? view.Fitted().width / static_cast<float>(pictureWidth_) : 1.0f;
    const float cx = w / 2 + static_cast<float>(ballPosition.value.x) * pictureScale;
    const float cy = h / 2 + static_cast<float>(ballPosition.value.y) * pictureScale;
    const float b = static_cast<float>(std::min(bulge.value, 1000u));
    // At bulge 100 and wobble 0, magnify is 1.5. At wobble 1 it is 1.6125 + 0.09 = 1.7025, and at
    // −1 it is 1.2975.
    const float wobbleAmplitude = 0.5f * b * 0.18f / 100, wobbleBase = 0.5f * b * 0.125f / 100 + 0.125f;
    const float magnify =
        (1 + 0.005f * b) * (1 + wobbleBase * 0.4f * wobble_) + wobbleAmplitude * wobble_;
    // The scene square sampled under the ball is magnify times smaller than the ball, so it
    // appears enlarged. The floor of 0.1 bounds the reach.
    const float reach = radius / std::max(magnify, 0.1f);
    float under[4][2];
    Span(under, (cx - reach) / w, (cy - reach) / h, (cx + reach) / w, (cy + reach) / h);
    device->SetTexture(0, lens_);
    device->SetTexture(1, scene);
    // Stage 0 turns each lens texel into an offset of stage 1's scene coordinates, using the
    // matrix set in ResetDeviceObjects.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_BUMPENVMAP);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    DrawQuad(*device, cx - radius, cy - radius, cx + radius, cy + radius, under);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTexture(1, nullptr);

    // Highlights over the ball.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    // A highlight that is off or has no loaded picture is skipped.
    const bool on[2] = {highlight1On.value != 0, highlight2On.value != 0};
    for (int i = 0; i < 2; ++i) {
        if (!on[i] || !highlightTextures_[i]) continue;
        device->SetTexture(0, highlightTextures_[i]);
        DrawQuad(*device, cx - radius, cy - radius, cx + radius, cy + radius, full);
    }

    // Within the ball's square, the backdrop covers everything outside the ball's disc.
    if (!clearBackdrop_ && backdropTexture && mask_) {
        const float bw = std::max(bx1 - bx0, 1.0f), bh = std::max(by1 - by0, 1.0f);
        float around[4][2];
        Span(around, (cx - radius - bx0) / bw, (cy - radius - by0) / bh, (cx + radius - bx0) / bw,
             (cy + radius - by0) / bh);
        device->SetTexture(0, mask_);
        device->SetTexture(1, backdropTexture);
        // Clamped while the backdrop is drawn. Afterwards the wrap from ResetDeviceObjects is set
        // again for the scene.
        device->SetSamplerState(1, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        device->SetSamplerState(1, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        DrawQuad(*device, cx - radius, cy - radius, cx + radius, cy + radius, around);
        device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        device->SetSamplerState(1, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
        device->SetSamplerState(1, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
        device->SetTexture(1, nullptr);
    }

    // The shadow below the ball.
    if (shadowOn.value != 0 && shadowTexture_) {
        device->SetTexture(0, shadowTexture_);
        // The shadow's offsets are in the ball quad's units, where ±256 spans the ball.
        const float unit = radius / 256.0f;
        DrawQuad(*device, cx - 230.4f * unit, cy + 185.6f * unit, cx + 232.9f * unit,
                 cy + 372.2f * unit, full);
    }

    // Back to the light's usual states.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTexture(0, nullptr);
    // Reapplies the scene view's device settings after the pass.
    view.ApplyView(*device);
}

}  // namespace lumetra
