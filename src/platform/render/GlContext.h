#pragma once
// An OpenGL 3.3 core context for the GL device: surfaceless for offscreen rendering (EGL on
// Mesa's llvmpipe, see EglContext), or on the player's window, made by the windowing layer
// (HostWindow::CreateGlContext). The device holds its context and makes it current.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/render/D3D9Types.h"
#include "platform/render/Device.h"

namespace lumetra {

// Memory a frame is read into by a context that shows frames from memory: rows from the top,
// each pixel B, G, R and a byte that is not shown, `pitch` bytes a row.
struct FrameMemory {
    uint8_t* pixels = nullptr;
    UINT width = 0, height = 0, pitch = 0;
};

class GlContext {
public:
    virtual ~GlContext() = default;

    // False, with one line on stderr, when the context cannot be made current.
    virtual bool MakeCurrent() = 0;
    // Whether the context draws into a window (Present shows frames only then).
    virtual bool HasWindow() const = 0;
    // Shows the window surface's back buffer; false without a window.
    virtual bool SwapBuffers() = 0;
    // Size of the window surface (0×0 without a window).
    virtual void WindowSize(UINT* width, UINT* height) const = 0;

    // A context that shows frames from memory (software GL, whose swap would send every
    // frame through the display connection) gives the memory for the next frame: the device
    // reads its back buffer into it and calls ShowFrameMemory, with no blit and no swap.
    // Contexts that swap return false, and the device blits into the window and swaps.
    virtual bool NextFrameMemory(FrameMemory* /*memory*/) { return false; }
    virtual bool ShowFrameMemory() { return false; }
    // The device's back buffer is now width × height (Reset after the window was resized):
    // a context that keeps frame memory of the window's size makes it again. False when it
    // cannot; the context then shows no frame.
    virtual bool ResizeFrames(UINT /*width*/, UINT /*height*/) { return true; }
    // How frames reach the screen, in a few words (the player's --verbose says it).
    virtual std::string PresentPath() const { return HasWindow() ? "swap" : "offscreen"; }
};

// A context for offscreen rendering on this system (EGL surfaceless on Linux, a hidden
// window's WGL context on Windows). Null, with one line on stderr, when none can be made.
std::unique_ptr<GlContext> CreateOffscreenGlContext();

// The OpenGL device drawing with `context`, for callers that need no GL header. Null, with
// one line on stderr, when the context is null or the size out of range.
std::unique_ptr<Device> CreateGlDevice(std::unique_ptr<GlContext> context, UINT backBufferWidth,
                                       UINT backBufferHeight);

}  // namespace lumetra
