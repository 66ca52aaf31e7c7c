// The player on a desktop: run under a private Xvfb (run-under-xvfb.sh), it maps a
// desktop-type window of the screen's size showing the scene, gives way to a newer player,
// and obeys --suspend, --resume and --quit without touching the settings. When the display
// goes away, or a player is killed, the private copies of its music do not stay behind.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "platform/audio/AudioTestSupport.h"
#include "support/Pictures.h"
#include "support/TempDir.h"
#include "support/Waiting.h"
#include "lights/Light2D.h"
#include "scene/AudioFile.h"
#include "show/Document.h"

// Xlib last: its macros (Bool, Status, …) would clash with the names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/Xrandr.h>

extern char** environ;

namespace lumetra {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using test::WaitFor;

// An X server of the test's own, which the test may stop while a player uses it.
class OwnXvfb {
public:
    explicit OwnXvfb(int screens = 1) {
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-noreset"};
        for (int screen = 0; screen < screens; ++screen)
            args.insert(args.end(), {"-screen", std::to_string(screen), "640x480x24"});
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        // The server writes its display number when it is ready.
        std::string number;
        pollfd ready{fds[0], POLLIN, 0};
        char c = 0;
        while (pid_ > 0 && poll(&ready, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~OwnXvfb() { Stop(); }
    OwnXvfb(const OwnXvfb&) = delete;
    OwnXvfb& operator=(const OwnXvfb&) = delete;

    const std::string& Display() const { return display_; }
    void Stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);  // as at the end of a session
        waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }

private:
    pid_t pid_ = 0;
    std::string display_;
};

class PlayerDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "run under run-under-xvfb.sh";
        dir = fs::temp_directory_path() /
              ("lumetra-desktop-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir / "config/Quillfern/Lumetra Maker");
        settingsFile = dir / "config/Quillfern/Lumetra Maker/settings";
        // "Show dialog"=0: the settings dialog would cover the middle of the screen.
        std::ofstream(settingsFile) << "Show dialog=0\n\"Sleep time\"=0\n\"PicPos\"=1\n\"Mute\"=1\n";

        SceneDocument doc;
        auto slide = std::make_shared<DS_SlideContainer>();
        slide->light = std::make_shared<DS_2D_Light>();
        slide->light->picture.path = u"C:\\p.bmp";
        slide->light->picture.ident = 3;
        doc.root->slides.push_back(slide);
        doc.resources->storedImages.push_back({{u"C:\\p.bmp", 3}, {{0, u"", test::Bmp(8, 8, 0x2288CC), u""}}});
        WriteFile(dir / "scene.lumetra", WriteDocument(doc));
        // The same scene with a music file it carries, which the player copies out.
        auto music = std::make_shared<DS_AudioFile>();
        music->title = u"Theme";
        music->file = {test::MonoWav(2.0, 22050, 0.1), u"C:\\Music\\theme.wav"};
        doc.root->audioFiles.push_back(music);
        WriteFile(dir / "music.lumetra", WriteDocument(doc));
        fs::create_directories(dir / "tmp");
    }
    static void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
        std::ofstream(path.string(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // The music folders (named after their player's process) in the players' temporary folder.
    std::vector<fs::path> MusicFolders(pid_t owner = 0) {
        std::vector<fs::path> found;
        const std::string start = "lumetra-music-" + (owner ? std::to_string(owner) + "-" : "");
        for (const auto& entry : fs::directory_iterator(dir / "tmp")) {
            if (entry.path().filename().string().rfind(start, 0) == 0) found.push_back(entry.path());
        }
        return found;
    }
    void TearDown() override {
        for (pid_t pid : players) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (display) XCloseDisplay(display);
        fs::remove_all(dir);
    }

    // Starts the player with the test's config and temporary folders; `env` adds or replaces
    // variables; its standard error goes to `errors` when given.
    pid_t Start(std::vector<std::string> args, std::vector<std::string> env = {},
                const fs::path& errors = {}) {
        args.insert(args.begin(), LUMETRA_BIN_DIR "/lumetra");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        env.push_back("XDG_CONFIG_HOME=" + (dir / "config").string());
        env.push_back("TMPDIR=" + (dir / "tmp").string());
        env.push_back("ALSOFT_DRIVERS=null");
        auto given = [&](const std::string& variable) {
            const std::string name = variable.substr(0, variable.find('=') + 1);
            for (const auto& e : env)
                if (e.rfind(name, 0) == 0) return true;
            return false;
        };
        for (char** e = environ; *e; ++e) {
            if (!given(*e)) env.emplace_back(*e);
        }
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!errors.empty()) {
            posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0600);
        }
        pid_t pid = 0;
        EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        if (args.size() > 1 && args[1].rfind("--", 0) == 0 && args.size() == 2) return pid;
        players.push_back(pid);
        return pid;
    }
    // The exit status of a process, or -1 when it is still running after the limit.
    int Exit(pid_t pid, std::chrono::milliseconds limit = 8000ms) {
        int status = 0;
        const bool ended = WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, limit);
        if (!ended) return -1;
        std::erase(players, pid);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    int Message(const char* option) { return Exit(Start({option})); }

