#pragma once
// What the tray menu's commands and the settings dialog's controls do: each change is stored
// in the settings at once, applied to the running player, and the other control showing the
// same value (menu check, dialog box or list) is kept in step. No toolkit here: the user
// interface (platform/ui) calls it and is told to refresh.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/DesktopUi.h"

namespace lumetra {

class Autostart;
class Settings;

// The running player as the controls see it.
class PlayerControl {
public:
    virtual ~PlayerControl() = default;
    // 0 stretch, 1 fit, 2 fill: every slide's picture is fitted again.
    virtual void SetPicturePosition(int mode) = 0;
    // Volume 0 to 100 and mute, for the sound layers and the music.
    virtual void ApplySound(uint32_t volume, bool mute) = 0;
    // The desktop icons drawn with linear filtering (on) or point filtering (off).
    virtual void SetIconSmoothing(bool smooth) = 0;
    // Whether the player draws the desktop icons at all; without it the icon controls are
    // shown insensitive and do nothing.
    virtual bool IconsAvailable() = 0;
    virtual bool IconsShown() = 0;
    virtual void ToggleIcons() = 0;
    // Leaves the player as a close request does.
    virtual void Exit() = 0;
};

// The host of the web links: a build setting (LUMETRA_WEB_HOST), "https://" and a host name.
const char* WebHost();
// "Get more wallpapers" and "Open FAQ".
std::string GalleryAddress();
std::string FaqAddress();

class TrayController final : public UiCommands {
public:
    // Opens an address with the desktop's default handler; false when it could not.
    using WebOpener = std::function<bool(const std::string& address)>;

    // showDialog is the "Show dialog" setting read at start-up.
    TrayController(Settings& settings, Autostart& autostart, PlayerControl& player,
                   WebOpener openWeb, uint32_t showDialog);

    // The view kept in step with the changes; may stay null (nothing to refresh).
    void SetView(UiView* view) { view_ = view; }

    std::vector<MenuItem> Menu() override;
    DialogState Dialog() override;
    void OnMenuCommand(int command) override;
    void OnDialogControl(int control, int value) override;

private:
    void SetPicturePosition(int mode);
    void SetMute(bool mute);
    void ToggleIcons();
    void Refresh();

    Settings& settings_;
    Autostart& autostart_;
    PlayerControl& player_;
    WebOpener openWeb_;
    uint32_t showDialog_;
    UiView* view_ = nullptr;
};

}  // namespace lumetra
