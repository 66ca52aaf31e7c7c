#pragma once
// The glass ball light: the finished slide refracted inside a glass ball, with highlights over
// it, a shadow under it and a backdrop around it. The scene in the ball stands still, scrolls
// sideways or wobbles.

#include <cstdint>
#include <utility>

#include "lights/Light2D.h"
#include "params/MediaColor.h"
#include "params/MediaParamT.h"
#include "params/ScaledParams.h"
#include "scene/LibraryNames.h"

namespace lumetra {

class DS_GlassBallLight : public DS_2D_Light {
public:
    LUMETRA_STORED_CLASS(DS_GlassBallLight, 1)

    enum MotionMode : int { kStill = 0, kScrollOneWay = 1, kScrollOtherWay = 2, kWobble = 3 };

    void Fields(FieldVisitor& v) override;

    void CreateDeviceObjects() override;
    void ResetDeviceObjects() override;
    void LostDeviceObjects() override;
    void DrawBorders() override;
    void Advance(double t) override;
    void SetPlacementMode(int mode) override;
    bool UsesSceneCopy() const override { return effectOff.value == 0; }
    void BeginSceneCopy() override;
    RenderTargetPair& EndSceneCopy(bool clear) override;

    // The lens: a hemisphere of radius 128 over a 256 × 256 map, as the slopes (du, dv) of
    // each texel towards its right and lower neighbours, ±25,600 at the steepest.
    static std::pair<int16_t, int16_t> LensTexel(int x, int y);
    // The mask over the ball's square (1024 × 1024): opaque outside the disc of radius 508.
    static uint8_t OutsideMask(int x, int y);
    // The ball's radius in pixels on a surface `height` pixels high at a stored size.
    static float BallRadius(unsigned size, float height);

    // The motion shared by every glass ball light: the phase and the time it was last moved.
    static void ResetMotion();
    static float MotionPhase();
    float Wobble() const { return wobble_; }
    // The scene's sideways shift in modes 1 and 2, as a fraction of the surface's width.
    float ScrollFraction() const;
    // The backdrop's placement: 1 (fit) or 2 (fill) in backdrop mode 1, else always 2.
    int BackdropPlacement() const { return backdropPlacement_; }

    DS_ImageFileLink highlight1{kResourceLibraryName, 58};
    DS_ImageFileLink highlight2{kResourceLibraryName, 59};
    DS_ImageFileLink shadow{kResourceLibraryName, 60};
    DS_ImageFileLink backdrop{kResourceLibraryName, kLibraryDefaultPicture};  // backdrop mode 1
    UINTSclaleTo<float> motionSpeed{0.02f, 1.0f, 0};      // speed 1.0 at value 0
    MediaParamTB<tagPOINT> ballPosition{tagPOINT{0, 0}};  // centre offset, picture pixels
    MediaParamT<unsigned int> size{100};
    MediaParamT<unsigned int> bulge{0};
    MediaParamT<int> effectOff{0};  // not stored: non-zero draws as the plain light
    MediaParamT<int> highlight1On{1};
    MediaParamT<int> highlight2On{1};
    MediaParamT<int> shadowOn{0};
    MediaParamT<int> backdropMode{0};  // 1: the backdrop picture, else the tint gradient
    MediaParamT<int> motionMode{kWobble};
    MediaColor colour1{0};  // the tint gradient's ends
    MediaColor colour2{0};

private:
    struct BackdropPicture {
        std::shared_ptr<Texture> texture;
        uint32_t width = 0, height = 0;
    };
    void DrawBallPass();

    std::shared_ptr<Texture> lens_, mask_, tint_;
    std::shared_ptr<Texture> highlightTextures_[2], shadowTexture_;
    BackdropPicture backdropPicture_;
    int backdropPlacement_ = 2;
    bool clearBackdrop_ = false;  // clears the area outside the ball to white instead
    bool copyOpen_ = false;
    float wobble_ = 0;
};

}  // namespace lumetra
