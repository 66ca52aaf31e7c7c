#pragma once
// The desktop player's tray icon, menu and settings dialog: the toolkit's user interface
// (platform/ui) driven by the TrayController (shell), acting on the running player. The
// desktop run hosts it through a few calls: Dispatch from its loop, ShowTray on suspend and
// resume, WaitLimit for its waits.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/DesktopUi.h"
#include "shell/Autostart.h"
#include "shell/TrayController.h"

namespace lumetra {

class HostWindow;
class ScenePlayer;
class Settings;

class DesktopControls final : public PlayerControl {
public:
    // Opens the toolkit on the display. Null (the player runs without a tray, one line on
    // stderr) when it cannot. Call before the player's window is made.
    static std::unique_ptr<DesktopControls> Open();

    // What the controls act on: the scenes being played (none while suspended) and how the
    // player is asked to end.
    struct Player {
        std::function<void(int mode)> picturePosition;
        std::function<void(uint32_t volume, bool mute)> sound;
        std::function<void()> quit;
        // The desktop icons the player draws (all null: it draws none).
        std::function<void(bool smooth)> iconSmoothing;
        std::function<bool()> iconsShown;
        std::function<void()> toggleIcons;
    };
    // Creates the dialog (shown when "Show dialog" is set), the tray icon and the start-up
    // notification.
    void Start(Settings& settings, uint32_t showDialog, Player player);

    // The toolkit's waiting work, without blocking.
    void Dispatch() { ui_->Dispatch(); }
    void ShowTray(bool shown) { ui_->ShowTray(shown); }
    // Waits for the window's events or the controls' (menu, dialog, bus calls), whichever
    // come first, and runs the controls' ones: the loop sleeps on both at once, so a suspended
    // player still answers its tray without waking on its own.
    void WaitForEvents(HostWindow& host, int timeoutMs);

    // PlayerControl
    void SetPicturePosition(int mode) override;
    void ApplySound(uint32_t volume, bool mute) override;
    void SetIconSmoothing(bool smooth) override {
        iconSmoothing_ = smooth;
        if (player_.iconSmoothing) player_.iconSmoothing(smooth);
    }
    bool IconsAvailable() override { return player_.iconsShown != nullptr; }
    bool IconsShown() override { return player_.iconsShown && player_.iconsShown(); }
    void ToggleIcons() override {
        if (player_.toggleIcons) player_.toggleIcons();
    }
    void Exit() override { player_.quit(); }

    DesktopUi& Ui() { return *ui_; }

private:
    explicit DesktopControls(std::unique_ptr<DesktopUi> ui) : ui_(std::move(ui)) {}

    std::unique_ptr<DesktopUi> ui_;
    std::unique_ptr<Autostart> autostart_;
    std::unique_ptr<UiCommands> controller_;  // the TrayController (by its base: not built everywhere)
    Player player_;
    bool iconSmoothing_ = false;
};

}  // namespace lumetra
