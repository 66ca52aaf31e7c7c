/*
 * Parses the player's command line into a PlayerOptions and holds the usage text shown with it.
 * ParsePlayerOptions walks the arguments once. Switches set fields, options that take a value read
 * the next argument through a small lambda, and numbers go through strict parsers that refuse
 * trailing text. The first mistake stops the walk, fills `error` and returns nothing. A repeated
 * option keeps its last value.
 */
#include "player/PlayerOptions.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace lumetra {

const char* const kPlayerUsage =
    "usage: lumetra [options] [DOCUMENT]\n"
    "Plays DOCUMENT, else the document fused into this program, else the built-in demo.\n"
    "  --headless                 render offscreen (frames go to --out, --screenshot, --preview);\n"
    "                             without a display, the only mode (asked for by name)\n"
    "  --window                   play in an ordinary window of --size instead of the desktop\n"
    "  --no-tray                  on the desktop, without the tray icon, the settings dialog and\n"
    "                             the message box (errors on stderr only, for scripts)\n"
    "  --no-icons                 on the desktop, without the desktop icons over the scene\n"
    "  --span                     one scene across all monitors (default: one on each)\n"
    "  --suspend, --resume, --quit\n"
    "                             ask the running player to stop drawing, draw again, or end\n"
    "  -d                         (alone) start after 5 seconds, as the autostart entry does;\n"
    "                             with other arguments it is ignored and the player starts at once\n"
    "  --size WxH                 surface size (default 1920x1080)\n"
    "  --frames N                 frames to render headless (default 150)\n"
    "  --time-step S              seconds the scene clock moves a frame (default 1/30)\n"
    "  --start T                  scene clock at the first frame (default 0)\n"
    "  --out DIR                  write every frame as DIR/frame-00000.png, ...\n"
    "  --screenshot FILE          write the last frame as a PNG\n"
    "  --preview FILE             write a contact sheet of frames as a PNG\n"
    "  --seed N                   seed of the scene's random numbers\n"
    "  --picture-position stretch|fit|fill\n"
    "                             how the picture meets the screen (default fill)\n"
    "  --library DIR              the resource library (default: common_res beside the program)\n"
    "  --verbose                  say how frames reach the screen and when the first one did\n"
    "  --help, --version\n";

namespace {

// The whole text must be one number of type T. from_chars refuses a leading '+', spaces, an empty
// string, values out of T's range and, for unsigned types, any '-'. So "5x", "" and "-1" all fail
// for an unsigned T.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

bool ParseReal(const std::string& text, double& out) {
    // Needed because strtod on empty text leaves `end` at the start, which is also the end here,
    // so "" would pass as 0.
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    // strtod, unlike the integer path, skips leading spaces and takes forms such as "1e-3". The
    // whole text must be read and the result must be finite, so "inf", "nan" and overflowing text
    // like "1e400" fail.
    return end == text.c_str() + text.size() && std::isfinite(out);
}

}  // namespace

std::optional<PlayerOptions> ParsePlayerOptions(const std::vector<std::string>& args,
                                                std::string& error) {
    PlayerOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the argument after the option as its value and advances i, so the loop skips that
        // argument. The value is taken as it is even when it starts with '-', so "--start -5"
        // works. At the end of the list it fails: ["--frames"] gives "--frames needs a value".
        const auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else if (arg == "-d") {
            // Alone it delays the start (IsDelayedStart, before parsing); beside other
            // arguments the player starts normally, as a command line with more than the
            // switch never delays.
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--window") {
            options.window = true;
        } else if (arg == "--no-icons") {
            options.noIcons = true;
        } else if (arg == "--no-tray") {
            options.noTray = true;
        } else if (arg == "--span") {
            options.span = true;
        } else if (arg == "--suspend" || arg == "--resume" || arg == "--quit") {
            options.message = arg == "--suspend"  ? PlayerOptions::Message::Suspend
                              : arg == "--resume" ? PlayerOptions::Message::Resume
                                                  : PlayerOptions::Message::Quit;
        } else if (arg == "--size") {
            if (!value(v)) return std::nullopt;
            // Splits at the first 'x'. "1280x720" gives 1280 and 720. "1280X720" fails because it
            // has no 'x', "x720" fails because the width is empty, and "1280x720x2" fails because
            // "720x2" is not a whole number.
            const auto x = v.find('x');
            unsigned w = 0, h = 0;
            if (x == std::string::npos || !ParseNumber(v.substr(0, x), w) ||
                !ParseNumber(v.substr(x + 1), h) || w < 1 || h < 1 || w > 8192 || h > 8192) {
                error = "--size takes WIDTHxHEIGHT, each 1 to 8192";
                return std::nullopt;
            }
            options.width = w, options.height = h;
        } else if (arg == "--frames") {
            if (!value(v)) return std::nullopt;
            if (!ParseNumber(v, options.frames) || options.frames < 1 || options.frames > 1000000) {
                error = "--frames takes a number from 1 to 1000000";
                return std::nullopt;
            }
        } else if (arg == "--time-step") {
            if (!value(v)) return std::nullopt;
            // A step of 0 is accepted; every headless frame then shows the same clock time.
            if (!ParseReal(v, options.timeStep) || options.timeStep < 0 || options.timeStep > 3600) {
                error = "--time-step takes seconds from 0 to 3600";
                return std::nullopt;
            }
        } else if (arg == "--start") {
            if (!value(v)) return std::nullopt;
            // Negative starts are accepted; only magnitudes above 1e7 seconds are refused.
            if (!ParseReal(v, options.start) || std::fabs(options.start) > 1e7) {
                error = "--start takes seconds";
                return std::nullopt;
            }
        } else if (arg == "--out" || arg == "--screenshot" || arg == "--preview" ||
                   arg == "--library") {
            if (!value(v)) return std::nullopt;
            if (v.empty()) {
                error = arg + " needs a path";
                return std::nullopt;
            }
            (arg == "--out"          ? options.outDir
             : arg == "--screenshot" ? options.screenshot
             : arg == "--preview"    ? options.preview
                                     : options.library) = v;
        } else if (arg == "--seed") {
            if (!value(v)) return std::nullopt;
            // A temporary is needed because the field is optional. A value that is negative or
            // above the uint32_t range fails here, and options.seed stays empty.
            uint32_t seed = 0;
            if (!ParseNumber(v, seed)) {
                error = "--seed takes a number from 0 to 4294967295";
                return std::nullopt;
            }
            options.seed = seed;
        } else if (arg == "--picture-position") {
            if (!value(v)) return std::nullopt;
            if (v == "stretch") {
                options.picturePosition = 0;
            } else if (v == "fit") {
                options.picturePosition = 1;
            } else if (v == "fill") {
                options.picturePosition = 2;
            } else {
                error = "--picture-position takes stretch, fit or fill";
                return std::nullopt;
            }
        } else if (!arg.empty() && arg[0] == '-') {
            error = "unknown option " + arg;
            return std::nullopt;
        } else if (!options.document) {
            options.document = arg;
        } else {
            error = "more than one document given";
            return std::nullopt;
        }
    }
    // help and version come back as flags. A mistake anywhere in the list still fails the parse,
    // so "--help --bogus" returns an error.
    return options;
}

}  // namespace lumetra
