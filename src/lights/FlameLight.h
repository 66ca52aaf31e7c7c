#pragma once
// The flame light: a band of animated flames along the bottom of the picture, drawn by a fire
// effect right after the picture, and optionally a shimmer over the whole finished slide as if
// seen through rising heat (a distortion pass over the scene copy at the end of the frame).

#include "effects/FireFX.h"
#include "lights/Light2D.h"
#include "params/MediaParamT.h"
#include "params/ScaledParams.h"

namespace lumetra {

class DS_FlameLight : public DS_2D_Light {
public:
    LUMETRA_STORED_CLASS(DS_FlameLight, 2)

    // The heat shimmer: a bump picture scrolled through a distortion effect.
    struct ShimmerPass {
        ShimmerPass();
        DS_ImageFileLink bump;     // library picture 62
        DS_HLSLEffectFile effect;  // library effect 63
        MediaSpeedParam speed{0.001f, 0.0f, 50};
        UINTSclaleTo<float> strength{0.002f, 0.0f, 25};
        UINTSclaleTo<float> bumpScale{-0.009f, 1.0f, 88};
    };

    DS_FlameLight();
    void Fields(FieldVisitor& v) override;

    // The base's objects, the shimmer's effect and bump picture (no effect: no shimmer), the
    // picture and its quads, then the fire's effect and pictures, with no mask.
    void CreateDeviceObjects() override;
    void ResetDeviceObjects() override;
    // The picture, the shimmer quad over it and the flame band along its bottom.
    void PictureChanged() override;
    // The picture, then the flame band through the fire's "AsEffect".
    void DrawBackground(float frame) override;
    // With the shimmer: the scene copy ends and is drawn through the shimmer; then the borders.
    void DrawBorders() override;
    // The fire's phase, the camera, the shimmer's phase and parameters.
    void Advance(double t) override;
    // Only a shimmer that is on (1) and has an effect to draw reads the scene copy.
    bool UsesSceneCopy() const override;

    const PlacedQuad& FireQuad() const { return fireQuad_; }
    const PlacedQuad& ShimmerQuad() const { return shimmerQuad_; }
    const std::shared_ptr<Effect>& ShimmerEffect() const { return shimmerEffect_; }

    MediaParamT<int> flamesOn{1};
    MediaParamT<int> shimmerOn{1};
    // The band's lower edge lies at (1 + 0.005 × value) × the picture's height.
    MediaParamT<unsigned int> flameHeight{0};
    DS_FireFX fire;  // the fire effect's defaults, with the flame pattern (library picture 7)
    ShimmerPass shimmer;
    // Two picture references that records of version 1 carry after the shimmer. Nothing uses
    // them; they are kept so that such a record is written back as it was read.
    DS_ImageFileLink oldImage1;
    DS_ImageFileLink oldImage2;

private:
    void PlaceFireQuad();

    PlacedQuad fireQuad_;
    PlacedQuad shimmerQuad_;
    std::shared_ptr<Effect> shimmerEffect_;
    std::shared_ptr<Texture> shimmerBump_;
    float ratio_ = 1.0f;  // picture height ÷ width
};

}  // namespace lumetra
