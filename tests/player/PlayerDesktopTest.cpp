// The player on a desktop: run under a private Xvfb (run-under-xvfb.sh), it maps a
// desktop-type window of the screen's size showing the scene, gives way to a newer player,
// and obeys --suspend, --resume and --quit without touching the settings.

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "support/Pictures.h"
#include "lights/Light2D.h"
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
        std::ofstream(settingsFile) << "\"Sleep time\"=0\n\"PicPos\"=1\n\"Mute\"=1\n";

        SceneDocument doc;
        auto slide = std::make_shared<DS_SlideContainer>();
        slide->light = std::make_shared<DS_2D_Light>();
        slide->light->picture.path = u"C:\\p.bmp";
        slide->light->picture.ident = 3;
        doc.root->slides.push_back(slide);
        doc.resources->storedImages.push_back({{u"C:\\p.bmp", 3}, {{0, u"", test::Bmp(8, 8, 0x2288CC), u""}}});
        const auto bytes = WriteDocument(doc);
        std::ofstream((dir / "scene.lumetra").string(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void TearDown() override {
        for (pid_t pid : players) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (display) XCloseDisplay(display);
        fs::remove_all(dir);
    }

    pid_t Start(std::vector<std::string> args) {
        args.insert(args.begin(), LUMETRA_BIN_DIR "/lumetra");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env{"XDG_CONFIG_HOME=" + (dir / "config").string(),
                                     "ALSOFT_DRIVERS=null"};
        for (char** e = environ; *e; ++e) {
            if (std::string(*e).rfind("XDG_CONFIG_HOME=", 0) != 0) env.emplace_back(*e);
        }
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_t pid = 0;
        EXPECT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()), 0);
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

}  // namespace
}  // namespace lumetra
