/*
 * Creates OpenGL 3.3 core contexts through WGL and fills the global GL function pointers once. A
 * context lives either on a hidden 1×1 popup window made here for offscreen work, or on a window
 * the caller owns. Both public factories end in Create, which gets the window's device context and
 * sets a pixel format if the window has none. It then makes a throwaway legacy context current
 * only to fetch wglCreateContextAttribsARB, makes and activates the core context, and loads the
 * functions. Parts holds each handle meanwhile and frees what was gathered on any failure; on
 * success the handles move into the WglContext.
 */
#include "platform/render/WglContext.h"

#include <windows.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <utility>

#include "platform/render/Diagnostics.h"
#include "platform/render/GlApi.h"

// The pointers behind the GL names (GlApi.h), global as the names they stand for.
#define LUMETRA_GL_FUNCTION(type, name) type lumetra_##name = nullptr;
#include "platform/render/GlFunctions.inc"
#undef LUMETRA_GL_FUNCTION

namespace lumetra {

namespace {

// WGL_ARB_create_context and WGL_ARB_create_context_profile (wglext.h would bring GL's old
// header along).
constexpr int kWglContextMajorVersion = 0x2091;
constexpr int kWglContextMinorVersion = 0x2092;
constexpr int kWglContextProfileMask = 0x9126;
constexpr int kWglContextCoreProfileBit = 0x00000001;
using CreateContextAttribs = HGLRC(WINAPI*)(HDC, HGLRC, const int*);

// The class of the hidden windows that offscreen contexts are made on; RegisterWindowClass
// registers it at most once.
constexpr wchar_t kWindowClass[] = L"LumetraGlContext";

// Reads GetLastError, so it reports whatever Windows call last set that value.
std::string LastErrorText() {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "Windows error %lu", GetLastError());
    return buffer;
}

bool RegisterWindowClass() {
    // A function-local static runs its initialiser once and thread-safely, so registration is
    // tried once per process; a class already registered under this name also counts as success.
    static const bool registered = [] {
        WNDCLASSW windowClass = {};
        // CS_OWNDC gives each window of the class its own device context, which Create keeps from
        // GetDC for the context's whole life.
        windowClass.style = CS_OWNDC;
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kWindowClass;
        return RegisterClassW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    return registered;
}

// A pointer from wglGetProcAddress, or from opengl32.dll for the OpenGL 1.1 functions, which
// wglGetProcAddress does not give (some drivers answer 1, 2, 3 or -1 for them).
PROC GlFunction(const char* name) {
    // Example: for an OpenGL 1.1 name a driver may answer 0 or a small value such as 2. Both fall
    // in -1..3, so the name is looked up in opengl32.dll instead, and a null from there is
    // returned as it is.
    PROC function = wglGetProcAddress(name);
    const auto value = reinterpret_cast<intptr_t>(function);
    if (value >= -1 && value <= 3) {
        // Looked up once; GetModuleHandleW only finds a module already loaded, and opengl32.dll
        // is, since the wgl functions called here come from it.
        static const HMODULE opengl = GetModuleHandleW(L"opengl32.dll");
        function = opengl ? GetProcAddress(opengl, name) : nullptr;
    }
    return function;
}

// RAII for the pieces of a context being made.
struct Parts {
    HWND window = nullptr;
    bool ownsWindow = false;
    HDC dc = nullptr;
    HGLRC context = nullptr;
    // Frees in reverse order of acquisition: the context is detached before deletion, the DC goes
    // back to its window, and the window is destroyed only when it was made for this context.
    // Fields nulled by std::exchange in Create are skipped, so a successful Create leaves nothing
    // here to free.
    ~Parts() {
        if (context) {
            if (wglGetCurrentContext() == context) wglMakeCurrent(nullptr, nullptr);
            wglDeleteContext(context);
        }
        if (dc) ReleaseDC(window, dc);
        if (ownsWindow && window) DestroyWindow(window);
    }
};

}  // namespace

// Fills each lumetra_ pointer listed in GlFunctions.inc, once per process. result caches the
// outcome under the mutex, so later calls return at once, and a failure is kept too. The first
// missing name is reported and sets result to 0, after which the remaining expansions do nothing,
// so one line is printed. A context must be current, as wglGetProcAddress answers only for one.
bool LoadGlFunctions() {
    static std::mutex mutex;
    static int result = -1;  // -1: not tried yet
    std::lock_guard lock(mutex);
    if (result >= 0) return result == 1;
    result = 1;
#define LUMETRA_GL_FUNCTION(type, name)                                                     \
    if (result == 1) {                                                                      \
        lumetra_##name = reinterpret_cast<type>(reinterpret_cast<void*>(GlFunction(#name))); \
        if (!lumetra_##name) {                                                              \
            ReportRenderError("WGL", "the driver has no " #name);                           \
            result = 0;                                                                     \
        }                                                                                   \
    }
#include "platform/render/GlFunctions.inc"
#undef LUMETRA_GL_FUNCTION
    return result == 1;
}

std::unique_ptr<WglContext> WglContext::CreateOffscreen() {
    if (!RegisterWindowClass()) {
        ReportRenderError("WGL", "cannot register the context's window class: " + LastErrorText());
        return nullptr;
    }
    // The window is never shown; it carries only the pixel format and device context. It is passed
    // with ownsWindow true, so Parts destroys it if Create fails, and the context destroys it
    // later.
    HWND window = CreateWindowExW(0, kWindowClass, L"Lumetra GL", WS_POPUP, 0, 0, 1, 1, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window) {
        ReportRenderError("WGL", "cannot create the context's hidden window: " + LastErrorText());
        return nullptr;
    }
    return Create(window, true);
}

std::unique_ptr<WglContext> WglContext::CreateForWindow(void* window) {
    // IsWindow rejects handles of destroyed windows; this window is not owned, so neither a
    // failure nor the destructor destroys it.
    if (!window || !IsWindow(static_cast<HWND>(window))) {
        ReportRenderError("WGL", "no window to draw on");
        return nullptr;
    }
    return Create(window, false);
}

std::unique_ptr<WglContext> WglContext::Create(void* windowHandle, bool ownsWindow) {
    Parts parts;
    parts.window = static_cast<HWND>(windowHandle);
    parts.ownsWindow = ownsWindow;
    parts.dc = GetDC(parts.window);
    if (!parts.dc) {
        ReportRenderError("WGL", "no device context for the window: " + LastErrorText());
        return nullptr;
    }
    // A window's pixel format can be set only once, so a format already set is kept and the core
    // context is made on it.
    if (GetPixelFormat(parts.dc) == 0) {
        PIXELFORMATDESCRIPTOR wanted = {};
        wanted.nSize = sizeof wanted;
        wanted.nVersion = 1;
        wanted.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
        wanted.iPixelType = PFD_TYPE_RGBA;
        wanted.cColorBits = 32;
        wanted.cAlphaBits = 8;
        wanted.cDepthBits = 24;
        wanted.cStencilBits = 8;
        wanted.iLayerType = PFD_MAIN_PLANE;
        // ChoosePixelFormat returns the driver's nearest format, not an exact match;
        // DescribePixelFormat fills in the descriptor that SetPixelFormat takes for that index.
        const int format = ChoosePixelFormat(parts.dc, &wanted);
        PIXELFORMATDESCRIPTOR chosen = {};
        if (format == 0 || !DescribePixelFormat(parts.dc, format, sizeof chosen, &chosen) ||
            !SetPixelFormat(parts.dc, format, &chosen)) {
            ReportRenderError("WGL", "no OpenGL pixel format for the window: " + LastErrorText());
            return nullptr;
        }
    }
    // wglCreateContextAttribsARB is had only from a current context: a legacy one first.
    HGLRC legacy = wglCreateContext(parts.dc);
    // The legacy context is deleted here directly, because Parts only knows the core one.
    if (!legacy || !wglMakeCurrent(parts.dc, legacy)) {
        ReportRenderError("WGL", "cannot create an OpenGL context: " + LastErrorText());
        if (legacy) wglDeleteContext(legacy);
        return nullptr;
    }
    auto createAttribs = reinterpret_cast<CreateContextAttribs>(
        reinterpret_cast<void*>(wglGetProcAddress("wglCreateContextAttribsARB")));
    // Zero-terminated pairs: major 3, minor 3, core profile. A driver without the extension leaves
    // createAttribs null, so the call is skipped and the same error follows as for a refused
    // request.
    const int attributes[] = {kWglContextMajorVersion,
                              3,
                              kWglContextMinorVersion,
                              3,
                              kWglContextProfileMask,
                              kWglContextCoreProfileBit,
                              0};
    parts.context = createAttribs ? createAttribs(parts.dc, nullptr, attributes) : nullptr;
    // The legacy context is detached and deleted whether or not the core one was made; the core
    // context shares nothing with it (null share context).
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(legacy);
    if (!parts.context) {
        ReportRenderError("WGL", "cannot create an OpenGL 3.3 core context: " + LastErrorText());
        return nullptr;
    }
    // LoadGlFunctions reads pointers through wglGetProcAddress, so the core context must be
    // current first.
    if (!wglMakeCurrent(parts.dc, parts.context)) {
        ReportRenderError("WGL", "cannot make the context current: " + LastErrorText());
        return nullptr;
    }
    if (!LoadGlFunctions()) return nullptr;

    // new rather than make_unique, as the constructor is private; std::exchange nulls each Parts
    // field so its destructor frees nothing.
    std::unique_ptr<WglContext> out(new WglContext);
    out->window_ = std::exchange(parts.window, nullptr);
    out->deviceContext_ = std::exchange(parts.dc, nullptr);
    out->context_ = std::exchange(parts.context, nullptr);
    out->ownsWindow_ = ownsWindow;
    return out;
}

// A context still current on this thread is detached before deletion, and the DC is released
// before its window is destroyed.
WglContext::~WglContext() {
    const auto context = static_cast<HGLRC>(context_);
    if (wglGetCurrentContext() == context) wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(context);
    const auto window = static_cast<HWND>(window_);
    ReleaseDC(window, static_cast<HDC>(deviceContext_));
    if (ownsWindow_) DestroyWindow(window);
}

bool WglContext::MakeCurrent() {
    if (!wglMakeCurrent(static_cast<HDC>(deviceContext_), static_cast<HGLRC>(context_))) {
        ReportRenderError("WGL", "cannot make the context current: " + LastErrorText());
        return false;
    }
    return true;
}

bool WglContext::SwapBuffers() {
    // An offscreen context has no visible surface, so it answers false without swapping.
    return HasWindow() && ::SwapBuffers(static_cast<HDC>(deviceContext_));
}

void WglContext::WindowSize(UINT* width, UINT* height) const {
    ::RECT client = {};
    // Offscreen, or when GetClientRect fails, both sizes come out 0.
    if (!HasWindow() || !GetClientRect(static_cast<HWND>(window_), &client)) client = {};
    *width = UINT(client.right - client.left);
    *height = UINT(client.bottom - client.top);
}

std::string WglContext::PresentPath() const {
    // Calls glGetString through RendererName, so the context must be current.
    return HasWindow() ? "WGL window, swapped (" + RendererName() + ")"
                       : "offscreen (" + RendererName() + ")";
}

std::string WglContext::RendererName() const {
    // glGetString gives null without a current context, which yields the fallback text.
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return name ? name : "unknown renderer";
}

// The platform-neutral factory for offscreen contexts; on this build it makes the WGL one.
std::unique_ptr<GlContext> CreateOffscreenGlContext() {
    return WglContext::CreateOffscreen();
}

}  // namespace lumetra