    std::vector<Window> PlayerWindows() { return PlayerWindowsOn(display); }
    static std::vector<Window> PlayerWindowsOn(Display* display) {
        std::vector<Window> found;
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        XSync(display, False);
        if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return found;
        for (unsigned i = 0; i < count; ++i) {
            XClassHint hint{};
            if (XGetClassHint(display, children[i], &hint)) {
                if (std::string(hint.res_class) == "KRZManager") found.push_back(children[i]);
                XFree(hint.res_name);
                XFree(hint.res_class);
            }
        }
        if (children) XFree(children);
        return found;
    }
    bool Viewable(Window w) { return ViewableOn(display, w); }
    static bool ViewableOn(Display* display, Window w) {
        XWindowAttributes a;
        return XGetWindowAttributes(display, w, &a) && a.map_state == IsViewable;
    }
    uint32_t RootPixel(int x, int y) {
        XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return 0;
        const uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
        XDestroyImage(image);
        return pixel;
    }
    std::string Settings() {
        std::ifstream in(settingsFile);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The window's size, or 0 × 0 when it cannot be read.
    std::pair<int, int> Size(Window w) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(display, w, &a)) return {0, 0};
        return {a.width, a.height};
    }
    // Resizes the screen as xrandr --fb does on a server whose one monitor is switched off
    // first (Xvfb cannot change its mode): the monitor list is then empty and the root window's
    // size is the screen.
    void SetScreenSize(int width, int height) {
        const Window root = DefaultRootWindow(display);
        XRRScreenResources* resources = XRRGetScreenResources(display, root);
        ASSERT_NE(resources, nullptr);
        for (int i = 0; i < resources->ncrtc; ++i)
            XRRSetCrtcConfig(display, resources, resources->crtcs[i], CurrentTime, 0, 0, None,
                             RR_Rotate_0, nullptr, 0);
        XRRFreeScreenResources(resources);
        XRRSetScreenSize(display, root, width, height, width / 4, height / 4);
        XSync(display, False);
    }
    // A monitor of RandR's list over part of the screen (as xrandr --setmonitor makes), or
    // with width 0 the monitor of that name removed.
    void SetMonitor(const char* name, int x, int y, int width, int height, bool primary = false) {
        const Atom atom = XInternAtom(display, name, False);
        if (width == 0) {
            XRRDeleteMonitor(display, DefaultRootWindow(display), atom);
        } else {
            XRRMonitorInfo* monitor = XRRAllocateMonitor(display, 0);
            monitor->name = atom;
            monitor->x = x, monitor->y = y, monitor->width = width, monitor->height = height;
            monitor->mwidth = width / 4, monitor->mheight = height / 4;
            monitor->primary = primary;
            XRRSetMonitor(display, DefaultRootWindow(display), monitor);
            XRRFreeMonitors(monitor);
        }
        XSync(display, False);
    }
    std::vector<Window> ShownPlayerWindows() {
        std::vector<Window> shown;
        for (Window w : PlayerWindows())
            if (Viewable(w)) shown.push_back(w);
        return shown;
    }
    // A window of the test's own client: mapped on top of all, without a window manager.
    Window MapWindow(int x, int y, int width, int height, bool overrideRedirect = false) {
        XSetWindowAttributes attributes{};
        attributes.override_redirect = overrideRedirect;
        attributes.background_pixel = 0x00FF00;
        const Window w = XCreateWindow(display, DefaultRootWindow(display), x, y,
                                       static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                                       CopyFromParent, InputOutput, CopyFromParent,
                                       CWOverrideRedirect | CWBackPixel, &attributes);
        XMapRaised(display, w);
        XSync(display, False);
        return w;
    }
    // Top-level windows, bottom first.
    std::vector<Window> Stacking() {
        std::vector<Window> order;
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        XSync(display, False);
        if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
            order.assign(children, children + count);
        if (children) XFree(children);
        return order;
    }

