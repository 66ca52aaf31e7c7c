// The desktop player's tray icon on a private session bus and a private Xvfb
// (run-with-session.sh): with a status-notifier watcher (the test's own, on the bus) the item
// registers and its menu, read back over D-Bus, has the items in order with the settings'
// checks; choosing "Fill" over D-Bus stores it and refits the picture on screen; suspend and
// resume take the item away and back. With no watcher, the item asks the XEmbed tray (the
// test's own tray manager) to dock it.

#include <gtest/gtest.h>

#include <gio/gio.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "lights/Light2D.h"
#include "show/Document.h"
#include "support/Pictures.h"
#include "support/SlideDocuments.h"
#include "support/TempDir.h"

// Xlib last: its macros clash with the names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// posix_spawn takes an explicit environment array, so Run copies the test's own environment from
// here and replaces only its two private folders.
extern char** environ;

namespace lumetra {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Waits for `done`, running the test's own bus work (the watcher) meanwhile.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 10000ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        // Runs every pending event of the default main context without blocking. The fake
        // watcher's and notification service's D-Bus handlers run only here, so a wait that
        // skipped this would leave the player's registration and notification calls unanswered.
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        if (done()) return true;
        std::this_thread::sleep_for(20ms);
    }
    // One last check after the limit, so a condition that became true during the final sleep still
    // counts.
    return done();
}

// Registration needs this description of the interface, and GDBus answers a call to any member not
// listed here with an error before Call runs.
constexpr const char* kWatcherXml = R"(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>)";

// A status-notifier watcher of the test's own: it records the items that register.
class FakeWatcher {
public:
    // Registers the object first and then owns the well-known name, so a client that sees the name
    // appear finds the object already at its path.
    explicit FakeWatcher(GDBusConnection* bus) : bus_(bus) {
        GError* error = nullptr;
        info_ = g_dbus_node_info_new_for_xml(kWatcherXml, &error);
        static const GDBusInterfaceVTable vtable = {&FakeWatcher::Call, &FakeWatcher::Property, nullptr, {}};
        id_ = g_dbus_connection_register_object(bus_, "/StatusNotifierWatcher", info_->interfaces[0],
                                                &vtable, this, nullptr, &error);
        owner_ = g_bus_own_name_on_connection(bus_, "org.kde.StatusNotifierWatcher",
                                              G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr, nullptr, nullptr);
    }
    // Gives up the name before removing the object, and frees the node info last because the
    // registration refers to its interface description.
    ~FakeWatcher() {
        g_bus_unown_name(owner_);
        g_dbus_connection_unregister_object(bus_, id_);
        g_dbus_node_info_unref(info_);
    }
    // The registered item: its bus name and object path.
    std::string itemName, itemPath;

private:
    // Answers every method with an empty reply. Only RegisterStatusNotifierItem records anything,
    // and a second registration overwrites the first.
    static void Call(GDBusConnection*, const gchar* sender, const gchar*, const gchar*,
                     const gchar* method, GVariant* args, GDBusMethodInvocation* call, gpointer self) {
        auto* w = static_cast<FakeWatcher*>(self);
        if (g_strcmp0(method, "RegisterStatusNotifierItem") == 0) {
            const gchar* item = nullptr;
            // "&s" borrows the string from args; it is copied into the std::string members below.
            g_variant_get(args, "(&s)", &item);
            // The argument is the item's path on the caller's connection, or a bus name.
            w->itemName = item[0] == '/' ? sender : item;
            // A path argument "/x/Item" from sender ":1.7" records (":1.7", "/x/Item"); a bus-name
            // argument records that name with the path "/StatusNotifierItem".
            w->itemPath = item[0] == '/' ? item : "/StatusNotifierItem";
        }
        // A null value gives an empty reply, which matches both methods, since neither has out
        // arguments.
        g_dbus_method_invocation_return_value(call, nullptr);
    }
    // ProtocolVersion and the host flag are constants. Any other name, which the interface limits
    // to RegisteredStatusNotifierItems, yields the recorded item as a one-element list, or an
    // empty list before any registration.
    static GVariant* Property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                              const gchar* name, GError**, gpointer self) {
        auto* w = static_cast<FakeWatcher*>(self);
        if (g_strcmp0(name, "ProtocolVersion") == 0) return g_variant_new_int32(0);
        if (g_strcmp0(name, "IsStatusNotifierHostRegistered") == 0) return g_variant_new_boolean(TRUE);
        // A length of 0 keeps the empty name out of the list until an item registers.
        const gchar* items[] = {w->itemName.c_str(), nullptr};
        return g_variant_new_strv(items, w->itemName.empty() ? 0 : 1);
    }

    GDBusConnection* bus_;
    GDBusNodeInfo* info_ = nullptr;
    guint id_ = 0, owner_ = 0;
};

