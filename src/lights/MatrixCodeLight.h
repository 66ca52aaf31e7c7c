#pragma once
// The matrix code light: columns of glyphs rain down a grid over the picture (or over black,
// or over nothing). Drops write random glyphs as they fall, erasing drops blank them again,
// some glyphs flicker, and a drop's newest glyphs glow in a second colour.

#include <vector>

#include "lights/CodeRain.h"
#include "lights/Light2D.h"
#include "params/MediaColor.h"
#include "params/MediaParamT.h"
#include "params/ScaledParams.h"
#include "scene/LibraryNames.h"
#include "scene/SpriteGeometry.h"

namespace lumetra {

class DS_MatrixCodeLight : public DS_2D_Light {
public:
    LUMETRA_STORED_CLASS(DS_MatrixCodeLight, 2)

    enum BackgroundMode : int { kPicture = 0, kBlackByBrightness = 1, kNothing = 2 };
    enum StartMode : int { kAboveTheTop = 0, kInTheUpperHalf = 1, kEither = 2 };

    void Fields(FieldVisitor& v) override;

    void CreateDeviceObjects() override;
    void ResetDeviceObjects() override;
    void Advance(double t) override;
    void DrawBackground(float frame) override;
    void SetPlacementMode(int mode) override;
    void PictureChanged() override;
    void DrawTexturedOverlay(TexturedOverlayQuad& quad) override;

    // The cell size the grid uses: the stored one (0 counts as 1), raised until the grid
    // holds at most kMaxRainCells cells.
    static uint32_t GridCell(uint32_t stored, uint32_t pictureWidth, uint32_t pictureHeight);
    // The glyphs a strip of that size holds: height / width + 2; 0 for a strip without width.
    static uint32_t GlyphCount(uint32_t width, uint32_t height);

    const CodeRain& Rain() const { return rain_; }
    CodeRain& Rain() { return rain_; }
    uint32_t Cell() const { return cell_; }
    // Glyph sprites drawn by the last frame.
    uint32_t SpriteCount() const { return spriteCount_; }
    const std::vector<float>& BrightnessMap() const { return brightness_; }

    MediaParamT<unsigned int> cellSize{16};      // picture pixels (0 counts as 1)
    MediaParamT<unsigned int> speed{20};         // how often drops start, 1 to 100
    MediaParamT<unsigned int> flickerCount{50};  // flickering cells, plus one
    MediaParamT<int> glitches{0};
    MediaParamT<int> backgroundMode{kPicture};
    MediaParamT<int> startMode{kEither};
    MediaColor glyphColour{0};
    MediaColor glowColour{0};
    UINTSclaleTo<float> opacity{-0.01f, 1.0f, 0};           // glyph alpha 1 − value / 100
    DS_ImageFileLink glyphImage{kResourceLibraryName, 40};  // a vertical strip of glyphs

private:
    void NewRain();
    void BuildBrightnessMap();
    void FillSprites();

    CodeRain rain_;
    DS_SpriteArrayT<DX_V::PCT> sprites_;
    std::shared_ptr<Texture> glyphTexture_;
    uint32_t glyphs_ = 0;  // 0: no glyph strip, nothing drawn
    uint32_t cell_ = 16;
    uint32_t spriteCount_ = 0;
    std::vector<float> brightness_;  // 256 × 256, background mode 1 only
    double time_ = 0;
};

}  // namespace lumetra
