/*
 * Puts one surface on the compositor's background layer on each output that has finished
 * describing itself, and lets one EGL context per monitor draw into it. Connect binds the
 * compositor, the layer shell and the outputs. Rebuild makes a LayerSurface per output, waits
 * through round trips for each one's configure, gives the survivors a wl_egl_window and hands them
 * to Slots by index. Each WaylandGlContext holds its Slot and moves its EGL surface when the
 * Slot's surface changes. PollEvent reads the display and turns closed or resized surfaces and
 * output changes into Resize, and overdue frame callbacks into Covered or Uncovered.
 * WaitForEventsOr blocks on the display socket, the shutdown signal and the instance socket.
 */
#include "platform/wayland/WaylandHostWindow.h"

#include <poll.h>
#include <unistd.h>
#include <wayland-client.h>
#include <wayland-egl.h>

#include <epoxy/egl.h>
#include <epoxy/gl.h>
// Made from protocols/layer-shell-unstable-v1.xml by wayland-scanner at build time.
#include <layer-shell-unstable-v1-client-protocol.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/posix/PrivateFolder.h"
#include "platform/posix/ShutdownSignals.h"
#include "platform/wayland/InstanceSocket.h"

namespace lumetra {

namespace {

using Clock = std::chrono::steady_clock;

// A surface whose frame has not been asked for again this long after a frame was shown is not
// seen: compositors send frame callbacks only to surfaces they draw (a full-screen window or
// a lock screen over the background stops them). Shown, they come every refresh.
constexpr auto kUnseenAfter = std::chrono::milliseconds(500);
// Start-up and output changes wait this long at most for the compositor to size the surfaces.
constexpr int kConfigureRoundTrips = 20;

// Asks for an OpenGL 3.3 core-profile context; eglCreateContext reads pairs until EGL_NONE.
constexpr EGLint kContextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                         3,
                                         EGL_CONTEXT_MINOR_VERSION,
                                         3,
                                         EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                         EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                         EGL_NONE};

// Prints the code eglGetError returns as zero-padded hexadecimal, at least four digits; the text
// fits the 32-byte buffer with room to spare.
std::string EglError() {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "EGL error 0x%04X", unsigned(eglGetError()));
    return buffer;
}

// Client extensions are queried on EGL_NO_DISPLAY, before any display exists. Padding both the
// list and the name with spaces matches whole names only, so a name that is only the start of a
// longer one does not match. A null list gives false.
bool HasClientExtension(const char* name) {
    const char* all = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    return all && std::string(" ").append(all).append(" ").find(std::string(" ") + name + " ") !=
                      std::string::npos;
}

// One bound wl_output. Geometry events set x and y, the current mode sets width and height, and
// done ends a description. changed points at Impl::outputsChanged so that OutputDone can ask for a
// rebuild.
struct Output {
    // GlobalRemove matches on this name to erase the output.
    uint32_t name = 0;  // the registry's
    wl_output* output = nullptr;
    int x = 0, y = 0, width = 0, height = 0;
    bool done = false;
    // Compared with the next done's values to tell whether the output moved or changed its mode.
    HostRect described;     // at the last "done"
    bool* changed = nullptr;  // the host's: the outputs are to be played on again
    ~Output() {
        if (output) wl_output_destroy(output);
    }
};

// One background surface on one output. Shared by the host and the GL context drawing into
// it; the context lets go of it (and its EGL surface first) when the host gives its monitor a
// new surface.
struct LayerSurface {
    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;
    wl_egl_window* egl = nullptr;
    // The outstanding frame callback, null when none is pending. SwapBuffers asks for one only
    // while this is null, so at most one is pending per surface.
    wl_callback* frame = nullptr;
    // PollEvent measures the pending callback's age from here against kUnseenAfter.
    Clock::time_point frameAsked;
    // Starts as the output's position and mode; LayerConfigure replaces the width and height with
    // the size the compositor gives.
    HostRect rect;
    bool configured = false;
    bool closed = false;   // the compositor took it away (its output went)
    bool resized = false;  // configured to a new size after the first
    // Set by PollEvent when the frame callback is overdue, cleared by FrameDone.
    bool covered = false;
    // The callback, the EGL window and the layer-shell role object are destroyed before the
    // wl_surface they were made on.
    ~LayerSurface() {
        if (frame) wl_callback_destroy(frame);
        if (egl) wl_egl_window_destroy(egl);
        if (layer) zwlr_layer_surface_v1_destroy(layer);
        if (surface) wl_surface_destroy(surface);
    }
};

