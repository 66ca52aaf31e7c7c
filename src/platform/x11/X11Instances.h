#pragma once
// The one-instance rule and the player's messages on X11 (platform/window/HostWindow.h's
// CloseRunningInstances and SendPlayerMessage, which choose between the windowing systems).

#include <string>

#include "platform/window/HostWindow.h"

namespace lumetra::x11 {

// Close requests to the first "KRZManager_prv" and "KRZManager" windows of the connection's
// own screen (a player on another X screen of the display is that screen's); how many were
// asked, -1 when the display cannot be opened.
int CloseRunningInstances(const std::string& displayName);
// The message to the first "KRZManager" window, else the first "KRZManager_prv", of every X
// screen of the display: a player plays on each screen it was started on.
bool SendPlayerMessage(PlayerMessage message, std::string* error, const std::string& displayName);

}  // namespace lumetra::x11