constexpr const char* kNotificationsXml = R"(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
  </interface>
</node>)";

// A notification service of the test's own: it records the notifications' title and text.
class FakeNotifications {
public:
    // Same order as the watcher: the object first, then the name.
    explicit FakeNotifications(GDBusConnection* bus) : bus_(bus) {
        info_ = g_dbus_node_info_new_for_xml(kNotificationsXml, nullptr);
        static const GDBusInterfaceVTable vtable = {&FakeNotifications::Call, nullptr, nullptr, {}};
        id_ = g_dbus_connection_register_object(bus_, "/org/freedesktop/Notifications",
                                                info_->interfaces[0], &vtable, this, nullptr, nullptr);
        owner_ = g_bus_own_name_on_connection(bus_, "org.freedesktop.Notifications",
                                              G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr, nullptr, nullptr);
    }
    ~FakeNotifications() {
        g_bus_unown_name(owner_);
        g_dbus_connection_unregister_object(bus_, id_);
        g_dbus_node_info_unref(info_);
    }
    // Each Notify call appends one pair, so the test counts notifications by its size.
    std::vector<std::pair<std::string, std::string>> shown;  // title, text

private:
    // Notify's children 3 and 4 are the summary and body in the protocol's argument order
    // (application name, replaces id, icon, summary, body). Each notification gets id 1. The last
    // branch serves GetServerInformation, the only other method the interface lists.
    static void Call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                     GVariant* args, GDBusMethodInvocation* call, gpointer self) {
        auto* n = static_cast<FakeNotifications*>(self);
        if (g_strcmp0(method, "Notify") == 0) {
            const gchar *title = nullptr, *text = nullptr;
            g_variant_get_child(args, 3, "&s", &title);
            g_variant_get_child(args, 4, "&s", &text);
            n->shown.emplace_back(title, text);
            g_dbus_method_invocation_return_value(call, g_variant_new("(u)", 1u));
        } else if (g_strcmp0(method, "GetCapabilities") == 0) {
            const gchar* caps[] = {"body", nullptr};
            g_dbus_method_invocation_return_value(call, g_variant_new("(^as)", caps));
        } else {
            g_dbus_method_invocation_return_value(call, g_variant_new("(ssss)", "fake", "test", "1", "1.2"));
        }
    }

    GDBusConnection* bus_;
    GDBusNodeInfo* info_ = nullptr;
    guint id_ = 0, owner_ = 0;
};

// One item of a menu read over D-Bus (com.canonical.dbusmenu).
struct BusMenuItem {
    int id = 0;
    // Each string stays empty when its property is absent; the menu rows compare "" as the toggle
    // type of plain items.
    std::string label, type, toggleType, childrenDisplay;
    // -1 marks an item that sent no "toggle-state", so the table in the first test can skip the
    // state check for such items.
    int toggleState = -1;
    // Also true when "enabled" is absent, which the menu protocol treats as enabled.
    bool enabled = true;
    std::vector<BusMenuItem> children;
};

// Converts one (ia{sv}av) node recursively. Each child arrives boxed in a variant, is unwrapped
// and read the same way, so the result mirrors the tree down to the depth the server sent.
BusMenuItem ReadLayout(GVariant* node) {
    BusMenuItem item;
    GVariant* props = nullptr;
    GVariant* children = nullptr;
    // "@" hands out new references to the property dict and the children array, released at the
    // end. The "&s" lookups borrow from props, so each string is copied before props is unref'd.
    g_variant_get(node, "(i@a{sv}@av)", &item.id, &props, &children);
    const gchar* s = nullptr;
    if (g_variant_lookup(props, "label", "&s", &s)) item.label = s;
    if (g_variant_lookup(props, "type", "&s", &s)) item.type = s;
    if (g_variant_lookup(props, "toggle-type", "&s", &s)) item.toggleType = s;
    if (g_variant_lookup(props, "children-display", "&s", &s)) item.childrenDisplay = s;
    gint32 state = 0;
    if (g_variant_lookup(props, "toggle-state", "i", &state)) item.toggleState = state;
    gboolean enabled = TRUE;
    if (g_variant_lookup(props, "enabled", "b", &enabled)) item.enabled = enabled;
    for (gsize i = 0; i < g_variant_n_children(children); ++i) {
        GVariant* boxed = g_variant_get_child_value(children, i);
        GVariant* child = g_variant_get_variant(boxed);
        item.children.push_back(ReadLayout(child));
        g_variant_unref(child);
        g_variant_unref(boxed);
    }
    g_variant_unref(props);
    g_variant_unref(children);
    return item;
}

