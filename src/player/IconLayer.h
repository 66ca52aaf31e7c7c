#pragma once
// The desktop icons over the scene: a picture of the screen's size (painted by the toolkit)
// in a dynamic texture, drawn after the scene by the current slide's light as a screen quad
// whose alpha decides where the icons cover the scene. The texture is filled only when a new
// picture was given, never per frame.

#include <cstdint>
#include <memory>

#include "platform/render/Device.h"
#include "platform/ui/IconPainter.h"
#include "scene/ScreenQuads.h"

namespace lumetra {

class DS_SlideShow_Light;

class IconLayer {
public:
    // What the icons look like now; uploaded at the next Draw. A picture of another size
    // than the screen's is not drawn (the next paint brings the right size).
    void SetPicture(IconPicture picture);
    // Draws the icons over the scene drawn so far (between BeginScene and EndScene), with
    // point filtering or, smoothed, linear; the filters are left linear afterwards. Makes the
    // texture (the screen's size) when there is none.
    void Draw(Device& device, DS_SlideShow_Light& root, bool smooth);
    // Lets go of the device objects (before a device reset or a new device); the picture is
    // kept and uploaded again into the next texture.
    void ReleaseDeviceObjects();

    // How many times a picture went into the texture (the frame-cost check: none while
    // nothing changes).
    uint64_t Uploads() const { return uploads_; }

private:
    IconPicture picture_;
    bool pending_ = false;
    std::shared_ptr<Texture> texture_;
    TexturedOverlayQuad quad_;
    uint64_t uploads_ = 0;
};

}  // namespace lumetra
