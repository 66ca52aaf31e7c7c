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
#include <thread>

#include "platform/audio/AudioTestSupport.h"
#include "support/Pictures.h"
#include "support/TempDir.h"
#include "lights/Light2D.h"
#include "scene/AudioFile.h"
#include "show/Document.h"

// Xlib last: its macros (Bool, Status, …) would clash with the names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace lumetra {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 8000ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(50ms);
    }
    return done();
}

// An X server of the test's own, which the test may stop while a player uses it.
class OwnXvfb {
public:
    OwnXvfb() {
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-screen", "0", "640x480x24",
                                         "-nolisten", "tcp", "-noreset"};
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

    std::vector<Window> PlayerWindows() {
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
    bool Viewable(Window w) {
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
    const auto before = ThreadWakeUps(player);
    ASSERT_FALSE(before.empty());
    std::this_thread::sleep_for(1s);
    long wakeUps = 0;
    for (const auto& [thread, count] : ThreadWakeUps(player)) {
        const auto earlier = before.find(thread);
        wakeUps += count - (earlier != before.end() ? earlier->second : 0);
    }
    EXPECT_EQ(wakeUps, 0) << "wake-ups of the suspended player";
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
