/*
 * Draws a rain of glyphs over a grid laid across the picture. Each glyph is a horizontal band of
 * the glyph image, and the glyphs can be dimmed by a brightness map of the picture.
 * CreateDeviceObjects loads the glyph image, builds the map and the rain. Advance only records the
 * time; DrawBackground then moves the camera, steps the rain, writes one quad per visible cell
 * into the vertex buffer, draws the chosen background and puts all the glyphs on top in a single
 * indexed draw. Changing the placement or the picture rebuilds the rain.
 */
#include "lights/MatrixCodeLight.h"

#include <algorithm>

#include "platform/render/Device.h"
#include "scene/DocResManager.h"
#include "scene/SceneContext.h"
#include "scene/StoredParams.h"

namespace lumetra {

namespace {

// Side of the square brightness map: 256 × 256 texels, looked up by a cell's position in the grid.
constexpr uint32_t kBrightnessSide = 256;

}  // namespace

// The glyph image is read only from version 2 on; the base light's record comes last.
void DS_MatrixCodeLight::Fields(FieldVisitor& v) {
    Param(v, "cellSize", cellSize);
    Param(v, "speed", speed);
    Param(v, "flickerCount", flickerCount);
    Param(v, "glitches", glitches);
    Param(v, "backgroundMode", backgroundMode);
    Param(v, "startMode", startMode);
    Param(v, "glyphColour", glyphColour);
    Param(v, "glowColour", glowColour);
    Param(v, "opacity", opacity);
    if (v.Version() >= 2) Param(v, "glyphImage", glyphImage);
    BaseRecord<DS_2D_Light>(v, *this);
}

// A stored size of 0 counts as 1. The cell grows one pixel at a time until the grid fits
// kMaxRainCells. Example: 1920 × 1080 at cell 10 gives 193 × 109 = 21,037 cells. The 64-bit
// product keeps a 1-pixel cell on a large picture from overflowing.
uint32_t DS_MatrixCodeLight::GridCell(uint32_t stored, uint32_t pictureWidth,
                                      uint32_t pictureHeight) {
    uint32_t cell = std::max(stored, 1u);
    const auto cells = [&](uint32_t size) {
        return (uint64_t{pictureWidth} / size + 1) * (uint64_t{pictureHeight} / size + 1);
    };
    while (cells(cell) > kMaxRainCells) ++cell;
    return cell;
}

// Example: a 32 × 320 image gives 12. A zero width gives 0, and with 0 glyphs FillSprites writes
// nothing.
uint32_t DS_MatrixCodeLight::GlyphCount(uint32_t width, uint32_t height) {
    return width == 0 ? 0 : height / width + 2;
}

void DS_MatrixCodeLight::CreateDeviceObjects() {
    DS_2D_Light::CreateDeviceObjects();
    glyphTexture_.reset();
    glyphs_ = 0;
    if (DS_DocResManager* resources = Resources()) {
        const PictureEntry& entry = resources->PictureFor(glyphImage);
        glyphTexture_ = entry.First();
        glyphs_ = glyphTexture_ ? GlyphCount(entry.width, entry.height) : 0;
    }
    BuildBrightnessMap();
    NewRain();
}

// The rain always gets at least 2 glyphs. The sprite buffers are sized for one sprite per cell,
// and the sprite count starts again at 0.
void DS_MatrixCodeLight::NewRain() {
    cell_ = GridCell(cellSize.value, pictureWidth_, pictureHeight_);
    const uint32_t columns = pictureWidth_ / cell_ + 1, rows = pictureHeight_ / cell_ + 1;
    rain_.Build(columns, rows, std::max(glyphs_, 2u), speed.value, flickerCount.value,
                glitches.value != 0, startMode.value);
    sprites_.Resize(DrawingDevice(), rain_.Columns() * rain_.Rows());
    spriteCount_ = 0;
}

// The map is filled with 1.0 first, so a picture that is not A8R8G8B8, has no size or fails to
// lock leaves the glyphs at full opacity.
void DS_MatrixCodeLight::BuildBrightnessMap() {
    brightness_.clear();
    if (backgroundMode.value != kBlackByBrightness) return;
    brightness_.assign(kBrightnessSide * kBrightnessSide, 1.0f);
    if (!pictureTexture_ || pictureTexture_->Format() != D3DFMT_A8R8G8B8) return;
    const uint32_t w = pictureTexture_->Width(), h = pictureTexture_->Height();
    D3DLOCKED_RECT locked;
    if (w == 0 || h == 0 || FAILED(pictureTexture_->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)))
        return;
    // Each texel of the map averages the picture's pixels that fall on it (at least one).
    for (uint32_t y = 0; y < kBrightnessSide; ++y) {
        // Each map row covers at least one source row. Example with h = 100: y = 3 gives y0 = 1,
        // and y1 = max(1, 2) = 2.
        const uint32_t y0 = y * h / kBrightnessSide, y1 = std::max((y + 1) * h / kBrightnessSide, y0 + 1);
        for (uint32_t x = 0; x < kBrightnessSide; ++x) {
            const uint32_t x0 = x * w / kBrightnessSide, x1 = std::max((x + 1) * w / kBrightnessSide, x0 + 1);
            double sum = 0;
            for (uint32_t sy = y0; sy < y1; ++sy) {
                const auto* row = static_cast<const uint8_t*>(locked.pBits) + size_t{sy} * locked.Pitch;
                for (uint32_t sx = x0; sx < x1; ++sx) {
                    const uint8_t* p = row + size_t{sx} * 4;  // B, G, R, A
                    // Rec. 601 luma weights; dividing by 255 and the pixel count puts each texel
                    // in 0..1.
                    sum += 0.299 * p[2] + 0.587 * p[1] + 0.114 * p[0];
                }
            }
            brightness_[y * kBrightnessSide + x] =
                static_cast<float>(sum / (255.0 * (x1 - x0) * (y1 - y0)));
        }
    }
    pictureTexture_->UnlockRect(0);
}

