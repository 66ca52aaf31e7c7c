#include "platform/x11/X11HostWindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <chrono>
#include <deque>
#include <thread>
#include <vector>

#include "platform/posix/PrivateFolder.h"
#include "platform/posix/ShutdownSignals.h"
#include "platform/render/EglContext.h"
#include "platform/x11/ShmPresent.h"
#include "platform/x11/X11Util.h"

namespace lumetra {

using x11::GetAtom;

HostRect ChooseHostRect(const std::vector<MonitorInfo>& monitors, const HostRect& root) {
    for (const MonitorInfo& m : monitors)
        if (m.primary && m.rect.width > 0 && m.rect.height > 0) return m.rect;
    for (const MonitorInfo& m : monitors)
        if (m.rect.x == 0 && m.rect.y == 0 && m.rect.width > 0 && m.rect.height > 0) return m.rect;
    return root;
}

std::vector<HostRect> ChooseScreens(const std::vector<MonitorInfo>& monitors, const HostRect& root,
                                    bool span) {
    if (span) return {root};
    std::vector<HostRect> screens{ChooseHostRect(monitors, root)};
    for (const MonitorInfo& m : monitors) {
        if (m.rect.width <= 0 || m.rect.height <= 0) continue;
        if (std::find(screens.begin(), screens.end(), m.rect) == screens.end())
            screens.push_back(m.rect);
    }
    return screens;
}

std::vector<std::string> ParseUriList(std::string_view text) {
    std::vector<std::string> uris;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
        if (line.empty() || line[0] == '#') continue;
        uris.emplace_back(line);
    }
    return uris;
}

bool IsWhollyCovered(const std::vector<WindowArea>& above, const HostRect& ours) {
    for (const WindowArea& w : above) {
        if (w.opaque && w.rect.x <= ours.x && w.rect.y <= ours.y &&
            static_cast<long>(w.rect.x) + w.rect.width >= static_cast<long>(ours.x) + ours.width &&
            static_cast<long>(w.rect.y) + w.rect.height >= static_cast<long>(ours.y) + ours.height)
            return true;
    }
    return false;
}

namespace {

// Says once that the display is gone, and removes the private folders first: they are all the
// process leaves outside its own files. Touches no X connection; safe on any thread.
void DisplayEnded() {
    PrivateFolder::RemoveAllNow();
    static std::atomic<bool> said{false};
    if (said.exchange(true)) return;
    static constexpr char kMessage[] =
        "lumetra: the connection to the X display was lost (the session ended or the X server "
        "stopped); the player ends\n";
    [[maybe_unused]] ssize_t written = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
}

// Xlib calls this when it finds a connection broken. Where Xlib may not return from it (no
// exit handler, or a connection other than the window's), it exits after this.
int OnConnectionLost(Display*) {
    DisplayEnded();
    return 0;
}

// The window's display, for the protocol-error handler below; and the handler it replaced.
Display* windowDisplay = nullptr;
XErrorHandler otherHandler = nullptr;

// Other clients' windows come and go while the player looks at them (the stacking above it,
// monitors removed): a request naming a window that has just gone fails, and Xlib's default
// handler would end the player for it. On the window's display such errors are said once
// and the request counts as failed; errors of another connection (the toolkit's) go to the
// handler that was there before.
int OnProtocolError(Display* display, XErrorEvent* error) {
    if (display != windowDisplay) return otherHandler ? otherHandler(display, error) : 0;
    static bool said = false;
    if (!said) {
        said = true;
        char text[128] = {};
        XGetErrorText(display, error->error_code, text, sizeof text);
        std::fprintf(stderr, "lumetra: an X request failed (%s, request %d); the player goes on\n", text,
                     int(error->request_code));
    }
    return 0;
}

// Root window events a shown desktop window follows: other windows' stacking changes, and
// the root's own size (the screen resized without RandR's notice, or before it).
constexpr long kRootEvents = SubstructureNotifyMask | PropertyChangeMask | StructureNotifyMask;

// How long the player has, once the server hung up, to end through its own shutdown: the
// player is gone within a second of losing its display either way.
constexpr int kShutdownGraceMs = 800;

// Watches the window's connection from a thread of its own. When the server hangs up, the
// player's loop normally sees it and ends; but a frame being drawn at that moment can be
// stuck for good inside the GL driver (its image transfer loops over a dead connection), and
// then nothing on the main thread runs again. So when the window is not gone within
// kShutdownGraceMs of the hang-up, the watch removes the private folders and ends the process.
class HangUpWatch {
public:
    explicit HangUpWatch(int connection) {
        if (pipe2(wake_, O_CLOEXEC) != 0) return;
        thread_ = std::thread([this, connection] { Run(connection); });
    }
    ~HangUpWatch() {
        if (!thread_.joinable()) return;
        [[maybe_unused]] ssize_t written = write(wake_[1], "x", 1);
        thread_.join();
        close(wake_[0]);
        close(wake_[1]);
    }
    HangUpWatch(const HangUpWatch&) = delete;
    HangUpWatch& operator=(const HangUpWatch&) = delete;

    bool HungUp() const { return hungUp_; }

private:
    void Run(int connection) {
        // No events asked on the connection (its data is Xlib's): a hang-up is always reported.
        pollfd fds[2] = {{connection, 0, 0}, {wake_[0], POLLIN, 0}};
        for (;;) {
            if (poll(fds, 2, -1) < 0 && errno != EINTR) return;
            if (fds[1].revents) return;  // the window goes: the player is ending normally
            if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) break;
        }
        hungUp_ = true;
        int ready;
        do ready = poll(&fds[1], 1, kShutdownGraceMs);
        while (ready < 0 && errno == EINTR);
        if (ready > 0) return;
        DisplayEnded();
        _exit(1);  // the main thread is stuck: no destructor may run beside it
    }

