/*
 * Connects the toolkit's tray and dialog to the running player. Open fails with one stderr line.
 * Start builds the Autostart and the TrayController over the settings and makes the UI the
 * controller's view before the UI starts. The PlayerControl calls forward to the Player functions
 * handed to Start.
 */
#include "player/DesktopControls.h"

#include <iostream>

#include "platform/posix/UserPaths.h"
#include "platform/window/HostWindow.h"
#include "player/ScenePlayer.h"
#include "shell/Settings.h"

namespace lumetra {

std::unique_ptr<DesktopControls> DesktopControls::Open() {
    std::string error;
    auto ui = DesktopUi::Open(&error);
    if (!ui) {
        std::cerr << "lumetra: no tray icon or settings dialog: " << error << "\n";
        return nullptr;
    }
    return std::unique_ptr<DesktopControls>(new DesktopControls(std::move(ui)));
}

void DesktopControls::Start(Settings& settings, uint32_t showDialog, Player player) {
    player_ = std::move(player);
    iconSmoothing_ = settings.GetIconSmoothing();
    autostart_ = std::make_unique<Autostart>(Autostart::DefaultDirectory(), CurrentExecutablePath());
    auto controller = std::make_unique<TrayController>(settings, *autostart_, *this, OpenWebAddress,
                                                       showDialog);
    controller->SetView(ui_.get());
    controller_ = std::move(controller);
    ui_->Start(*controller_, showDialog != 0,
               std::string("Lumetra Maker\nAnimated desktop background, version ") +
                   LUMETRA_VERSION);
}

void DesktopControls::WaitForEvents(HostWindow& host, int timeoutMs) {
    std::vector<int> readable;
    const int limit = ui_->BeginWait(&readable);
    // The toolkit's limit wins when it is not negative and the caller's wait is unbounded or
    // longer. For example, -1 and 50 give a 50 ms wait.
    if (limit >= 0 && (timeoutMs < 0 || limit < timeoutMs)) timeoutMs = limit;
    host.WaitForEventsOr(timeoutMs, readable);
    // The toolkit handles what became readable only after the host's wait has returned.
    ui_->EndWait();
}

void DesktopControls::SetPicturePosition(int mode) {
    player_.picturePosition(mode);
}

void DesktopControls::ApplySound(uint32_t volume, bool mute) {
    player_.sound(volume, mute);
}

}  // namespace lumetra
