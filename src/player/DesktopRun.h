#pragma once
// The player on the desktop: the host window (below the icons, or an ordinary window), the
// settings, the sound, and the paced frame loop with its suspend and resume.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "player/PlayerOptions.h"

namespace lumetra {

// Plays `document` until a close request or a shutdown signal (exit status 0), or until the
// display goes away (1); returns the exit status. `started` is when the process started (the
// --verbose report of the first frame counts from it).
int RunDesktop(const PlayerOptions& options, std::shared_ptr<const std::vector<uint8_t>> document,
               const std::string& source, std::chrono::steady_clock::time_point started);

// Sends --suspend, --resume or --quit to a running player; returns the exit status.
int SendMessageToPlayer(PlayerOptions::Message message);

}  // namespace lumetra
