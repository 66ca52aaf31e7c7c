#pragma once
// The OpenGL 3.3 core context on Windows (WGL): on a hidden window of its own for offscreen
// rendering (the device draws into framebuffer objects; the window only carries the pixel
// format), or on the player's window, made by the windowing layer. The first context made
// loads the GL entry points (GlApi.h). No Windows header here: handles are passed as void*.

#include <memory>
#include <string>

#include "platform/render/GlContext.h"

namespace lumetra {

class WglContext final : public GlContext {
public:
    // Null, with one line on stderr, when no OpenGL 3.3 core context can be had.
    static std::unique_ptr<WglContext> CreateOffscreen();
    // window is the HWND of a window the caller owns and keeps until the context is gone.
    // Its pixel format is set here when it has none (a window's format can be set only once).
    static std::unique_ptr<WglContext> CreateForWindow(void* window);

    ~WglContext() override;
    WglContext(const WglContext&) = delete;
    WglContext& operator=(const WglContext&) = delete;

    bool MakeCurrent() override;
    bool HasWindow() const override { return !ownsWindow_; }
    bool SwapBuffers() override;
    void WindowSize(UINT* width, UINT* height) const override;
    std::string PresentPath() const override;

    // The GL renderer's name (GL_RENDERER) while this context is current.
    std::string RendererName() const;

private:
    WglContext() = default;
    static std::unique_ptr<WglContext> Create(void* window, bool ownsWindow);

    void* window_ = nullptr;         // HWND
    void* deviceContext_ = nullptr;  // HDC of window_
    void* context_ = nullptr;        // HGLRC
    bool ownsWindow_ = false;        // the hidden window of an offscreen context
};

}  // namespace lumetra