// A monitor of the player: its index stays while its surface may be made again.
struct Slot {
    // Replaced by Rebuild. Contexts hold the Slot, not the surface, so they find the new surface
    // on their next MakeCurrent.
    std::shared_ptr<LayerSurface> current;
};

// Calls RemoveAllNow on every call, but the atomic flag lets only the first caller in the process
// print the message.
void SayLost() {
    PrivateFolder::RemoveAllNow();
    static std::atomic<bool> said{false};
    if (said.exchange(true)) return;
    std::fprintf(stderr,
                 "lumetra: the connection to the Wayland compositor was lost (the session ended or "
                 "the compositor stopped); the player ends\n");
}

}  // namespace

// Shared by the host and every GL context through shared_ptr, so a context that outlives the host
// still has the EGL and Wayland displays.
struct WaylandHostWindow::Impl {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    zwlr_layer_shell_v1* shell = nullptr;
    std::vector<std::unique_ptr<Output>> outputs;
    // Index is the monitor number. Rebuild keeps existing Slot objects and grows or shrinks the
    // vector to the number of usable surfaces.
    std::vector<std::shared_ptr<Slot>> slots;
    // Set by output events, by GlobalRemove and by a closed surface; PollEvent rebuilds while it
    // is set and the window is not hidden.
    bool outputsChanged = false;
    // A Resize that PollEvent still has to report; Show sets it too.
    bool sizeChanged = false;
    // The last Covered or Uncovered state reported, so each change is reported once.
    bool reportedCovered = false;
    // Stays true once set; every later call sees the connection as gone.
    bool lost = false;
    // Set by Hide and cleared by Rebuild; while true, PollEvent neither rebuilds nor judges
    // coverage.
    bool hidden = false;
    wayland::InstanceListener instances;

    EGLDisplay egl = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;

    // Slots are released first and EGL is terminated before the Wayland objects below it are
    // destroyed; the display is disconnected last, after all its proxies.
    ~Impl() {
        slots.clear();
        if (egl != EGL_NO_DISPLAY) eglTerminate(egl);
        outputs.clear();
        if (shell) zwlr_layer_shell_v1_destroy(shell);
        if (compositor) wl_compositor_destroy(compositor);
        if (registry) wl_registry_destroy(registry);
        if (display) wl_display_disconnect(display);
    }

    // wl_display_get_error turns nonzero after a protocol or socket error. The result is kept in
    // lost so that SayLost runs once per Impl.
    bool CheckLost() {
        if (!lost && display && wl_display_get_error(display) != 0) {
            lost = true;
            SayLost();
        }
        return lost;
    }

    // Reads what the compositor sent without waiting and runs its handlers.
    void Dispatch() {
        if (CheckLost()) return;
        // prepare_read fails while events are already queued; they are dispatched until the queue
        // is empty, which libwayland requires before a read.
        while (wl_display_prepare_read(display) != 0) {
            if (wl_display_dispatch_pending(display) < 0) {
                CheckLost();
                return;
            }
        }
        // Sends queued requests before reading so that their answers can arrive.
        wl_display_flush(display);
        pollfd readable{wl_display_get_fd(display), POLLIN, 0};
        // A zero timeout reads only bytes already there. Every successful prepare_read is paired
        // with either read_events or cancel_read.
        if (poll(&readable, 1, 0) == 1 && (readable.revents & POLLIN)) {
            wl_display_read_events(display);
        } else {
            wl_display_cancel_read(display);
        }
        // A hang-up or error on the socket ends the connection even when no protocol error is
        // recorded.
        if (readable.revents & (POLLHUP | POLLERR)) {
            lost = true;
            SayLost();
            return;
        }
        // Runs the handlers for whatever read_events queued.
        wl_display_dispatch_pending(display);
        CheckLost();
    }

