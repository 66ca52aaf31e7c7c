#pragma once
// The OpenGL 3.3 core context through EGL: surfaceless for headless rendering and tests
// (Mesa's llvmpipe needs no display), or on an X11 window the windowing layer created.

#include <memory>

#include "platform/render/GlContext.h"

namespace lumetra {

class EglContext final : public GlContext {
public:
    // Null, with one line on stderr, when EGL or the context cannot be had.
    static std::unique_ptr<EglContext> CreateSurfaceless();
    // display is the window's Xlib Display*, window its XID.
    static std::unique_ptr<EglContext> CreateForX11Window(void* display, unsigned long window);

    ~EglContext() override;
    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;

    bool MakeCurrent() override;
    bool HasWindow() const override { return surface_ != nullptr; }
    bool SwapBuffers() override;
    void WindowSize(UINT* width, UINT* height) const override;

private:
    EglContext() = default;

    void* display_ = nullptr;  // EGLDisplay
    void* context_ = nullptr;  // EGLContext
    void* surface_ = nullptr;  // EGLSurface, null when surfaceless
};

}  // namespace lumetra
