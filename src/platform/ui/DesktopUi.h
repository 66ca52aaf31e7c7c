#pragma once
// The player's controls on the desktop: the tray icon with its menu, the settings dialog, the
// start-up notification, the message box, and the web links. The desktop toolkit of the target
// system implements it (platform/gtk today); what each control does is decided by the
// `UiCommands` the player hands in (shell/TrayController), so nothing here holds a rule.

#include <memory>
#include <string>
#include <vector>

namespace lumetra {

// Menu commands, with the numbers the product family gives them.
enum MenuCommand : int {
    kCmdExit = 40001,
    kCmdMoreWallpapers = 40006,
    kCmdSettings = 40008,
    kCmdShowIcons = 40009,
    kCmdMute = 40010,  // no menu item carries it; other controls send it
    kCmdIconSmoothing = 40012,
    kCmdStretch = 40014,
    kCmdFit = 40015,
    kCmdFill = 40016,
};

// Settings dialog controls.
enum DialogControl : int {
    kCtlHide = 2,
    kCtlMoreWallpapers = 1004,
    kCtlFaq = 1005,
    kCtlAutorun = 1007,
    kCtlDontShow = 1009,
    kCtlMute = 1016,
    kCtlShowIcons = 1017,
    kCtlVolume = 1020,
    kCtlPriority = 1022,
    kCtlPicPos = 1032,
};

// The user-interface texts.
namespace ui_text {
inline constexpr const char* kDialogTitle = "Settings";
inline constexpr const char* kRunning = "Lumetra is running";
inline constexpr const char* kRunningTitle = "Lumetra";
inline constexpr const char* kTooltip = "Quillfern Wallpaper Manager";
inline constexpr const char* kDontShow = "Don\u2019t show this at startup";
inline constexpr const char* kShowIcons = "Show desktop icons";
inline constexpr const char* kAutorun = "Start at login";
inline constexpr const char* kMoreWallpapersButton = "Get more wallpapers\u2026";
inline constexpr const char* kFaq = "Open FAQ";
inline constexpr const char* kHide = "Hide this window";
inline constexpr const char* kPriority = "Execution priority:";
inline constexpr const char* kPriorities[3] = {"High", "Normal", "Low"};
inline constexpr const char* kPicturePosition = "Picture position:";
inline constexpr const char* kPositions[3] = {"Stretch", "Fit", "Fill"};
inline constexpr const char* kMute = "Mute sound";
inline constexpr const char* kVolume = "Sound volume";
inline constexpr const char* kGroup = "Settings";
// The menu's own labels.
inline constexpr const char* kMenuSettings = "Settings...";
inline constexpr const char* kMenuIcons = "Icons";
inline constexpr const char* kMenuIconSmoothing = "Icon smoothing";
inline constexpr const char* kMenuPicturePosition = "Picture position";
inline constexpr const char* kMenuExit = "Exit";
inline constexpr const char* kMenuMoreWallpapers = "Get more wallpapers";
}  // namespace ui_text

struct MenuItem {
    enum class Kind { Command, Check, Radio, Separator, Submenu };
    Kind kind = Kind::Command;
    std::string label;
    int command = 0;
    bool checked = false;
    bool sensitive = true;
    std::vector<MenuItem> children;  // of a Submenu
};

// What the dialog's controls show.
struct DialogState {
    bool dontShowAtStartup = false;
    bool autorun = false;
    int priority = 1;         // 0 High, 1 Normal, 2 Low
    int picturePosition = 2;  // 0 Stretch, 1 Fit, 2 Fill
    bool iconsAvailable = false;
    bool iconsShown = false;
    bool mute = true;
    int volume = 100;  // 0 to 100
    friend bool operator==(const DialogState&, const DialogState&) = default;
};

// What the controls do; the user interface calls it, always on the player's one thread.
class UiCommands {
public:
    virtual ~UiCommands() = default;
    virtual std::vector<MenuItem> Menu() = 0;
    virtual DialogState Dialog() = 0;
    virtual void OnMenuCommand(int command) = 0;
    // value: 1/0 for a box ticked or not, the entry of a list, the slider's position.
    virtual void OnDialogControl(int control, int value) = 0;
};

// What the commands change in the user interface.
class UiView {
public:
    virtual ~UiView() = default;
    virtual void ShowDialog(bool shown) = 0;
    virtual bool DialogShown() const = 0;
    // The dialog's controls and the menu's checks are set again from the commands' state
    // (without calling the commands back).
    virtual void Refresh() = 0;
};

class DesktopUi : public UiView {
public:
    // Opens the toolkit on the session's display. Null, with the reason in *error, when there
    // is none. Open it before the player's own window, so that losing the display is handled
    // by the window's rules (the last connection-loss handler set is the one that runs).
    static std::unique_ptr<DesktopUi> Open(std::string* error);

    // Creates the dialog (shown when `showDialog`), the tray icon and the start-up
    // notification. `banner` is the two lines at the top of the dialog.
    virtual void Start(UiCommands& commands, bool showDialog, const std::string& banner) = 0;
    // Adds or removes the tray icon (suspend removes it, resume adds it back).
    virtual void ShowTray(bool shown) = 0;
    // How the tray icon is shown: "status notifier", "XEmbed tray" or "none" (removed).
    virtual std::string TrayKind() const = 0;
    // Runs one round of the toolkit's waiting work without blocking; false when there was none.
    virtual bool Dispatch() = 0;
    // Waiting together with the player's own events, on one thread: BeginWait gives the
    // descriptors whose input the toolkit waits for and returns the longest wait it allows
    // (-1: no limit); after the wait, EndWait runs what became ready.
    virtual int BeginWait(std::vector<int>* readable) = 0;
    virtual void EndWait() = 0;
};

// Opens an address with the desktop's default handler (the address is one argument, never
// read by a shell). False when nothing could be started.
bool OpenWebAddress(const std::string& address);

// A modal error box, when a display exists (true when it was shown).
bool ShowErrorBox(const std::string& title, const std::string& text);

}  // namespace lumetra