    int wake_[2] = {-1, -1};
    std::atomic<bool> hungUp_{false};
    std::thread thread_;
};

}  // namespace

struct X11HostWindow::Impl {
    Display* display = nullptr;
    Window window = 0;
    Colormap colormap = 0;
    Visual* visual = nullptr;
    int depth = 0;
    bool span = false;
    // The windows of the other monitors (desktop mode), each a scene of its own; the same
    // kind of window as the first, without its icon stacking.
    struct Extra {
        Window window = 0;
        HostRect rect;
        bool obscured = false, coveredAbove = false;
    };
    std::vector<Extra> extras;
    // Windows of monitors that went, unmapped: destroyed at the next change, once the player
    // has let go of the contexts drawing into them (which Resize tells it to do).
    std::vector<Window> retired;
    Atom wmProtocols = 0, wmDeleteWindow = 0, playerMessage = 0, clientListStacking = 0;
    bool restackPending = false;
    // The screen or its monitors may have changed: the window's rectangle is chosen again.
    bool screenChanged = false;
    int randrEventBase = -1;  // -1: no RandR, only the root's size is followed
    // Covering: the server's visibility notice (without a compositor), or a window above ours
    // holding all of it (found from the stacking, which also works under a compositor).
    // `covered` is what was last reported: the player hears of changes only.
    bool obscured = false, coveredAbove = false, covered = false;
    bool coverCheckPending = false;
    // Set when the connection broke: every later Xlib call on it returns at once.
    bool lost = false;
    std::unique_ptr<HangUpWatch> watch;
    // Top-level windows (frames under a window manager) seen at the last stacking check:
    // only their restacking, a newly mapped window or a changed client list needs another.
    Window ourFrame = 0, iconFrame = 0;
    static constexpr size_t kRestacksPerSecond = 4;
    std::deque<std::chrono::steady_clock::time_point> recentRestacks;

    void MarkLost() {
        if (!lost) DisplayEnded();
        lost = true;
    }
    // Whether the connection is gone (found by Xlib, the wait or the watch).
    bool CheckLost() {
        if (!lost && watch && watch->HungUp()) MarkLost();
        return lost;
    }
    // Whether `w` is one of the player's windows: its index (0 the first), else -1.
    int ScreenOf(Window w) const {
        if (w == window) return 0;
        for (size_t i = 0; i < extras.size(); ++i)
            if (extras[i].window == w) return static_cast<int>(i) + 1;
        return -1;
    }

    ~Impl() {
        watch.reset();  // before the connection's descriptor is closed
        // A dead connection is left as it is (the process is ending): closing it would put
        // requests on it, which Xlib refuses with a message each.
        if (!display || lost) return;
        if (window) XDestroyWindow(display, window);
        for (const Extra& extra : extras) XDestroyWindow(display, extra.window);
        for (Window w : retired) XDestroyWindow(display, w);
        if (colormap) XFreeColormap(display, colormap);
        XCloseDisplay(display);
        if (windowDisplay == display) windowDisplay = nullptr;
    }
};

namespace {

std::vector<MonitorInfo> QueryMonitors(Display* display, Window root) {
    std::vector<MonitorInfo> out;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(display, &eventBase, &errorBase) ||
        !XRRQueryVersion(display, &major, &minor) || major * 100 + minor < 105)
        return out;
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &count);
    for (int i = 0; i < count; ++i) {
        const XRRMonitorInfo& m = monitors[i];
        out.push_back({{m.x, m.y, m.width, m.height}, m.primary != 0});
    }
    if (monitors) XRRFreeMonitors(monitors);
    return out;
}

void SetAtoms(Display* display, Window window, const char* property,
              std::initializer_list<const char*> names) {
    std::vector<Atom> atoms;
    for (const char* name : names) atoms.push_back(GetAtom(display, name));
    XChangeProperty(display, window, GetAtom(display, property), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.data()),
                    static_cast<int>(atoms.size()));
}

void SetCardinal(Display* display, Window window, const char* property, unsigned long value) {
    XChangeProperty(display, window, GetAtom(display, property), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
}

// Where the window is meant to be, for the window manager.
void SetPlace(Display* display, Window window, const HostRect& rect) {
    XSizeHints sizeHints{};
    sizeHints.flags = USPosition | USSize;
    sizeHints.x = rect.x;
    sizeHints.y = rect.y;
    sizeHints.width = rect.width;
    sizeHints.height = rect.height;
    XSetWMNormalHints(display, window, &sizeHints);
}

// An opaque 24-bit visual: with an alpha channel a compositor would show the desktop through
// wherever the scene leaves alpha at 0, and the scene never writes alpha.
Visual* OpaqueVisual(Display* display, int screen, int* depth) {
    XVisualInfo info{};
    if (DefaultDepth(display, screen) == 24) {
        *depth = 24;
        return DefaultVisual(display, screen);
    }
    if (XMatchVisualInfo(display, screen, 24, TrueColor, &info)) {
        *depth = 24;
        return info.visual;
    }
    *depth = DefaultDepth(display, screen);
    return DefaultVisual(display, screen);
}

bool IsDesktopWindow(Display* display, Window window) {
    Atom desktop = GetAtom(display, "_NET_WM_WINDOW_TYPE_DESKTOP");
    for (Atom type :
         x11::AtomListProperty(display, window, GetAtom(display, "_NET_WM_WINDOW_TYPE")))
        if (type == desktop) return true;
    return false;
}

struct Stacking {
    int ours = -1;   // index of our top-level in the stacking order, bottom first
    int icons = -1;  // index of the icon program's top-level; -1 when there is none
    Window iconFrame = 0, iconClient = 0, ourFrame = 0;
};

Stacking ReadStacking(Display* display, Window ours) {
    Stacking s;
    std::vector<x11::TopLevel> tops = x11::TopLevels(display);
    x11::ErrorTrap trap(display);
    for (size_t i = 0; i < tops.size(); ++i) {
        const x11::TopLevel& top = tops[i];
        if (top.client == ours || top.frame == ours) {
            s.ours = static_cast<int>(i);
            s.ourFrame = top.frame;
        } else if (s.icons < 0 && x11::IsWindowViewable(display, top.frame) &&
                   IsDesktopWindow(display, top.client) &&
                   !x11::HasClass(display, top.client, kHostWindowClass) &&
                   !x11::HasClass(display, top.client, kPreviewWindowClass)) {
            s.icons = static_cast<int>(i);
            s.iconFrame = top.frame;
            s.iconClient = top.client;
        }
    }
    return s;
}

// The window a property of `window` names (32-bit WINDOW); 0 when there is none.
Window WindowProperty(Display* display, Window window, Atom property) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window found = 0;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format,
                           &count, &after, &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1 && data)
        found = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return found;
}