    // Asks for a background-layer surface on the output and commits it with no buffer; the
    // compositor answers with a configure, handled by LayerConfigure. Rebuild adds the EGL window
    // once that has arrived. The listener gets the raw pointer; the LayerSurface destroys the
    // layer object in its own destructor, so the listener cannot outlive it.
    std::shared_ptr<LayerSurface> MakeSurface(Output& output) {
        auto s = std::make_shared<LayerSurface>();
        s->surface = wl_compositor_create_surface(compositor);
        s->layer = zwlr_layer_shell_v1_get_layer_surface(shell, s->surface, output.output,
                                                         ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND,
                                                         kHostWindowClass);
        s->rect = {output.x, output.y, output.width, output.height};
        zwlr_layer_surface_v1_add_listener(s->layer, &kLayerListener, s.get());
        // The whole output, under panels too, never taking the keyboard.
        zwlr_layer_surface_v1_set_size(s->layer, 0, 0);
        zwlr_layer_surface_v1_set_anchor(s->layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP |
                                                       ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                       ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
                                                       ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
        // -1 puts it under panels instead of next to them, and it reserves no space of its own.
        zwlr_layer_surface_v1_set_exclusive_zone(s->layer, -1);
        zwlr_layer_surface_v1_set_keyboard_interactivity(s->layer, 0);
        // Nothing of the input goes to it: clicks reach the compositor's desktop.
        wl_region* none = wl_compositor_create_region(compositor);
        // An empty input region takes no pointer or touch input; the region may be destroyed right
        // after being set.
        wl_surface_set_input_region(s->surface, none);
        wl_region_destroy(none);
        // A first commit without a buffer is what makes the compositor send the first configure.
        wl_surface_commit(s->surface);
        return s;
    }

    // Makes a surface on every output again (outputs came or went, or the window is shown
    // after a Hide) and gives them to the monitors in the outputs' order.
    void Rebuild() {
        // Cleared first so that output changes arriving during the round trips below set it again.
        outputsChanged = false;
        std::vector<std::shared_ptr<LayerSurface>> made;
        for (auto& output : outputs)
            if (output->done && output->output) made.push_back(MakeSurface(*output));
        // Each round trip lets pending configures arrive for all surfaces at once. The loop stops
        // early once every surface is configured or closed, or the connection is lost.
        for (int i = 0; i < kConfigureRoundTrips; ++i) {
            const bool waiting = std::any_of(made.begin(), made.end(), [](const auto& s) {
                return !s->configured && !s->closed;
            });
            if (!waiting || CheckLost()) break;
            // A failed round trip marks the connection lost, and the next pass ends the loop.
            if (wl_display_roundtrip(display) < 0) CheckLost();
        }
        // Drops surfaces that never configured, were closed or got no size; their destructors
        // release the Wayland objects. Later outputs move down, so monitor indices stay dense.
        std::erase_if(made, [](const auto& s) {
            return !s->configured || s->closed || s->rect.width <= 0 || s->rect.height <= 0;
        });
        for (auto& s : made) {
            s->resized = false;
            // The EGL window is made only now, at the configured size; later configures resize it
            // in LayerConfigure.
            s->egl = wl_egl_window_create(s->surface, s->rect.width, s->rect.height);
            wl_region* opaque = wl_compositor_create_region(compositor);
            // Marks the whole surface opaque, so the compositor needs to draw nothing beneath it.
            wl_region_add(opaque, 0, 0, s->rect.width, s->rect.height);
            wl_surface_set_opaque_region(s->surface, opaque);
            wl_region_destroy(opaque);
        }
        // Existing Slots are reused by index so that a context for monitor i follows the new
        // surface. For example, three old slots and two new surfaces leave slots 0 and 1 with the
        // new surfaces, and slot 2 is dropped.
        for (size_t i = 0; i < made.size(); ++i) {
            if (i >= slots.size()) slots.push_back(std::make_shared<Slot>());
            slots[i]->current = made[i];
        }
        slots.resize(made.size());
        // Coverage is judged afresh on the new surfaces.
        reportedCovered = false;
        hidden = false;
    }

    // Binds the first compositor, at version 4 at most, and the first layer shell, and binds every
    // wl_output of version 2 or later at version 2.
    static void Global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t version) {
        auto* impl = static_cast<Impl*>(data);
        const std::string_view which = interface;
        if (which == wl_compositor_interface.name && !impl->compositor) {
            impl->compositor = static_cast<wl_compositor*>(
                wl_registry_bind(registry, name, &wl_compositor_interface, std::min(version, 4u)));
        } else if (which == zwlr_layer_shell_v1_interface.name && !impl->shell) {
            impl->shell = static_cast<zwlr_layer_shell_v1*>(
                wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, 1));
        } else if (which == wl_output_interface.name && version >= 2) {
            auto output = std::make_unique<Output>();
            output->name = name;
            output->changed = &impl->outputsChanged;
            output->output = static_cast<wl_output*>(
                wl_registry_bind(registry, name, &wl_output_interface, 2));
            wl_output_add_listener(output->output, &kOutputListener, output.get());
            impl->outputs.push_back(std::move(output));
        }
    }
    // Only outputs are ever erased here, and erasing one destroys its wl_output. outputsChanged is
    // set only when a name actually matched.
    static void GlobalRemove(void* data, wl_registry*, uint32_t name) {
        auto* impl = static_cast<Impl*>(data);
        const auto before = impl->outputs.size();
        std::erase_if(impl->outputs, [name](const auto& o) { return o->name == name; });
        if (impl->outputs.size() != before) impl->outputsChanged = true;
    }
    static constexpr wl_registry_listener kRegistryListener = {Global, GlobalRemove};

    // The output's position in the compositor's space; the other arguments are not used.
    static void OutputGeometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t,
                               int32_t, const char*, const char*, int32_t) {
        auto* output = static_cast<Output*>(data);
        output->x = x;
        output->y = y;
    }
    static void OutputMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height,
                           int32_t) {
        auto* output = static_cast<Output*>(data);
        // Only the current mode sets the size; other advertised modes are skipped.
        if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
        output->width = width;
        output->height = height;
    }
    // A new output, or one moved or given another mode: the surfaces are made again.
    static void OutputDone(void* data, wl_output*) {
        auto* output = static_cast<Output*>(data);
        const HostRect now{output->x, output->y, output->width, output->height};
        // A first done, or a rectangle that differs from the last one, asks for a rebuild. A
        // second done that repeats 1920x1080 at 0,0 changes nothing.
        if (!output->done || now != output->described) *output->changed = true;
        output->done = true;
        output->described = now;
    }
    static void OutputScale(void*, wl_output*, int32_t) {}
    static void OutputName(void*, wl_output*, const char*) {}
    // OutputName fills both the name slot and the description slot.
    static constexpr wl_output_listener kOutputListener = {OutputGeometry, OutputMode, OutputDone,
                                                           OutputScale, OutputName, OutputName};

    static void LayerConfigure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial,
                               uint32_t width, uint32_t height) {
        auto* s = static_cast<LayerSurface*>(data);
        // Acknowledged at once so that the surface's next commit applies this configure.
        zwlr_layer_surface_v1_ack_configure(layer, serial);
        // Zero leaves the size to us: the output's.
        const int w = width > 0 && width <= 16384 ? int(width) : s->rect.width;
        const int h = height > 0 && height <= 16384 ? int(height) : s->rect.height;
        // A changed size after the first configure sets resized, which PollEvent turns into
        // Resize; for example, 1920x1080 and then 1920x1050.
        if (s->configured && (w != s->rect.width || h != s->rect.height)) s->resized = true;
        s->rect.width = w;
        s->rect.height = h;
        s->configured = true;
        // The existing EGL window is resized so that the next swap draws at the new size.
        if (s->egl) wl_egl_window_resize(s->egl, w, h, 0, 0);
    }
    // Only sets the flag; PollEvent sees it, asks for a rebuild and reports Resize.
    static void LayerClosed(void* data, zwlr_layer_surface_v1*) {
        static_cast<LayerSurface*>(data)->closed = true;
    }
    static constexpr zwlr_layer_surface_v1_listener kLayerListener = {LayerConfigure, LayerClosed};
};