    Display* display = nullptr;
    fs::path dir, settingsFile;
    std::vector<pid_t> players;
};

TEST_F(PlayerDesktop, ShowsTheSceneAsTheDesktopAndObeysItsMessages) {
    const std::string settingsBefore = Settings();
    const pid_t player = Start({(dir / "scene.lumetra").string()});
    ASSERT_TRUE(WaitFor([&] { return !PlayerWindows().empty() && Viewable(PlayerWindows()[0]); }));
    const Window window = PlayerWindows()[0];

    // A desktop-type window covering the screen.
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    EXPECT_EQ(attributes.width, DisplayWidth(display, DefaultScreen(display)));
    EXPECT_EQ(attributes.height, DisplayHeight(display, DefaultScreen(display)));
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), 0, 1,
                       False, XA_ATOM, &type, &format, &items, &after, &data);
    ASSERT_EQ(items, 1u);
    EXPECT_EQ(*reinterpret_cast<Atom*>(data), XInternAtom(display, "_NET_WM_WINDOW_TYPE_DESKTOP", False));
    XFree(data);

    // The root window shows the scene: the picture in the middle (fit, from the settings).
    const int cx = attributes.width / 2, cy = attributes.height / 2;
    EXPECT_TRUE(WaitFor([&] { return RootPixel(cx, cy) == 0x2288CC; })) << std::hex << RootPixel(cx, cy);

    EXPECT_EQ(Message("--suspend"), 0);
    EXPECT_TRUE(WaitFor([&] { return !Viewable(window); }));
    EXPECT_EQ(Message("--resume"), 0);
    EXPECT_TRUE(WaitFor([&] { return Viewable(window) && RootPixel(cx, cy) == 0x2288CC; }));
    EXPECT_EQ(Message("--quit"), 0);
    EXPECT_EQ(Exit(player), 0);
    EXPECT_EQ(Settings(), settingsBefore);
    EXPECT_EQ(Message("--quit"), 1);  // nobody left to tell
}

TEST_F(PlayerDesktop, EveryPresentPathShowsTheSameScene) {
    // Software GL presents through MIT-SHM by default; the EGL swap stays for GPUs (and can
    // be forced). --verbose says which one runs.
    const struct {
        const char* path;
        const char* said;
    } paths[] = {{"", "MIT-SHM"}, {"shm", "MIT-SHM"}, {"swap", "swapped"}};
    for (const auto& p : paths) {
        SCOPED_TRACE(p.path);
        const fs::path errors = dir / "errors.txt";
        const pid_t player = Start({"--verbose", (dir / "scene.lumetra").string()},
                                   {std::string("LUMETRA_PRESENT=") + p.path}, errors);
        ASSERT_TRUE(WaitFor([&] { return !PlayerWindows().empty() && Viewable(PlayerWindows()[0]); }));
        const int cx = DisplayWidth(display, 0) / 2, cy = DisplayHeight(display, 0) / 2;
        EXPECT_TRUE(WaitFor([&] { return RootPixel(cx, cy) == 0x2288CC; })) << std::hex << RootPixel(cx, cy);
        EXPECT_EQ(Message("--quit"), 0);
        EXPECT_EQ(Exit(player), 0);
        std::ifstream in(errors);
        const std::string said(std::istreambuf_iterator<char>(in), {});
        EXPECT_NE(said.find("frames are presented by"), std::string::npos) << said;
        EXPECT_NE(said.find(p.said), std::string::npos) << said;
        EXPECT_NE(said.find("first frame presented"), std::string::npos) << said;
    }
}

// Voluntary context switches of each thread of a process: each one a wait that ended.
std::map<std::string, long> ThreadWakeUps(pid_t pid) {
    std::map<std::string, long> wakeUps;
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                wakeUps[task.path().filename().string()] = std::stol(line.substr(24));
        }
    }
    return wakeUps;
}

