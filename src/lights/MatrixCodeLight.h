#pragma once
// The matrix code light: columns of glyphs rain down a grid over the picture (or over black,
// or over nothing). Drops write random glyphs as they fall, erasing drops blank them again,
// some glyphs flicker, and a drop's newest glyphs glow in a second colour.

#include "lights/Light2D.h"
#include "params/MediaColor.h"
#include "params/MediaParamT.h"
#include "params/ScaledParams.h"
#include "scene/LibraryNames.h"

namespace lumetra {

class DS_MatrixCodeLight : public DS_2D_Light {
public:
    LUMETRA_STORED_CLASS(DS_MatrixCodeLight, 2)

    enum BackgroundMode : int { kPicture = 0, kBlackByBrightness = 1, kNothing = 2 };
    enum StartMode : int { kAboveTheTop = 0, kInTheUpperHalf = 1, kEither = 2 };

    void Fields(FieldVisitor& v) override;
    bool DrawsItsKind() const override { return false; }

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
};

}  // namespace lumetra