// Replaces the base reset's SELECTARG1 on stage 0 with texture-times-vertex modulation for colour
// and alpha.
void DS_MatrixCodeLight::ResetDeviceObjects() {
    DS_2D_Light::ResetDeviceObjects();
    if (Device* device = DrawingDevice()) {
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    }
}

// Only keeps the time; the camera is moved in DrawBackground.
void DS_MatrixCodeLight::Advance(double t) { time_ = t; }

void DS_MatrixCodeLight::FillSprites() {
    spriteCount_ = 0;
    auto& buffer = sprites_.vertexBuffer;
    void* data = nullptr;
    // With nothing to write into, the rain is still visited, so it ages the same as when it is
    // drawn.
    if (glyphs_ == 0 || !buffer || FAILED(buffer->Lock(0, 0, &data, 0)) || !data) {
        rain_.VisitAndAge([](uint32_t, uint32_t, uint32_t, CodeRain::Class) {});
        return;
    }
    auto* out = static_cast<DX_V::PCT*>(data);
    // Four vertices per sprite; cells beyond this capacity are dropped.
    const uint32_t capacity = sprites_.vertexCount / 4;
    const float size = static_cast<float>(cell_);
    const float opaque = std::clamp(opacity.result, 0.0f, 1.0f);
    const bool byBrightness = backgroundMode.value == kBlackByBrightness && !brightness_.empty();
    const float columns = static_cast<float>(rain_.Columns());
    const float rows = static_cast<float>(rain_.Rows());
    const float glyphs = static_cast<float>(rain_.Glyphs());
    rain_.VisitAndAge([&](uint32_t c, uint32_t r, uint32_t g, CodeRain::Class kind) {
        if (spriteCount_ >= capacity) return;
        // Fading glyphs get half the opacity; the brightness map dims every kind except glowing.
        float alpha = kind == CodeRain::kFading ? opaque / 2 : opaque;
        if (byBrightness && kind != CodeRain::kGlowing) {
            // The cell's column and row are scaled to the map's 0..255, clamped at the last texel.
            const auto bx = static_cast<uint32_t>(kBrightnessSide * static_cast<float>(c) / columns);
            const auto by = static_cast<uint32_t>(kBrightnessSide * static_cast<float>(r) / rows);
            alpha = brightness_[std::min(by, kBrightnessSide - 1) * kBrightnessSide +
                                std::min(bx, kBrightnessSide - 1)] * opaque;
        }
        const uint32_t colour = kind == CodeRain::kGlowing ? glowColour.value : glyphColour.value;
        const D3DCOLOR argb =
            ArgbFromColorref(colour, static_cast<uint8_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f + 0.5f));
        const float left = static_cast<float>(c) * size, top = static_cast<float>(r) * size;
        // g counts from 1: with 12 glyphs, g = 1 covers v from 0 to 1/12 of the image.
        const float v0 = static_cast<float>(g - 1) / glyphs, v1 = static_cast<float>(g) / glyphs;
        DX_V::PCT* q = out + size_t{spriteCount_} * 4;
        // Vertices go bottom-left, top-left, bottom-right, top-right, in picture pixels at z = 1.
        q[0] = {left, top + size, 1.0f, argb, 0.0f, v1};
        q[1] = {left, top, 1.0f, argb, 0.0f, v0};
        q[2] = {left + size, top + size, 1.0f, argb, 1.0f, v1};
        q[3] = {left + size, top, 1.0f, argb, 1.0f, v0};
        ++spriteCount_;
    });
    buffer->Unlock();
}

void DS_MatrixCodeLight::DrawBackground(float frame) {
    // The rain steps and the buffer is refilled even when there is no device to draw with.
    DS_2D_Light::Advance(time_);  // the camera
    rain_.Step();
    FillSprites();
    Device* device = DrawingDevice();
    if (!device) return;
    const SceneView& view = scene_->view;
    switch (backgroundMode.value) {
        case kPicture:
            DS_2D_Light::DrawBackground(frame);
            break;
        case kBlackByBrightness:
            device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
            break;
        default:
            break;  // whatever the target held stays behind the glyphs
    }
    if (spriteCount_ == 0 || !sprites_.indexBuffer) return;
    view.ApplyView(*device);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // The sprites are already in picture pixels, so the world matrix is the identity.
    view.Transform(*device, identity);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetTexture(0, glyphTexture_);
    device->SetFVF(DX_V::PCT::kFvf);
    device->SetStreamSource(0, sprites_.vertexBuffer, 0, sizeof(DX_V::PCT));
    device->SetIndices(sprites_.indexBuffer);
    // Four vertices and two triangles per sprite, all in one draw.
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4 * spriteCount_, 0, 2 * spriteCount_);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
}

// The grid depends on the placement, so the rain is rebuilt.
void DS_MatrixCodeLight::SetPlacementMode(int mode) {
    DS_2D_Light::SetPlacementMode(mode);
    NewRain();
}

// A new picture changes both the brightness map and the grid size.
void DS_MatrixCodeLight::PictureChanged() {
    DS_2D_Light::PictureChanged();
    BuildBrightnessMap();
    NewRain();
}

// The base call ends with SELECTARG1 for alpha; modulation is put back so later draws keep the
// state this light's reset sets.
void DS_MatrixCodeLight::DrawTexturedOverlay(TexturedOverlayQuad& quad) {
    DS_2D_Light::DrawTexturedOverlay(quad);
    if (Device* device = DrawingDevice()) {
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    }
}

}  // namespace lumetra
