#pragma once
// The player's window on an X11 desktop: a desktop-type window covering the primary monitor
// below every other window (and below the desktop icon program's window, so its icons stay
// usable), or in preview mode an ordinary window. Also the one-instance rule and the
// messages other programs send a running player. No X11 header is needed to use it: the
// render layer gets the Display* and the window's XID as NativeDisplay() and NativeWindow().

#include <memory>
#include <string>
#include <vector>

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
};

struct HostRect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const HostRect&, const HostRect&) = default;
};

struct MonitorInfo {
    HostRect rect;
    bool primary = false;
};

// The primary monitor; else the monitor at (0, 0); else the whole root window.
HostRect ChooseHostRect(const std::vector<MonitorInfo>& monitors, const HostRect& root);

struct HostWindowOptions {
    bool preview = false;  // an ordinary window of width × height (the --window mode)
    int width = 1280, height = 720;
    std::string displayName;  // empty: $DISPLAY
};

class HostWindow {
public:
    // Opens its own connection to the display and creates the window, not yet shown. Null,
    // with the reason in *error, when there is no display or no window.
    static std::unique_ptr<HostWindow> Create(const HostWindowOptions& options, std::string* error);
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    void* NativeDisplay() const;         // Display*
    unsigned long NativeWindow() const;  // Window
    HostRect Rect() const { return rect_; }
    bool IsPreview() const { return preview_; }

    void Show();
    void Hide();
    bool IsShown() const { return shown_; }

    // Whether the desktop icon program's icons are visible over the scene: an icon window
    // exists and the player's window sits below it. ToggleIcons moves the player's window
    // above the icon window (covering the icons) or back below it and returns the new state;
    // without an icon program both are false and nothing moves.
    bool IconsShown();
    bool ToggleIcons();

    // Takes the next event without waiting; false when none is waiting. Stacking changes of
    // other windows are handled here too (the window goes back below the icon window).
    bool PollEvent(HostEvent* event);
    // Waits until an event or a shutdown signal arrives, or timeoutMs have passed.
    void WaitForEvents(int timeoutMs);

private:
    struct Impl;
    explicit HostWindow(std::unique_ptr<Impl> impl);
    // requested: the user asked (icon toggle), so no rate limit applies.
    void KeepStacking(bool requested = false);

    std::unique_ptr<Impl> impl_;
    HostRect rect_;
    bool preview_ = false;
    bool shown_ = false;
    bool iconsWanted_ = true;
};

// Asks a running player to leave: the first window (from the top of the stacking order) of
// class "KRZManager_prv", then the first of class "KRZManager", get a close request
// (WM_DELETE_WINDOW). Returns how many were asked,
// -1 when the display cannot be opened. The caller then waits kInstanceLeaveMs.
int CloseRunningInstances(const std::string& displayName = {});

// Sends a message to the running player (the first "KRZManager" window, else the first
// "KRZManager_prv"). False, with the reason in *error, when there is no display or no player.
bool SendPlayerMessage(PlayerMessage message, std::string* error,
                       const std::string& displayName = {});

}  // namespace lumetra