class PlayerTray : public ::testing::Test {
protected:
    void SetUp() override {
        // The display and the session bus both come from the environment that the session script
        // sets up.
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "run under run-with-session.sh";
        bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        ASSERT_NE(bus, nullptr) << "run under run-with-session.sh";
        fs::create_directories(dir / "config/Quillfern/Lumetra Maker");
        // These settings are what the menu's checks reflect: "PicPos"=1 shows as Fit checked and
        // "Icon smoothing"=1 as that item checked. Choosing Fill later rewrites PicPos to 2.
        std::ofstream(settingsFile()) << "Show dialog=0\n\"PicPos\"=1\n\"Icon smoothing\"=1\n";
        // A blue picture of 8 × 8: fitted on the wide screen it leaves black bands left and
        // right; filled, it covers the screen.
        const std::vector<uint8_t> bytes = test::OnePictureDocument(test::Bmp(8, 8, 0x2288CC));
        std::ofstream(dir / "scene.lumetra", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Kills a player that is still running, for example after a failed assertion, and reaps it.
    // Tests set player to 0 once they reap it, so a finished pid is never killed.
    void TearDown() override {
        if (player > 0) {
            kill(player, SIGKILL);
            waitpid(player, nullptr, 0);
        }
        if (bus) g_object_unref(bus);
        if (display) XCloseDisplay(display);
    }
    // Lies under the private XDG_CONFIG_HOME that Run hands the player.
    std::string settingsFile() const { return dir / "config/Quillfern/Lumetra Maker/settings"; }
    std::string Settings() const {
        std::ifstream in(settingsFile());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Spawns the player with the given arguments and returns its pid without waiting for it.
    pid_t Run(const std::vector<std::string>& options) {
        std::vector<std::string> args = {LUMETRA_BIN_DIR "/lumetra"};
        args.insert(args.end(), options.begin(), options.end());
        // A desktop folder of the test's own: the player shows its icons (none: it is empty).
        std::filesystem::create_directories(dir / "Desktop");
        std::filesystem::create_directories(dir / "config");
        std::ofstream(dir / "config/user-dirs.dirs") << "XDG_DESKTOP_DIR=\"" << dir / "Desktop" << "\"\n";
        // The private config and temp folders come first. The loop then copies every other
        // inherited variable but drops the inherited XDG_CONFIG_HOME and TMPDIR, so the player
        // sees one value of each.
        std::vector<std::string> env = {"XDG_CONFIG_HOME=" + dir / "config", "TMPDIR=" + dir.Path(),
                                        "ALSOFT_DRIVERS=null"};
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            // rfind(prefix, 0) is 0 only when v starts with that prefix, so the variable is kept
            // only when both results are nonzero.
            if (v.rfind("XDG_CONFIG_HOME=", 0) && v.rfind("TMPDIR=", 0)) env.push_back(v);
        }
        std::vector<char*> argv, envp;
        // These pointers point into args and env, which must outlive the spawn call.
        for (auto& a : args) argv.push_back(a.data());
        for (auto& e : env) envp.push_back(e.data());
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        pid_t pid = 0;
        // posix_spawn does no PATH search, which is why argv[0] holds the full path. A failed
        // spawn is recorded as a test failure.
        EXPECT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()), 0);
        return pid;
    }
    void StartPlayer() { player = Run({(dir / "scene.lumetra")}); }
    // Asks the running player to quit through a second instance started with --quit, reaps that
    // helper, then polls the player with WNOHANG. Returns -1 if the player is still running after
    // the wait, leaving player set so TearDown kills it. Otherwise returns the exit code, or 128
    // plus the signal number as shells report it (SIGKILL, 9, gives 137).
    int Quit() {
        const pid_t quit = Run({"--quit"});
        waitpid(quit, nullptr, 0);
        int status = 0;
        if (!WaitFor([&] { return waitpid(player, &status, WNOHANG) == player; })) return -1;
        player = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // Sends the option through a short-lived second instance and waits only for that instance, not
    // for the player to act on it, so callers poll for the effect.
    void Message(const char* option) {
        const pid_t pid = Run({option});
        waitpid(pid, nullptr, 0);
    }
    // Returns the low 24 bits of one root-window pixel, for comparison with the picture's
    // 0x2288CC. A failed read returns 0, which never matches that colour.
    uint32_t RootPixel(int x, int y) {
        XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return 0;
        const uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
        XDestroyImage(image);
        return pixel;
    }
    // A synchronous call to the registered item's bus name, with the reply checked against `reply`
    // and a 5-second timeout. On error it records a failure and returns null, so each caller tests
    // the result before use.
    GVariant* CallItem(const FakeWatcher& w, const char* path, const char* interface,
                       const char* method, GVariant* args, const char* reply) {
        GError* error = nullptr;
        GVariant* result = g_dbus_connection_call_sync(bus, w.itemName.c_str(), path, interface, method, args,
                                                       G_VARIANT_TYPE(reply), G_DBUS_CALL_FLAGS_NONE, 5000,
                                                       nullptr, &error);
        EXPECT_EQ(error, nullptr) << method << ": " << (error ? error->message : "");
        g_clear_error(&error);
        return result;
    }
    // Reads a property of the item through the standard Properties interface. Strings (Status) and
    // object paths (Menu) come back as text; any other type, or a failed call, gives "".
    std::string ItemProperty(const FakeWatcher& w, const char* name) {
        GVariant* r = CallItem(w, w.itemPath.c_str(), "org.freedesktop.DBus.Properties", "Get",
                               g_variant_new("(ss)", "org.kde.StatusNotifierItem", name), "(v)");
        if (!r) return {};
        GVariant* value = nullptr;
        g_variant_get(r, "(v)", &value);
        std::string text = g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) ||
                                   g_variant_is_of_type(value, G_VARIANT_TYPE_OBJECT_PATH)
                               ? g_variant_get_string(value, nullptr)
                               : "";
        g_variant_unref(value);
        g_variant_unref(r);
        return text;
    }
    // GetLayout from the root item 0, with depth -1 and an empty property list, asks for the whole
    // tree with all properties. Child 1 of the reply is the layout; child 0 is the revision.
    BusMenuItem ReadMenu(const FakeWatcher& w, const std::string& menuPath) {
        const gchar* names[] = {nullptr};
        GVariant* r = CallItem(w, menuPath.c_str(), "com.canonical.dbusmenu", "GetLayout",
                               g_variant_new("(ii^as)", 0, -1, names), "(u(ia{sv}av))");
        if (!r) return {};
        GVariant* layout = g_variant_get_child_value(r, 1);
        BusMenuItem root = ReadLayout(layout);
        g_variant_unref(layout);
        g_variant_unref(r);
        return root;
    }

