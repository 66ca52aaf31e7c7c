/*
 * Checks the X11 host window by reading it back through the display connection `other` with plain
 * Xlib calls: geometry, class hints, window-manager atom properties, map state and stacking order.
 * Hosts come from the fixture's MakeHost, optionally with a preview size. The host reacts to
 * changes only when the test pumps it through WaitForEvent or Pump, so restacking by the host is
 * checked after a pump. XSync on `other` comes before each read so the server has handled the
 * requests the test sent. Further tests cover asking running instances to close, player messages
 * and a shutdown signal.
 */
#include "XvfbFixture.h"

#include <csignal>

#include "platform/posix/ShutdownSignals.h"

namespace lumetra {
namespace {

using HostWindowTest = test::XvfbTest;

TEST_F(HostWindowTest, TheDesktopWindowCoversTheScreenAsADesktopTypeWindow) {
    auto host = MakeHost();
    ASSERT_TRUE(host);
    host->Show();
    // Showing the window is expected to make the host ask to be drawn within the wait.
    EXPECT_TRUE(WaitForEvent(*host, HostEvent::Redraw)) << "a shown window asks to be drawn";

    Window w = host->NativeWindow();
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(other, w, &attributes));
    EXPECT_EQ(attributes.map_state, IsViewable);
    int screen = DefaultScreen(other);
    EXPECT_EQ(attributes.x, 0);
    EXPECT_EQ(attributes.y, 0);
    EXPECT_EQ(attributes.width, DisplayWidth(other, screen));
    EXPECT_EQ(attributes.height, DisplayHeight(other, screen));
    // Depth 24 means no alpha channel.
    EXPECT_EQ(attributes.depth, 24) << "opaque: no alpha channel for a compositor to see through";

    XClassHint hint{};
    ASSERT_TRUE(XGetClassHint(other, w, &hint));
    EXPECT_STREQ(hint.res_name, "KRZManager");
    EXPECT_STREQ(hint.res_class, "KRZManager");
    // XGetClassHint allocates both strings, and each must be freed with XFree.
    XFree(hint.res_name);
    XFree(hint.res_class);
    char* name = nullptr;
    ASSERT_TRUE(XFetchName(other, w, &name));
    EXPECT_STREQ(name, "KRZManager");
    XFree(name);