namespace {

// The compositor drew the surface: the callback is released and the surface counts as seen again,
// so the next SwapBuffers asks for a new one.
void FrameDone(void* data, wl_callback* callback, uint32_t) {
    auto* s = static_cast<LayerSurface*>(data);
    wl_callback_destroy(callback);
    s->frame = nullptr;
    s->covered = false;
}
constexpr wl_callback_listener kFrameListener = {FrameDone};

// The GL context of one monitor: EGL on that monitor's current surface. When the host makes
// the monitor's surface again, the next MakeCurrent moves the context's EGL surface there;
// the GL objects stay.
class WaylandGlContext final : public GlContext {
public:
    // Takes ownership of context; the destructor destroys it.
    WaylandGlContext(std::shared_ptr<WaylandHostWindow::Impl> impl, std::shared_ptr<Slot> slot,
                     EGLContext context)
        : impl_(std::move(impl)), slot_(std::move(slot)), context_(context) {}
    // Context and surface are released from the thread first, so neither stays alive by still
    // being current.
    ~WaylandGlContext() override {
        eglMakeCurrent(impl_->egl, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (eglSurface_ != EGL_NO_SURFACE) eglDestroySurface(impl_->egl, eglSurface_);
        eglDestroyContext(impl_->egl, context_);
    }
    WaylandGlContext(const WaylandGlContext&) = delete;
    WaylandGlContext& operator=(const WaylandGlContext&) = delete;

    bool MakeCurrent() override {
        // A differing slot surface means Rebuild replaced it; after the connection is lost, the
        // old EGL surface is kept.
        if (slot_->current != drawn_ && !impl_->lost) {
            // The old EGL surface is released from the context before it is destroyed.
            eglMakeCurrent(impl_->egl, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            if (eglSurface_ != EGL_NO_SURFACE) eglDestroySurface(impl_->egl, eglSurface_);
            eglSurface_ = EGL_NO_SURFACE;
            drawn_ = slot_->current;
            // With no surface, or one without an EGL window, eglSurface_ stays EGL_NO_SURFACE and
            // the context is made current with no surface.
            if (drawn_ && drawn_->egl) {
                eglSurface_ = eglCreatePlatformWindowSurfaceEXT(impl_->egl, impl_->config,
                                                                drawn_->egl, nullptr);
                if (eglSurface_ == EGL_NO_SURFACE) {
                    std::fprintf(stderr, "lumetra: EGL: cannot draw on the background surface: %s\n",
                                 EglError().c_str());
                }
            }
        }
        // Reached on every call, including those where the surface did not change.
        if (!eglMakeCurrent(impl_->egl, eglSurface_, eglSurface_, context_)) {
            std::fprintf(stderr, "lumetra: EGL: cannot make the context current: %s\n",
                         EglError().c_str());
            return false;
        }
        // Frames are paced by the player and by frame callbacks it reads itself; a swap that
        // waited for the compositor would stop the loop while the surface is not seen.
        if (eglSurface_ != EGL_NO_SURFACE) eglSwapInterval(impl_->egl, 0);
        return true;
    }
    bool HasWindow() const override { return true; }
    // The frame callback is asked for before the swap, so the commit that eglSwapBuffers makes
    // carries it. Its age is what PollEvent uses to judge whether the surface is seen.
    bool SwapBuffers() override {
        if (impl_->CheckLost()) return false;
        if (eglSurface_ == EGL_NO_SURFACE || !drawn_) return true;  // hidden: nothing to show
        if (!drawn_->frame) {
            drawn_->frame = wl_surface_frame(drawn_->surface);
            wl_callback_add_listener(drawn_->frame, &kFrameListener, drawn_.get());
            drawn_->frameAsked = Clock::now();
        }
        const bool swapped = eglSwapBuffers(impl_->egl, eglSurface_);
        // Sends the commit at once instead of waiting for the next read of the display.
        wl_display_flush(impl_->display);
        return swapped && !impl_->CheckLost();
    }
    // Prefers the surface this context draws on and falls back to the slot's current one; without
    // either, both sizes are 0.
    void WindowSize(UINT* width, UINT* height) const override {
        const LayerSurface* s = drawn_ ? drawn_.get() : slot_->current.get();
        *width = s ? UINT(s->rect.width) : 0;
        *height = s ? UINT(s->rect.height) : 0;
    }
    std::string PresentPath() const override {
        // glGetString needs this context to be current; a null renderer shows as "?".
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        return std::string("EGL on a Wayland background surface (") + (renderer ? renderer : "?") + ")";
    }

private:
    std::shared_ptr<WaylandHostWindow::Impl> impl_;
    std::shared_ptr<Slot> slot_;
    // The surface eglSurface_ was made on; it is compared with slot_->current to spot a rebuild,
    // and holding it keeps that surface alive until its EGL surface is destroyed.
    std::shared_ptr<LayerSurface> drawn_;
    EGLContext context_;
    EGLSurface eglSurface_ = EGL_NO_SURFACE;
};

// Connects and learns the globals and outputs; the reason when the background layer cannot
// be had.
std::shared_ptr<WaylandHostWindow::Impl> Connect(std::string* why) {
    auto impl = std::make_shared<WaylandHostWindow::Impl>();
    // A null name connects to the display named by the environment.
    impl->display = wl_display_connect(nullptr);
    if (!impl->display) {
        *why = "the Wayland session's compositor cannot be reached ($WAYLAND_DISPLAY)";
        return nullptr;
    }
    impl->registry = wl_display_get_registry(impl->display);
    // The listener gets the raw Impl pointer, which lives as long as the registry.
    wl_registry_add_listener(impl->registry, &WaylandHostWindow::Impl::kRegistryListener, impl.get());
    // The globals, then the outputs' descriptions.
    if (wl_display_roundtrip(impl->display) < 0 || wl_display_roundtrip(impl->display) < 0) {
        *why = "the Wayland session's compositor does not answer";
        return nullptr;
    }
    // Outputs are not needed here; Create checks for them after Rebuild.
    if (!impl->compositor || !impl->shell) {
        *why = "the desktop background of this Wayland session cannot be played: its compositor "
               "offers no background layer (the layer-shell protocol; GNOME's has none); use "
               "--window or --headless";
        return nullptr;
    }
    return impl;
}

}  // namespace

// Makes a whole connection and drops it at once; the Impl destructor disconnects.
bool WaylandHasBackgroundLayer(std::string* why) {
    return Connect(why) != nullptr;
}

// Steps run in order: connect, make the surfaces, listen on the instance socket, then set up EGL
// on the same wl_display and choose a configuration. Any failure returns null with the reason in
// error, and the Impl is freed.
std::unique_ptr<WaylandHostWindow> WaylandHostWindow::Create(const HostWindowOptions& options,
                                                             std::string* error) {
    if (options.preview) {
        *error = "the preview window on Wayland goes through XWayland";
        return nullptr;
    }
    auto impl = Connect(error);
    if (!impl) return nullptr;
    // Only a message: span changes nothing else here.
    if (options.span) {
        // A background surface belongs to one output; the scene plays on each.
        std::fprintf(stderr, "lumetra: one scene across all monitors is not offered on Wayland; "
                             "one plays on each\n");
    }
    impl->Rebuild();
    if (impl->slots.empty()) {
        *error = "no output of the Wayland compositor took a background surface";
        return nullptr;
    }
    // The socket is opened only once surfaces exist, so a host with no output never claims it.
    if (!impl->instances.Listen(wayland::InstanceSocketPath(), error)) return nullptr;

    if (HasClientExtension("EGL_EXT_platform_wayland")) {
        // The EGL display is made on the same wl_display, so the EGL surfaces use this connection.
        impl->egl = eglGetPlatformDisplayEXT(EGL_PLATFORM_WAYLAND_EXT, impl->display, nullptr);
    }
    EGLint major = 0, minor = 0;
    if (impl->egl == EGL_NO_DISPLAY || !eglInitialize(impl->egl, &major, &minor) ||
        !eglBindAPI(EGL_OPENGL_API)) {
        *error = "EGL cannot draw on this Wayland compositor: " + EglError();
        // Reset so that ~Impl does not call eglTerminate on a display that never initialized.
        impl->egl = EGL_NO_DISPLAY;
        return nullptr;
    }
    const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                             EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
    // Takes up to 64 matching configurations, in the order eglChooseConfig ranks them.
    EGLConfig configs[64];
    EGLint count = 0;
    if (!eglChooseConfig(impl->egl, wanted, configs, 64, &count) || count == 0) {
        *error = "no EGL window configuration on Wayland: " + EglError();
        return nullptr;
    }
    // An opaque one when there is one: the compositor then blends nothing below it.
    impl->config = configs[0];
    // The first configuration without alpha wins; if every one has alpha, configs[0] stays.
    for (EGLint i = 0; i < count; ++i) {
        EGLint alpha = 0;
        if (eglGetConfigAttrib(impl->egl, configs[i], EGL_ALPHA_SIZE, &alpha) && alpha == 0) {
            impl->config = configs[i];
            break;
        }
    }
    return std::unique_ptr<WaylandHostWindow>(new WaylandHostWindow(std::move(impl)));
}

// The Impl is freed only after the last GL context that shares it is gone.
WaylandHostWindow::~WaylandHostWindow() = default;

// Each monitor gets its own EGL context, sharing objects with no other. It is made current once
// here, so a failure returns null and the unique_ptr destroys the context.
std::unique_ptr<GlContext> WaylandHostWindow::CreateGlContext(int monitor) {
    if (monitor < 0 || monitor >= MonitorCount()) return nullptr;
    EGLContext context =
        eglCreateContext(impl_->egl, impl_->config, EGL_NO_CONTEXT, kContextAttributes);
    if (context == EGL_NO_CONTEXT) {
        std::fprintf(stderr, "lumetra: EGL: cannot create the context on Wayland: %s\n",
                     EglError().c_str());
        return nullptr;
    }
    auto gl = std::make_unique<WaylandGlContext>(impl_, impl_->slots[size_t(monitor)], context);
    if (!gl->MakeCurrent()) return nullptr;
    return gl;
}

int WaylandHostWindow::MonitorCount() const {
    return static_cast<int>(impl_->slots.size());
}

// Position from the output's geometry, size from the compositor's configure; an empty rectangle
// for an index out of range or a slot with no surface.
HostRect WaylandHostWindow::MonitorRect(int monitor) const {
    if (monitor < 0 || monitor >= MonitorCount()) return {};
    const auto& s = impl_->slots[size_t(monitor)]->current;
    return s ? s->rect : HostRect{};
}

bool WaylandHostWindow::MonitorCovered(int monitor) const {
    if (monitor < 0 || monitor >= MonitorCount()) return false;
    const auto& s = impl_->slots[size_t(monitor)]->current;
    // A slot with no surface counts as covered.
    return !s || s->covered;
}

// Does anything only after a Hide. It rebuilds and compares each monitor's count and rectangle
// with those from before; any difference queues Resize. The same two 1920x1080 monitors give no
// Resize.
void WaylandHostWindow::Show() {
    shown_ = true;
    if (impl_->hidden && !impl_->CheckLost()) {
        const int before = MonitorCount();
        std::vector<HostRect> rects;
        for (int i = 0; i < before; ++i) rects.push_back(MonitorRect(i));
        impl_->Rebuild();
        bool same = MonitorCount() == before;
        for (int i = 0; same && i < before; ++i) same = MonitorRect(i) == rects[size_t(i)];
        if (!same) impl_->sizeChanged = true;
    }
}

void WaylandHostWindow::Hide() {
    shown_ = false;
    if (impl_->CheckLost()) return;
    // An empty buffer takes a layer surface off the screen; it is made again by Show.
    for (auto& slot : impl_->slots) {
        if (!slot->current) continue;
        // Attaching a null buffer and committing takes a layer surface off the screen.
        wl_surface_attach(slot->current->surface, nullptr, 0, 0);
        wl_surface_commit(slot->current->surface);
    }
    wl_display_flush(impl_->display);
    impl_->hidden = true;
}

// Checks in a fixed order: a lost connection, a shutdown request, a message from another program,
// then the compositor's events, size changes and coverage. It returns one event per call, so the
// caller repeats until it gets false.
bool WaylandHostWindow::PollEvent(HostEvent* out) {
    Impl& impl = *impl_;
    if (impl.CheckLost()) {
        *out = HostEvent::Lost;
        return true;
    }
    if (TakeShutdownRequest()) {
        *out = HostEvent::Close;
        return true;
    }
    // Any message other than Suspend or Resume closes the player.
    if (auto message = impl.instances.Take()) {
        *out = *message == PlayerMessage::Suspend  ? HostEvent::Suspend
               : *message == PlayerMessage::Resume ? HostEvent::Resume
                                                   : HostEvent::Close;
        return true;
    }
    impl.Dispatch();
    if (impl.lost) {
        *out = HostEvent::Lost;
        return true;
    }
    for (auto& slot : impl.slots) {
        if (slot->current && (slot->current->closed || slot->current->resized)) {
            // An output went (its surface is closed) or changed its size.
            if (slot->current->closed) impl.outputsChanged = true;
            // Cleared so that each size change is reported once.
            slot->current->resized = false;
            impl.sizeChanged = true;
        }
    }
    // While hidden, the rebuild waits for Show, which rebuilds anyway.
    if (impl.outputsChanged && !impl.hidden) {
        impl.Rebuild();
        impl.sizeChanged = true;
    }
    if (impl.sizeChanged) {
        impl.sizeChanged = false;
        *out = HostEvent::Resize;
        return true;
    }
    if (!shown_ || impl.hidden) return false;
    // Which surfaces the compositor no longer draws.
    const auto now = Clock::now();
    // Starts false with no slots, so an empty host is never reported as covered.
    bool all = !impl.slots.empty();
    for (auto& slot : impl.slots) {
        LayerSurface* s = slot->current.get();
        // Asked at t=0 and still pending at t=501 ms marks the surface covered.
        if (s && s->frame && now - s->frameAsked > kUnseenAfter) s->covered = true;
        // A slot with no surface keeps all false. Covered is reported only when every monitor is
        // covered, and Uncovered as soon as one is seen again.
        all = all && s && s->covered;
    }
    if (all != impl.reportedCovered) {
        impl.reportedCovered = all;
        *out = all ? HostEvent::Covered : HostEvent::Uncovered;
        return true;
    }
    return false;
}

void WaylandHostWindow::WaitForEvents(int timeoutMs) {
    WaitForEventsOr(timeoutMs, {});
}

void WaylandHostWindow::WaitForEventsOr(int timeoutMs, std::span<const int> alsoReadable) {
    Impl& impl = *impl_;
    if (impl.CheckLost()) return;
    // A failed prepare_read means events are queued; returning at once lets PollEvent dispatch
    // them without blocking.
    if (wl_display_prepare_read(impl.display) != 0) return;  // events are waiting already
    // EAGAIN means the socket buffer is full, and the rest goes out on a later flush.
    if (wl_display_flush(impl.display) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(impl.display);
        impl.lost = true;
        SayLost();
        return;
    }
    // The display must stay at index 0, since its result is read by that index after poll.
    std::vector<pollfd> fds = {{wl_display_get_fd(impl.display), POLLIN, 0},
                               {ShutdownSignalFd(), POLLIN, 0},
                               {impl.instances.Fd(), POLLIN, 0}};
    for (int fd : alsoReadable) fds.push_back({fd, POLLIN, 0});
    // While a surface waits for its frame, wake when it would count as not seen.
    if (timeoutMs < 0 && !impl.reportedCovered && !impl.hidden) {
        for (auto& slot : impl.slots)
            if (slot->current && slot->current->frame && !slot->current->covered)
                timeoutMs = static_cast<int>(kUnseenAfter.count()) + 1;
    }
    // The result is not checked; revents alone decide between reading and cancelling.
    poll(fds.data(), fds.size(), timeoutMs);
    if (fds[0].revents & POLLIN) {
        wl_display_read_events(impl.display);
    } else {
        wl_display_cancel_read(impl.display);
    }
    if (fds[0].revents & (POLLHUP | POLLERR)) {
        impl.lost = true;
        SayLost();
    }
}

}  // namespace lumetra
