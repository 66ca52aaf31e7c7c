#pragma once
// Screen effects about a centre point: the picture expanding and contracting, rippling in
// rings, turning, or bending about the centre.

#include "effects/FXConstructor.h"

namespace lumetra {

// The base of the centre effects: the centre in picture pixels.
class DS_CentralBased : public DS_FX_Constructor {
public:
    LUMETRA_STORED_CLASS(DS_CentralBased, 1)

    void Fields(FieldVisitor& v) override;

    MediaParamT<D3DXVECTOR3> centre;
};

// The picture zooms in and out about the centre, between two amplitudes, on a triangle
// wave (mode 0) or a sine.
class DS_ExpandFX : public DS_CentralBased {
public:
    LUMETRA_STORED_CLASS(DS_ExpandFX, 1)

    DS_ExpandFX();
    void Fields(FieldVisitor& v) override;

    UINTSclaleTo<float> expand{0.005f, 0.0f, 50};    // the widest expansion
    UINTSclaleTo<float> contract{0.005f, 0.0f, 0};   // the deepest contraction
    MediaParamT<int> mode{0};
};

// Rings of ripples spreading from the centre (direction non-zero) or into it.
class DS_RadialWaveFX : public DS_CentralBased {
public:
    LUMETRA_STORED_CLASS(DS_RadialWaveFX, 2)

    DS_RadialWaveFX();
    void Fields(FieldVisitor& v) override;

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

    UINTSclaleTo<float> stretch{0.001f, 0.0f, 1000};  // 1.0: a plain turn
    MediaParamT<unsigned int> angle{0};               // degrees, of the stretch axis
    MediaParamT<int> reverse{0};
};

// The picture's own area bends about the centre, swinging between two angles. Its effect
// file is the one the document names.
class DS_BendFX : public DS_CentralBased {
public:
    LUMETRA_STORED_CLASS(DS_BendFX, 1)

    DS_BendFX();
    void Fields(FieldVisitor& v) override;

    UINTSclaleTo<float> swing1{0.002f, 0.0f, 0};
    UINTSclaleTo<float> swing2{0.002f, 0.0f, 0};
    UINTSclaleTo<float> bend{0.02f, 0.0f, 0};
    MediaParamT<int> mode{0};  // non-zero: the swing wavers with a noise
};

}  // namespace lumetra