    test::TempDir dir;
    Display* display = nullptr;
    GDBusConnection* bus = nullptr;
    pid_t player = 0;
};

TEST_F(PlayerTray, TheItemRegistersItsMenuReadsBackAndFillRefitsThePicture) {
    // Both fakes must exist before the player starts, so it finds a watcher and a notification
    // service on the bus at start-up.
    FakeWatcher watcher(bus);
    FakeNotifications notifications(bus);
    StartPlayer();
    ASSERT_TRUE(WaitFor([&] { return !watcher.itemName.empty(); })) << "no item registered";
    ASSERT_TRUE(WaitFor([&] { return !notifications.shown.empty(); })) << "no notification";
    EXPECT_EQ(notifications.shown[0], std::make_pair(std::string("Lumetra"), std::string("Lumetra is running")));
    // Status is polled because it may still be changing right after registration.
    ASSERT_TRUE(WaitFor([&] { return ItemProperty(watcher, "Status") == "Active"; }));
    const std::string menuPath = ItemProperty(watcher, "Menu");
    ASSERT_FALSE(menuPath.empty());
    // (640, 360) shows the picture's colour whether fitted or filled, so this first wait only
    // shows that the scene is drawn.
    ASSERT_TRUE(WaitFor([&] { return RootPixel(640, 360) == 0x2288CC; })) << "no scene";
    EXPECT_NE(RootPixel(10, 360), 0x2288CCu);  // fitted: bands beside the picture

    const BusMenuItem menu = ReadMenu(watcher, menuPath);
    struct Row {
        std::vector<size_t> at;
        const char* label;
        const char* toggleType;
        int toggleState;
        bool enabled;
    };
    // Each row gives a path of child indexes from the root; {1, 0} is the first child of the
    // second top-level item. Index 4, the separator, is checked on its own below. A toggle state
    // of -1 skips the state check.
    const Row rows[] = {{{0}, "Settings...", "", -1, true},
                        {{1}, "Icons", "", -1, true},
                        {{1, 0}, "Show desktop icons", "checkmark", 1, true},
                        {{1, 1}, "Icon smoothing", "checkmark", 1, true},
                        {{2}, "Picture position", "", -1, true},
                        {{2, 0}, "Stretch", "radio", 0, true},
                        {{2, 1}, "Fit", "radio", 1, true},
                        {{2, 2}, "Fill", "radio", 0, true},
                        {{3}, "Exit", "", -1, true},
                        {{5}, "Get more wallpapers", "", -1, true}};
    ASSERT_EQ(menu.children.size(), 6u);
    EXPECT_EQ(menu.children[4].type, "separator");
    EXPECT_EQ(menu.children[1].childrenDisplay, "submenu");
    // Menu ids come from the player, so Fill's id is taken from the layout rather than assumed.
    int fillId = 0;
    for (const Row& row : rows) {
        const BusMenuItem* item = &menu;
        for (size_t i : row.at) {
            // Stops on a short menu before indexing past its end. The message names the row itself
            // because the trace below is not yet in scope.
            ASSERT_LT(i, item->children.size()) << row.label;
            item = &item->children[i];
        }
        SCOPED_TRACE(row.label);
        EXPECT_EQ(item->label, row.label);
        EXPECT_EQ(item->toggleType, row.toggleType);
        if (row.toggleState >= 0) {
            EXPECT_EQ(item->toggleState, row.toggleState);
        }
        EXPECT_EQ(item->enabled, row.enabled);
        if (item->label == "Fill") fillId = item->id;
    }

    // Choosing "Fill" over the bus: stored, and the picture fills the screen.
    GVariant* r = CallItem(watcher, menuPath.c_str(), "com.canonical.dbusmenu", "Event",
                           g_variant_new("(isvu)", fillId, "clicked", g_variant_new_int32(0), 0u), "()");
    if (r) g_variant_unref(r);
    // PicPos 2 is Fill, one past Fit's 1 in the order Stretch, Fit, Fill.
    EXPECT_TRUE(WaitFor([&] { return Settings().find("\"PicPos\"=2\n") != std::string::npos; })) << Settings();
    // The side point that showed a band while fitted now shows the picture.
    EXPECT_TRUE(WaitFor([&] { return RootPixel(10, 360) == 0x2288CC; }));
    const BusMenuItem after = ReadMenu(watcher, menuPath);
    ASSERT_EQ(after.children.size(), 6u);
    ASSERT_EQ(after.children[2].children.size(), 3u);
    // Reading the layout again shows that the radio check moved from Fit to Fill.
    EXPECT_EQ(after.children[2].children[1].toggleState, 0);
    EXPECT_EQ(after.children[2].children[2].toggleState, 1);

    // Suspended, the item is gone from the tray; resumed, it is back.
    Message("--suspend");
    // Polled, because Message waits only for the helper instance.
    EXPECT_TRUE(WaitFor([&] { return ItemProperty(watcher, "Status") == "Passive"; }));
    Message("--resume");
    EXPECT_TRUE(WaitFor([&] { return ItemProperty(watcher, "Status") == "Active"; }));
    // Neither suspend nor resume may notify again.
    EXPECT_EQ(notifications.shown.size(), 1u);  // once, at start-up
    // A normal exit after the whole sequence.
    EXPECT_EQ(Quit(), 0);
}

