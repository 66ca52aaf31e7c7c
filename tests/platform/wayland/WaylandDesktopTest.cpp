// The player on a Wayland desktop: each case starts its own headless sway (a compositor with
// the background layer; as an unprivileged user when the tests run as root, which sway
// refuses), plays a one-colour scene as the background and looks at the screen through grim.
// Skipped, with the reason, only where sway cannot start (LUMETRA_REQUIRE_SWAY=1 makes that a
// failure).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "lights/Light2D.h"
#include "platform/render/Image.h"
#include "show/Document.h"
#include "support/Pictures.h"
#include "support/SlideDocuments.h"
#include "support/TempDir.h"
#include "support/Waiting.h"

extern char** environ;

namespace lumetra {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr uint32_t kSceneColour = 0x2288CC;
constexpr uid_t kNobody = 65534;

using test::WaitFor;

// Starts a program with this process's environment changed by `env` ("NAME=value" sets,
// "NAME" alone removes); its standard output and error go to `log` (appended).
pid_t Spawn(std::vector<std::string> args, const std::vector<std::string>& env, const fs::path& log) {
    std::vector<std::string> all;
    for (char** e = environ; *e; ++e) {
        const std::string variable = *e;
        const std::string name = variable.substr(0, variable.find('='));
        bool replaced = false;
        for (const auto& change : env) replaced = replaced || change.substr(0, change.find('=')) == name;
        if (!replaced) all.push_back(variable);
    }
    for (const auto& change : env)
        if (change.find('=') != std::string::npos) all.push_back(change);
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : all) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The exit status of a process, or -1 when it is still running after the limit.
int ExitOf(pid_t pid, std::chrono::milliseconds limit = 8000ms) {
    int status = 0;
    if (!WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, limit)) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Seconds of CPU a process has used (user and system).
double CpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) user = std::stoull(field);
        if (i == 15) system = std::stoull(field);
    }
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

class WaylandDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        // Folders an unprivileged compositor can reach: the test's own is passed through.
        fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        runtime = fs::path(dir.Path()) / "run";
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
        const bool root = geteuid() == 0;
        if (root && chown(runtime.c_str(), kNobody, kNobody) != 0) GTEST_SKIP() << "cannot hand the runtime folder over";
        std::ofstream(dir / "sway.config")
            << "output HEADLESS-1 resolution 640x480 position 0 0\n"
               "default_border none\n"
               "default_floating_border none\n"
               "for_window [app_id=\"lumetra-test\"] floating enable, resize set 200 150, move position 220 165\n";
        fs::permissions(dir / "sway.config", fs::perms::owner_read | fs::perms::owner_write |
                                                 fs::perms::group_read | fs::perms::others_read);
        std::vector<std::string> args = {"sway", "-c", dir / "sway.config"};
        if (root) args.insert(args.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
        sway = Spawn(args,
                     {"XDG_RUNTIME_DIR=" + runtime.string(), "WLR_BACKENDS=headless",
                      "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman", "DISPLAY", "WAYLAND_DISPLAY"},
                     dir / "sway.log");
        const bool started = sway > 0 && WaitFor([&] {
            for (const auto& entry : fs::directory_iterator(runtime)) {
                const std::string name = entry.path().filename().string();
                if (name.rfind("wayland-", 0) == 0 && entry.path().extension() != ".lock") waylandDisplay = name;
                if (name.rfind("sway-ipc.", 0) == 0) swaySocket = entry.path();
            }
            return !waylandDisplay.empty() && !swaySocket.empty();
        }, 10000ms);
        if (!started) {
            std::ifstream in(dir / "sway.log");
            const std::string log((std::istreambuf_iterator<char>(in)), {});
            const char* required = std::getenv("LUMETRA_REQUIRE_SWAY");
            if (required && std::string(required) == "1") FAIL() << "sway did not start:\n" << log;
            GTEST_SKIP() << "sway cannot start here, so the Wayland desktop is not tested:\n" << log;
        }
        // The scene: one picture of one colour, stretched over every pixel.
        fs::create_directories(fs::path(dir.Path()) / "config/Quillfern/Lumetra Maker");
        std::ofstream(dir / "config/Quillfern/Lumetra Maker/settings")
            << "Show dialog=0\n\"Sleep time\"=1\n\"PicPos\"=0\n\"Mute\"=1\n";
        const std::vector<uint8_t> bytes = test::OnePictureDocument(test::Bmp(8, 8, kSceneColour));
        std::ofstream(dir / "scene.lumetra", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        fs::create_directories(fs::path(dir.Path()) / "tmp");
    }
    void TearDown() override {
        for (pid_t pid : children) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (sway > 0) {
            kill(sway, SIGKILL);
            waitpid(sway, nullptr, 0);
        }
    }

    // The session's variables for a client of the test's compositor.
    std::vector<std::string> Session() const {
        return {"XDG_RUNTIME_DIR=" + runtime.string(), "WAYLAND_DISPLAY=" + waylandDisplay,
                "XDG_SESSION_TYPE=wayland", "SWAYSOCK=" + swaySocket.string(), "DISPLAY",
                "XDG_CONFIG_HOME=" + (dir / "config"), "TMPDIR=" + (dir / "tmp"), "ALSOFT_DRIVERS=null"};
    }
    pid_t StartPlayer(const std::string& log = "player.log") {
        const pid_t pid = Spawn({LUMETRA_BIN_DIR "/lumetra", "--no-tray", "--verbose", dir / "scene.lumetra"},
                                Session(), dir / log);
        children.push_back(pid);
        return pid;
    }
    // Runs a command of the session to its end; its exit status.
    int Run(std::vector<std::string> args) {
        return ExitOf(Spawn(std::move(args), Session(), dir / "commands.log"), 10000ms);
    }
    int Player(const char* message) { return Run({LUMETRA_BIN_DIR "/lumetra", message}); }
    pid_t StartWindow() {
        const pid_t pid = Spawn({"foot", "--app-id=lumetra-test"}, Session(), dir / "foot.log");
        children.push_back(pid);
        return pid;
    }
    void EndChild(pid_t pid) {
        kill(pid, SIGTERM);
        ExitOf(pid);
        std::erase(children, pid);
    }

    // The screen (or one output of it) as grim sees it; an empty image when grim fails.
    Image Screen(const std::string& output = {}) {
        const std::string file = dir / "screen.png";
        fs::remove(file);
        std::vector<std::string> args = {"grim"};
        if (!output.empty()) args.insert(args.end(), {"-o", output});
        args.push_back(file);
        if (Run(args) != 0) return {};
        std::string error;
        auto image = ReadPng(file, &error);
        return image ? *image : Image{};
    }
    static uint32_t Pixel(const Image& image, UINT x, UINT y) {
        if (x >= image.width || y >= image.height) return 0xFFFFFFFF;
        const uint8_t* p = &image.pixels[(size_t(y) * image.width + x) * 4];
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
    // Whether the four far corners show the scene.
    static bool CornersShowTheScene(const Image& image) {
        if (image.width == 0) return false;
        for (UINT y : {0u, image.height - 1})
            for (UINT x : {0u, image.width - 1})
                if (Pixel(image, x, y) != kSceneColour) return false;
        return true;
    }
    std::string Log(const std::string& name = "player.log") {
        std::ifstream in(dir / name);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }

    test::TempDir dir;
    fs::path runtime;
    std::string waylandDisplay;
    fs::path swaySocket;
    pid_t sway = 0;
    std::vector<pid_t> children;
};

TEST_F(WaylandDesktop, TheSceneIsTheBackgroundUnderAnOrdinaryWindow) {
    StartPlayer();
    Image screen;
    ASSERT_TRUE(WaitFor([&] { return CornersShowTheScene(screen = Screen()); }))
        << std::hex << Pixel(screen, 0, 0) << "\n" << Log();
    EXPECT_EQ(screen.width, 640u);
    EXPECT_EQ(Pixel(screen, 320, 240), kSceneColour);
    EXPECT_NE(Log().find("frames are presented by EGL on a Wayland background surface"), std::string::npos) << Log();
    // A window over the middle: the scene stays around it, below it.
    StartWindow();
    EXPECT_TRUE(WaitFor([&] {
        screen = Screen();
        return Pixel(screen, 320, 240) != kSceneColour && CornersShowTheScene(screen);
    })) << std::hex << Pixel(screen, 320, 240) << "\n" << Log("foot.log");
    EXPECT_EQ(Pixel(screen, 200, 240), kSceneColour) << "left of the window";
}

TEST_F(WaylandDesktop, MessagesReachThePlayerAndANewerPlayerReplacesIt) {
    const pid_t first = StartPlayer();
    ASSERT_TRUE(WaitFor([&] { return CornersShowTheScene(Screen()); })) << Log();
    EXPECT_EQ(Player("--suspend"), 0) << Log("commands.log");
    EXPECT_TRUE(WaitFor([&] { return Pixel(Screen(), 320, 240) != kSceneColour; })) << "the background went";
    EXPECT_EQ(Player("--resume"), 0) << Log("commands.log");
    EXPECT_TRUE(WaitFor([&] { return CornersShowTheScene(Screen()); })) << "the scene is back";
    EXPECT_EQ(ExitOf(first, 0ms), -1) << "still playing";

    const pid_t second = StartPlayer("second.log");
    EXPECT_EQ(ExitOf(first), 0) << "the older player left";
    std::erase(children, first);
    EXPECT_TRUE(WaitFor([&] { return CornersShowTheScene(Screen()); })) << Log("second.log");
    EXPECT_EQ(Player("--quit"), 0);
    EXPECT_EQ(ExitOf(second), 0);
    std::erase(children, second);
    EXPECT_EQ(Player("--quit"), 1) << "nobody left to quit";
    EXPECT_FALSE(fs::exists(runtime / ("lumetra-" + waylandDisplay + ".socket"))) << "the socket went with the player";
}

// Unseen costs nothing: a full-screen window over the background stops the compositor's frame
// callbacks, and with them the player's frames; they come back when it goes.
TEST_F(WaylandDesktop, AFullScreenWindowStopsTheFrames) {
    const pid_t player = StartPlayer();
    ASSERT_TRUE(WaitFor([&] { return CornersShowTheScene(Screen()); })) << Log();
    const pid_t window = StartWindow();
    ASSERT_TRUE(WaitFor([&] { return Pixel(Screen(), 320, 240) != kSceneColour; }));
    const auto cpuOver = [&](std::chrono::milliseconds span) {
        const double before = CpuSeconds(player);
        std::this_thread::sleep_for(span);
        return (CpuSeconds(player) - before) / std::chrono::duration<double>(span).count();
    };
    const double shown = cpuOver(2000ms);
    ASSERT_EQ(Run({"swaymsg", "[app_id=lumetra-test] fullscreen enable"}), 0) << Log("commands.log");
    std::this_thread::sleep_for(1000ms);  // the frames stop half a second after the last one shown
    const double covered = cpuOver(2000ms);
    RecordProperty("cpu_shown_percent", std::to_string(shown * 100));
    RecordProperty("cpu_covered_percent", std::to_string(covered * 100));
    std::printf("player CPU: %.1f %% shown, %.1f %% under a full-screen window\n", shown * 100, covered * 100);
    EXPECT_LT(covered, 0.02);
    EXPECT_GT(shown, 0.02) << "the shown player must be drawing for the comparison to mean anything";

    EndChild(window);
    EXPECT_TRUE(WaitFor([&] { return CornersShowTheScene(Screen()) && Pixel(Screen(), 320, 240) == kSceneColour; }));
    EXPECT_GT(cpuOver(1000ms), 0.02) << "frames again";
}

// An output made at run time, then given another size, gets the scene at its own size.
TEST_F(WaylandDesktop, AnOutputAddedAtRunTimeGetsTheScene) {
    const pid_t player = StartPlayer();
    ASSERT_TRUE(WaitFor([&] { return CornersShowTheScene(Screen()); })) << Log();
    ASSERT_EQ(Run({"swaymsg", "create_output"}), 0) << Log("commands.log");
    ASSERT_EQ(Run({"swaymsg", "output HEADLESS-2 resolution 320x240 position 640 0"}), 0);
    Image second;
    EXPECT_TRUE(WaitFor([&] { return CornersShowTheScene(second = Screen("HEADLESS-2")); }))
        << second.width << "x" << second.height << " " << std::hex << Pixel(second, 0, 0) << "\n" << Log();
    EXPECT_EQ(second.width, 320u);
    EXPECT_TRUE(CornersShowTheScene(Screen("HEADLESS-1")));
    EXPECT_NE(Log().find("2 monitor(s)"), std::string::npos) << Log();
    // (sway 1.7's headless outputs cannot be disabled or unplugged: a removal is not tested.)
    EXPECT_EQ(ExitOf(player, 0ms), -1) << "still playing\n" << Log();
}

TEST_F(WaylandDesktop, LosingTheCompositorEndsThePlayer) {
    const pid_t player = StartPlayer();
    ASSERT_TRUE(WaitFor([&] { return CornersShowTheScene(Screen()); })) << Log();
    kill(sway, SIGKILL);
    waitpid(sway, nullptr, 0);
    sway = 0;
    EXPECT_EQ(ExitOf(player, 2000ms), 1);
    std::erase(children, player);
    EXPECT_NE(Log().find("the connection to the Wayland compositor was lost"), std::string::npos) << Log();
}

}  // namespace
}  // namespace lumetra