TEST_F(PlayerDesktop, ASuspendedPlayerSleepsUntilAMessage) {
    const pid_t player = Start({(dir / "scene.lumetra").string()});
    ASSERT_TRUE(WaitFor([&] { return !PlayerWindows().empty() && Viewable(PlayerWindows()[0]); }));
    const Window window = PlayerWindows()[0];
    ASSERT_EQ(Message("--suspend"), 0);
    ASSERT_TRUE(WaitFor([&] { return !Viewable(window); }));
    std::this_thread::sleep_for(200ms);  // the suspension's own work is done
    // No thread wakes: the frame loop waits with no timeout and the sound output is paused.
    // Work left from start-up (the tray joining the session bus) may still end late on a
    // loaded machine, so the player has three tries at a whole second without a wake-up; a
    // timer or a poll would wake it in every one.
    long wakeUps = -1;
    for (int attempt = 0; attempt < 3 && wakeUps != 0; ++attempt) {
        const auto before = ThreadWakeUps(player);
        ASSERT_FALSE(before.empty());
        std::this_thread::sleep_for(1s);
        wakeUps = 0;
        for (const auto& [thread, count] : ThreadWakeUps(player)) {
            const auto earlier = before.find(thread);
            wakeUps += count - (earlier != before.end() ? earlier->second : 0);
        }
    }
    EXPECT_EQ(wakeUps, 0) << "wake-ups of the suspended player in its last second";
    // And a message still wakes it at once.
    EXPECT_EQ(Message("--resume"), 0);
    EXPECT_TRUE(WaitFor([&] { return Viewable(window); }));
    EXPECT_EQ(Message("--quit"), 0);
    EXPECT_EQ(Exit(player), 0);
}

TEST_F(PlayerDesktop, ASecondPlayerReplacesTheFirst) {
    const pid_t first = Start({(dir / "scene.lumetra").string()});
    ASSERT_TRUE(WaitFor([&] { return !PlayerWindows().empty(); }));
    const pid_t second = Start({(dir / "scene.lumetra").string()});
    EXPECT_EQ(Exit(first), 0);
    EXPECT_TRUE(WaitFor([&] { return PlayerWindows().size() == 1 && Viewable(PlayerWindows()[0]); }));
    EXPECT_EQ(Exit(second, 500ms), -1);  // still playing
    EXPECT_EQ(Message("--quit"), 0);
    EXPECT_EQ(Exit(second), 0);
}

// The X server ends (as at every logout) while the player plays music it copied out: the
// player ends at once, says why, and its music folder goes with it.
TEST_F(PlayerDesktop, LosingTheDisplayEndsThePlayerAndRemovesItsMusic) {
    OwnXvfb server;
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    const pid_t player = Start({(dir / "music.lumetra").string()}, {"DISPLAY=" + server.Display()},
                               dir / "errors.txt");
    ASSERT_TRUE(WaitFor([&] {
        const auto folders = MusicFolders(player);
        return folders.size() == 1 && !fs::is_empty(folders[0]);
    }));
    std::this_thread::sleep_for(500ms);  // playing its frames
    server.Stop();
    EXPECT_EQ(Exit(player, 10000ms), 1);  // promptly: the watch ends a stuck player after 2 s
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));
    EXPECT_NE(test::ReadText(dir / "errors.txt").find("connection to the X display was lost"),
              std::string::npos)
        << test::ReadText(dir / "errors.txt");
}

// The same, ten times over, through both present paths: the player is gone within two
// seconds every time (the swap path could spin in the driver over the dead connection).
TEST_F(PlayerDesktop, ThePlayerEndsWithinTwoSecondsOfItsXServerEveryTime) {
    for (int run = 0; run < 10; ++run) {
        SCOPED_TRACE(run);
        OwnXvfb server;
        ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
        const char* path = run % 2 ? "LUMETRA_PRESENT=swap" : "LUMETRA_PRESENT=";
        const pid_t player = Start({(dir / "scene.lumetra").string()},
                                   {"DISPLAY=" + server.Display(), path});
        Display* other = XOpenDisplay(server.Display().c_str());
        ASSERT_NE(other, nullptr);
        EXPECT_TRUE(WaitFor([&] {
            const auto windows = PlayerWindowsOn(other);
            return !windows.empty() && ViewableOn(other, windows[0]);
        }));
        XCloseDisplay(other);
        std::this_thread::sleep_for(300ms);  // presenting frames
        server.Stop();
        EXPECT_EQ(Exit(player, 2000ms), 1);
    }
}