// A document that cannot be played: the message box (then closed as a user closes it), exit 1.
TEST_F(PlayerTray, ADocumentThatCannotBePlayedShowsTheMessageBox) {
    std::ofstream(dir / "broken.lumetra") << "not a scene document";
    // Covers a file that is not a scene document and one that does not exist; both must end in the
    // same box and exit code.
    for (const std::string& document : {dir / "broken.lumetra", dir / "missing.lumetra"}) {
        SCOPED_TRACE(document);
        // Kept in player so TearDown kills it if an assertion below stops the loop.
        player = Run({document});
        Window box = 0;
        // Scans the root's direct children for a viewable window titled "Lumetra Manager". box
        // keeps the first match and ends the loop; the names and the child list are Xlib
        // allocations freed here.
        const auto findBox = [&] {
            Window root, parent, *children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return false;
            for (unsigned i = 0; i < count && !box; ++i) {
                char* name = nullptr;
                XWindowAttributes a;
                if (XFetchName(display, children[i], &name) && name) {
                    if (std::string(name) == "Lumetra Manager" && XGetWindowAttributes(display, children[i], &a) &&
                        a.map_state == IsViewable)
                        box = children[i];
                    XFree(name);
                }
            }
            if (children) XFree(children);
            return box != 0;
        };
        ASSERT_TRUE(WaitFor(findBox)) << "no message box";
        // A WM_PROTOCOLS message carrying WM_DELETE_WINDOW, as a window manager sends when the
        // user closes a window.
        XClientMessageEvent close{};
        close.type = ClientMessage;
        close.window = box;
        close.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        close.format = 32;
        close.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        close.data.l[1] = CurrentTime;
        // With no event mask and propagate False, the event goes to the client that created box.
        XSendEvent(display, box, False, NoEventMask, reinterpret_cast<XEvent*>(&close));
        XFlush(display);
        int status = 0;
        ASSERT_TRUE(WaitFor([&] { return waitpid(player, &status, WNOHANG) == player; }));
        // It is already reaped, so 0 keeps TearDown from killing a pid that may have been reused.
        player = 0;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    }
    // Without the tray, no box: the message goes to stderr only and the player ends at once.
    player = Run({"--no-tray", dir / "broken.lumetra"});
    // There is no box to close, so the wait alone must see the exit.
    int status = 0;
    ASSERT_TRUE(WaitFor([&] { return waitpid(player, &status, WNOHANG) == player; }));
    player = 0;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
}