// Whether a window manager runs. A manager that exited (or was killed) leaves the root's
// _NET_SUPPORTING_WM_CHECK behind: trusted only when the window it names still exists and
// names itself in the same property.
bool HasWindowManager(Display* display) {
    x11::ErrorTrap trap(display);  // the named window may be gone
    const Atom check = GetAtom(display, "_NET_SUPPORTING_WM_CHECK");
    const Window supporting = WindowProperty(display, DefaultRootWindow(display), check);
    return supporting != 0 && WindowProperty(display, supporting, check) == supporting;
}

// Places our window directly below (or above) the sibling. A window manager owns stacking of
// the windows it manages and is asked; without one the server restacks directly, and "below
// the icons" is the very bottom: directly below an icon window that is not itself at the
// bottom would leave the scene over every window under it.
void Restack(Display* display, Window ours, Window ourFrame, Window siblingClient,
             Window siblingFrame, int mode) {
    x11::ErrorTrap trap(display);
    if (HasWindowManager(display)) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = ours;
        event.xclient.message_type = GetAtom(display, "_NET_RESTACK_WINDOW");
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;  // from a pager-like program: always honoured
        event.xclient.data.l[1] = static_cast<long>(siblingClient);
        event.xclient.data.l[2] = mode;
        XSendEvent(display, DefaultRootWindow(display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
    } else if (mode == Below) {
        XLowerWindow(display, ourFrame);
    } else {
        XWindowChanges changes{};
        changes.sibling = siblingFrame;
        changes.stack_mode = mode;
        XConfigureWindow(display, ourFrame, CWSibling | CWStackMode, &changes);
    }
}

}  // namespace

