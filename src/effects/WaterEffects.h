#pragma once
// Screen effects that make the picture look wet: the underwater wobble (also run by the
// underwater light over its whole slide) and a moving, bump-mapped water surface with
// shading, highlight and tint.

#include "effects/FXConstructor.h"
#include "params/ControlSet.h"

namespace lumetra {

// The picture wobbles as if seen from under water. Documents hold it only inside the
// underwater light; it is not a layer of its own.
class DS_UnderwaterFX : public DS_FX_Constructor {
public:
    LUMETRA_STORED_CLASS(DS_UnderwaterFX, 1)

    DS_UnderwaterFX();
    void Fields(FieldVisitor& v) override;
    bool DrawsItsKind() const override { return true; }
    void RenderEffect(DS_ABRender& light) override;

    UINTSclaleTo<float> amplitude{0.000125f, 0.0f, 50};
    UINTSclaleTo<float> frequency{0.002f, 0.001f, 50};
};

// A moving water surface laid over the picture.
class DS_WaterFX : public DS_FX_Constructor {
public:
    LUMETRA_STORED_CLASS(DS_WaterFX, 1)

    DS_WaterFX();
    void Fields(FieldVisitor& v) override;
    bool DrawsItsKind() const override { return true; }
    // The bump texture (the bump image's first frame), then the effect and mask.
    void BindResources(std::shared_ptr<Texture> maskEntry) override;
    // The phase, then the bump matrix turned by 4.5 × phase.
    void AdvanceTime(double t) override;
    void RenderEffect(DS_ABRender& light) override;
    // The water depth k as the effect takes it: within [0.0001, 0.9], where the refraction
    // terms stay finite.
    float Depth() const;
    // The angle is stored without telling its binding.
    void AfterLoad() override { UpdateDirection(); }

    // The direction the waves run in: (1, 0) turned counter-clockwise by the angle.
    void UpdateDirection();

    UINTSclaleTo<float> depth{0.0001f, 0.0f, 20};
    UINTSclaleTo<float> bumpStrength{0.001f, 0.0f, 20};
    UINTSclaleTo<float> waveLength{0.00025f, 0.0f, 20};
    UINTSclaleTo<float> waveSpeed{0.0005f, 0.001f, 20};
    MediaParamT<unsigned int> angle{40};  // degrees
    UINTSclaleTo<float> shadows{0.01f, 0.0f, 0};
    UINTSclaleTo<float> highlight{0.1f, 0.0f, 0};  // height of the highlight
    MediaColor colour{0xFFFFFFu};
    DS_ImageFileLink bumpImage;  // library picture 89

    D3DXVECTOR2 direction{1, 0};
    std::shared_ptr<Texture> bumpTexture;
    float bumpMatrix[4] = {0, 0, 0, 0};

private:
    ControlSet<DS_WaterFX> controls_{this};
};

}  // namespace lumetra
