// The desktop icons over the scene, on real desktop software: a window manager and an icon
// program of the kind users have (openbox with pcmanfm's desktop, xfwm4 with xfdesktop) run
// on the test's Xvfb and private session bus (run-with-session.sh), driven by xdotool. The
// scene must be seen (the icon program's opaque wallpaper stays under the player's window),
// the desktop folder's icons over it, and working with them must do what it does on a
// desktop: a double-click opens the file through the handler registered for its type (here
// one of the test's own, which writes the launch down), a drag moves it and the icon program's
// store shows the new place, a new file shows within two seconds.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "desktop/DesktopGrid.h"
#include "desktop/PositionStore.h"
#include "lights/Light2D.h"
#include "show/Document.h"
#include "support/Pictures.h"
#include "support/SlideDocuments.h"
#include "support/Waiting.h"

// Xlib last: its macros would clash with the names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace lumetra {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr uint32_t kSceneColour = 0x2288CC;

using test::WaitFor;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class DesktopIcons : public ::testing::Test {
protected:
    void SetUp() override {
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "run under run-with-session.sh";
        dir = fs::temp_directory_path() /
              ("lumetra-icons-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        desktop = dir / "home/Desktop";
        fs::create_directories(desktop / "Folder");
        std::ofstream(desktop / "notes.txt") << "some notes\n";
        fs::create_directories(dir / "config/Quillfern/Lumetra Maker");
        // Stretched: the scene's colour fills the screen, around and under the icons.
        std::ofstream(dir / "config/Quillfern/Lumetra Maker/settings")
            << "Show dialog=0\n\"Sleep time\"=0\n\"PicPos\"=0\n\"Mute\"=1\n";
        const std::vector<uint8_t> bytes = test::OnePictureDocument(test::Bmp(8, 8, kSceneColour));
        std::ofstream(dir / "scene.lumetra", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

        // The handler of text files: writes down what it was asked to open.
        fs::create_directories(dir / "data/applications");
        launches = dir / "launches";
        const fs::path recorder = dir / "recorder.sh";
        std::ofstream(recorder) << "#!/bin/sh\necho \"$1\" >> '" << launches.string() << "'\n";
        fs::permissions(recorder, fs::perms::owner_all);
        std::ofstream(dir / "data/applications/lumetra-test-recorder.desktop")
            << "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" << recorder.string()
            << " %f\nMimeType=text/plain;\n";
        std::ofstream(dir / "config/mimeapps.list")
            << "[Default Applications]\ntext/plain=lumetra-test-recorder.desktop\n";
        env = {"HOME=" + (dir / "home").string(), "XDG_CONFIG_HOME=" + (dir / "config").string(),
               "XDG_DATA_HOME=" + (dir / "data").string(), "ALSOFT_DRIVERS=null"};
        screenW = DisplayWidth(display, DefaultScreen(display));
        screenH = DisplayHeight(display, DefaultScreen(display));
    }
    void TearDown() override {
        if (const char* shots = std::getenv("LUMETRA_SCREENSHOTS")) {
            XImage* im = XGetImage(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(screenW),
                                   static_cast<unsigned>(screenH), AllPlanes, ZPixmap);
            std::ofstream out(std::string(shots) + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ppm", std::ios::binary);
            out << "P6\n" << screenW << " " << screenH << "\n255\n";
            for (int y = 0; y < screenH; ++y)
                for (int x = 0; x < screenW; ++x) {
                    const auto p = XGetPixel(im, x, y);
                    out.put(static_cast<char>((p >> 16) & 255)).put(static_cast<char>((p >> 8) & 255)).put(static_cast<char>(p & 255));
                }
            XDestroyImage(im);
        }
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            kill(*it, SIGTERM);
            int status = 0;
            if (!WaitFor([&] { return waitpid(*it, &status, WNOHANG) == *it; }, 3000ms)) {
                kill(*it, SIGKILL);
                waitpid(*it, nullptr, 0);
            }
        }
        if (display) XCloseDisplay(display);
        fs::remove_all(dir);
    }

    pid_t Spawn(std::vector<std::string> args, const fs::path& log = {}) {
        std::vector<std::string> all = env;
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            const std::string name = v.substr(0, v.find('=') + 1);
            bool given = false;
            for (const auto& mine : env) given = given || mine.rfind(name, 0) == 0;
            if (!given) all.push_back(v);
        }
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : all) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string out = log.empty() ? "/dev/null" : log.string();
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        pid_t pid = 0;
        EXPECT_EQ(posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0) << args[0];
        posix_spawn_file_actions_destroy(&actions);
        if (pid > 0) children.push_back(pid);
        return pid;
    }
    // Runs xdotool with the arguments and waits for it.
    void XDo(std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        const pid_t pid = Spawn(args);
        int status = 0;
        waitpid(pid, &status, 0);
        std::erase(children, pid);
        XSync(display, False);
    }

    // Top-level windows with this class (their client windows, under a window manager).
    std::vector<Window> WindowsOfClass(const std::string& wanted, bool desktopType = false) {
        std::vector<Window> found;
        std::function<void(Window, int)> walk = [&](Window w, int depth) {
            XClassHint hint{};
            if (XGetClassHint(display, w, &hint)) {
                const bool match = hint.res_class && wanted == hint.res_class;
                XFree(hint.res_name);
                XFree(hint.res_class);
                XWindowAttributes a;
                if (match && XGetWindowAttributes(display, w, &a) && a.map_state == IsViewable &&
                    (!desktopType || a.width == screenW)) {
                    found.push_back(w);
                    return;
                }
            }
            if (depth >= 2) return;
            Window root, parent, *kids = nullptr;
            unsigned count = 0;
            if (!XQueryTree(display, w, &root, &parent, &kids, &count)) return;
            for (unsigned i = 0; i < count; ++i) walk(kids[i], depth + 1);
            if (kids) XFree(kids);
        };
        XSync(display, False);
        walk(DefaultRootWindow(display), 0);
        return found;
    }
    uint32_t Pixel(int x, int y) {
        XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return 0;
        const uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
        XDestroyImage(image);
        return pixel;
    }
    // Near-white pixels (the labels) in a rectangle of the screen.
    int WhitePixels(const DesktopRect& r) {
        XImage* image = XGetImage(display, DefaultRootWindow(display), r.x, r.y, static_cast<unsigned>(r.width),
                                  static_cast<unsigned>(r.height), AllPlanes, ZPixmap);
        if (!image) return 0;
        int white = 0;
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x) {
                const auto p = static_cast<uint32_t>(XGetPixel(image, x, y));
                if (((p >> 16) & 0xFF) > 0xE0 && ((p >> 8) & 0xFF) > 0xE0 && (p & 0xFF) > 0xE0) ++white;
            }
        XDestroyImage(image);
        return white;
    }
    // The grid the player lays the icons on (its metrics), the item in fill order `k`.
    DesktopGrid Grid() const {
        GridMetrics m;
        m.iconSize = 48;
        m.labelLines = 2;
        m.lineHeight = 16;
        return DesktopGrid(DesktopRect{0, 0, screenW, screenH}, m);
    }
    Cell CellNumber(int k) const { return Cell{k / Grid().Rows(), k % Grid().Rows()}; }

    // Starts the window manager and the icon program, waits for the icon program's desktop
    // window, then starts the player and waits until it stands above it.
    void StartDesktop(const std::string& manager, const std::string& icons, bool expectScene = true) {
        Spawn({manager}, dir / "manager.log");
        ASSERT_TRUE(WaitFor([&] {
            Atom type = 0;
            int format = 0;
            unsigned long n = 0, after = 0;
            unsigned char* data = nullptr;
            XGetWindowProperty(display, DefaultRootWindow(display),
                               XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False), 0, 1, False,
                               XA_WINDOW, &type, &format, &n, &after, &data);
            if (data) XFree(data);
            return n == 1;
        })) << manager << " did not start";
        if (icons == "pcmanfm") Spawn({"pcmanfm", "--desktop"}, dir / "icons.log");
        if (icons == "xfdesktop") Spawn({"xfdesktop"}, dir / "icons.log");
        const std::string iconClass = icons == "pcmanfm" ? "Pcmanfm" : "Xfdesktop";
        ASSERT_TRUE(WaitFor([&] { return !WindowsOfClass(iconClass, true).empty(); }, 20000ms))
            << icons << " showed no desktop window: " << ReadText(dir / "icons.log");
        std::this_thread::sleep_for(500ms);  // its first drawing
        Spawn({LUMETRA_BIN_DIR "/lumetra", "--no-tray", (dir / "scene.lumetra").string()}, dir / "player.log");
        if (!expectScene) return;
        ASSERT_TRUE(WaitFor([&] { return Pixel(screenW / 2, screenH / 2) == kSceneColour; }, 20000ms))
            << "the scene is not seen over " << icons << ": " << std::hex << Pixel(screenW / 2, screenH / 2)
            << "\n" << ReadText(dir / "player.log");
    }

    // The icon in fill order k is drawn: its label's white over the scene's colour.
    bool IconShown(int k) {
        const DesktopRect label = Grid().LabelRect(CellNumber(k));
        return WhitePixels(label) > 10;
    }
    std::pair<int, int> IconCentre(const Cell& cell) {
        const DesktopRect r = Grid().IconRect(cell);
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
    void DoubleClick(std::pair<int, int> at) {
        XDo({"mousemove", std::to_string(at.first), std::to_string(at.second), "click", "--repeat", "2",
             "--delay", "120", "1"});
    }
    void Drag(std::pair<int, int> from, std::pair<int, int> to) {
        XDo({"mousemove", std::to_string(from.first), std::to_string(from.second), "mousedown", "1"});
        for (int step = 1; step <= 5; ++step) {
            const int x = from.first + (to.first - from.first) * step / 5;
            const int y = from.second + (to.second - from.second) * step / 5;
            XDo({"mousemove", std::to_string(x), std::to_string(y)});
        }
        XDo({"mouseup", "1"});
    }

    Display* display = nullptr;
    fs::path dir, desktop, launches;
    std::vector<std::string> env;
    std::vector<pid_t> children;
    int screenW = 0, screenH = 0;
};

