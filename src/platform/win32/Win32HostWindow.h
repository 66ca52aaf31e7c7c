#pragma once
// The player's window on Windows (platform/window/HostWindow.h): class "KRZManager" as a
// child of the desktop view window (platform/win32/DesktopView.h), placed by the system's
// regime, or, on a desktop without a view window (wine's own), a top-level window kept at
// the bottom of the stacking order; "KRZManager_prv" for the preview. The messages other
// programs send (1026, 1027, WM_CLOSE) arrive as HostEvents. docs/windows.md has the rules.

#include <deque>
#include <memory>
#include <string>

#include "platform/window/HostWindow.h"

namespace lumetra {

class Win32HostWindow final : public HostWindow {
public:
    // How the window was placed.
    enum class Placement {
        UnderIcons,  // regime A: the bottom child of the desktop view, the icons drawn over it
        OverIcons,   // regime B: the top child of the desktop view, covering its icon view
        Bottom,      // no desktop view: a top-level window at the bottom of the stacking
        Preview,     // an ordinary window
    };

    static std::unique_ptr<Win32HostWindow> CreateWindowed(const HostWindowOptions& options,
                                                          std::string* error);
    ~Win32HostWindow() override;
    Win32HostWindow(const Win32HostWindow&) = delete;
    Win32HostWindow& operator=(const Win32HostWindow&) = delete;

    HostRect Rect() const override { return rect_; }
    bool IsPreview() const override { return placement_ == Placement::Preview; }
    void Show() override;
    void Hide() override;
    bool IsShown() const override { return shown_; }
    bool IconsShown() override;
    bool ToggleIcons() override;
    bool PollEvent(HostEvent* event) override;
    void WaitForEvents(int timeoutMs) override;
    void WaitForEventsOr(int timeoutMs, std::span<const int> alsoReadable) override;
    std::unique_ptr<GlContext> CreateGlContext() override;

    Placement GetPlacement() const { return placement_; }
    // The HWND (for the GL context and for tests).
    void* NativeWindow() const { return window_; }
    // The window procedure's work, reached through the window's user data.
    long long HandleMessage(void* window, unsigned message, unsigned long long wParam, long long lParam);

private:
    Win32HostWindow() = default;
    bool Make(const HostWindowOptions& options, std::string* error);
    void KeepPlace();  // the regime's stacking, checked once per poll
    void FollowDisplay();

    void* window_ = nullptr;
    void* parent_ = nullptr;  // the desktop view window, when there is one
    Placement placement_ = Placement::Bottom;
    HostRect rect_;
    bool span_ = false;
    bool shown_ = false;
    bool iconsCovered_ = false;  // regime A: moved above the icons by ToggleIcons
    bool destroyed_ = false;     // destroyed from outside (the desktop view went)
    bool restack_ = false;       // the bottom window was restacked by someone else
    bool placing_ = false;       // our own restacking is under way
    std::deque<HostEvent> events_;
};

}  // namespace lumetra
