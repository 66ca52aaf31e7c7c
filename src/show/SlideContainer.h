#pragma once
// One slide: a picture layer (its 2D light) with layers drawn over it, shown for its fade-in,
// hold and fade-out times.

#include <memory>
#include <vector>

#include "document/Item.h"
#include "params/MediaParamT.h"
#include "lights/Light2D.h"
#include "scene/ABObj.h"
#include "scene/ABObjConstructor.h"

namespace lumetra {

// The most one document holds: the reader refuses more with the document error (see
// docs/decisions.md), so that what a document makes in memory stays bounded.
inline constexpr uint64_t kMaxSlides = 2048;
inline constexpr uint64_t kMaxLayers = 8192;  // over all slides, sound layers included

class DS_SlideContainer : public DS_IOF_Item {
public:
    LUMETRA_STORED_CLASS(DS_SlideContainer, 2)

    DS_SlideContainer();
    ~DS_SlideContainer() override;
    void Fields(FieldVisitor& v) override;

    // Makes the light's device objects and a runtime object for every layer; the
    // descriptions are dropped afterwards (entries without a class are skipped).
    void Prepare(SceneContext& scene);
    void Render();
    void FrameMove(double t);
    // The slide is shown again: layers restart their clocks, the light its device state.
    void Reset();
    void SetScreenSize(unsigned width, unsigned height);
    void SetPlacementMode(int mode);
    void SetSoundsActive(bool on);
    // The slide is no longer shown: its sounds stop and its light lets go of the screen-sized
    // targets it made for the frames (made again when the slide is shown next).
    void Leave();
    void OnDeviceLost();

    MediaParamT<unsigned int> fadeIn{1};   // seconds
    MediaParamT<unsigned int> fadeOut{1};  // seconds
    MediaParamT<unsigned int> hold{10};    // seconds
    MediaParamT<int> reserved{0};          // stored; no effect
    MediaParamTB<ds_string> name;
    std::shared_ptr<DS_2D_Light> light;
    std::vector<std::unique_ptr<DS_ABObj_Constructor>> layers;
    std::vector<std::unique_ptr<DS_ABObj_Constructor>> sounds;  // from version 2

    std::vector<std::shared_ptr<DS_ABObj>> visualObjects;  // made by Prepare
    std::vector<std::shared_ptr<DS_ABObj>> soundObjects;
};

}  // namespace lumetra