// Items in fill order: the folder's names sorted ("Folder" before "notes.txt").
constexpr int kFolder = 0, kNotes = 1;

TEST_F(DesktopIcons, OverPcmanfmTheSceneAndTheIconsShowAndWorkAsOnTheDesktop) {
    StartDesktop("openbox", "pcmanfm");
    ASSERT_TRUE(WaitFor([&] { return IconShown(kFolder) && IconShown(kNotes); }))
        << ReadText(dir / "player.log");
    // The scene lies under the icons too: the cell's corner beside the picture is the scene's.
    const DesktopRect cell = Grid().CellRect(CellNumber(kNotes));
    EXPECT_EQ(Pixel(cell.x + 1, cell.y + 1), kSceneColour);

    // A double-click opens the file with the handler of its type.
    DoubleClick(IconCentre(CellNumber(kNotes)));
    EXPECT_TRUE(WaitFor([&] { return ReadText(launches).find("notes.txt") != std::string::npos; }))
        << ReadText(dir / "player.log");
    EXPECT_EQ(ReadText(launches).find("Folder"), std::string::npos);

    // A new file shows within two seconds.
    const auto made = std::chrono::steady_clock::now();
    std::ofstream(desktop / "todo.txt") << "x\n";
    ASSERT_TRUE(WaitFor([&] { return IconShown(2); }, 2000ms));
    std::cout << "[ figure ] new file to its icon on screen: "
              << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - made).count()
              << " ms\n";

    // A drag moves the icon on the grid, and pcmanfm's store holds its new place.
    const Cell target{3, 2};
    const DesktopRect to = Grid().IconRect(target);
    Drag(IconCentre(CellNumber(kNotes)), {to.x + to.width / 2, to.y + to.height / 2});
    const DesktopRect movedLabel = Grid().LabelRect(target);
    EXPECT_TRUE(WaitFor([&] { return WhitePixels(movedLabel) > 10; }));
    const fs::path store = dir / "config/pcmanfm/default/desktop-items-0.conf";
    EXPECT_TRUE(WaitFor([&] { return ReadText(store).find("[notes.txt]") != std::string::npos; }))
        << ReadText(store);
    // Read back as pcmanfm's places are read: the cell it was dropped on.
    const auto places = MakePcmanfmStore(store.string())->Read(Grid());
    ASSERT_TRUE(places.contains("notes.txt")) << ReadText(store);
    EXPECT_EQ(places.at("notes.txt"), target) << ReadText(store);

    // A right-click on empty desktop shows the window manager's root menu.
    // It opens down and to the right of the pointer: its entries cover the scene there.
    const int emptyX = screenW / 2, emptyY = screenH / 3;
    XDo({"mousemove", std::to_string(emptyX), std::to_string(emptyY), "click", "3"});
    EXPECT_TRUE(WaitFor([&] { return Pixel(emptyX + 30, emptyY + 10) != kSceneColour; }, 3000ms));
    XDo({"key", "Escape"});
}

