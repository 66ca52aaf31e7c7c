#pragma once
// The document's root: the slides, shown one after the other, and the music playlist.

#include <memory>
#include <vector>

#include "document/Item.h"
#include "scene/AudioFile.h"
#include "scene/ScreenQuads.h"
#include "show/SlideContainer.h"

namespace lumetra {

class DS_SlideShow_Light : public DS_IOF_Item {
public:
    LUMETRA_STORED_CLASS(DS_SlideShow_Light, 1)

    DS_SlideShow_Light();
    ~DS_SlideShow_Light() override;
    void Fields(FieldVisitor& v) override;

    // Prepares every slide to play in `scene` (after its device exists); the scene must
    // outlive the show's playing.
    void PrepareSlides(SceneContext& scene);
    // Placement modes: 0 stretch, 1 fit, 2 fill.
    void SetPicturePosition(int mode);
    // Moves the show to time t (seconds on the frame-move clock): changes slides when the
    // current one's fade-in, hold and fade-out have passed, sets the fade, moves the slide.
    void FrameMove(double t);
    // Puts the show where it would be at time t had it played from 0: the slide shown then,
    // from the time it was shown (slides change exactly at their ends, not at the first
    // frame past them; a slide of no duration lasts one frame of `framePeriod`). Returns the
    // time its slide was shown from; the caller moves the slide's objects on from there.
    double Seek(double t, double framePeriod);
    void Render(float frame = 0);
    void OnDeviceLost();
    void OnDeviceReset();
    // The back buffer has a new size (the screen changed): every slide fits its picture to
    // it, the shown one last, as it owns the scene's one view.
    void SetScreenSize(unsigned width, unsigned height);
    // Draws the desktop icons over the scene.
    void DrawIconQuad(TexturedOverlayQuad& quad);

    std::vector<std::shared_ptr<DS_SlideContainer>> slides;
    std::vector<std::shared_ptr<DS_AudioFile>> audioFiles;

    const std::shared_ptr<DS_SlideContainer>& CurrentSlide() const { return currentSlide_; }
    // The fade between slides, once the first frame has made it.
    const ColorOverlayQuad* FadeQuad() const { return fadeQuad_.get(); }

private:
    void Activate(const std::shared_ptr<DS_SlideContainer>& slide);

    SceneContext* scene_ = nullptr;
    std::shared_ptr<DS_SlideContainer> currentSlide_;
    double slideStart_ = 0;
    uint32_t nextSlide_ = 1;
    std::unique_ptr<ColorOverlayQuad> fadeQuad_;
};

}  // namespace lumetra
