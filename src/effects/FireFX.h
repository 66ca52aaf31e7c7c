#pragma once
// Flames over the effect's own area: two noise-like pictures scroll upward at three speeds,
// coloured between two colours. The flame light draws its flame band with the same
// description.

#include "effects/AreaGrid.h"
#include "effects/FXConstructor.h"

namespace lumetra {

class DS_FireFX : public DS_FX_Constructor {
public:
    LUMETRA_STORED_CLASS(DS_FireFX, 3)

    // The area's grid: cells along each side.
    static constexpr unsigned kGridCells = 8;

    DS_FireFX();
    void Fields(FieldVisitor& v) override;
    bool DrawsItsKind() const override { return true; }
    // The effect, then the pattern and noise pictures' first textures.
    void BindResources(std::shared_ptr<Texture> maskEntry) override;
    // The flame parameters, the colours and the rest, then the own area through "Main".
    void RenderEffect(DS_ABRender& light) override;
    // What the flames need wherever they are drawn (here or in the flame light's band): the
    // transforms for a quad placed by `world`, the noise and pattern pictures, the three
    // scroll offsets.
    void SetFlameParameters(const D3DXMATRIX& world);
    // The area's grid with u from 0 to 1 / texture scale across it and v from 0 to 1 down it.
    void UpdateAreaGrid(const DS_ABRender& light);
    // 1 / texture scale, with a scale of 0 taken as the smallest stored step.
    float TextureRepeat() const;

    MediaColor colour1{0x00FFFFu};  // the core: yellow
    MediaColor colour2{0x0000FFu};  // the edges: red
    MediaParamT<int> mode{0};       // stored and copied; nothing reads it
    DS_ImageFileLink pattern;       // library picture 93
    DS_ImageFileLink noise;         // library picture 8
    UINTSclaleTo<float> density{0.01f, -1.0f, 100};
    UINTSclaleTo<float> brightness{0.02f, 0.0f, 15};
    UINTSclaleTo<float> textureScale{0.01f, 0.0f, 100};

    // Run time (not stored).
    std::shared_ptr<Texture> patternTexture;
    std::shared_ptr<Texture> noiseTexture;
    AreaGrid grid{kGridCells};
};

}  // namespace lumetra
