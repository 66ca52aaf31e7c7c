#pragma once
// An OpenGL 3.3 core context through EGL: surfaceless for headless rendering and tests
// (Mesa's llvmpipe needs no display), or on an X11 window the windowing layer created.

#include <memory>

#include "platform/render/D3D9Types.h"

namespace lumetra {

class EglContext {
public:
    // Null, with one line on stderr, when EGL or the context cannot be had.
    static std::unique_ptr<EglContext> CreateSurfaceless();
    // display is the window's Xlib Display*, window its XID.
    static std::unique_ptr<EglContext> CreateForX11Window(void* display, unsigned long window);

    ~EglContext();
    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;

    bool MakeCurrent();
    bool HasWindow() const { return surface_ != nullptr; }
    // Shows the window surface's back buffer; false without a window.
    bool SwapBuffers();
    // Size of the window surface (0×0 without a window).
    void WindowSize(UINT* width, UINT* height) const;

private:
    EglContext() = default;

    void* display_ = nullptr;  // EGLDisplay
    void* context_ = nullptr;  // EGLContext
    void* surface_ = nullptr;  // EGLSurface, null when surfaceless
};

}  // namespace lumetra