TEST_F(PlayerTray, WithoutAWatcherTheIconDocksInTheXEmbedTray) {
    // The test is the XEmbed tray manager of screen 0.
    const Window root = DefaultRootWindow(display);
    // A 1×1 window that exists only to own the tray selection and to receive dock requests.
    const Window manager = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    const Atom selection = XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False);
    const Atom opcode = XInternAtom(display, "_NET_SYSTEM_TRAY_OPCODE", False);
    // Owning _NET_SYSTEM_TRAY_S0 is how the XEmbed system-tray protocol marks a tray on screen 0;
    // the assertion confirms that the test holds it.
    XSetSelectionOwner(display, selection, manager, CurrentTime);
    ASSERT_EQ(XGetSelectionOwner(display, selection), manager);
    // The MANAGER broadcast on the root window carries the time, the selection atom and the owner
    // window, and tells clients already waiting that a tray has appeared.
    XClientMessageEvent announce{};
    announce.type = ClientMessage;
    announce.window = root;
    announce.message_type = XInternAtom(display, "MANAGER", False);
    announce.format = 32;
    announce.data.l[0] = CurrentTime;
    announce.data.l[1] = static_cast<long>(selection);
    announce.data.l[2] = static_cast<long>(manager);
    // StructureNotifyMask on the root reaches the clients that watch the root for this
    // announcement.
    XSendEvent(display, root, False, StructureNotifyMask, reinterpret_cast<XEvent*>(&announce));
    XFlush(display);

    // No FakeWatcher exists here, so the bus has no status-notifier watcher and the player has to
    // use the XEmbed tray.
    StartPlayer();
    Window docked = 0;
    const bool asked = WaitFor([&] {
        // Reads every queued event of this connection; dock requests arrive here because the
        // manager window belongs to this client. data.l[2] carries the icon's window.
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ClientMessage && event.xclient.message_type == opcode &&
                event.xclient.data.l[1] == 0 /* SYSTEM_TRAY_REQUEST_DOCK */)
                docked = static_cast<Window>(event.xclient.data.l[2]);
        }
        return docked != 0;
    });
    // Only the dock request is checked; the test never embeds the icon.
    EXPECT_TRUE(asked) << "the icon never asked the XEmbed tray to dock it";
    // The player plays on.
    EXPECT_TRUE(WaitFor([&] { return RootPixel(640, 360) == 0x2288CC; }));
    EXPECT_EQ(Quit(), 0);
}

}  // namespace
}  // namespace lumetra