// One window of the player at `rect`: a desktop-type window below the others, or the preview.
// 0 when it cannot be made.
Window X11HostWindow::MakeWindow(Impl& impl, const HostRect& rect, bool preview) {
    Display* d = impl.display;
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = None;  // the scene draws every pixel: no server clear first
    attributes.border_pixel = 0;
    attributes.colormap = impl.colormap;
    // Visibility: a window fully covered by others is told so by the server (without a
    // compositor; under one every window counts as seen).
    attributes.event_mask = ExposureMask | StructureNotifyMask | VisibilityChangeMask;
    const Window w =
        XCreateWindow(d, DefaultRootWindow(d), rect.x, rect.y, static_cast<unsigned>(rect.width),
                      static_cast<unsigned>(rect.height), 0, impl.depth, InputOutput, impl.visual,
                      CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask, &attributes);
    if (!w) return 0;
    const char* windowClass = preview ? kPreviewWindowClass : kHostWindowClass;
    XClassHint classHint{const_cast<char*>(windowClass), const_cast<char*>(windowClass)};
    XSetClassHint(d, w, &classHint);
    XStoreName(d, w, kHostWindowName);
    XChangeProperty(d, w, GetAtom(d, "_NET_WM_NAME"), GetAtom(d, "UTF8_STRING"), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(kHostWindowName),
                    static_cast<int>(std::char_traits<char>::length(kHostWindowName)));
    SetPlace(d, w, rect);
    XSetWMProtocols(d, w, &impl.wmDeleteWindow, 1);
    SetCardinal(d, w, "_NET_WM_PID", static_cast<unsigned long>(getpid()));
    if (preview) {
        SetAtoms(d, w, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_NORMAL"});
    } else {
        SetAtoms(d, w, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_DESKTOP"});
        SetAtoms(d, w, "_NET_WM_STATE",
                 {"_NET_WM_STATE_BELOW", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR",
                  "_NET_WM_STATE_SKIP_PAGER"});
        SetCardinal(d, w, "_NET_WM_DESKTOP", 0xFFFFFFFFul);  // on every workspace
    }
    return w;
}

X11HostWindow::X11HostWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
X11HostWindow::~X11HostWindow() = default;

std::unique_ptr<X11HostWindow> X11HostWindow::Create(const HostWindowOptions& options,
                                                     std::string* error) {
    auto impl = std::make_unique<Impl>();
    impl->display =
        XOpenDisplay(options.displayName.empty() ? nullptr : options.displayName.c_str());
    if (!impl->display) {
        *error = "cannot open the X display";
        return nullptr;
    }
    Display* d = impl->display;
    XSetIOErrorHandler(OnConnectionLost);
    windowDisplay = d;
    XErrorHandler previous = XSetErrorHandler(OnProtocolError);
    if (previous != OnProtocolError) otherHandler = previous;
#if LUMETRA_HAVE_X_IO_EXIT_HANDLER
    // Instead of Xlib's exit: mark the window lost and return, so that the player leaves
    // through its ordinary shutdown (PollEvent reports HostEvent::Lost).
    XSetIOErrorExitHandler(
        d, [](Display*, void* impl) { static_cast<Impl*>(impl)->lost = true; }, impl.get());
#endif
    impl->watch = std::make_unique<HangUpWatch>(ConnectionNumber(d));
    int screen = DefaultScreen(d);
    Window root = RootWindow(d, screen);

    HostRect rect{0, 0, options.width, options.height};
    std::vector<HostRect> screens{rect};
    if (!options.preview) {
        HostRect rootRect{0, 0, DisplayWidth(d, screen), DisplayHeight(d, screen)};
        screens = ChooseScreens(QueryMonitors(d, root), rootRect, options.span);
        rect = screens[0];
    }
    if (rect.width <= 0 || rect.height <= 0) {
        *error = "the window would have no size";
        return nullptr;
    }

    impl->visual = OpaqueVisual(d, screen, &impl->depth);
    impl->colormap = XCreateColormap(d, root, impl->visual, AllocNone);
    impl->wmProtocols = GetAtom(d, "WM_PROTOCOLS");
    impl->wmDeleteWindow = GetAtom(d, "WM_DELETE_WINDOW");
    impl->playerMessage = GetAtom(d, "KRZManager_MSG");
    impl->clientListStacking = GetAtom(d, "_NET_CLIENT_LIST_STACKING");
    impl->span = options.span;
    impl->window = MakeWindow(*impl, rect, options.preview);
    if (!impl->window) {
        *error = "cannot create the window";
        return nullptr;
    }
    if (!options.preview) {
        // The desktop icons drawn over the scene take the pointer and the keys (motion only
        // while a button is held: dragging, the rubber band), on the first window.
        XSelectInput(d, impl->window,
                     ExposureMask | StructureNotifyMask | VisibilityChangeMask | ButtonPressMask |
                         ButtonReleaseMask | ButtonMotionMask | KeyPressMask);
        XWMHints hints{};
        hints.flags = InputHint;
        hints.input = True;
        XSetWMHints(d, impl->window, &hints);
        for (size_t i = 1; i < screens.size(); ++i) {
            if (Window extra = MakeWindow(*impl, screens[i], false))
                impl->extras.push_back({extra, screens[i]});
        }
    }
    if (!options.preview) {
        // Stacking changes of other windows, to stay below the icon program's window.
        XSelectInput(d, root, kRootEvents);
        // Screen size and monitor changes (xrandr, a monitor plugged in or out).
        int eventBase = 0, errorBase = 0;
        if (XRRQueryExtension(d, &eventBase, &errorBase)) {
            impl->randrEventBase = eventBase;
            XRRSelectInput(d, root,
                           RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask |
                               RROutputChangeNotifyMask);
        }
    }
    XFlush(d);

    std::unique_ptr<X11HostWindow> host(new X11HostWindow(std::move(impl)));
    host->rect_ = rect;
    host->preview_ = options.preview;
    return host;
}

std::unique_ptr<GlContext> X11HostWindow::CreateGlContext() {
    return CreateGlContext(0);
}

int X11HostWindow::MonitorCount() const {
    return 1 + static_cast<int>(impl_->extras.size());
}

HostRect X11HostWindow::MonitorRect(int screen) const {
    if (screen <= 0 || screen > static_cast<int>(impl_->extras.size())) return rect_;
    return impl_->extras[static_cast<size_t>(screen - 1)].rect;
}

bool X11HostWindow::MonitorCovered(int screen) const {
    if (screen <= 0 || screen > static_cast<int>(impl_->extras.size()))
        return impl_->obscured || impl_->coveredAbove;
    const Impl::Extra& extra = impl_->extras[static_cast<size_t>(screen - 1)];
    return extra.obscured || extra.coveredAbove;
}

std::unique_ptr<GlContext> X11HostWindow::CreateGlContext(int screen) {
    const bool extra = screen > 0 && screen <= static_cast<int>(impl_->extras.size());
    const Window window = extra ? impl_->extras[static_cast<size_t>(screen - 1)].window : impl_->window;
    const HostRect rect = MonitorRect(screen);
    // LUMETRA_PRESENT=swap or =shm forces a path (benchmarks and tests compare them); by
    // default a software renderer presents through MIT-SHM and a GPU swaps.
    const char* forced = std::getenv("LUMETRA_PRESENT");
    const std::string path = forced ? forced : "";
    if (path != "swap") {
        ShmPresentRequest request;
        request.display = impl_->display;
        request.window = window;
        request.width = rect.width;
        request.height = rect.height;
        request.softwareOnly = path != "shm";
        Impl* impl = impl_.get();
        request.connectionLost = [impl] { return impl->CheckLost(); };
        std::string why;
        if (auto context = CreateShmPresentContext(request, &why)) return context;
        if (path == "shm") {
            std::fprintf(stderr, "lumetra: cannot present through MIT-SHM: %s\n", why.c_str());
        }
    }
    return EglContext::CreateForX11Window(impl_->display, window);
}

void* X11HostWindow::NativeDisplay() const {
    return impl_->display;
}
unsigned long X11HostWindow::NativeWindow() const {
    return impl_->window;
}

void X11HostWindow::Show() {
    XMapWindow(impl_->display, impl_->window);
    for (const Impl::Extra& extra : impl_->extras) {
        XMapWindow(impl_->display, extra.window);
        XLowerWindow(impl_->display, extra.window);
    }
    shown_ = true;
    if (!preview_) {
        XSelectInput(impl_->display, DefaultRootWindow(impl_->display), kRootEvents);
        impl_->screenChanged = true;  // root size changes were not followed while hidden
        impl_->coverCheckPending = true;
        // Without a manager nothing keeps the desktop window below the others: it goes to
        // the bottom itself (and KeepStacking puts it over the icons when asked).
        Stacking s = ReadStacking(impl_->display, impl_->window);
        if (s.icons < 0 || !HasWindowManager(impl_->display))
            XLowerWindow(impl_->display, impl_->window);
        KeepStacking();
    }
    XSync(impl_->display, False);  // mapped when Show returns, for anyone who looks next
}

bool X11HostWindow::FollowScreen() {
    impl_->screenChanged = false;
    if (preview_ || impl_->lost) return false;
    Display* d = impl_->display;
    const int screen = DefaultScreen(d);
    const Window root = RootWindow(d, screen);
    XWindowAttributes rootAttributes;
    if (!XGetWindowAttributes(d, root, &rootAttributes)) return false;
    const std::vector<HostRect> screens =
        ChooseScreens(QueryMonitors(d, root), {0, 0, rootAttributes.width, rootAttributes.height},
                      impl_->span);
    const HostRect& rect = screens[0];
    if (rect.width <= 0 || rect.height <= 0) return false;
    bool changed = false;
    if (rect != rect_) {
        Place(impl_->window, rect);
        rect_ = rect;
        changed = true;
    }
    // The other monitors: windows moved, made for new ones, and gone with removed ones.
    for (Window w : impl_->retired) XDestroyWindow(d, w);
    impl_->retired.clear();
    auto& extras = impl_->extras;
    while (extras.size() > screens.size() - 1) {
        XUnmapWindow(d, extras.back().window);
        impl_->retired.push_back(extras.back().window);
        extras.pop_back();
        changed = true;
    }
    for (size_t i = 1; i < screens.size(); ++i) {
        if (i - 1 < extras.size()) {
            if (extras[i - 1].rect == screens[i]) continue;
            Place(extras[i - 1].window, screens[i]);
            extras[i - 1].rect = screens[i];
        } else if (Window w = MakeWindow(*impl_, screens[i], false)) {
            extras.push_back({w, screens[i]});
            if (shown_) {
                XMapWindow(d, w);
                XLowerWindow(d, w);
            }
        }
        changed = true;
    }
    XFlush(d);
    return changed;
}

void X11HostWindow::Place(unsigned long window, const HostRect& rect) {
    XMoveResizeWindow(impl_->display, window, rect.x, rect.y, static_cast<unsigned>(rect.width),
                      static_cast<unsigned>(rect.height));
    SetPlace(impl_->display, window, rect);
}

void X11HostWindow::Hide() {
    XUnmapWindow(impl_->display, impl_->window);
    // Mapped again, the server tells the visibility afresh and the stacking is looked at anew.
    impl_->obscured = impl_->coveredAbove = impl_->covered = false;
    for (Impl::Extra& extra : impl_->extras) {
        XUnmapWindow(impl_->display, extra.window);
        extra.obscured = extra.coveredAbove = false;
    }
    // Hidden, the stacking of other windows does not matter: their changes would only wake
    // a suspended player. Show selects them again and checks the stacking then.
    if (!preview_) XSelectInput(impl_->display, DefaultRootWindow(impl_->display), NoEventMask);
    shown_ = false;
    XSync(impl_->display, False);  // unmapped when Hide returns
}

void X11HostWindow::KeepStacking(bool requested) {
    impl_->restackPending = false;
    if (preview_ || !shown_ || impl_->lost) return;
    Display* d = impl_->display;
    Stacking s = ReadStacking(d, impl_->window);
    impl_->ourFrame = s.ourFrame;
    impl_->iconFrame = s.iconFrame;
    if (s.icons < 0 || s.ours < 0) return;
    // Without a window manager nothing keeps other windows above ours: directly above the
    // icon window could be above ordinary windows under it, so the window stays at the very
    // bottom (and an opaque icon window then hides the scene) whatever the icons do.
    const bool below = WantsBelowIcons() || (iconLayer_ && !HasWindowManager(d));
    bool wrong = below ? s.ours > s.icons : s.ours < s.icons;
    if (!wrong) return;
    // An icon program that itself keeps going to the bottom would make the two windows chase
    // each other: at most kRestacksPerSecond moves of our own, the rest wait for the next poll.
    auto now = std::chrono::steady_clock::now();
    auto& recent = impl_->recentRestacks;
    while (!recent.empty() && now - recent.front() > std::chrono::seconds(1)) recent.pop_front();
    if (!requested && recent.size() >= Impl::kRestacksPerSecond) {
        impl_->restackPending = true;
        return;
    }
    recent.push_back(now);
    Restack(d, impl_->window, s.ourFrame, s.iconClient, s.iconFrame, below ? Below : Above);
    XFlush(d);
}

bool X11HostWindow::IconsShown() {
    if (preview_ || !shown_) return false;
    Stacking s = ReadStacking(impl_->display, impl_->window);
    return s.icons >= 0 && s.ours >= 0 && s.ours < s.icons;
}

bool X11HostWindow::ToggleIcons() {
    if (preview_ || !shown_) return false;
    Stacking s = ReadStacking(impl_->display, impl_->window);
    if (s.icons < 0) return false;
    iconsWanted_ = !(s.ours < s.icons);
    KeepStacking(true);
    return iconsWanted_;
}

void X11HostWindow::SetDrawsIcons(bool drawn) {
    iconLayer_ = true;
    drawsIcons_ = drawn;
    if (preview_) return;
    KeepStacking(true);
    impl_->coverCheckPending = true;  // the icon window may cover ours now, or no longer
}

std::string X11HostWindow::IconProgramClass() {
    if (preview_ || impl_->lost) return {};
    Display* d = impl_->display;
    const Stacking s = ReadStacking(d, impl_->window);
    if (s.icons < 0) return {};
    x11::ErrorTrap trap(d);
    XClassHint hint{};
    if (!XGetClassHint(d, s.iconClient, &hint)) return {};
    std::string name = hint.res_class ? hint.res_class : "";
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

void X11HostWindow::SetInputHandler(std::function<void(const HostInput&)> handler) {
    input_ = std::move(handler);
}

namespace {

HostInput::Key KeyOf(KeySym sym) {
    using K = HostInput::Key;
    switch (sym) {
        case XK_Left: case XK_KP_Left: return K::Left;
        case XK_Right: case XK_KP_Right: return K::Right;
        case XK_Up: case XK_KP_Up: return K::Up;
        case XK_Down: case XK_KP_Down: return K::Down;
        case XK_Return: case XK_KP_Enter: return K::Enter;
        case XK_Delete: case XK_KP_Delete: return K::Delete;
        case XK_F2: return K::F2;
        case XK_Escape: return K::Escape;
        case XK_Menu: return K::Menu;
        case XK_a: case XK_A: return K::A;
        default: return K::Other;
    }
}

}  // namespace

void X11HostWindow::SetDropHandler(
    std::function<void(const std::vector<std::string>& uris, int x, int y)> handler) {
    drop_ = std::move(handler);
    if (preview_ || impl_->lost) return;
    // XdndAware: the protocol version we speak.
    Display* d = impl_->display;
    const Atom atom = GetAtom(d, "XdndAware");
    const unsigned long version = 5;
    XChangeProperty(d, impl_->window, atom, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&version), 1);
    XFlush(d);
}

namespace {

// Dropped data larger than this is refused (a list of file addresses is far smaller).
constexpr long kMaxDropBytes = 1 << 20;

void SendDndMessage(Display* d, Window to, Window from, const char* type, long l1, long l2, long l3,
                    long l4) {
    XEvent reply{};
    reply.xclient.type = ClientMessage;
    reply.xclient.window = to;
    reply.xclient.message_type = GetAtom(d, type);
    reply.xclient.format = 32;
    reply.xclient.data.l[0] = static_cast<long>(from);
    reply.xclient.data.l[1] = l1;
    reply.xclient.data.l[2] = l2;
    reply.xclient.data.l[3] = l3;
    reply.xclient.data.l[4] = l4;
    x11::ErrorTrap trap(d);  // the source may be gone
    XSendEvent(d, to, False, NoEventMask, &reply);
    XFlush(d);
}

}  // namespace

bool X11HostWindow::HandleDnd(void* raw) {
    XEvent& event = *static_cast<XEvent*>(raw);
    Display* d = impl_->display;
    const Window ours = impl_->window;
    if (event.type == SelectionNotify) {
        if (event.xselection.requestor != ours || event.xselection.selection != GetAtom(d, "XdndSelection"))
            return false;
        std::vector<std::string> uris;
        if (event.xselection.property != None) {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(d, ours, event.xselection.property, 0, kMaxDropBytes / 4, True,
                                   AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
                data && format == 8 && after == 0)
                uris = ParseUriList(std::string_view(reinterpret_cast<const char*>(data), count));
            if (data) XFree(data);
        }
        const bool accepted = !uris.empty();
        if (dndSource_)
            SendDndMessage(d, dndSource_, ours, "XdndFinished", accepted ? 1 : 0,
                           accepted ? static_cast<long>(GetAtom(d, "XdndActionCopy")) : 0, 0, 0);
        dndSource_ = 0;
        if (accepted && drop_) drop_(uris, dndX_, dndY_);
        return true;
    }
    if (event.type != ClientMessage || event.xclient.window != ours || !drop_) return false;
    const Atom type = event.xclient.message_type;
    const Window source = static_cast<Window>(event.xclient.data.l[0]);
    if (type == GetAtom(d, "XdndEnter")) {
        dndSource_ = source;
        return true;
    }
    if (type == GetAtom(d, "XdndPosition")) {
        dndSource_ = source;
        dndX_ = static_cast<int>((event.xclient.data.l[2] >> 16) & 0xFFFF) - rect_.x;
        dndY_ = static_cast<int>(event.xclient.data.l[2] & 0xFFFF) - rect_.y;
        // Accepted anywhere on the window, as a copy.
        SendDndMessage(d, source, ours, "XdndStatus", 1, 0, 0, static_cast<long>(GetAtom(d, "XdndActionCopy")));
        return true;
    }
    if (type == GetAtom(d, "XdndLeave")) {
        dndSource_ = 0;
        return true;
    }
    if (type == GetAtom(d, "XdndDrop")) {
        if (source != dndSource_) return true;
        XConvertSelection(d, GetAtom(d, "XdndSelection"), GetAtom(d, "text/uri-list"),
                          GetAtom(d, "LUMETRA_DROP"), ours, static_cast<Time>(event.xclient.data.l[2]));
        XFlush(d);
        return true;
    }
    return false;
}

bool X11HostWindow::ForwardToRoot(const HostInput& press) {
    if (preview_ || impl_->lost) return false;
    Display* d = impl_->display;
    if (!HasWindowManager(d)) return false;
    // The press gave us an implicit grab: let go of it, so that the manager can grab the
    // pointer for its menu, and hand it the press as if made on the root window.
    XUngrabPointer(d, CurrentTime);
    XUngrabKeyboard(d, CurrentTime);
    const Window root = DefaultRootWindow(d);
    XEvent event{};
    event.xbutton.type = ButtonPress;
    event.xbutton.display = d;
    event.xbutton.window = root;
    event.xbutton.root = root;
    event.xbutton.subwindow = None;
    event.xbutton.time = press.timeMs;
    event.xbutton.x = event.xbutton.x_root = rect_.x + press.x;
    event.xbutton.y = event.xbutton.y_root = rect_.y + press.y;
    event.xbutton.button = static_cast<unsigned>(press.button);
    event.xbutton.same_screen = True;
    x11::ErrorTrap trap(d);
    XSendEvent(d, root, False, ButtonPressMask, &event);
    event.xbutton.type = ButtonRelease;
    event.xbutton.state = Button1Mask << (press.button - 1);
    XSendEvent(d, root, False, ButtonReleaseMask, &event);
    XFlush(d);
    return true;
}

bool X11HostWindow::PollEvent(HostEvent* out) {
    if (impl_->CheckLost()) {
        *out = HostEvent::Lost;
        return true;
    }
    if (TakeShutdownRequest()) {
        *out = HostEvent::Close;
        return true;
    }
    Display* d = impl_->display;
    Window root = DefaultRootWindow(d);
    while (XPending(d)) {
        XEvent event;
        XNextEvent(d, &event);
        switch (event.type) {
            case ButtonPress:
            case ButtonRelease:
            case MotionNotify:
            case KeyPress: {
                if (!input_ || event.xany.window != impl_->window) break;
                HostInput in;
                unsigned state = 0;
                if (event.type == KeyPress) {
                    in.kind = HostInput::Kind::Key;
                    in.key = KeyOf(XLookupKeysym(&event.xkey, 0));
                    in.x = event.xkey.x;
                    in.y = event.xkey.y;
                    in.timeMs = event.xkey.time;
                    state = event.xkey.state;
                } else if (event.type == MotionNotify) {
                    // Only the latest of a run of motions matters.
                    while (XCheckTypedWindowEvent(d, impl_->window, MotionNotify, &event)) {}
                    in.kind = HostInput::Kind::Motion;
                    in.x = event.xmotion.x;
                    in.y = event.xmotion.y;
                    in.timeMs = event.xmotion.time;
                    state = event.xmotion.state;
                } else {
                    in.kind = event.type == ButtonPress ? HostInput::Kind::Press
                                                        : HostInput::Kind::Release;
                    in.x = event.xbutton.x;
                    in.y = event.xbutton.y;
                    in.button = static_cast<int>(event.xbutton.button);
                    in.timeMs = event.xbutton.time;
                    state = event.xbutton.state;
                    // A click on the desktop gives it the keys (arrows, Enter) as in an icon
                    // program.
                    if (event.type == ButtonPress) {
                        x11::ErrorTrap trap(d);
                        XSetInputFocus(d, impl_->window, RevertToParent, event.xbutton.time);
                    }
                }
                in.ctrl = (state & ControlMask) != 0;
                in.shift = (state & ShiftMask) != 0;
                input_(in);
                break;
            }
            case SelectionNotify:
                HandleDnd(&event);
                break;
            case ClientMessage: {
                if (impl_->ScreenOf(event.xclient.window) < 0 || event.xclient.format != 32) break;
                if (HandleDnd(&event)) break;
                long value = event.xclient.data.l[0];
                if (event.xclient.message_type == impl_->wmProtocols &&
                    static_cast<Atom>(value) == impl_->wmDeleteWindow) {
                    *out = HostEvent::Close;
                    return true;
                }
                if (event.xclient.message_type != impl_->playerMessage) break;
                if (value == static_cast<long>(PlayerMessage::Suspend))
                    *out = HostEvent::Suspend;
                else if (value == static_cast<long>(PlayerMessage::Resume))
                    *out = HostEvent::Resume;
                else if (value == static_cast<long>(PlayerMessage::Close))
                    *out = HostEvent::Close;
                else
                    break;
                return true;
            }
            case VisibilityNotify: {
                const int screen = impl_->ScreenOf(event.xvisibility.window);
                const bool obscured = event.xvisibility.state == VisibilityFullyObscured;
                if (screen == 0) impl_->obscured = obscured;
                if (screen > 0) impl_->extras[static_cast<size_t>(screen - 1)].obscured = obscured;
                break;
            }
            case UnmapNotify:
                if (event.xunmap.event == root) impl_->coverCheckPending = true;
                break;
            case Expose:
                if (impl_->ScreenOf(event.xexpose.window) >= 0 && event.xexpose.count == 0) {
                    *out = HostEvent::Redraw;
                    return true;
                }
                break;
            case DestroyNotify:
                if (event.xdestroywindow.event == root) impl_->coverCheckPending = true;
                if (event.xdestroywindow.window == impl_->window) {
                    impl_->window = 0;
                    *out = HostEvent::Close;
                    return true;
                }
                break;
            case MapNotify:
                if (event.xmap.event == root) impl_->restackPending = impl_->coverCheckPending = true;
                break;
            case ConfigureNotify: {
                Window moved = event.xconfigure.window;
                if (moved == root) {
                    XRRUpdateConfiguration(&event);  // Xlib's idea of the screen's size
                    impl_->screenChanged = true;
                    break;
                }
                if (event.xconfigure.event == root) impl_->coverCheckPending = true;
                if (preview_ && moved == impl_->window &&
                    (event.xconfigure.width != rect_.width ||
                     event.xconfigure.height != rect_.height)) {
                    rect_.width = event.xconfigure.width;
                    rect_.height = event.xconfigure.height;
                    *out = HostEvent::Resize;
                    return true;
                }
                // Ours may have been raised by someone; KeepStacking acts only when the order
                // is wrong, so its own moves end here.
                if (event.xconfigure.event == root &&
                    (moved == impl_->window || moved == impl_->ourFrame ||
                     (moved != 0 && moved == impl_->iconFrame)))
                    impl_->restackPending = true;
                break;
            }
            case PropertyNotify:
                if (event.xproperty.window == root &&
                    event.xproperty.atom == impl_->clientListStacking)
                    impl_->restackPending = true;
                break;
            default:
                if (impl_->randrEventBase >= 0 &&
                    (event.type == impl_->randrEventBase + RRScreenChangeNotify ||
                     event.type == impl_->randrEventBase + RRNotify)) {
                    XRRUpdateConfiguration(&event);
                    impl_->screenChanged = true;
                }
                break;
        }
    }
    if (impl_->CheckLost()) {  // found while reading the connection
        *out = HostEvent::Lost;
        return true;
    }
    // One look at the monitors for all the notices of one change (xrandr sends several).
    if (impl_->screenChanged && FollowScreen()) {
        impl_->restackPending = true;
        *out = HostEvent::Resize;
        return true;
    }
    if (impl_->restackPending) KeepStacking();
    if (impl_->coverCheckPending) {
        impl_->coverCheckPending = false;
        CheckCoveredFromAbove();
    }
    // Covered only when every window is: the player then makes no frames at all.
    bool covered = shown_;
    for (int i = 0; covered && i < MonitorCount(); ++i) covered = MonitorCovered(i);
    if (covered != impl_->covered) {
        impl_->covered = covered;
        *out = covered ? HostEvent::Covered : HostEvent::Uncovered;
        return true;
    }
    return false;
}

void X11HostWindow::CheckCoveredFromAbove() {
    impl_->coveredAbove = false;
    for (Impl::Extra& extra : impl_->extras) extra.coveredAbove = false;
    if (preview_ || !shown_ || impl_->lost) return;
    Display* d = impl_->display;
    const Window ours = impl_->ourFrame ? impl_->ourFrame : impl_->window;
    x11::ErrorTrap trap(d);  // windows may go while they are looked at
    Window rootReturn = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &rootReturn, &parent, &children, &count)) return;
    // Bottom first: each of our windows is covered by what is above it.
    std::vector<WindowArea> above;
    std::vector<std::pair<bool*, HostRect>> below;  // our windows seen so far
    for (unsigned i = 0; i < count; ++i) {
        const Window w = children[i];
        if (w == ours) {
            below.push_back({&impl_->coveredAbove, rect_});
            above.clear();
            continue;
        }
        const int extra = impl_->ScreenOf(w);
        if (extra > 0) {
            Impl::Extra& e = impl_->extras[static_cast<size_t>(extra - 1)];
            below.push_back({&e.coveredAbove, e.rect});
            continue;
        }
        // The icon program's window lies over ours by design: its icons, or its wallpaper
        // with them, are what the user asked for.
        XWindowAttributes a;
        // With the player's own icon layer it is a window like the others (above ours only
        // while the icons are off, and then it hides the scene when it is opaque).
        if (below.empty() || (w == impl_->iconFrame && !iconLayer_) ||
            !XGetWindowAttributes(d, w, &a) ||
            a.map_state != IsViewable || a.c_class != InputOutput)
            continue;
        // A shaped window (only its shape is drawn) or one with alpha shows what lies below.
        Bool boundingShaped = False, clipShaped = False;
        int bx = 0, by = 0, cx = 0, cy = 0;
        unsigned bw = 0, bh = 0, cw = 0, ch = 0;
        if (!XShapeQueryExtents(d, w, &boundingShaped, &bx, &by, &bw, &bh, &clipShaped, &cx, &cy,
                                &cw, &ch))
            boundingShaped = False;
        const WindowArea area{{a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width},
                              a.depth != 32 && !boundingShaped};
        for (auto& [covered, rect] : below)
            if (!*covered) *covered = IsWhollyCovered({area}, rect);
    }
    if (children) XFree(children);
}

void X11HostWindow::WaitForEvents(int timeoutMs) {
    WaitForEventsOr(timeoutMs, {});
}

void X11HostWindow::WaitForEventsOr(int timeoutMs, std::span<const int> alsoReadable) {
    Display* d = impl_->display;
    if (impl_->lost || XPending(d)) return;  // also flushes what we sent
    // poll skips negative descriptors (no signal pipe).
    std::vector<pollfd> fds = {{ConnectionNumber(d), POLLIN, 0}, {ShutdownSignalFd(), POLLIN, 0}};
    for (int fd : alsoReadable) fds.push_back({fd, POLLIN, 0});
    poll(fds.data(), fds.size(), timeoutMs);
    // The server hung up. Xlib's own reads may not notice (when the GL driver's writes on the
    // shared connection met the end first); the next PollEvent reports it.
    if (fds[0].revents & (POLLHUP | POLLERR)) impl_->MarkLost();
}

}  // namespace lumetra