TEST_F(DesktopIcons, OverXfdesktopTheSceneAndTheIconsShowAndEnterOpens) {
    StartDesktop("xfwm4", "xfdesktop");
    // xfdesktop keeps the places of its icons (its own special ones too) by screen size: the
    // player took them from there.
    const std::string store = XfdesktopStorePath((dir / "config/xfce4/desktop").string(), 0, screenW - 16, screenH - 16);
    auto placed = [&](const std::string& name, int fillOrder) {
        const auto places = MakeXfdesktopStore(store, desktop.string())->Read(Grid());
        return places.contains(name) ? places.at(name) : CellNumber(fillOrder);
    };
    const Cell notes = placed("notes.txt", kNotes);
    ASSERT_TRUE(WaitFor([&] { return WhitePixels(Grid().LabelRect(notes)) > 10; }))
        << ReadText(dir / "player.log");
    EXPECT_GT(WhitePixels(Grid().LabelRect(placed("Folder", kFolder))), 10);
    // A click selects, Enter opens the selection.
    const auto at = IconCentre(notes);
    XDo({"mousemove", std::to_string(at.first), std::to_string(at.second), "click", "1"});
    XDo({"key", "Return"});
    EXPECT_TRUE(WaitFor([&] { return ReadText(launches).find("notes.txt") != std::string::npos; }))
        << ReadText(dir / "player.log");

    // A drag moves it on the grid, and xfdesktop's file for this size holds the new place.
    const Cell target{2, 1};
    const DesktopRect to = Grid().IconRect(target);
    std::this_thread::sleep_for(600ms);  // a press soon after the click would be a double-click
    Drag(at, {to.x + to.width / 2, to.y + to.height / 2});
    EXPECT_TRUE(WaitFor([&] { return WhitePixels(Grid().LabelRect(target)) > 10; }));
    EXPECT_EQ(WhitePixels(Grid().LabelRect(notes)), 0);
    EXPECT_TRUE(WaitFor([&] {
        const auto places = MakeXfdesktopStore(store, desktop.string())->Read(Grid());
        return places.contains("notes.txt") && places.at("notes.txt") == target;
    })) << store << ":\n" << ReadText(store);
}