// SIGTERM (the session ending, a service manager) ends a playing player at once, normally.
TEST_F(PlayerDesktop, SigtermEndsAPlayingPlayerPromptly) {
    const pid_t player = Start({(dir / "scene.lumetra").string()});
    ASSERT_TRUE(WaitFor([&] { return !PlayerWindows().empty() && Viewable(PlayerWindows()[0]); }));
    std::this_thread::sleep_for(300ms);
    kill(player, SIGTERM);
    EXPECT_EQ(Exit(player, 2000ms), 0);
}

// A document the new player cannot play is refused before the running player is asked to
// leave: the desktop keeps its scene.
TEST_F(PlayerDesktop, ABrokenDocumentLeavesTheRunningPlayerAlone) {
    const pid_t good = Start({(dir / "scene.lumetra").string()});
    ASSERT_TRUE(WaitFor([&] { return !PlayerWindows().empty() && Viewable(PlayerWindows()[0]); }));
    WriteFile(dir / "broken.lumetra", std::vector<uint8_t>(300, 0x41));
    // Without the tray, whose message box would wait for a click.
    const pid_t broken = Start({"--no-tray", (dir / "broken.lumetra").string()}, {}, dir / "errors.txt");
    EXPECT_EQ(Exit(broken), 1);
    EXPECT_NE(test::ReadText(dir / "errors.txt").find("Wrong file format"), std::string::npos)
        << test::ReadText(dir / "errors.txt");
    EXPECT_EQ(Exit(good, 700ms), -1);  // still playing
    ASSERT_EQ(PlayerWindows().size(), 1u);
    EXPECT_TRUE(Viewable(PlayerWindows()[0]));
    EXPECT_EQ(Message("--quit"), 0);
    EXPECT_EQ(Exit(good), 0);
}

// Without a running window manager (none at all, or one that exited and left its property on
// the root window) nothing keeps the desktop window down: it goes to the very bottom itself,
// below an icon window and below an ordinary window under that.
TEST_F(PlayerDesktop, WithoutAWindowManagerTheDesktopWindowGoesToTheBottom) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    for (const bool staleManager : {false, true}) {
        SCOPED_TRACE(staleManager ? "a manager's property left behind" : "no manager");
        const Window ordinary = MapWindow(10, 10, 200, 100);
        const Window icons = MapWindow(0, 0, 64, 64);
        const Atom desktop = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
        XChangeProperty(display, icons, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM,
                        32, PropModeReplace, reinterpret_cast<const unsigned char*>(&desktop), 1);
        if (staleManager) {
            const Window gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
            XChangeProperty(display, gone, check, XA_WINDOW, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&gone), 1);
            XChangeProperty(display, DefaultRootWindow(display), check, XA_WINDOW, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&gone), 1);
            XDestroyWindow(display, gone);
        }
        XSync(display, False);
        const pid_t player = Start({(dir / "scene.lumetra").string()});
        ASSERT_TRUE(WaitFor([&] { return !PlayerWindows().empty() && Viewable(PlayerWindows()[0]); }));
        const Window ours = PlayerWindows()[0];
        EXPECT_TRUE(WaitFor([&] { return Stacking().front() == ours; }));
        std::this_thread::sleep_for(300ms);  // and it stays there
        EXPECT_EQ(Stacking().front(), ours);
        EXPECT_EQ(Message("--quit"), 0);
        EXPECT_EQ(Exit(player), 0);
        XDestroyWindow(display, ordinary);
        XDestroyWindow(display, icons);
        XDeleteProperty(display, DefaultRootWindow(display), check);
    }
}

// The screen shrinks and grows (xrandr --fb, a monitor swapped): the window follows, and the
// scene fills it to its far corner each time.
TEST_F(PlayerDesktop, TheSceneFollowsTheScreenSize) {
    const pid_t player = Start({"--picture-position", "stretch", (dir / "scene.lumetra").string()});
    ASSERT_TRUE(WaitFor([&] { return !PlayerWindows().empty() && Viewable(PlayerWindows()[0]); }));
    const Window window = PlayerWindows()[0];
    const std::pair<int, int> sizes[] = {{1024, 576}, {1280, 720}, {640, 480}};
    for (const auto& size : sizes) {
        const int width = size.first, height = size.second;
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        SetScreenSize(width, height);
        EXPECT_TRUE(WaitFor([&] { return Size(window) == std::pair(width, height); }))
            << Size(window).first << "x" << Size(window).second;
        for (const auto& corner : {std::pair(0, 0), std::pair(width - 1, height - 1),
                                   std::pair(width - 1, 0), std::pair(0, height - 1)}) {
            const int x = corner.first, y = corner.second;
            EXPECT_TRUE(WaitFor([&] { return RootPixel(x, y) == 0x2288CC; }))
                << x << "," << y << ": " << std::hex << RootPixel(x, y);
        }
    }
    EXPECT_EQ(Message("--quit"), 0);
    EXPECT_EQ(Exit(player), 0);
}

