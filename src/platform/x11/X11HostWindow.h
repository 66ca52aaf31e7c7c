#pragma once
// The host window on X11: a desktop-type window on each monitor (RandR), or an
// ordinary preview window, drawn into through EGL or shown through MIT-SHM. No X11 header is needed to use it: tests
// that look at the window from another connection get the Display* and the window's XID as
// NativeDisplay() and NativeWindow().

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/HostWindow.h"

namespace lumetra {

struct MonitorInfo {
    HostRect rect;
    bool primary = false;
};

// The primary monitor; else the monitor at (0, 0); else the whole root window.
HostRect ChooseHostRect(const std::vector<MonitorInfo>& monitors, const HostRect& root);

// The rectangles the player plays a scene on: ChooseHostRect's first, then every other monitor
// once (mirrored monitors share one rectangle); with `span` only the root window, one scene
// across all monitors.
std::vector<HostRect> ChooseScreens(const std::vector<MonitorInfo>& monitors, const HostRect& root,
                                    bool span);

// A top-level window above the player's, as far as covering goes: where it is, and whether
// it hides what lies below it (mapped, drawing, no alpha channel a compositor would blend).
struct WindowArea {
    HostRect rect;
    bool opaque = true;
};

// The addresses of a `text/uri-list` (RFC 2483): one a line, comments ('#') and empty lines
// left out, line ends CR LF or LF.
std::vector<std::string> ParseUriList(std::string_view text);

// Whether one opaque window of `above` holds the whole of `ours` (a full-screen program, a
// screen locker). Under a compositor the server reports every window as seen, so this is how
// a covered desktop window is found there.
bool IsWhollyCovered(const std::vector<WindowArea>& above, const HostRect& ours);

class X11HostWindow final : public HostWindow {
public:
    static std::unique_ptr<X11HostWindow> Create(const HostWindowOptions& options,
                                                 std::string* error);
    ~X11HostWindow() override;
    X11HostWindow(const X11HostWindow&) = delete;
    X11HostWindow& operator=(const X11HostWindow&) = delete;

    void* NativeDisplay() const;         // Display*
    unsigned long NativeWindow() const;  // Window

    HostRect Rect() const override { return rect_; }
    bool IsPreview() const override { return preview_; }

    void Show() override;
    void Hide() override;
    bool IsShown() const override { return shown_; }

    bool IconsShown() override;
    bool ToggleIcons() override;

    void SetDrawsIcons(bool drawn) override;
    std::string IconProgramClass() override;
    void SetInputHandler(std::function<void(const HostInput&)> handler) override;
    bool ForwardToRoot(const HostInput& press) override;
    void SetDropHandler(
        std::function<void(const std::vector<std::string>& uris, int x, int y)> handler) override;

    bool PollEvent(HostEvent* event) override;
    void WaitForEvents(int timeoutMs) override;
    void WaitForEventsOr(int timeoutMs, std::span<const int> alsoReadable) override;

    int MonitorCount() const override;
    HostRect MonitorRect(int screen) const override;
    bool MonitorCovered(int screen) const override;

    // For a software renderer, an offscreen context whose frames are shown through MIT-SHM
    // (ShmPresent.h); else EGL on this window. LUMETRA_PRESENT=shm or =swap forces one.
    std::unique_ptr<GlContext> CreateGlContext() override;
    std::unique_ptr<GlContext> CreateGlContext(int screen) override;

private:
    struct Impl;
    explicit X11HostWindow(std::unique_ptr<Impl> impl);
    // Chooses the window's rectangle again after a screen change and moves the window there;
    // true when it changed.
    bool FollowScreen();
    // Whether a window above each of ours holds all of it (IsWhollyCovered over the stacking).
    void CheckCoveredFromAbove();
    static unsigned long MakeWindow(Impl& impl, const HostRect& rect, bool preview);
    void Place(unsigned long window, const HostRect& rect);
    // requested: the user asked (icon toggle), so no rate limit applies.
    void KeepStacking(bool requested = false);

    std::unique_ptr<Impl> impl_;
    HostRect rect_;
    bool preview_ = false;
    bool shown_ = false;
    bool iconsWanted_ = true;
    // The player draws the icons itself (SetDrawsIcons was called), and whether it shows them.
    bool iconLayer_ = false;
    bool drawsIcons_ = false;
    std::function<void(const HostInput&)> input_;
    std::function<void(const std::vector<std::string>&, int, int)> drop_;
    // The drag and drop session under way (XDND): the source's window, where the pointer is.
    unsigned long dndSource_ = 0;
    int dndX_ = 0, dndY_ = 0;
    bool HandleDnd(void* event);  // an XDND client message or the dropped data; true: taken
    // Whether the window should sit below the icon program's window now.
    bool WantsBelowIcons() const { return iconLayer_ ? !drawsIcons_ : iconsWanted_; }
};

}  // namespace lumetra
