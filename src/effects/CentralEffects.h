#pragma once
// Screen effects about a centre point: the picture expanding and contracting, rippling in
// rings, turning, or bending about the centre.

#include <array>

#include "effects/AreaGrid.h"
#include "effects/FXConstructor.h"

namespace lumetra {

// The base of the centre effects: the centre in picture pixels.
class DS_CentralBased : public DS_FX_Constructor {
public:
    LUMETRA_STORED_CLASS(DS_CentralBased, 1)

    void Fields(FieldVisitor& v) override;
    // A description whose centre was never set (not read from a record) gives its runtime copy
    // the middle of the picture as the light last published it.
    std::unique_ptr<DS_ABObj> CreateObject(SceneContext& scene) override;
    // A centre that is not a finite point is taken as the picture's middle.
    void BindResources(std::shared_ptr<Texture> maskEntry) override;
    // The centre over the picture's size, as fed to "center" (a picture without size counts
    // as 1 × 1).
    D3DXVECTOR2 CentreOnPicture(const DS_ABRender& light) const;

    MediaParamT<D3DXVECTOR3> centre;
    bool centreSet = false;  // set by reading a record

protected:
    void SetCentreToMiddle();
};

// The picture zooms in and out about the centre, between two amplitudes, on a triangle
// wave (mode 0) or a sine.
class DS_ExpandFX : public DS_CentralBased {
public:
    LUMETRA_STORED_CLASS(DS_ExpandFX, 1)

    DS_ExpandFX();
    void Fields(FieldVisitor& v) override;
    bool DrawsItsKind() const override { return true; }
    void AdvanceTime(double t) override;
    void RenderEffect(DS_ABRender& light) override;

    UINTSclaleTo<float> expand{0.005f, 0.0f, 50};    // the widest expansion
    UINTSclaleTo<float> contract{0.005f, 0.0f, 0};   // the deepest contraction
    MediaParamT<int> mode{0};

    float expansion = 0;  // e: above 0 the picture expands, below it contracts
};

// Rings of ripples spreading from the centre (direction non-zero) or into it.
class DS_RadialWaveFX : public DS_CentralBased {
public:
    LUMETRA_STORED_CLASS(DS_RadialWaveFX, 2)

    DS_RadialWaveFX();
    void Fields(FieldVisitor& v) override;
    bool DrawsItsKind() const override { return true; }
    void RenderEffect(DS_ABRender& light) override;

    UINTSclaleTo<float> amplitude{0.00025f, 0.0f, 50};
    UINTSclaleTo<float> frequency{0.0001f, 0.001f, 50};
    UINTSclaleTo<float> wavelength{1.0f, 25.0f, 50};
    MediaParamT<int> direction{0};
};

// The picture turns about the centre, stretched along an axis at an angle. Its effect file
// is the one the document names.
class DS_RotationFX : public DS_CentralBased {
public:
    LUMETRA_STORED_CLASS(DS_RotationFX, 1)

    DS_RotationFX();
    void Fields(FieldVisitor& v) override;
    bool DrawsItsKind() const override { return true; }
    void AdvanceTime(double t) override;
    void RenderEffect(DS_ABRender& light) override;
    // The 2 × 2 turn fed as "coord_transf": the turn, stretched along the angle's axis.
    std::array<float, 4> Transform() const;

    UINTSclaleTo<float> stretch{0.001f, 0.0f, 1000};  // 1.0: a plain turn
    MediaParamT<unsigned int> angle{0};               // degrees, of the stretch axis
    MediaParamT<int> reverse{0};

    float turn = 0;  // radians
};

// The picture's own area bends about the centre, swinging between two angles. Its effect
// file is the one the document names.
class DS_BendFX : public DS_CentralBased {
public:
    LUMETRA_STORED_CLASS(DS_BendFX, 1)

    DS_BendFX();
    void Fields(FieldVisitor& v) override;
    bool DrawsItsKind() const override { return true; }
    // The effect, then the own area as a 2 × 2 grid.
    void BindResources(std::shared_ptr<Texture> maskEntry) override;
    void AdvanceTime(double t) override;
    void RenderEffect(DS_ABRender& light) override;

    UINTSclaleTo<float> swing1{0.002f, 0.0f, 0};
    UINTSclaleTo<float> swing2{0.002f, 0.0f, 0};
    UINTSclaleTo<float> bend{0.02f, 0.0f, 0};
    MediaParamT<int> mode{0};  // non-zero: the swing wavers with a noise

    float bendAngle = 0;
    AreaGrid grid{2};
};

}  // namespace lumetra