// Two monitors side by side: each gets a window of its own size showing the scene; one
// removed at run time takes its window with it, and plugged in again gets one back. With
// --span, or the stored "Span monitors" setting, one scene covers both.
TEST_F(PlayerDesktop, EveryMonitorShowsTheSceneAndMonitorsComeAndGo) {
    SetScreenSize(1280, 720);  // the server's own monitor off: the test's monitors alone
    SetMonitor("LEFT", 0, 0, 640, 720, true);
    SetMonitor("RIGHT", 640, 0, 640, 720);
    const pid_t player = Start({"--picture-position", "stretch", (dir / "scene.lumetra").string()});
    ASSERT_TRUE(WaitFor([&] { return ShownPlayerWindows().size() == 2; }));
    for (Window w : ShownPlayerWindows()) EXPECT_EQ(Size(w), std::pair(640, 720));
    const auto scene = [&](int x, int y) {
        return WaitFor([&] { return RootPixel(x, y) == 0x2288CC; });
    };
    EXPECT_TRUE(scene(0, 0));
    EXPECT_TRUE(scene(639, 719));
    EXPECT_TRUE(scene(640, 0));
    EXPECT_TRUE(scene(1279, 719));

    SetMonitor("RIGHT", 0, 0, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return ShownPlayerWindows().size() == 1; }));
    SetMonitor("RIGHT", 640, 0, 640, 720);
    EXPECT_TRUE(WaitFor([&] { return ShownPlayerWindows().size() == 2; }));
    EXPECT_TRUE(scene(1279, 719));
    EXPECT_EQ(Exit(player, 300ms), -1);  // playing on through it all
    EXPECT_EQ(Message("--quit"), 0);
    EXPECT_EQ(Exit(player), 0);

    const pid_t spanning = Start({"--span", "--picture-position", "stretch", (dir / "scene.lumetra").string()});
    ASSERT_TRUE(WaitFor([&] { return ShownPlayerWindows().size() == 1; }));
    EXPECT_EQ(Size(ShownPlayerWindows()[0]), std::pair(1280, 720));
    EXPECT_TRUE(scene(1279, 719));
    EXPECT_EQ(Message("--quit"), 0);
    EXPECT_EQ(Exit(spanning), 0);

    // The stored setting spans as --span does.
    std::ofstream(settingsFile, std::ios::app) << "\"Span monitors\"=1\n";
    const pid_t stored = Start({"--picture-position", "stretch", (dir / "scene.lumetra").string()});
    ASSERT_TRUE(WaitFor([&] { return ShownPlayerWindows().size() == 1; }));
    EXPECT_EQ(Size(ShownPlayerWindows()[0]), std::pair(1280, 720));
    EXPECT_EQ(Message("--quit"), 0);
    EXPECT_EQ(Exit(stored), 0);
}

// CPU time (user and system) a process has used, in seconds.
double CpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), {});
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));  // after "pid (name) "
    std::string field;
    long ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i == 14 || i == 15) ticks += std::stol(field);  // utime, stime
    return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A window covering the whole screen (a full-screen program): the player makes no frames, so
