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
    // Whether EGL offers the surfaceless platform (Mesa), asked without making anything.
    static bool HasSurfaceless();
    // display is the window's Xlib Display*, window its XID.
    static std::unique_ptr<EglContext> CreateForX11Window(void* display, unsigned long window);

    ~EglContext() override;
    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;

    bool MakeCurrent() override;
    bool HasWindow() const override { return surface_ != nullptr; }
    bool SwapBuffers() override;
    void WindowSize(UINT* width, UINT* height) const override;
    std::string PresentPath() const override;

    // The GL renderer's name (GL_RENDERER) while this context is current.
    std::string RendererName() const;

private:
    EglContext() = default;

    void* display_ = nullptr;  // EGLDisplay
    void* context_ = nullptr;  // EGLContext
    void* surface_ = nullptr;  // EGLSurface, null when surfaceless
};

// Whether a GL renderer name is one of Mesa's software rasterisers (llvmpipe, softpipe,
// swrast): their frames are drawn in client memory.
bool IsSoftwareRenderer(const std::string& rendererName);

}  // namespace lumetra
