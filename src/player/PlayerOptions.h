#pragma once
// The player's command line.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumetra {

struct PlayerOptions {
    bool headless = false;
    bool window = false;  // an ordinary window of --size instead of the desktop
    bool noIcons = false;  // on the desktop, without the desktop icons over the scene
    bool noTray = false;  // on the desktop, without the tray icon and the settings dialog
    bool span = false;    // one scene across all monitors instead of one on each
    // Messages to a running player (and nothing else is done).
    enum class Message { None, Suspend, Resume, Quit } message = Message::None;
    unsigned width = 1920, height = 1080;
    unsigned frames = 150;
    double timeStep = 1.0 / 30.0;
    double start = 0.0;
    std::optional<std::string> outDir;
    std::optional<std::string> screenshot;
    std::optional<std::string> preview;
    std::optional<uint32_t> seed;
    std::optional<int> picturePosition;  // 0 stretch, 1 fit, 2 fill
    std::optional<std::string> library;
    std::optional<std::string> document;
    bool verbose = false;  // say how frames are shown and when the first one was
    bool help = false;
    bool version = false;
};

extern const char* const kPlayerUsage;

// Parses the arguments (without the program name). On a mistake, returns nothing and sets
// `error` to what is wrong.
std::optional<PlayerOptions> ParsePlayerOptions(const std::vector<std::string>& args,
                                                std::string& error);

}  // namespace lumetra
