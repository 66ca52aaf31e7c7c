#pragma once
// Screen effects that redraw the whole picture with a few settings of their own: a tiled,
// animated pattern; a shifted copy of the background; straight waves; a pulsing, blinking
// or flickering light.

#include "effects/FXConstructor.h"
#include "params/ControlSet.h"
#include "params/MediaRectangle.h"

#include <memory>
#include <vector>

namespace lumetra {

// An animated pattern image tiled over the picture, turned, flipped and offset.
class DS_PatternBrush : public DS_FX_Constructor {
public:
    LUMETRA_STORED_CLASS(DS_PatternBrush, 1)

    DS_PatternBrush();
    void Fields(FieldVisitor& v) override;
    bool DrawsItsKind() const override { return true; }
    // Loads the pattern's frames after the effect and mask.
    void BindResources(std::shared_ptr<Texture> maskEntry) override;
    // Steps the pattern's frames by their durations, on the speed phase.
    void AdvanceTime(double t) override;
    void RenderEffect(DS_ABRender& light) override;

    DS_ImageFileLink pattern;  // none by default
    MediaParamT<int> flipY{0};
    MediaParamT<int> flipX{0};
    MediaParamT<unsigned int> angle{0};  // degrees
    UINTSclaleTo<float> patternScale{0.01f, 0.0f, 100};
    UINTSclaleTo<float> offsetX{-0.01f, 0.0f, 0};
    UINTSclaleTo<float> offsetY{0.01f, 0.0f, 0};

    // The pattern as loaded (not stored).
    std::vector<std::shared_ptr<Texture>> frames;
    std::vector<float> durations;
    unsigned patternWidth = 0, patternHeight = 0;
    size_t frameIndex = 0;
    double frameStart = 0.0;
    float tilesX = 1.0f, tilesY = 1.0f;
};

// The pattern brush stored as a complete pattern-brush record inside its own.
class DS_PatternBrushC : public DS_PatternBrush {
public:
    LUMETRA_STORED_CLASS(DS_PatternBrushC, 1)

    void Fields(FieldVisitor& v) override;
};

// A copy of the background shifted so that the source rectangle's corner lands on the
// picture's corner.
class DS_BackgroundCopy : public DS_FX_Constructor {
public:
    LUMETRA_STORED_CLASS(DS_BackgroundCopy, 1)

    DS_BackgroundCopy();
    void Fields(FieldVisitor& v) override;
    bool DrawsItsKind() const override { return true; }
    void RenderEffect(DS_ABRender& light) override;

    MediaRectangle source;
    MediaParamT<int> addRow{0};     // shift by a whole picture height
    MediaParamT<int> addColumn{0};  // shift by a whole picture width
};

// Straight waves running across the picture.
class DS_WavesFX : public DS_FX_Constructor {
public:
    LUMETRA_STORED_CLASS(DS_WavesFX, 1)

    DS_WavesFX();
    void Fields(FieldVisitor& v) override;
    bool DrawsItsKind() const override { return true; }
    void RenderEffect(DS_ABRender& light) override;
    // The reader stores the angle and the turn without telling their bindings.
    void AfterLoad() override { UpdateDirections(); }

    // The direction the waves run in and the direction they displace the picture in.
    void UpdateDirections();

    UINTSclaleTo<float> amplitude{0.00025f, 0.0f, 50};
    UINTSclaleTo<float> frequency{0.0005f, 0.001f, 50};
    MediaParamT<unsigned int> angle{0};  // degrees, counter-clockwise
    MediaParamT<int> turn{0};            // displace along the waves instead of across

    D3DXVECTOR2 direction{1, 0};
    D3DXVECTOR2 normal{0, 1};

private:
    ControlSet<DS_WavesFX> controls_{this};
};

// The picture's light pulses (mode 0), blinks (1) or flickers (2 and above).
class DS_LightFX : public DS_FX_Constructor {
public:
    LUMETRA_STORED_CLASS(DS_LightFX, 1)

    DS_LightFX();
    void Fields(FieldVisitor& v) override;
    bool DrawsItsKind() const override { return true; }
    void RenderEffect(DS_ABRender& light) override;
    // The brightness factor b in [0, 1] at the current phase, by the mode.
    float Brightness() const;

    UINTSclaleTo<float> multiplier{0.01f, 0.0f, 40};
    MediaParamT<int> mode{0};
};

}  // namespace lumetra
