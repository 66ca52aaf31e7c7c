#include "platform/render/EglContext.h"

#include <string>

#include <epoxy/egl.h>

#include "platform/render/Diagnostics.h"

namespace lumetra {

namespace {

constexpr EGLint kContextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                         3,
                                         EGL_CONTEXT_MINOR_VERSION,
                                         3,
                                         EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                         EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                         EGL_NONE};

std::string EglErrorText() {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "EGL error 0x%04X", unsigned(eglGetError()));
    return buffer;
}

bool HasClientExtension(const char* name) {
    const char* all = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    return all && std::string(" ").append(all).append(" ").find(std::string(" ") + name + " ") !=
                      std::string::npos;
}

}  // namespace

std::unique_ptr<EglContext> EglContext::CreateSurfaceless() {
    if (!HasClientExtension("EGL_MESA_platform_surfaceless")) {
        ReportRenderError("EGL", "the surfaceless platform is not available");
        return nullptr;
    }
    EGLDisplay display =
        eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        ReportRenderError("EGL", "cannot initialise the surfaceless display: " + EglErrorText());
        return nullptr;
    }
    if (!eglBindAPI(EGL_OPENGL_API)) {
        ReportRenderError("EGL", "no desktop OpenGL: " + EglErrorText());
        eglTerminate(display);
        return nullptr;
    }
    EGLContext context =
        eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, kContextAttributes);
    if (context == EGL_NO_CONTEXT) {
        ReportRenderError("EGL", "cannot create an OpenGL 3.3 core context: " + EglErrorText());
        eglTerminate(display);
        return nullptr;
    }
    std::unique_ptr<EglContext> out(new EglContext);
    out->display_ = display;
    out->context_ = context;
    if (!out->MakeCurrent()) return nullptr;
    return out;
}

std::unique_ptr<EglContext> EglContext::CreateForX11Window(void* x11Display, unsigned long window) {
    if (!x11Display || !HasClientExtension("EGL_EXT_platform_x11")) {
        ReportRenderError("EGL", "no X11 display, or EGL cannot draw on X11");
        return nullptr;
    }
    EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_X11_EXT, x11Display, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor) ||
        !eglBindAPI(EGL_OPENGL_API)) {
        ReportRenderError("EGL", "cannot initialise the X11 display: " + EglErrorText());
        return nullptr;
    }
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_WINDOW_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count == 0) {
        ReportRenderError("EGL", "no window configuration: " + EglErrorText());
        eglTerminate(display);
        return nullptr;
    }
    EGLSurface surface =
        eglCreateWindowSurface(display, config, static_cast<EGLNativeWindowType>(window), nullptr);
    EGLContext context =
        surface == EGL_NO_SURFACE
            ? EGL_NO_CONTEXT
            : eglCreateContext(display, config, EGL_NO_CONTEXT, kContextAttributes);
    if (context == EGL_NO_CONTEXT) {
        ReportRenderError("EGL", "cannot create the window context: " + EglErrorText());
        if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
        eglTerminate(display);
        return nullptr;
    }
    std::unique_ptr<EglContext> out(new EglContext);
    out->display_ = display;
    out->context_ = context;
    out->surface_ = surface;
    if (!out->MakeCurrent()) return nullptr;
    return out;
}

EglContext::~EglContext() {
    if (!display_) return;
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (surface_) eglDestroySurface(display_, surface_);
    if (context_) eglDestroyContext(display_, context_);
    eglTerminate(display_);
}

bool EglContext::MakeCurrent() {
    if (!eglMakeCurrent(display_, surface_, surface_, context_)) {
        ReportRenderError("EGL", "cannot make the context current: " + EglErrorText());
        return false;
    }
    return true;
}

bool EglContext::SwapBuffers() {
    return surface_ && eglSwapBuffers(display_, surface_);
}

void EglContext::WindowSize(UINT* width, UINT* height) const {
    EGLint w = 0, h = 0;
    if (surface_) {
        eglQuerySurface(display_, surface_, EGL_WIDTH, &w);
        eglQuerySurface(display_, surface_, EGL_HEIGHT, &h);
    }
    *width = UINT(w);
    *height = UINT(h);
}

}  // namespace lumetra
