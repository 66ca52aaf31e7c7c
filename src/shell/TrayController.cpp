/*
 * Builds the tray menu and the dialog's state from the settings, the autostart entry and the
 * player, and turns menu commands and dialog controls into changes. Most handlers store the value
 * first, then apply it to the player, then ask the view to refresh so that Menu and Dialog are
 * read again. The view is optional, and every refresh and show is skipped while it is null.
 * showDialog_ starts from the value read at start-up and is kept in memory beside the stored one.
 */
#include "shell/TrayController.h"

#include "shell/Autostart.h"
#include "shell/SettingsStore.h"

#ifndef LUMETRA_WEB_HOST
// A build can define LUMETRA_WEB_HOST; otherwise this default host is used.
#define LUMETRA_WEB_HOST "https://www.quillfern.example"
#endif

namespace lumetra {

const char* WebHost() {
    return LUMETRA_WEB_HOST;
}

// The host followed by a fixed path and query; the menu and the dialog both open this same
// address.
std::string GalleryAddress() {
    return std::string(WebHost()) +
           "/gallery.php?page=wallpaper&utm_source=wallpaper&utm_medium=gallery"
           "&utm_campaign=customer_content&utm_nooverride=1";
}

std::string FaqAddress() {
    return std::string(WebHost()) +
           "/faq.php?product=lx_studio&utm_source=wallpaper&utm_medium=help"
           "&utm_campaign=customer_content&utm_nooverride=1";
}

TrayController::TrayController(Settings& settings, Autostart& autostart,
                               PlayerControl& player, WebOpener openWeb, uint32_t showDialog)
    : settings_(settings), autostart_(autostart), player_(player), openWeb_(std::move(openWeb)),
      showDialog_(showDialog) {}

std::vector<MenuItem> TrayController::Menu() {
    using Kind = MenuItem::Kind;
    namespace t = ui_text;
    // The show-icons item is enabled only when icons are available, and it is checked only then,
    // so an unavailable item never shows as checked.
    const bool icons = player_.IconsAvailable();
    // Clamped, so a stored 5 checks the Fill radio (2).
    const int position = static_cast<int>(ClampPicPos(settings_.GetPicPos()));
    MenuItem iconMenu{Kind::Submenu, t::kMenuIcons, 0, false, true, {}};
    iconMenu.children = {
        {Kind::Check, t::kShowIcons, kCmdShowIcons, icons && player_.IconsShown(), icons, {}},
        {Kind::Check, t::kMenuIconSmoothing, kCmdIconSmoothing, settings_.GetIconSmoothing(), true, {}}};
    MenuItem positionMenu{Kind::Submenu, t::kMenuPicturePosition, 0, false, true, {}};
    // Each radio's command is kCmdStretch + i, and OnMenuCommand subtracts kCmdStretch again; this
    // needs the three position commands to be consecutive.
    for (int i = 0; i < 3; ++i) {
        positionMenu.children.push_back(
            {Kind::Radio, t::kPositions[i], kCmdStretch + i, position == i, true, {}});
    }
    return {{Kind::Command, t::kMenuSettings, kCmdSettings, false, true, {}},
            iconMenu,
            positionMenu,
            {Kind::Command, t::kMenuExit, kCmdExit, false, true, {}},
            {Kind::Separator, "", 0, false, true, {}},
            {Kind::Command, t::kMenuMoreWallpapers, kCmdMoreWallpapers, false, true, {}}};
}

DialogState TrayController::Dialog() {
    DialogState state;
    // Any nonzero showDialog_ leaves the box unchecked; only 0 checks it.
    state.dontShowAtStartup = showDialog_ == 0;
    state.autorun = autostart_.IsAutorunEnabled();
    state.priority = static_cast<int>(ClampSleepTime(settings_.GetSleepTime()));
    state.picturePosition = static_cast<int>(ClampPicPos(settings_.GetPicPos()));
    state.iconsAvailable = player_.IconsAvailable();
    // Reported as hidden whenever icons are unavailable, whatever IconsShown says.
    state.iconsShown = state.iconsAvailable && player_.IconsShown();
    state.mute = settings_.GetMute();
    state.volume = static_cast<int>(ClampSoundVolume(settings_.GetSoundVolume()));
    return state;
}

void TrayController::OnMenuCommand(int command) {
    switch (command) {
        case kCmdExit:
            player_.Exit();
            break;
        case kCmdMoreWallpapers:
            openWeb_(GalleryAddress());
            break;
        case kCmdSettings:
            // Shows the same dialog that kCtlHide hid, when there is a view.
            if (view_) view_->ShowDialog(true);
            break;
        case kCmdShowIcons:
            ToggleIcons();
            break;
        case kCmdIconSmoothing: {
            // Only the icon filter and its setting change (the mute stays as it is).
            const bool smooth = !settings_.GetIconSmoothing();
            settings_.SetIconSmoothing(smooth);
            player_.SetIconSmoothing(smooth);
            Refresh();
            break;
        }
        case kCmdMute:
            SetMute(!settings_.GetMute());
            break;
        case kCmdStretch:
        case kCmdFit:
        case kCmdFill:
            // Gives modes 0, 1 and 2 for Stretch, Fit and Fill.
            SetPicturePosition(command - kCmdStretch);
            break;
        default:
            break;  // other numbers are not commands of this menu
    }
}

void TrayController::OnDialogControl(int control, int value) {
    switch (control) {
        case kCtlHide:
            if (view_) view_->ShowDialog(false);  // hidden, kept for the menu to show again
            break;
        case kCtlMoreWallpapers:
            openWeb_(GalleryAddress());
            break;
        case kCtlFaq:
            openWeb_(FaqAddress());
            break;
        case kCtlAutorun:
            // Any nonzero value enables; the result is not checked, and Dialog reads the entry
            // again on refresh.
            if (value) {
                autostart_.EnableAutorun();
            } else {
                autostart_.DisableAutorun();
            }
            Refresh();  // the box shows what the entry now says, not the click
            break;
        case kCtlDontShow:
            // A checked box (nonzero) stores 0. showDialog_ changes even if the write fails, so
            // Dialog follows the click.
            showDialog_ = value ? 0 : 1;
            settings_.WriteShowDialog(showDialog_);
            break;
        case kCtlMute:
            SetMute(value != 0);
            break;
        case kCtlShowIcons:
            ToggleIcons();
            break;
        case kCtlPriority:
            // The frame loop reads the period from the settings before every deadline.
            if (value >= 0 && value <= 2) settings_.SetSleepTime(static_cast<uint32_t>(value));
            break;
        case kCtlPicPos:
            if (value >= 0 && value <= 2) SetPicturePosition(value);
            break;
        case kCtlVolume: {
            // Negative values become 0 and large ones 100; for example, 150 gives 100. The mute
            // comes from the cache, and there is no refresh.
            const uint32_t volume = ClampSoundVolume(value < 0 ? 0u : static_cast<uint32_t>(value));
            settings_.SetSoundVolume(volume);
            player_.ApplySound(volume, settings_.GetMute());
            break;
        }
        default:
            break;
    }
}

void TrayController::SetPicturePosition(int mode) {
    // Callers pass only 0 to 2: the menu through its three commands and the dialog through its
    // range check.
    settings_.SetPicPos(static_cast<uint32_t>(mode));
    player_.SetPicturePosition(mode);
    Refresh();
}

void TrayController::SetMute(bool mute) {
    settings_.SetMute(mute);
    // The stored volume is clamped again, because the store may hold more than 100.
    player_.ApplySound(ClampSoundVolume(settings_.GetSoundVolume()), mute);
    Refresh();
}

void TrayController::ToggleIcons() {
    // With no icons this does nothing, not even a refresh.
    if (!player_.IconsAvailable()) return;
    player_.ToggleIcons();
    Refresh();
}

void TrayController::Refresh() {
    if (view_) view_->Refresh();
}

}  // namespace lumetra