// it uses next to no CPU, and plays again as soon as it shows. Also under a compositor (here
// the test's own connection redirecting every window), where the server counts every window
// as seen and the covering is found from the stacking.
TEST_F(PlayerDesktop, ACoveredPlayerMakesNoFrames) {
    for (const bool composited : {false, true}) {
        SCOPED_TRACE(composited ? "under a compositor" : "no compositor");
        if (composited) XCompositeRedirectSubwindows(display, DefaultRootWindow(display), CompositeRedirectManual);
        const pid_t player = Start({"--picture-position", "stretch", (dir / "scene.lumetra").string()});
        ASSERT_TRUE(WaitFor([&] { return !PlayerWindows().empty() && Viewable(PlayerWindows()[0]); }));
        // (Redirected windows do not reach the root window's pixels.)
        if (!composited) {
            ASSERT_TRUE(WaitFor([&] { return RootPixel(5, 5) == 0x2288CC; }));
        }
        std::this_thread::sleep_for(300ms);
        const auto cpuOver = [&](std::chrono::milliseconds span) {
            const double before = CpuSeconds(player);
            std::this_thread::sleep_for(span);
            return CpuSeconds(player) - before;
        };
        const Window cover = MapWindow(0, 0, DisplayWidth(display, 0), DisplayHeight(display, 0), true);
        std::this_thread::sleep_for(300ms);
        const double covered = cpuOver(2000ms);
        EXPECT_LT(covered, 0.1) << "CPU seconds over two seconds covered";
        XDestroyWindow(display, cover);
        XSync(display, False);
        if (!composited) {
            EXPECT_TRUE(WaitFor([&] { return RootPixel(5, 5) == 0x2288CC; }));
        }
        const double shown = cpuOver(1000ms);
        EXPECT_GT(shown, covered + 0.05) << "CPU seconds over one second shown";
        EXPECT_EQ(Message("--quit"), 0);
        EXPECT_EQ(Exit(player), 0);
        if (composited) XCompositeUnredirectSubwindows(display, DefaultRootWindow(display), CompositeRedirectManual);
    }
}

// A player killed outright leaves its music folder; the next player removes it at its start
// and keeps its own until it ends.
TEST_F(PlayerDesktop, AKilledPlayersMusicFolderIsRemovedByTheNextPlayer) {
    const pid_t killed = Start({(dir / "music.lumetra").string()});
    ASSERT_TRUE(WaitFor([&] { return MusicFolders(killed).size() == 1; }));
    kill(killed, SIGKILL);
    EXPECT_EQ(Exit(killed), 128 + SIGKILL);
    ASSERT_EQ(MusicFolders(killed).size(), 1u);

    const pid_t next = Start({(dir / "music.lumetra").string()});
    ASSERT_TRUE(WaitFor([&] { return MusicFolders(next).size() == 1; }));
    EXPECT_TRUE(MusicFolders(killed).empty());
    EXPECT_EQ(MusicFolders().size(), 1u);
    EXPECT_EQ(Message("--quit"), 0);
    EXPECT_EQ(Exit(next), 0);
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));
}

}  // namespace
}  // namespace lumetra

namespace lumetra {
namespace {

// A display of two X screens with a player started on each: a player starting on one screen
// leaves the other's alone, and --suspend, --resume and --quit sent from either screen reach
// both.
TEST_F(PlayerDesktop, MessagesReachThePlayersOfEveryXScreen) {
    OwnXvfb server(2);
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    const std::string names[2] = {server.Display() + ".0", server.Display() + ".1"};
    ::Display* screens[2] = {XOpenDisplay(names[0].c_str()), XOpenDisplay(names[1].c_str())};
    ASSERT_TRUE(screens[0] && screens[1]);
    const auto shown = [&](int screen) {
        const auto windows = PlayerWindowsOn(screens[screen]);
        return windows.size() == 1 && ViewableOn(screens[screen], windows[0]);
    };
    pid_t players[2];
    for (int i = 0; i < 2; ++i) {
        players[i] = Start({"--no-tray", (dir / "scene.lumetra").string()}, {"DISPLAY=" + names[i]});
        ASSERT_TRUE(WaitFor([&] { return shown(i); })) << "screen " << i;
    }
    EXPECT_TRUE(shown(0)) << "the player of the other screen stays";

    const auto send = [&](const char* message, int from) {
        return Exit(Start({message}, {"DISPLAY=" + names[from]}));
    };
    EXPECT_EQ(send("--suspend", 1), 0);
    EXPECT_TRUE(WaitFor([&] { return !shown(0) && !shown(1); }));
    EXPECT_EQ(send("--resume", 0), 0);
    EXPECT_TRUE(WaitFor([&] { return shown(0) && shown(1); }));
    EXPECT_EQ(send("--quit", 1), 0);
    for (pid_t player : players) EXPECT_EQ(Exit(player), 0);
    EXPECT_EQ(send("--quit", 0), 1) << "nobody left";
    for (::Display* d : screens) XCloseDisplay(d);
}

}  // namespace
}  // namespace lumetra
