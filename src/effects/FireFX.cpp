/*
 * Draws flames over the layer's own four-cornered area. BindResources fetches the pattern and
 * noise textures. RenderEffect sets the flame parameters, colours, mask, background and scale,
 * rebuilds the area grid and draws it with the "Main" technique. SetFlameParameters can also be
 * called on its own with another world matrix. Fields are read in stored record order, which
 * depends on the version.
 */
#include "effects/FireFX.h"

#include <cmath>

#include "platform/render/Effect.h"
#include "scene/ABRender.h"
#include "scene/DocResManager.h"
#include "scene/LibraryNames.h"
#include "scene/SceneContext.h"
#include "scene/StoredParams.h"

namespace lumetra {

DS_FireFX::DS_FireFX() : pattern(kResourceLibraryName, 93), noise(kResourceLibraryName, 8) {
    SetSpeed(50, 0.02f);
    SetLibraryEffect(92);
}

void DS_FireFX::Fields(FieldVisitor& v) {
    const int32_t version = v.Version();
    // Records older than version 2 hold none of the flame's own fields, so they keep the
    // constructor's defaults and only the base record is read.
    if (version >= 2) {
        // Version 2 kept the area and the reserved integer of the base among its own fields;
        // from version 3 the base record carries them.
        if (version == 2) Param(v, "area", area);
        ColourULong(v, "colour1", colour1);
        ColourULong(v, "colour2", colour2);
        Param(v, "mode", mode);
        Param(v, "pattern", pattern);
        Param(v, "noise", noise);
        if (version == 2) Param(v, "reserved", reserved);
        Param(v, "density", density);
        Param(v, "brightness", brightness);
        Param(v, "textureScale", textureScale);
    }
    BaseRecord<DS_FX_Constructor>(v, *this);
}

void DS_FireFX::BindResources(std::shared_ptr<Texture> maskEntry) {
    // The flames are added over what is drawn, inside the area: they need no copy of the
    // scene, and a layer that asked for one would leave the rest of the screen empty.
    usesBackground.value = 0;
    DS_FX_Constructor::BindResources(std::move(maskEntry));
    // Cleared first so that, with no scene or resource manager, the textures end up empty rather
    // than left over from an earlier binding.
    patternTexture.reset();
    noiseTexture.reset();
    if (DS_DocResManager* resources = scene ? scene->resources : nullptr) {
        patternTexture = resources->PictureFor(pattern).First();
        noiseTexture = resources->PictureFor(noise).First();
    }
}

float DS_FireFX::TextureRepeat() const {
    const float s = textureScale.result;
    // A scale of 0.5 repeats the textures twice across the area; 0, a negative or a non-finite
    // scale gives 100 repeats.
    return std::isfinite(s) && s > 0 ? 1.0f / s : 1.0f / 0.01f;
}

void DS_FireFX::UpdateAreaGrid(const DS_ABRender& light) {
    const float repeat = TextureRepeat();
    // The texture coordinates pair with the corners in order, so u runs from corner 1 towards
    // corner 3 and v from corner 1 towards corner 2.
    grid.Set({area.corner1.value, area.corner2.value, area.corner3.value, area.corner4.value},
             {D3DXVECTOR2{0, 0}, D3DXVECTOR2{0, 1}, D3DXVECTOR2{repeat, 0}, D3DXVECTOR2{repeat, 1}},
             static_cast<float>(light.PictureWidth()), static_cast<float>(light.PictureHeight()));
}

void DS_FireFX::SetFlameParameters(const D3DXMATRIX& world) {
    const std::shared_ptr<Effect>& fx = EffectInstance();
    if (!fx || !scene) return;
    const SceneView& view = scene->view;
    const D3DXMATRIX worldViewProj = view.WorldViewProjection(world);
    fx->SetMatrix("WorldViewProj", &worldViewProj);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    const D3DXMATRIX viewProj = view.WorldViewProjection(identity);
    fx->SetMatrix("ViewProj", &viewProj);
    fx->SetTexture("Noise", noiseTexture);
    fx->SetTexture("Pattern", patternTexture);
    const float phase = Phase();
    // Only the second component moves, so each offset scrolls straight along v; at phase 10 they
    // are 13, 21 and 23.
    const float c11[2] = {0, 1.3f * phase}, c12[2] = {0, 2.1f * phase}, c13[2] = {0, 2.3f * phase};
    fx->SetFloatArray("c11", c11, 2);
    fx->SetFloatArray("c12", c12, 2);
    fx->SetFloatArray("c13", c13, 2);
}

void DS_FireFX::RenderEffect(DS_ABRender& light) {
    const std::shared_ptr<Effect>& fx = EffectInstance();
    if (!fx || !scene || !scene->device) return;
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    SetFlameParameters(identity);
    const auto rgb = [](uint32_t c) {  // red in the low byte
        return D3DXVECTOR3{static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
                           static_cast<float>((c >> 16) & 0xFF) / 255.0f};
    };
    const D3DXVECTOR3 edge = rgb(colour2.value), core = rgb(colour1.value);
    const float k1[3] = {edge.x, edge.y, edge.z};
    // The shader gets the edge colour and the step from edge to core; with the defaults, red (1,
    // 0, 0) and yellow (1, 1, 0), K2 is (0, 1, 0).
    const float k2[3] = {core.x - edge.x, core.y - edge.y, core.z - edge.z};
    fx->SetFloatArray("ColorK1", k1, 3);
    fx->SetFloatArray("ColorK2", k2, 3);
    const ScreenGeometry& geometry = scene->geometry;
    const bool filling = scene->view.Mode() == kPlacementSceneCopy;
    // When the view copies the scene the background is taken unscaled; otherwise the geometry's
    // scale is passed through FiniteOr with 1 as the fallback.
    const float factor[2] = {filling ? 1.0f : FiniteOr(geometry.scaleX, 1), filling ? 1.0f : FiniteOr(geometry.scaleY, 1)};
    fx->SetFloatArray("bg_scale_factor", factor, 2);
    fx->SetTexture("Mask", MaskTexture());
    fx->SetTexture("Background", light.BackgroundTexture());
    fx->SetFloat("Brightness", FiniteOr(brightness.result, 0));
    fx->SetFloat("Density", FiniteOr(density.result, 0));
    fx->SetTechnique("Main");
    // Rebuilt on every draw, so changes to the corners, texture scale or picture size show at
    // once.
    UpdateAreaGrid(light);
    grid.DrawPasses(*scene->device, scene->view, *fx);
}

}  // namespace lumetra
