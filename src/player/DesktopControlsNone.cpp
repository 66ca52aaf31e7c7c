// The desktop controls on systems whose toolkit has no tray icon or settings dialog yet
// (Windows, docs/windows.md): the player runs without them, as on a desktop without a tray.

#include "player/DesktopControls.h"

#include <iostream>

#include "platform/window/HostWindow.h"

namespace lumetra {

std::unique_ptr<DesktopControls> DesktopControls::Open() {
    std::string error;
    if (!DesktopUi::Open(&error)) std::cerr << "lumetra: no tray icon or settings dialog: " << error << "\n";
    return nullptr;
}

void DesktopControls::Start(Settings&, uint32_t, Player player) {
    player_ = std::move(player);
}

void DesktopControls::WaitForEvents(HostWindow& host, int timeoutMs) {
    host.WaitForEvents(timeoutMs);
}

void DesktopControls::SetPicturePosition(int mode) {
    player_.picturePosition(mode);
}

void DesktopControls::ApplySound(uint32_t volume, bool mute) {
    player_.sound(volume, mute);
}

}  // namespace lumetra
