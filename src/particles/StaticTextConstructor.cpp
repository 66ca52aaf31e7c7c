/*
 * Draws a text once into a white texture whose alpha is the glyph coverage, then fades the quad
 * that shows it along a delay, fade-in, hold and fade-out timeline in milliseconds. PrepareEffect
 * builds the texture with the font the resource manager gives for the layer's guid. UpdateParticle
 * places the sprite at the centre, sizes it and advances the timeline on each call.
 * SetEffectParams hands the texture to the effect; drawing needs both.
 */
#include "particles/StaticTextConstructor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/Guid.h"
#include "platform/render/Effect.h"
#include "platform/render/TextRaster.h"
#include "scene/DocResManager.h"
#include "scene/LibraryNames.h"
#include "scene/StoredParams.h"

namespace lumetra {

DS_StaticTextConstructor::DS_StaticTextConstructor() {
    colour.value = 0x0000FFu;
    effect.path = kResourceLibraryName;
    effect.ident = kLibraryEffect;
}

void DS_StaticTextConstructor::Fields(FieldVisitor& v) {
    Param(v, "verticalAlignment", verticalAlignment);
    Param(v, "horizontalAlignment", horizontalAlignment);
    Param(v, "text", text);
    Param(v, "font", font);
    Param(v, "fadeIn", fadeIn);
    Param(v, "fadeOut", fadeOut);
    Param(v, "hold", hold);
    Param(v, "delay", delay);
    BaseRecord<DS_StatBaseFXCtrl>(v, *this);
}

void DS_StaticTextConstructor::PrepareEffect() {
    DS_StatBaseFXCtrl::PrepareEffect();
    // Any value other than centre or right aligns left.
    drawFlags = horizontalAlignment.value == kCentre  ? kTextCentre
                : horizontalAlignment.value == kRight ? kTextRight
                                                      : kTextLeft;
    if (verticalAlignment.value == kMiddle) drawFlags |= kTextVCentre;
    if (verticalAlignment.value == kBottom) drawFlags |= kTextBottom;
    textTexture.reset();
    // The guid is kept across later prepares, so the same font name is asked for again.
    if (guid.empty()) guid = NewGuidText();
    const uint32_t w = width.value, h = height.value;
    // Leaving here keeps textTexture empty, so SetEffectParams refuses to draw.
    if (w == 0 || h == 0 || !scene || !scene->device || !scene->resources) return;
    // The text and its font do not change while the layer plays: the text is drawn once into
    // its picture, and the timeline fades the quad that shows it.
    const float scale = std::min(1.0f, static_cast<float>(kMaxTextSide) / static_cast<float>(std::max(w, h)));
    const UINT tw = std::max<UINT>(1, static_cast<UINT>(static_cast<float>(w) * scale));
    const UINT th = std::max<UINT>(1, static_cast<UINT>(static_cast<float>(h) * scale));
    auto textFont = scene->resources->FontFor(guid, font, scale);
    if (!textFont) return;
    const std::vector<uint8_t> coverage = textFont->Draw(text.value, tw, th, drawFlags);
    auto texture = scene->device->CreateTexture(tw, th, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    D3DLOCKED_RECT locked{};
    if (!texture || FAILED(texture->LockRect(0, &locked, nullptr, 0)) || !locked.pBits) return;
    for (UINT y = 0; y < th; ++y) {
        // Rows are stepped by the locked pitch, which can exceed four bytes times the width.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch);
        for (UINT x = 0; x < tw; ++x) row[x] = (uint32_t{coverage[size_t{y} * tw + x]} << 24) | 0xFFFFFFu;
    }
    texture->UnlockRect(0);
    textTexture = std::move(texture);
}

// E.g. delay 100, fadeIn 200, hold 500, fadeOut 200: clock 200 gives alpha 0.5 and clock 950 gives
// 1 − 150/200 = 0.25.
void DS_StaticTextConstructor::StepTimeline(float milliseconds) {
    clock += milliseconds;
    const double c = clock, d = delay.value, in = fadeIn.value, h = hold.value, out = fadeOut.value;
    if (c < d) {
        textAlpha = 0;
    } else if (c < d + in) {
        textAlpha = static_cast<float>((c - d) / in);
    } else if (c < d + in + h) {
        textAlpha = 1;
    } else if (c < d + in + h + out) {
        textAlpha = static_cast<float>(1 - (c - d - h - in) / out);
    } else {
        // Past the fade-out the clock returns to 0, and the next step starts the delay again.
        clock = 0;  // the alpha keeps its value for this frame
    }
}

void DS_StaticTextConstructor::UpdateParticle(Particle& p) {
    p.position = centre.value;
    p.halfWidth = static_cast<float>(width.value) * 0.5f;
    p.halfHeight = static_cast<float>(height.value) * 0.5f;
    // shortStep is scaled by 1000 into the milliseconds the timeline counts.
    StepTimeline(shortStep * 1000);
    // The fade reaches the text through the quad's alpha: the text is white in its picture,
    // so the quad shows it in the sprite colour at opacity × text alpha.
    p.pulse = textAlpha;
    Colour(p);
}

bool DS_StaticTextConstructor::SetEffectParams(DS_ABRender&) {
    // Both the loaded effect and the text picture must exist.
    if (!loadedEffect || !textTexture) return false;
    loadedEffect->SetTechnique("Common");
    loadedEffect->SetTexture("Texture1", textTexture);
    return true;
}

}  // namespace lumetra
