#pragma once
// Frames shown through MIT-SHM for a software renderer (internal to this folder). Mesa's
// software rasteriser draws in the player's memory; its EGL swap on X11 then sends each frame
// through the display connection (8 MB a frame at 1920 × 1080), which costs the player and the
// X server more than drawing it. Here the device draws offscreen (EGL surfaceless), reads its
// back buffer into a memory segment shared with the X server, and the server copies it into
// the window (XShmPutImage): no socket traffic, no blit and no swap.

#include <functional>
#include <memory>
#include <string>

#include "platform/render/GlContext.h"

namespace lumetra {

struct ShmPresentRequest {
    void* display = nullptr;  // Display* of the window
    unsigned long window = 0;
    int width = 0, height = 0;
    // Refuse a renderer that is not a software one (on a GPU the usual swap is better).
    bool softwareOnly = true;
    // True once the display connection is gone: no request is put on it any more.
    std::function<bool()> connectionLost;
};

// Null, with the reason in *why, when the display has no usable MIT-SHM (a remote display,
// a visual that is not 24-bit TrueColor with 8-bit channels), no GL context can be made, or
// softwareOnly is asked and the renderer is not a software one.
std::unique_ptr<GlContext> CreateShmPresentContext(const ShmPresentRequest& request,
                                                   std::string* why);

}  // namespace lumetra
