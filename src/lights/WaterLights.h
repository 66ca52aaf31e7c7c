#pragma once
// Two lights that lay water over the picture without a simulation: the underwater light runs
// the underwater effect over the whole finished slide; the lake light mirrors the picture
// into a lake in its lower part, shifted by a slowly turning bump map under a coloured haze.

#include <utility>
#include <vector>

#include "effects/MaskReference.h"
#include "effects/WaterEffects.h"
#include "lights/Light2D.h"

namespace lumetra {

// (The class name is spelt so in documents.)
class FakeUndervater : public DS_2D_Light {
public:
    LUMETRA_STORED_CLASS(FakeUndervater, 2)

    void Fields(FieldVisitor& v) override;

    // The base's objects, then the effect's, with no mask: it applies everywhere.
    void CreateDeviceObjects() override;
    // The camera, then the effect's phase.
    void Advance(double t) override;
    // The whole slide is drawn into the scene copy, which the effect redraws on the screen;
    // without an effect to draw there is no copy, and the slide shows as the plain light.
    bool UsesSceneCopy() const override;
    // Ends the scene copy and draws it through the effect, then the borders.
    void DrawBorders() override;

    DS_UnderwaterFX effect;
};

// The lake light's bump map from a height field (A8R8G8B8 pixels, rows top first): each row
// is faded towards flat grey by `fade` × (1 − v / 0.7) (the far water, v near 0, is calm),
// then turned into normals with the given amplitude and stored as signed V8U8 (u in the low
// byte), width × height × 2 bytes. Columns wrap, rows clamp.
std::vector<uint8_t> LakeBumpMap(const std::vector<uint8_t>& argb, unsigned width,
                                 unsigned height, float fade, float amplitude);

class FakeLake2D : public DS_2D_Light {
public:
    LUMETRA_STORED_CLASS(FakeLake2D, 2)

    FakeLake2D();
    ~FakeLake2D() override;
    void Fields(FieldVisitor& v) override;

    // The base's objects, the bump map (or the one the document keeps under the bump GUID).
    void CreateDeviceObjects() override;
    void ResetDeviceObjects() override;
    void LostDeviceObjects() override;
    // The camera, then the wave phase and the bump matrix turned by 4.5 × phase.
    void Advance(double t) override;
    // The picture, the lake plane over its lower part, then the haze.
    void DrawBackground(float frame) override;
    void PictureChanged() override;
    void SetScreenSize(unsigned width, unsigned height) override;
    void SetPlacementMode(int mode) override;

    // The fraction of the picture's height the lake covers (the horizon), kept within
    // [0.02, 0.98] so that neither the lake nor the land vanishes or divides by zero.
    float LakeFraction() const;
    // The reflection's upward shift in picture pixels: lake height / picture height × shift
    // value / horizon, truncated; 0 where that is not a finite number.
    int ReflectionShift() const;
    // The haze's strong and weak alphas, each within [0, 1].
    std::pair<float, float> HazeAlphas() const;
    const float* BumpMatrix() const { return bumpMatrix_; }

    MediaSpeedParam waveSpeed{0.02f, 0.0f, 50};
    UINTSclaleTo<float> textureScale{0.01f, 0.0f, 100};
    UINTSclaleTo<float> horizon{-0.005f, 0.5f, 25};  // where the lake begins
    UINTSclaleTo<float> bumpFade{0.01f, 0.0f, 100};
    UINTSclaleTo<float> hazeAlpha{0.008f, 0.0f, 31};
    UINTSclaleTo<float> hazeFade{0.01f, 0.0f, 58};
    MediaParamT<unsigned int> waveHeight{25};
    MediaParamT<unsigned int> reflectionShift{7};
    MediaParamT<int> placementMode{1};
    MediaColor hazeColour{0x408000u};
    MaskReference bump;  // the bump map kept among the document's textures

private:
    void MakeBumpMap();
    void DrawReflection(Device& device);
    void DrawLakePlane(Device& device);
    void DrawHaze(Device& device);

    std::shared_ptr<Texture> bumpTexture_;
    RenderTargetPair reflection_;  // the picture mirrored, drawn when it is needed
    bool reflectionDrawn_ = false;
    std::shared_ptr<VertexBuffer> plane_, haze_;
    float planeScale_ = 0;  // the texture scale the plane's vertices were written with
    float bumpMatrix_[4] = {0.04f, 0.0f, 0.0f, 0.04f};
};

}  // namespace lumetra
