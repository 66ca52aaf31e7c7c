#pragma once
// The host window on X11: a desktop-type window at the primary monitor (RandR) or an
// ordinary preview window, drawn into through EGL or shown through MIT-SHM. No X11 header is needed to use it: tests
// that look at the window from another connection get the Display* and the window's XID as
// NativeDisplay() and NativeWindow().

#include <memory>
#include <string>
#include <vector>

#include "platform/window/HostWindow.h"

namespace lumetra {

struct MonitorInfo {
    HostRect rect;
    bool primary = false;
};

// The primary monitor; else the monitor at (0, 0); else the whole root window.
HostRect ChooseHostRect(const std::vector<MonitorInfo>& monitors, const HostRect& root);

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

    bool PollEvent(HostEvent* event) override;
    void WaitForEvents(int timeoutMs) override;

    // For a software renderer, an offscreen context whose frames are shown through MIT-SHM
    // (ShmPresent.h); else EGL on this window. LUMETRA_PRESENT=shm or =swap forces one.
    std::unique_ptr<GlContext> CreateGlContext() override;

private:
    struct Impl;
    explicit X11HostWindow(std::unique_ptr<Impl> impl);
    // Chooses the window's rectangle again after a screen change and moves the window there;
    // true when it changed.
    bool FollowScreen();
    // requested: the user asked (icon toggle), so no rate limit applies.
    void KeepStacking(bool requested = false);

    std::unique_ptr<Impl> impl_;
    HostRect rect_;
    bool preview_ = false;
    bool shown_ = false;
    bool iconsWanted_ = true;
};

}  // namespace lumetra
