// The windowing system the player's window and messages use, chosen at run time: the
// background layer of a Wayland session's compositor when the session is Wayland (and the
// desktop itself is asked for), else X11 (the preview window goes through XWayland there).

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "platform/wayland/InstanceSocket.h"
#include "platform/wayland/WaylandHostWindow.h"
#include "platform/window/HostWindow.h"
#include "platform/x11/X11HostWindow.h"
#include "platform/x11/X11Instances.h"

namespace lumetra {

namespace {

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// The session's own Wayland compositor is meant (an X display named explicitly is not).
bool UsesWayland(const std::string& displayName) {
    return displayName.empty() && IsWaylandSession();
}

}  // namespace

bool HasDesktopSession() {
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

bool IsWaylandSession() {
    const char* type = std::getenv("XDG_SESSION_TYPE");
    return IsSet("WAYLAND_DISPLAY") || (type && std::string_view(type) == "wayland");
}

bool CanPlayOnDesktop(std::string* why) {
    return !IsWaylandSession() || WaylandHasBackgroundLayer(why);
}

std::unique_ptr<HostWindow> HostWindow::Create(const HostWindowOptions& options,
                                               std::string* error) {
    if (!options.preview && UsesWayland(options.displayName))
        return WaylandHostWindow::Create(options, error);
    return X11HostWindow::Create(options, error);
}

int CloseRunningInstances(const std::string& displayName) {
    int asked = -1;
    if (UsesWayland(displayName)) {
        std::string unused;
        asked = wayland::SendInstanceMessage(wayland::InstanceSocketPath(), PlayerMessage::Close,
                                             &unused)
                    ? 1
                    : 0;
    }
    // Also a preview (or an X11 desktop player) on the session's X display, XWayland's included.
    if (!displayName.empty() || IsSet("DISPLAY")) {
        const int onX = x11::CloseRunningInstances(displayName);
        if (onX >= 0) asked = std::max(asked, 0) + onX;
    }
    return asked;
}

bool SendPlayerMessage(PlayerMessage message, std::string* error, const std::string& displayName) {
    if (UsesWayland(displayName)) {
        if (wayland::SendInstanceMessage(wayland::InstanceSocketPath(), message, error)) return true;
        // A preview playing through XWayland.
        std::string onX;
        if (IsSet("DISPLAY") && x11::SendPlayerMessage(message, &onX, displayName)) return true;
        return false;
    }
    return x11::SendPlayerMessage(message, error, displayName);
}

}  // namespace lumetra
