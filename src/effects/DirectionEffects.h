#pragma once
// Screen effects along a direction given by an angle: the picture swaying back and forth,
// and falling colour waves with a scrolling noise over the effect's own area.

#include <vector>

#include "effects/AreaGrid.h"
#include "effects/FXConstructor.h"
#include "params/ControlSet.h"

namespace lumetra {

// The base of the direction effects: an amplitude and the direction of an angle.
class DS_DirectionBased : public DS_FX_Constructor {
public:
    LUMETRA_STORED_CLASS(DS_DirectionBased, 1)

    DS_DirectionBased();
    void Fields(FieldVisitor& v) override;
    // The angle is stored without telling its binding.
    void AfterLoad() override { UpdateDirection(); }

    // (1, 0) turned clockwise by the angle.
    void UpdateDirection();

    UINTSclaleTo<float> amplitude;        // value and factor set by each member
    MediaParamT<unsigned int> angle{0};   // degrees
    D3DXVECTOR2 direction{1, 0};

private:
    ControlSet<DS_DirectionBased> controls_{this};
};

// The picture sways back and forth along the direction, between two amplitudes, on a sine
// (mode 0) or a noise (mode 1).
class DS_MoveFX : public DS_DirectionBased {
public:
    LUMETRA_STORED_CLASS(DS_MoveFX, 2)

    DS_MoveFX();
    void Fields(FieldVisitor& v) override;
    bool DrawsItsKind() const override { return true; }
    // The sway at the current phase: the offset along the direction.
    void AdvanceTime(double t) override;
    void RenderEffect(DS_ABRender& light) override;

    MediaParamT<int> mode{0};
    UINTSclaleTo<float> secondAmplitude{0.0002f, 0.0f, 50};

    D3DXVECTOR2 offset{0, 0};  // fed as "Direction"
};

// Colour waves falling along the direction and a noise scrolling with them, over the
// effect's own area. Its effect file is the one the document names.
class DS_WaterfallFX : public DS_DirectionBased {
public:
    LUMETRA_STORED_CLASS(DS_WaterfallFX, 1)

    // At most this many waves are drawn, one pass each, whatever the document asks.
    static constexpr unsigned kMaxWaves = 256;

    struct Wave {
        D3DXVECTOR2 shift{0, 0};
        float translucency = 0;
    };

    DS_WaterfallFX();
    void Fields(FieldVisitor& v) override;
    bool DrawsItsKind() const override { return true; }
    // The waves (as many as the count, up to kMaxWaves), the noise picture, the effect, and
    // the own area as a 2 × 2 grid.
    void BindResources(std::shared_ptr<Texture> maskEntry) override;
    // Each wave falls along the direction and fades in and out over one turn of the phase;
    // the noise scrolls with them.
    void AdvanceTime(double t) override;
    // The noise pass and one colour pass per wave over the own area.
    void RenderEffect(DS_ABRender& light) override;

    UINTSclaleTo<float> waveAmplitude{0.004f, 0.0f, 0};
    MediaParamT<unsigned int> waveCount{0};
    UINTSclaleTo<float> threshold{-0.01f, 1.0f, 0};
    UINTSclaleTo<float> noiseAmplitude{0.0001f, 0.0f, 0};
    UINTSclaleTo<float> translucency{-0.001f, 1.0f, 0};
    DS_ImageFileLink noiseImage;
    MediaColor colour{0xFFFFFFu};
    MediaParamT<int> off{0};

    // Run time (not stored).
    std::vector<Wave> waves;
    std::shared_ptr<Texture> noiseTexture;
    D3DXVECTOR2 noiseShift{0, 0};
    AreaGrid grid{2};
};

}  // namespace lumetra