// Another program drops a file on the desktop: the test speaks the drag-and-drop protocol
// (XDND) as a file manager would, offering a text/uri-list. The file is copied into the folder
// and its icon shows where it was dropped.
TEST_F(DesktopIcons, AFileDroppedOnTheDesktopIsCopiedIntoItsFolderWhereItWasDropped) {
    // The player alone on the display: the protocol is between two clients.
    Spawn({LUMETRA_BIN_DIR "/lumetra", "--no-tray", (dir / "scene.lumetra").string()}, dir / "player.log");
    ASSERT_TRUE(WaitFor([&] { return Pixel(screenW / 2, screenH / 2) == kSceneColour; }, 20000ms))
        << ReadText(dir / "player.log");
    fs::create_directories(dir / "elsewhere");
    std::ofstream(dir / "elsewhere/dropped.txt") << "dropped\n";
    const std::vector<Window> players = WindowsOfClass("KRZManager");
    ASSERT_FALSE(players.empty());
    const Window target = players[0];
    auto atom = [&](const char* name) { return XInternAtom(display, name, False); };
    const Window source = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display, atom("XdndSelection"), source, CurrentTime);
    auto send = [&](const char* type, long l1, long l2, long l3, long l4) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = target;
        e.xclient.message_type = atom(type);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(source);
        e.xclient.data.l[1] = l1;
        e.xclient.data.l[2] = l2;
        e.xclient.data.l[3] = l3;
        e.xclient.data.l[4] = l4;
        XSendEvent(display, target, False, NoEventMask, &e);
        XFlush(display);
    };
    // The next event of this type for the source (a client message of `message`).
    auto next = [&](int type, const char* message, XEvent* out) {
        return WaitFor([&] {
            while (XPending(display)) {
                XNextEvent(display, out);
                if (out->type == type && (!message || out->xclient.message_type == atom(message))) return true;
            }
            return false;
        }, 5000ms);
    };
    const DesktopRect cell = Grid().CellRect(Cell{5, 1});
    const int x = cell.x + cell.width / 2, y = cell.y + cell.height / 2;
    send("XdndEnter", 5l << 24, static_cast<long>(atom("text/uri-list")), 0, 0);
    send("XdndPosition", 0, (long{x} << 16) | y, CurrentTime, static_cast<long>(atom("XdndActionCopy")));
    XEvent event;
    ASSERT_TRUE(next(ClientMessage, "XdndStatus", &event));
    EXPECT_EQ(event.xclient.data.l[1] & 1, 1) << "the drop is accepted";
    send("XdndDrop", 0, CurrentTime, 0, 0);
    ASSERT_TRUE(next(SelectionRequest, nullptr, &event));
    const std::string list = "file://" + (dir / "elsewhere/dropped.txt").string() + "\r\n";
    XChangeProperty(display, event.xselectionrequest.requestor, event.xselectionrequest.property,
                    event.xselectionrequest.target, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(list.data()), static_cast<int>(list.size()));
    XEvent notify{};
    notify.xselection.type = SelectionNotify;
    notify.xselection.requestor = event.xselectionrequest.requestor;
    notify.xselection.selection = event.xselectionrequest.selection;
    notify.xselection.target = event.xselectionrequest.target;
    notify.xselection.property = event.xselectionrequest.property;
    notify.xselection.time = event.xselectionrequest.time;
    XSendEvent(display, event.xselectionrequest.requestor, False, NoEventMask, &notify);
    XFlush(display);
    ASSERT_TRUE(next(ClientMessage, "XdndFinished", &event));
    EXPECT_EQ(event.xclient.data.l[1] & 1, 1);

    EXPECT_EQ(ReadText(desktop / "dropped.txt"), "dropped\n");
    EXPECT_TRUE(WaitFor([&] { return WhitePixels(Grid().LabelRect(Cell{5, 1})) > 10; }, 3000ms));
    XDestroyWindow(display, source);
}

// "Show desktop icons" off (stored): the player stays below the icon program's window as
// before the player drew icons, and the icon program's own desktop is what shows.
TEST_F(DesktopIcons, WithTheIconsOffTheIconProgramsDesktopShows) {
    std::ofstream(dir / "config/Quillfern/Lumetra Maker/settings", std::ios::app) << "Show desktop icons=0\n";
    StartDesktop("openbox", "pcmanfm", false);
    ASSERT_TRUE(WaitFor([&] { return !WindowsOfClass("KRZManager").empty(); }, 20000ms));
    std::this_thread::sleep_for(2s);  // its first frames, had it been shown
    EXPECT_NE(Pixel(screenW / 2, screenH / 2), kSceneColour);
}

}  // namespace
}  // namespace lumetra