    EXPECT_EQ(AtomNames(w, "_NET_WM_WINDOW_TYPE"),
              std::vector<std::string>{"_NET_WM_WINDOW_TYPE_DESKTOP"});
    // The states are compared as a vector, so their order is part of what is checked.
    EXPECT_EQ(AtomNames(w, "_NET_WM_STATE"),
              (std::vector<std::string>{"_NET_WM_STATE_BELOW", "_NET_WM_STATE_STICKY",
                                        "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}));
    EXPECT_EQ(AtomNames(w, "WM_PROTOCOLS"), std::vector<std::string>{"WM_DELETE_WINDOW"});

    host->Hide();
    // The map state is read only after the server has processed the unmap.
    XSync(other, False);
    ASSERT_TRUE(XGetWindowAttributes(other, w, &attributes));
    EXPECT_EQ(attributes.map_state, IsUnmapped);
}

TEST_F(HostWindowTest, ThePreviewIsAnOrdinaryWindowOfTheGivenSize) {
    auto host = MakeHost(Preview(640, 360));
    ASSERT_TRUE(host);
    host->Show();
    XSync(other, False);
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(other, host->NativeWindow(), &attributes));
    EXPECT_EQ(attributes.width, 640);
    EXPECT_EQ(attributes.height, 360);
    EXPECT_EQ(AtomNames(host->NativeWindow(), "_NET_WM_WINDOW_TYPE"),
              std::vector<std::string>{"_NET_WM_WINDOW_TYPE_NORMAL"});
    // The preview carries no state atoms at all.
    EXPECT_TRUE(AtomNames(host->NativeWindow(), "_NET_WM_STATE").empty());
    XClassHint hint{};
    ASSERT_TRUE(XGetClassHint(other, host->NativeWindow(), &hint));
    EXPECT_STREQ(hint.res_class, "KRZManager_prv");
    XFree(hint.res_name);
    XFree(hint.res_class);
}

TEST_F(HostWindowTest, AStartingPlayerAsksTheRunningOnesToClose) {
    // Nothing has been created yet, so the count is zero.
    EXPECT_EQ(CloseRunningInstances(), 0) << "nobody to close";
    auto preview = MakeHost(Preview());
    auto first = MakeHost();
    auto second = MakeHost();  // only the first window of each class is asked
    ASSERT_TRUE(preview && first && second);
    first->Show();
    second->Show();
    // The count is two: the preview plus one of the two desktop windows.
    EXPECT_EQ(CloseRunningInstances(), 2);
    EXPECT_TRUE(WaitForEvent(*preview, HostEvent::Close));
    // Comparing two booleans for inequality checks that exactly one desktop window got Close
    // within 500 ms.
    EXPECT_NE(WaitForEvent(*first, HostEvent::Close, 500),
              WaitForEvent(*second, HostEvent::Close, 500))
        << "exactly one of the two desktop windows";
}

TEST_F(HostWindowTest, SuspendResumeAndQuitReachTheRunningPlayer) {
    std::string error;
    EXPECT_FALSE(SendPlayerMessage(PlayerMessage::Suspend, &error));
    EXPECT_EQ(error, "no running player");

    auto host = MakeHost();
    ASSERT_TRUE(host);
    host->Show();
    for (auto [message, event] : {std::pair{PlayerMessage::Suspend, HostEvent::Suspend},
                                  std::pair{PlayerMessage::Resume, HostEvent::Resume},
                                  std::pair{PlayerMessage::Close, HostEvent::Close}}) {
        ASSERT_TRUE(SendPlayerMessage(message, &error)) << error;
        EXPECT_TRUE(WaitForEvent(*host, event)) << static_cast<long>(message);
    }
}

TEST_F(HostWindowTest, AShutdownSignalWakesTheWaitAsACloseRequest) {
    ASSERT_TRUE(InstallShutdownSignals());
    auto host = MakeHost();
    ASSERT_TRUE(host);
    // The signal is delivered before WaitForEvents starts, and the wait must still end well under
    // 4 s of its 5 s limit.
    raise(SIGTERM);
    auto start = std::chrono::steady_clock::now();
    host->WaitForEvents(5000);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    HostEvent event;
    ASSERT_TRUE(host->PollEvent(&event));
    EXPECT_EQ(event, HostEvent::Close);
}

TEST_F(HostWindowTest, TheWindowStaysBelowTheDesktopIconWindow) {
    Window icons = MakeIconWindow();
    auto host = MakeHost();
    ASSERT_TRUE(host);
    host->Show();
    XSync(other, False);
    Window ours = host->NativeWindow();
    // A smaller StackIndex means lower in the stacking order, which is how the messages here read
    // it.
    EXPECT_LT(StackIndex(ours), StackIndex(icons));
    EXPECT_TRUE(host->IconsShown());

    XRaiseWindow(other, ours);  // something brings the player's window up
    XSync(other, False);
    // The host sees the restack only when pumped, and then lowers itself below the icons again.
    Pump(*host);
    EXPECT_LT(StackIndex(ours), StackIndex(icons)) << "moved back below the icons";

    // ToggleIcons returns the new state: false means icons are hidden and the host goes above
    // them.
    EXPECT_FALSE(host->ToggleIcons());
    XSync(other, False);
    EXPECT_GT(StackIndex(ours), StackIndex(icons)) << "hidden icons: the scene covers them";
    EXPECT_FALSE(host->IconsShown());
    XLowerWindow(other, ours);
    XSync(other, False);
    Pump(*host);
    EXPECT_GT(StackIndex(ours), StackIndex(icons)) << "the choice holds";
    EXPECT_TRUE(host->ToggleIcons());
    XSync(other, False);
    EXPECT_LT(StackIndex(ours), StackIndex(icons));
}

TEST_F(HostWindowTest, AnIconProgramThatKeepsGoingToTheBottomIsNotChasedWithoutEnd) {
    Window icons = MakeIconWindow();
    auto host = MakeHost();
    ASSERT_TRUE(host);
    host->Show();
    // Selecting StructureNotify on `other` makes each restack of the host arrive there as a
    // ConfigureNotify, which the loop counts.
    XSelectInput(other, host->NativeWindow(), StructureNotifyMask);
    XSync(other, False);
    int moves = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(900);
    while (std::chrono::steady_clock::now() < end) {
        // The icon window keeps dropping below the host, so each pump could make the host move
        // under it again.
        XLowerWindow(other, icons);
        XSync(other, False);
        Pump(*host);
        XEvent event;
        while (XCheckTypedWindowEvent(other, host->NativeWindow(), ConfigureNotify, &event))
            ++moves;
    }
    EXPECT_GE(moves, 1);
    // Over 900 ms, at least one move must occur, but no more than four.
    EXPECT_LE(moves, 4) << "at most four moves a second";
}

TEST_F(HostWindowTest, WithoutAnIconProgramTheWindowIsBottomMostAndShowsNoIcons) {
    // A plain mapped window, with no icon window on the display, is created before the host.
    Window plain = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 10, 10, 0, 0, 0);
    XMapWindow(other, plain);
    XSync(other, False);
    auto host = MakeHost();
    ASSERT_TRUE(host);
    host->Show();
    XSync(other, False);
    EXPECT_LT(StackIndex(host->NativeWindow()), StackIndex(plain));
    EXPECT_FALSE(host->IconsShown());
    // With no icon window, icons are not shown and toggling leaves them hidden.
    EXPECT_FALSE(host->ToggleIcons());
}

}  // namespace
}  // namespace lumetra
