#pragma once
// The player's window on the desktop, whatever the windowing system: a desktop window on
// each monitor (the primary's first) below every other window (and below the desktop icon
// program's window, so that its icons stay usable), or in preview mode an ordinary window.
// Also the one-instance rule and the messages other programs send a running player. The
// windowing library of the target system implements it (platform/x11, platform/wayland,
// chosen at run time by platform/desktop); nothing here names a system type.

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/render/GlContext.h"

namespace lumetra {

inline constexpr const char* kHostWindowClass = "KRZManager";
inline constexpr const char* kPreviewWindowClass = "KRZManager_prv";
inline constexpr const char* kHostWindowName = "KRZManager";

// Messages to a running player, with the numbers other programs know them by.
enum class PlayerMessage : long { Close = 0x0010, Suspend = 1026, Resume = 1027 };

enum class HostEvent {
    Close,    // a close request (new instance, --quit, window manager) or a shutdown signal
    Redraw,   // the window was exposed and needs drawing again
    Suspend,  // stop drawing and hide
    Resume,   // show and draw again
    Lost,     // the display went away (the session ended, the server stopped): end now; the
              // window cannot be used any more, and the private folders are already gone
    Covered,    // no pixel of the window can be seen (a full-screen window over it): no
                // frames are worth making until Uncovered
    Uncovered,  // some of it shows again
    Resize,   // the screens changed (their number or rectangles: the screen was resized, a
              // monitor came or went), or the preview window was resized; the player follows
};

struct HostRect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const HostRect&, const HostRect&) = default;
};

// Pointer and keyboard input on the first desktop window, for the desktop icons the player
// draws over its scene; positions in that window's pixels.
struct HostInput {
    enum class Kind { Press, Release, Motion, Key };
    // The keys the icons answer to; Other for the rest.
    enum class Key { Other, Left, Right, Up, Down, Enter, Delete, F2, Escape, Menu, A };
    Kind kind = Kind::Press;
    int x = 0, y = 0;
    int button = 0;  // Press and Release: 1 left, 2 middle, 3 right
    Key key = Key::Other;
    bool ctrl = false, shift = false;
    unsigned long timeMs = 0;  // the server's time of the event (double-clicks are timed by it)
};

struct HostWindowOptions {
    bool preview = false;  // an ordinary window of width × height (the --window mode)
    int width = 1280, height = 720;
    std::string displayName;  // empty: the session's display
    // Desktop mode: one scene across all monitors instead of one on each.
    bool span = false;
};

class HostWindow {
public:
    // Opens its own connection to the display and creates the window, not yet shown. Null,
    // with the reason in *error, when there is no display or no window.
    static std::unique_ptr<HostWindow> Create(const HostWindowOptions& options, std::string* error);

    virtual ~HostWindow() = default;

    // The first screen's rectangle (the primary monitor's, or the preview's).
    virtual HostRect Rect() const = 0;
    // The desktop plays one scene on each monitor (or one across all when spanning):
    // monitor 0 is Rect(), the others follow. Their number and rectangles change with
    // HostEvent::Resize. Covered: nothing of that monitor's window shows (HostEvent::Covered
    // comes when every monitor's is).
    virtual int MonitorCount() const { return 1; }
    virtual HostRect MonitorRect(int /*monitor*/) const { return Rect(); }
    virtual bool MonitorCovered(int /*monitor*/) const { return false; }
    virtual bool IsPreview() const = 0;

    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool IsShown() const = 0;

    // Whether the desktop icon program's icons are visible over the scene: an icon window
    // exists and the player's window sits below it. ToggleIcons moves the player's window
    // above the icon window (covering the icons) or back below it and returns the new state;
    // without an icon program both are false and nothing moves.
    virtual bool IconsShown() = 0;
    virtual bool ToggleIcons() = 0;

    // The player draws the desktop icons itself, over its scene (`drawn`), or not: while it
    // does, its window stays above an icon program's window (whose own icons, often on an
    // opaque wallpaper, would hide the scene) and that window no longer counts as part of the
    // desktop; when it does not, the window goes back below the icon window, which then
    // covers it like any other. Called once the icon layer exists; before, the icon program's
    // icons are shown as IconsShown describes.
    virtual void SetDrawsIcons(bool /*drawn*/) {}
    // The class (WM_CLASS) of the desktop icon program's window, lower case ("pcmanfm",
    // "xfdesktop"); empty when none is seen. Its icons' places are kept where it keeps them.
    virtual std::string IconProgramClass() { return {}; }
    // Pointer and keyboard input on the first window goes to `handler` from PollEvent (the
    // events are asked for the desktop window only).
    virtual void SetInputHandler(std::function<void(const HostInput&)> /*handler*/) {}
    // Files dropped on the first window by another program (drag and drop, `text/uri-list`):
    // their addresses and where they were dropped, from PollEvent. Setting a handler makes the
    // window accept drops.
    virtual void SetDropHandler(
        std::function<void(const std::vector<std::string>& uris, int x, int y)> /*handler*/) {}
    // A button press on empty desktop goes to the window manager as a press on the root window
    // (where its root menu is); false when there is no such window manager or no display.
    virtual bool ForwardToRoot(const HostInput& /*press*/) { return false; }

    // Takes the next event without waiting; false when none is waiting. Stacking changes of
    // other windows are handled here too (the window goes back below the icon window).
    virtual bool PollEvent(HostEvent* event) = 0;
    // Waits until an event or a shutdown signal arrives, or timeoutMs have passed.
    virtual void WaitForEvents(int timeoutMs) = 0;
    // The same wait, also ended when one of `alsoReadable` (descriptors of another event
    // source on this thread: the tray's and dialog's toolkit) becomes readable.
    virtual void WaitForEventsOr(int timeoutMs, std::span<const int> alsoReadable) = 0;

    // An OpenGL context drawing into the window, for CreateGlDevice. Null, with one line on
    // stderr, when none can be made.
    virtual std::unique_ptr<GlContext> CreateGlContext() = 0;
    // The same for the window of one monitor.
    virtual std::unique_ptr<GlContext> CreateGlContext(int monitor) {
        return monitor == 0 ? CreateGlContext() : nullptr;
    }
};

// Whether this session has a desktop to play on (on X11: $DISPLAY is set); without one the
// player renders headless.
bool HasDesktopSession();

// Whether the session is a Wayland one ($WAYLAND_DISPLAY, or $XDG_SESSION_TYPE "wayland"). Its
// desktop background is not an X window: a desktop-type window made through XWayland shows
// as an ordinary window (or not at all) there; the host is a surface on the compositor's
// background layer instead (platform/wayland).
bool IsWaylandSession();

// Whether the desktop mode can play in this session: in a Wayland one, whether its compositor
// can be reached and offers a background layer (GNOME's offers none). When not, the reason,
// said to a user, in *why.
bool CanPlayOnDesktop(std::string* why);

// Asks a running player to leave: the first window (from the top of the stacking order) of
// class "KRZManager_prv", then the first of class "KRZManager", get a close request.
// Returns how many were asked, -1 when the display cannot be opened. The caller then waits
// kInstanceLeaveMs.
int CloseRunningInstances(const std::string& displayName = {});

// Sends a message to the running player (the first "KRZManager" window, else the first
// "KRZManager_prv"). False, with the reason in *error, when there is no display or no player.
bool SendPlayerMessage(PlayerMessage message, std::string* error,
                       const std::string& displayName = {});

}  // namespace lumetra
