// lumetra: plays a scene document as the desktop background, in a window, or headless
// (frames rendered offscreen and written as PNG files).

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <optional>
#include <thread>

#include "base/Random.h"
#include "platform/headless/HeadlessDevice.h"
#include "platform/posix/UserPaths.h"
#include "platform/ui/DesktopUi.h"
#include "platform/window/HostWindow.h"
#include "player/ContactSheet.h"
#include "player/DesktopRun.h"
#include "player/DocumentSource.h"
#include "player/FrameWriter.h"
#include "player/Messages.h"
#include "player/PlayerLibrary.h"
#include "player/PlayerOptions.h"
#include "player/ScenePlayer.h"
#include "shell/FramePacer.h"
#include "shell/UserSettings.h"
#include "sound/MusicFolder.h"

namespace {

namespace fs = std::filesystem;
using namespace lumetra;

// The document to play and a name for it in messages; throws std::runtime_error when the
// named file cannot be read.
std::pair<std::vector<uint8_t>, std::string> ChooseDocument(const PlayerOptions& options) {
    if (options.document) {
        const std::string& path = *options.document;
        std::error_code error;
        if (!fs::is_regular_file(path, error)) {
            throw std::runtime_error(path + (fs::exists(path, error) ? " is not a regular file"
                                                                     : " does not exist"));
        }
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        if (!in) throw std::runtime_error("cannot read " + path);
        // Read at its size in one piece: a vector grown byte by byte holds up to twice the
        // document while it grows.
        std::vector<uint8_t> bytes(static_cast<size_t>(in.tellg()));
        in.seekg(0);
        if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
            throw std::runtime_error("cannot read " + path);
        }
        return {std::move(bytes), path};
    }
    if (auto fused = FusedDocument(CurrentExecutablePath())) {
        return {std::move(*fused), "the fused document"};
    }
    const auto demo = BuiltinDemo();
    return {std::vector<uint8_t>(demo.begin(), demo.end()), "the built-in demo"};
}

// Makes a folder the player writes into; says why when it cannot.
bool MakeFolder(const fs::path& folder) {
    std::error_code error;
    if (folder.empty() || fs::is_directory(folder, error)) return true;
    fs::create_directories(folder, error);
    if (!error) return true;
    std::cerr << "lumetra: cannot make the folder " << folder.string() << ": " << error.message() << "\n";
    return false;
}

// Makes the folders of the frames, the screenshot and the preview before any frame is
// drawn, so that a place that cannot be written is said at once.
bool PrepareOutputs(const PlayerOptions& options) {
    if (options.outDir && !MakeFolder(*options.outDir)) return false;
    for (const auto& file : {options.screenshot, options.preview}) {
        if (file && !MakeFolder(fs::path(*file).parent_path())) return false;
    }
    return true;
}

// Writes an image.
bool Save(const Image& image, const std::string& path) {
    if (WritePng(path, image)) return true;
    std::cerr << "lumetra: cannot write " << path << "\n";
    return false;
}

bool SaveScreen(Device& device, const std::string& path) {
    const auto image = ScreenImage(device);
    return image && Save(*image, path);
}

int RunHeadless(const PlayerOptions& options, ScenePlayer& player,
                std::chrono::steady_clock::time_point started) {
    Device& device = player.GetDevice();
    player.Seek(options.start, options.timeStep);
    ContactSheet sheet(12);
    // Frames are compressed on a writer thread while the next ones are drawn.
    std::optional<FrameWriter> writer;
    if (options.outDir) writer.emplace();
    for (unsigned frame = 0; frame < options.frames; ++frame) {
        player.FrameMove(options.start + frame * options.timeStep);
        player.Render();
        if (options.verbose && frame == 0) {
            device.Finish();
            const std::chrono::duration<double, std::milli> since =
                std::chrono::steady_clock::now() - started;
            std::cerr << "lumetra: first frame drawn offscreen " << static_cast<long>(since.count())
                      << " ms after start-up\n";
        }
        if (writer) {
            char name[32];
            std::snprintf(name, sizeof name, "frame-%05u.png", frame);
            auto image = ScreenImage(device);
            const std::string path = (fs::path(*options.outDir) / name).string();
            if (!image || !writer->Add(std::move(*image), path)) {
                std::cerr << "lumetra: cannot write " << (image ? "the frames" : path) << "\n";
                return 1;
            }
        }
        if (options.preview && sheet.Wants(frame, options.frames)) {
            if (auto image = ScreenImage(device)) sheet.Add(*image);
        }
    }
    if (writer && !writer->Finish()) {
        std::cerr << "lumetra: cannot write the frames to " << *options.outDir << "\n";
        return 1;
    }
    if (options.screenshot && !SaveScreen(device, *options.screenshot)) return 1;
    if (options.preview && !Save(sheet.Compose(), *options.preview)) return 1;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    // The autostart entry starts the player with exactly "-d": wait for the session to settle.
    std::vector<std::string> args(argv + 1, argv + argc);
    if (IsDelayedStart(argc, argv)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kDelayedStartMs));
        args.clear();
    }
    std::string error;
    const auto options = ParsePlayerOptions(args, error);
    if (!options) {
        std::cerr << "lumetra: " << error << "\n" << kPlayerUsage;
        return 2;
    }
    if (options->help) {
        std::cout << kPlayerUsage;
        return 0;
    }
    if (options->version) {
        std::cout << "lumetra " << LUMETRA_VERSION << "\n";
        return 0;
    }
    if (options->message != PlayerOptions::Message::None) return SendMessageToPlayer(options->message);
    if (options->seed) ds_srand(*options->seed);

    std::vector<uint8_t> document;
    std::string source;
    try {
        std::tie(document, source) = ChooseDocument(*options);
    } catch (const std::exception& e) {
        ReportWrongFormat(options->document.value_or("the document"), e.what());
        // On a desktop the user also sees it (the player may have been started from a menu).
        if (!options->headless && !options->noTray && HasDesktopSession()) {
            ShowErrorBox(kMessageTitle, kWrongFormat);
        }
        return 1;
    }

    // Music folders of players that were killed (their destructors never ran) go now.
    MusicFolder::RemoveStale();

    // Read once; the loaded document's stored files stay views into these bytes.
    const auto bytes = std::make_shared<const std::vector<uint8_t>>(std::move(document));
    if (!options->headless) {
        // A Wayland session's background is a surface on its compositor's background layer;
        // where there is none (GNOME), said plainly, before a running player is asked to
        // leave, rather than showing the scene as an ordinary window through XWayland.
        std::string why;
        if (!options->window && !CanPlayOnDesktop(&why)) {
            std::cerr << "lumetra: " << why << "\n";
            return 1;
        }
        // The desktop and the window need a display; rendering offscreen instead would look
        // like success while nothing is shown. Offscreen is asked for by name.
        if (!HasDesktopSession()) {
            std::cerr << "lumetra: " << kNoDisplay << "\n";
            return 1;
        }
        return RunDesktop(*options, bytes, source, started);
    }

    auto device = CreateHeadlessDevice(options->width, options->height);
    if (!device) {
        std::cerr << "lumetra: no rendering device could be made (OpenGL 3.3 through EGL)\n";
        return 1;
    }
    if (!PrepareOutputs(*options)) return 1;
    ScenePlayer player(*device, OpenPlayerLibrary(options->library));
    if (!LoadOrReport([&] { player.Load(bytes); }, source)) return 1;
    player.SetPicturePosition(options->picturePosition.value_or(
        static_cast<int>(ClampPicPos(OpenUserSettings()->GetPicPos()))));
    return RunHeadless(*options, player, started);
}
