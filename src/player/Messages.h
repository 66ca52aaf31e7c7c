#pragma once
// The messages the player shows a user.

#include <functional>
#include <string>

namespace lumetra {

// The title of the player's messages, and the one it shows for a document it cannot play.
inline constexpr const char* kMessageTitle = "Lumetra Manager";
inline constexpr const char* kWrongFormat = "Cannot open file: Wrong file format.";
// Said by the desktop and window modes when there is no display to play on.
inline constexpr const char* kNoDisplay = "no display; use --headless to render offscreen";

// Prints the wrong-format message, titled, and the reason on stderr.
void ReportWrongFormat(const std::string& source, const std::string& reason);

// Runs `load`; when it fails for the document's sake (the document error, or a length or
// allocation it cannot be given), reports the wrong-format message and returns false.
bool LoadOrReport(const std::function<void()>& load, const std::string& source);

}  // namespace lumetra
