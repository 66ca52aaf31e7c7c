/*
 * Creates and owns an OpenGL 3.3 core context through EGL, either on the Mesa surfaceless platform
 * or on an X11 window with a window surface. Each factory checks the platform's client extension,
 * initialises the display through a process-wide use count, binds desktop OpenGL, creates the
 * context and makes it current; a failure reports one error and releases what was already taken.
 * The destructor undoes these steps, and only the last context on a display terminates it.
 */
#include "platform/render/EglContext.h"

#include <map>
#include <mutex>
#include <string>

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include "platform/render/Diagnostics.h"

namespace lumetra {

namespace {

// Shared by both factories and ended by EGL_NONE: a 3.3 context with the core profile.
constexpr EGLint kContextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                         3,
                                         EGL_CONTEXT_MINOR_VERSION,
                                         3,
                                         EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                         EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                         EGL_NONE};

// eglGetError returns and clears the thread's last error, so this must run right after the failing
// call, before any other EGL call.
std::string EglErrorText() {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "EGL error 0x%04X", unsigned(eglGetError()));
    return buffer;
}

// EGL displays are one per platform and native display in a process, and eglTerminate ends
// every context on one: two contexts on the surfaceless display (a benchmark comparing the
// device with plain GL, two headless devices) would lose the other when one goes. So each
// context holds a use of its display, and the last one terminates it.
std::map<EGLDisplay, int>& DisplayUses() {
    // Function-local statics are built on first use, so the map and its mutex exist before the
    // first context whatever the static initialisation order.
    static std::map<EGLDisplay, int> uses;
    return uses;
}
std::mutex& DisplayUsesMutex() {
    static std::mutex mutex;
    return mutex;
}
// The use is counted only after eglInitialize succeeds, so a failed initialisation leaves nothing
// to release; the lock keeps a concurrent release from terminating the display between the two
// steps.
bool InitializeDisplay(EGLDisplay display) {
    if (display == EGL_NO_DISPLAY) return false;
    std::lock_guard lock(DisplayUsesMutex());
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) return false;
    ++DisplayUses()[display];
    return true;
}
void ReleaseDisplay(EGLDisplay display) {
    std::lock_guard lock(DisplayUsesMutex());
    auto found = DisplayUses().find(display);
    // A display never counted is ignored; only the release that brings the count to zero erases
    // the entry and terminates the display.
    if (found == DisplayUses().end() || --found->second > 0) return;
    DisplayUses().erase(found);
    eglTerminate(display);
}

bool HasClientExtension(const char* name) {
    // With EGL_NO_DISPLAY this lists client extensions, which need no display; a null list gives
    // false.
    const char* all = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    // Padding the list and the name with spaces makes only whole names match, so a longer name
    // that begins with the one asked for is not taken for it.
    return all && std::string(" ").append(all).append(" ").find(std::string(" ") + name + " ") !=
                      std::string::npos;
}

}  // namespace

bool EglContext::HasSurfaceless() {
    return HasClientExtension("EGL_MESA_platform_surfaceless");
}

std::unique_ptr<EglContext> EglContext::CreateSurfaceless() {
    if (!HasClientExtension("EGL_MESA_platform_surfaceless")) {
        ReportRenderError("EGL", "the surfaceless platform is not available");
        return nullptr;
    }
    // The same platform and native display give the same EGLDisplay, so every surfaceless context
    // in the process shares one entry in the use count.
    EGLDisplay display =
        eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (!InitializeDisplay(display)) {
        ReportRenderError("EGL", "cannot initialise the surfaceless display: " + EglErrorText());
        return nullptr;
    }
    if (!eglBindAPI(EGL_OPENGL_API)) {
        ReportRenderError("EGL", "no desktop OpenGL: " + EglErrorText());
        ReleaseDisplay(display);
        return nullptr;
    }
    // No config is needed because this context is only ever made current without a surface.
    EGLContext context =
        eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, kContextAttributes);
    if (context == EGL_NO_CONTEXT) {
        ReportRenderError("EGL", "cannot create an OpenGL 3.3 core context: " + EglErrorText());
        ReleaseDisplay(display);
        return nullptr;
    }
    std::unique_ptr<EglContext> out(new EglContext);
    out->display_ = display;
    out->context_ = context;
    // Returning null here destroys out, whose destructor unbinds and destroys the context and
    // releases the display use.
    if (!out->MakeCurrent()) return nullptr;
    return out;
}

std::unique_ptr<EglContext> EglContext::CreateForX11Window(void* x11Display, unsigned long window) {
    if (!x11Display || !HasClientExtension("EGL_EXT_platform_x11")) {
        ReportRenderError("EGL", "no X11 display, or EGL cannot draw on X11");
        return nullptr;
    }
    EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_X11_EXT, x11Display, nullptr);
    if (!InitializeDisplay(display)) {
        ReportRenderError("EGL", "cannot initialise the X11 display: " + EglErrorText());
        return nullptr;
    }
    if (!eglBindAPI(EGL_OPENGL_API)) {
        ReportRenderError("EGL", "no desktop OpenGL on X11: " + EglErrorText());
        ReleaseDisplay(display);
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
    // Only one config is asked for; a call that succeeds can still match none, hence the count
    // check.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count == 0) {
        ReportRenderError("EGL", "no window configuration: " + EglErrorText());
        ReleaseDisplay(display);
        return nullptr;
    }
    EGLSurface surface =
        eglCreateWindowSurface(display, config, static_cast<EGLNativeWindowType>(window), nullptr);
    // When the surface could not be made, context creation is skipped so both failures share one
    // error path.
    EGLContext context =
        surface == EGL_NO_SURFACE
            ? EGL_NO_CONTEXT
            : eglCreateContext(display, config, EGL_NO_CONTEXT, kContextAttributes);
    if (context == EGL_NO_CONTEXT) {
        ReportRenderError("EGL", "cannot create the window context: " + EglErrorText());
        if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
        ReleaseDisplay(display);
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
    ReleaseDisplay(display_);
}

bool EglContext::MakeCurrent() {
    if (!eglMakeCurrent(display_, surface_, surface_, context_)) {
        ReportRenderError("EGL", "cannot make the context current: " + EglErrorText());
        return false;
    }
    return true;
}

// A surfaceless context has nothing to present and gives false without calling EGL.
bool EglContext::SwapBuffers() {
    return surface_ && eglSwapBuffers(display_, surface_);
}

std::string EglContext::PresentPath() const {
    return surface_ ? "EGL window surface, swapped (" + RendererName() + ")"
                    : "offscreen (" + RendererName() + ")";
}

std::string EglContext::RendererName() const {
    // glGetString needs a current context; a null result gives the fallback name.
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return name ? name : "unknown renderer";
}

bool IsSoftwareRenderer(const std::string& rendererName) {
    // A substring test, so a renderer name carrying extra detail after llvmpipe still counts.
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
        if (rendererName.find(software) != std::string::npos) return true;
    }
    return false;
}

void EglContext::WindowSize(UINT* width, UINT* height) const {
    EGLint w = 0, h = 0;
    // Without a window surface the size stays 0 by 0.
    if (surface_) {
        eglQuerySurface(display_, surface_, EGL_WIDTH, &w);
        eglQuerySurface(display_, surface_, EGL_HEIGHT, &h);
    }
    *width = UINT(w);
    *height = UINT(h);
}

}  // namespace lumetra

namespace lumetra {

// Null when the surfaceless platform or a 3.3 core context is unavailable.
std::unique_ptr<GlContext> CreateOffscreenGlContext() {
    return EglContext::CreateSurfaceless();
}

}  // namespace lumetra
