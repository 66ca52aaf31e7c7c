/*
 * Implements what all screen effects share: the common record, the runtime object, binding the
 * effect and mask, and the draw sequences. CreateObject clones the description into a DS_BrushObj,
 * whose constructor takes the mask from the scene's resources and calls BindResources. After that,
 * Update forwards frame times to AdvanceTime and Draw forwards to RenderEffect. Members build
 * RenderEffect on DrawWholePicture, SetLongScaleParameters or DrawOwnArea, which set the
 * technique, "Scale" or the area quad, and the "Mask" and "Background" textures.
 */
#include "effects/FXConstructor.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <numbers>
#include <string>

#include "platform/render/Diagnostics.h"
#include "platform/render/Effect.h"
#include "platform/render/EffectFile.h"
#include "scene/ABRender.h"
#include "scene/DocResManager.h"
#include "scene/LibraryNames.h"
#include "scene/NotDrawnYet.h"
#include "scene/ResourceLibrary.h"
#include "scene/SceneContext.h"
#include "scene/ScreenQuads.h"
#include "scene/StoredParams.h"

namespace lumetra {

DS_FX_Constructor::DS_FX_Constructor() = default;

void DS_FX_Constructor::Fields(FieldVisitor& v) {
    const int32_t version = v.Version();
    Param(v, "speed", speed);
    Param(v, "usesBackground", usesBackground);
    mask.Fields(v, "mask");
    Param(v, "effect", effect);
    // Fields from later versions are read only from records that have them; for older records,
    // scale, area and reserved are left as they are.
    if (version >= 2) Param(v, "scale", scale);
    if (version >= 3) {
        Param(v, "area", area);
        Param(v, "reserved", reserved);
    }
    // The base record comes after this class's fields, the same order each member keeps.
    BaseRecord<DS_ABObj_Constructor>(v, *this);
}

std::unique_ptr<DS_ABObj> DS_FX_Constructor::CreateObject(SceneContext& scene) {
    if (!DrawsItsKind()) return NotDrawnYet(*this, scene);
    // The runtime object works on a clone, so binding and time state stay off the description;
    // BindResources reaches the resources through the scene set here.
    auto copy = CloneOf<DS_FX_Constructor>(*this);
    copy->scene = &scene;
    return std::make_unique<DS_BrushObj>(std::move(copy));
}

void DS_FX_Constructor::SetSpeed(unsigned int value, float factor) {
    Configure(speed, value, factor, 0.0f);
}

void DS_FX_Constructor::SetLibraryEffect(uint64_t number) {
    effect.path = kResourceLibraryName;
    effect.ident = number;
    // Kept so that BindResources can fall back to this effect when the stored link's effect cannot
    // run.
    ownLibraryEffect_ = number;
}

void DS_FX_Constructor::RenewMaskIdentity() {
    maskTexture_.reset();
    mask.Renew();
}

void DS_FX_Constructor::BindResources(std::shared_ptr<Texture> maskEntry) {
    // Cleared first, so a failed lookup leaves no effect rather than the previous one; every draw
    // sequence checks for null.
    effect_.reset();
    if (DS_DocResManager* resources = scene ? scene->resources : nullptr) {
        // Stored bytes in another format (Direct3D effect code) are not offered to the device,
        // which would only refuse them with a message of its own: the one below says it all.
        const auto* blocks = resources->FileBytes(effect);
        // Missing or empty bytes do not count as foreign, so the lookup is still tried. A first
        // block shorter than the magic can never match it, so it counts as foreign.
        const bool foreign = blocks && !blocks->empty() && !blocks->front().bytes.empty() &&
                             !std::ranges::equal(
                                 std::span(blocks->front().bytes).first(
                                     std::min(blocks->front().bytes.size(), kEffectFileMagic.size())),
                                 kEffectFileMagic, [](uint8_t b, char c) { return b == static_cast<uint8_t>(c); });
        if (!foreign) effect_ = resources->EffectFor(effect);
        // There is no fallback when the link already names the class's own effect, which would
        // only fail again, or when the class set none (0).
        const bool ownEffect = NamesResourceLibrary(effect.path) && effect.ident == ownLibraryEffect_;
        if (!effect_ && ownLibraryEffect_ != 0 && !ownEffect) {
            // Effects stored in old documents are Direct3D code, which cannot run here: the
            // class's own library effect draws in their place rather than nothing.
            DS_FileLink3 own;
            own.path = kResourceLibraryName;
            own.ident = ownLibraryEffect_;
            effect_ = resources->EffectFor(own);
            std::string className;
            // The UTF-16 class name is narrowed one code unit at a time for the report.
            for (const char16_t* c = ClassName(); *c; ++c) className += static_cast<char>(*c);
            ReportRenderError(className, "its effect cannot run here; library effect " +
                                             std::to_string(ownLibraryEffect_) +
                                             (effect_ ? " draws instead" : " is missing too"));
        }
    }
    SetMask(std::move(maskEntry));
}

void DS_FX_Constructor::AdvanceTime(double t) { speed.AdvanceClock(t); }

float DS_FX_Constructor::EffectScale() const {
    const float s = scale.result;
    // A result that is not finite or not positive falls back to the stored factor, then to 0.02: a
    // result of 0 with a factor of 0 gives 0.02.
    return std::isfinite(s) && s > 0 ? s : (scale.scale > 0 ? scale.scale : 0.02f);
}

float DS_FX_Constructor::PictureAspect(const DS_ABRender& light) {
    const unsigned w = light.PictureWidth(), h = light.PictureHeight();
    return w > 0 && h > 0 ? static_cast<float>(w) / static_cast<float>(h) : 1.0f;
}

void DS_FX_Constructor::SetSharedTextures(DS_ABRender& light) {
    effect_->SetTexture("Mask", maskTexture_);
    effect_->SetTexture("Background", light.BackgroundTexture());
}

void DS_FX_Constructor::DrawWholePicture(DS_ABRender& light) {
    if (!effect_) return;
    effect_->SetTechnique(usesBackground.value != 0 ? "MainFX" : "Main");
    const float a = PictureAspect(light), s = EffectScale();
    // With a 1920 × 1080 picture (a ≈ 1.78) and S 0.02, Scale is about (88.9, 50).
    const float scaleValues[2] = {a / s, 1 / s};
    effect_->SetFloatArray("Scale", scaleValues, 2);
    SetSharedTextures(light);
    light.DrawQuadPasses(light.PictureQuad(), *effect_);
}

void DS_FX_Constructor::SetLongScaleParameters(DS_ABRender& light) {
    if (!effect_) return;
    const float a = PictureAspect(light), s = EffectScale();
    // The last two entries are the reciprocals of the first two.
    const float scaleValues[4] = {a / s, 1 / s, s / a, s};
    effect_->SetFloatArray("Scale", scaleValues, 4);
    SetSharedTextures(light);
    effect_->SetTechnique(usesBackground.value != 0 ? "MainFX" : "Main");
}

void DS_FX_Constructor::UpdateAreaQuad(const DS_ABRender& light) {
    // A zero dimension counts as 1, so the texture coordinates never divide by zero.
    const float w = light.PictureWidth() > 0 ? static_cast<float>(light.PictureWidth()) : 1.0f;
    const float h = light.PictureHeight() > 0 ? static_cast<float>(light.PictureHeight()) : 1.0f;
    // A corner that is not a finite point (the document's floats can be anything) lies at 0.
    const auto vertex = [&](const D3DXVECTOR3& p) {
        const float x = FiniteOr(p.x, 0), y = FiniteOr(p.y, 0), z = FiniteOr(p.z, 0);
        // A corner at (960, 540) on a 1920 × 1080 picture gets texture coordinate (0.5, 0.5).
        return QuadVertex{x, y, z, x / w, y / h};
    };
    // The strip runs bottom left, top left, bottom right, top right.
    areaQuad_.Set({vertex(area.corner2.value), vertex(area.corner1.value), vertex(area.corner4.value),
                   vertex(area.corner3.value)});
}

void DS_FX_Constructor::DrawOwnArea(DS_ABRender& light) {
    if (!effect_) return;
    SetSharedTextures(light);
    // Only this branch uses the area; with the background, the whole picture quad is drawn.
    if (usesBackground.value == 0) {
        effect_->SetTechnique("Main");
        UpdateAreaQuad(light);
        light.DrawQuadPasses(areaQuad_, *effect_);
    } else {
        effect_->SetTechnique("MainFX");
        light.DrawQuadPasses(light.PictureQuad(), *effect_);
    }
}

// ---- the runtime object

DS_BrushObj::DS_BrushObj(std::unique_ptr<DS_FX_Constructor> description)
    : DS_ABObj(std::move(description)),
      fx_(static_cast<DS_FX_Constructor*>(Description())) {
    std::shared_ptr<Texture> maskEntry;
    // Without a scene or resources, the mask stays null and binding goes on without it.
    if (fx_->scene && fx_->scene->resources) maskEntry = fx_->scene->resources->MaskFor(fx_->mask.guid);
    fx_->BindResources(std::move(maskEntry));
}

void DS_BrushObj::Draw(DS_ABRender& render) { fx_->RenderEffect(render); }

void DS_BrushObj::Update(double t) { fx_->AdvanceTime(t); }

// An effect that failed to bind never reports reading the background.
bool DS_BrushObj::UsesBackground() const { return fx_->ReadsBackground(); }

// ---- helpers

float FiniteOr(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

void ColourULong(FieldVisitor& v, const char* name, MediaColor& colour) {
    uint32_t stored = colour.value;
    v.ULong(name, stored);
    if (v.Loading()) colour.value = stored;
}

void Configure(UINTSclaleTo<float>& param, unsigned int value, float factor, float offset) {
    param.scale = factor;
    param.offset = offset;
    param.SetValue(value);
    param.OnChange(nullptr);  // the value may be unchanged while the factor is new
}

float Radians(float degrees) { return degrees * std::numbers::pi_v<float> / 180.0f; }

D3DXVECTOR2 RotatedAboutZ(float x, float y, float radians) {
    D3DXMATRIX rotation;
    D3DXMatrixRotationZ(&rotation, radians);
    const D3DXVECTOR3 in{x, y, 0};
    D3DXVECTOR4 out;
    // D3DXVec3Transform takes the point as (x, y, 0, 1); only x and y are kept.
    D3DXVec3Transform(&out, &in, &rotation);
    return {out.x, out.y};
}

}  // namespace lumetra
