#pragma once
// The fire a flame light draws its flame band with. Documents store it as a complete fire
// effect record, "DS_FireFX", which ends with the screen effect base record
// "DS_FX_Constructor", which ends with the layer record "DS_ABObj_Constructor". The light
// keeps the fields of those three records here, in its own family: lights stand on the scene
// base alone and do not reach into the screen effects.

#include <memory>

#include "document/Item.h"
#include "params/FileLink.h"
#include "params/MediaColor.h"
#include "params/MediaParamT.h"
#include "params/MediaQuad.h"
#include "params/ScaledParams.h"

namespace lumetra {

class FlameFire : public DS_IOF_Item {
public:
    static constexpr const char16_t* kClassName = u"DS_FireFX";
    static constexpr int32_t kVersion = 3;
    static constexpr const char16_t* kEffectBaseName = u"DS_FX_Constructor";
    static constexpr int32_t kEffectBaseVersion = 3;

    // A fire with the fire effect's own defaults (the flame light changes its pattern).
    FlameFire();

    const char16_t* ClassName() const override { return kClassName; }
    int32_t NewestVersion() const override { return kVersion; }
    std::unique_ptr<DS_IOF_Item> NewOfClass() const override {
        return std::make_unique<FlameFire>();
    }
    void Fields(FieldVisitor& v) override;

    // The fire effect's fields.
    MediaColor colour1{0x00FFFFu};  // yellow
    MediaColor colour2{0x0000FFu};  // red
    MediaParamT<int> mode{0};       // stored; nothing reads it
    DS_ImageFileLink pattern;       // library picture 93
    DS_ImageFileLink noise;         // library picture 8
    UINTSclaleTo<float> density{0.01f, -1.0f, 100};
    UINTSclaleTo<float> brightness{0.02f, 0.0f, 15};
    UINTSclaleTo<float> textureScale{0.01f, 0.0f, 100};

    // The screen effect base's fields. The fire of a light uses no mask; its reference is
    // kept as stored.
    MediaSpeedParam speed{0.02f, 0.0f, 50};  // the flames' phase runs at speed 1.0
    MediaParamT<int> usesBackground{0};
    ds_string maskGuid;  // registry form with braces
    ds_string maskName;
    bool maskFlag = true;
    DS_HLSLEffectFile effect;  // library effect 92
    UINTSclaleTo<float> scale{0.02f, 0.0f, 50};
    MediaQuad area;
    MediaParamTB<int> reserved{0};  // stored; nothing reads it

    // The layer record's name.
    ds_string name;

private:
    void EffectBaseFields(FieldVisitor& v);
};

}  // namespace lumetra
