// The Windows host window among desktops the tests build themselves (Progman, WorkerW and
// SHELLDLL_DefView windows of this process), and the messages other programs send it.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/win32/DesktopView.h"
#include "platform/win32/Win32HostWindow.h"

namespace lumetra {
namespace {

// Plain windows of any class, destroyed with the fixture.
class FakeDesktop {
public:
    // The constructor clears the desktop lookups' cache so no handle from an earlier test or from
    // the real desktop answers this one. The destructor clears it again after destroying, so the
    // cache never keeps a handle of a window made here.
    FakeDesktop() { win32::ForgetDesktopWindows(); }
    ~FakeDesktop() {
        // Reverse order destroys children, which are always made after their parent, before the
        // parent. A handle the test already destroyed only makes DestroyWindow fail, and that
        // result is ignored.
        for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) DestroyWindow(*it);
        win32::ForgetDesktopWindows();
    }
    HWND Make(const wchar_t* className, HWND parent = nullptr) {
        WNDCLASSEXW existing{};
        existing.cbSize = sizeof existing;
        // A class is registered once per process, because tests reuse names such as WorkerW and
        // RegisterClassExW fails for a class that already exists.
        if (!GetClassInfoExW(GetModuleHandleW(nullptr), className, &existing)) {
            WNDCLASSEXW c{};
            c.cbSize = sizeof c;
            c.lpfnWndProc = DefWindowProcW;
            c.hInstance = GetModuleHandleW(nullptr);
            c.lpszClassName = className;
            RegisterClassExW(&c);
        }
        // Children are 800×600 so the fake view has an area to parent the host. Top-level fakes
        // are 1×1 popups, made visible to stand for windows that are shown.
        HWND w = CreateWindowExW(0, className, L"", (parent ? WS_CHILD : WS_POPUP) | WS_VISIBLE, 0, 0,
                                 parent ? 800 : 1, parent ? 600 : 1, parent, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
        windows_.push_back(w);
        return w;
    }

private:
    std::vector<HWND> windows_;
};

// Runs the window's events until `want` comes or a second has passed.
bool WaitForEvent(HostWindow& host, HostEvent want) {
    // Each round drains every queued event before waiting up to 20 ms, so an event that is already
    // queued is found without waiting.
    const DWORD end = GetTickCount() + 1000;
    while (GetTickCount() < end) {
        HostEvent event;
        // Events other than `want` are consumed here and lost, so a later wait for one of them
        // will not see it.
        while (host.PollEvent(&event)) {
            if (event == want) return true;
        }
        host.WaitForEvents(20);
    }
    return false;
}

// The options are fixed, but as the tests check, only the preview keeps 320×200; the desktop host
// covers the primary screen. EXPECT is used because ASSERT cannot return a value, and callers
// ASSERT on the result.
std::unique_ptr<Win32HostWindow> MakeHost(bool preview = false) {
    HostWindowOptions options;
    options.preview = preview;
    options.width = 320;
    options.height = 200;
    std::string error;
    auto host = Win32HostWindow::CreateWindowed(options, &error);
    EXPECT_TRUE(host) << error;
    return host;
}

// The visible windows below `window` in the stacking order, by class.
std::vector<std::wstring> VisibleBelow(HWND window) {
    std::vector<std::wstring> below;
    // GW_HWNDNEXT walks toward the bottom of the stacking order. An empty result means `window` is
    // the lowest visible window, and class names longer than 63 characters are cut short.
    for (HWND w = GetWindow(window, GW_HWNDNEXT); w; w = GetWindow(w, GW_HWNDNEXT)) {
        if (!IsWindowVisible(w)) continue;
        wchar_t name[64];
        GetClassNameW(w, name, 64);
        below.push_back(name);
    }
    return below;
}

// The cache is cleared first so the answer reflects the current desktop; a real view would be
// found ahead of the fakes and break the tests that use this check.
bool RealDesktopHasView() {
    win32::ForgetDesktopWindows();
    return win32::FindDesktopViewWindow() != nullptr;
}

TEST(DesktopViewTest, ProgmanIsAskedFirstThenEveryWorkerW) {
    if (RealDesktopHasView()) GTEST_SKIP() << "this desktop has a view window of its own";
    {
        // The view under the second of three WorkerW windows is found...
        FakeDesktop desktop;
        // The first WorkerW has no view, so the search must go past it to reach the second one.
        desktop.Make(L"WorkerW");
        HWND second = desktop.Make(L"WorkerW");
        desktop.Make(L"WorkerW");
        HWND view = desktop.Make(L"SHELLDLL_DefView", second);
        EXPECT_EQ(win32::FindDesktopViewWindow(), view);
        // The view under WorkerW has no SysListView32 child, so no list is found.
        EXPECT_EQ(win32::FindDesktopListView(), nullptr);
        // ... and Progman's wins over it, once the cache no longer holds a window.
        HWND progman = desktop.Make(L"Progman");
        HWND progmanView = desktop.Make(L"SHELLDLL_DefView", progman);
        HWND list = desktop.Make(L"SysListView32", progmanView);
        // Progman now has a view, but the cached handle is still a live window and is returned as
        // it is.
        EXPECT_EQ(win32::FindDesktopViewWindow(), view) << "cached while it is a window";
        DestroyWindow(view);
        // Once the cached handle is no longer a window, the search runs again and asks Progman
        // first.
        EXPECT_EQ(win32::FindDesktopViewWindow(), progmanView);
        EXPECT_EQ(win32::FindDesktopListView(), list);
    }
    // The fake desktop's destructor destroyed every window and cleared the cache, so nothing is
    // found.
    EXPECT_EQ(win32::FindDesktopViewWindow(), nullptr);
}

TEST(HostWindowTest, OnADesktopViewTheHostIsItsChildAtTheTopCoveringTheIconView) {
    if (RealDesktopHasView()) GTEST_SKIP() << "this desktop has a view window of its own";
    ASSERT_FALSE(win32::IsMajorVersion5()) << "the tests expect the current systems' regime";
    FakeDesktop desktop;
    HWND progman = desktop.Make(L"Progman");
    HWND view = desktop.Make(L"SHELLDLL_DefView", progman);
    HWND list = desktop.Make(L"SysListView32", view);
    auto host = MakeHost();
    ASSERT_TRUE(host);
    // NativeWindow returns an untyped handle, cast here to HWND.
    HWND window = static_cast<HWND>(host->NativeWindow());
    EXPECT_EQ(host->GetPlacement(), Win32HostWindow::Placement::OverIcons);
    EXPECT_EQ(GetParent(window), view);
    // Of the three style bits, only WS_CHILD may be set.
    EXPECT_EQ(GetWindowLongW(window, GWL_STYLE) & (WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN),
              WS_CHILD);
    wchar_t name[32];
    GetClassNameW(window, name, 32);
    EXPECT_STREQ(name, L"KRZManager");
    ::RECT r;
    GetWindowRect(window, &r);
    // Mapping the two corners into the view's client coordinates shows the host starts at the
    // view's origin and is the primary screen's size, larger than the 800×600 fake view.
    MapWindowPoints(HWND_DESKTOP, view, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, GetSystemMetrics(SM_CXSCREEN));  // the primary monitor's size
    EXPECT_EQ(r.bottom, GetSystemMetrics(SM_CYSCREEN));
    // With the host covering the icon view, icons stay hidden and toggling returns the unchanged
    // state, false.
    EXPECT_FALSE(host->IconsShown());
    EXPECT_FALSE(host->ToggleIcons());

    host->Show();
    EXPECT_TRUE(IsWindowVisible(window));
    // No previous sibling means the host is the topmost child of the view.
    EXPECT_EQ(GetWindow(window, GW_HWNDPREV), nullptr);
    // Explorer bringing its icon view up: the host is back on top at the next poll.
    SetWindowPos(list, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // This checks that the list really came above the host before testing that the host recovers.
    ASSERT_EQ(GetWindow(window, GW_HWNDPREV), list);
    HostEvent event;
    // The empty loop only drains events; the host restacks itself while polling, so this alone
    // must put it back on top.
    while (host->PollEvent(&event)) {
    }
    EXPECT_EQ(GetWindow(window, GW_HWNDPREV), nullptr);
    EXPECT_EQ(GetWindow(window, GW_HWNDNEXT), list);

    // The view going (Explorer ended) ends the player.
    DestroyWindow(view);
    // Destroying the view also destroys the host's window, which is its child, and the host
    // reports that as Close.
    EXPECT_TRUE(WaitForEvent(*host, HostEvent::Close));
}

TEST(HostWindowTest, WithoutADesktopViewTheHostIsATopLevelWindowThatStaysAtTheBottom) {
    if (RealDesktopHasView()) GTEST_SKIP() << "this desktop has a view window of its own";
    auto host = MakeHost();
    ASSERT_TRUE(host);
    HWND window = static_cast<HWND>(host->NativeWindow());
    EXPECT_EQ(host->GetPlacement(), Win32HostWindow::Placement::Bottom);
    // The host's parent is the desktop window itself, with no fake view involved.
    EXPECT_EQ(GetAncestor(window, GA_PARENT), GetDesktopWindow());
    EXPECT_TRUE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);  // not in the task bar
    // Finding the window by class alone shows it is registered under that class name.
    EXPECT_EQ(FindWindowW(L"KRZManager", nullptr), window);
    const HostRect rect = host->Rect();
    EXPECT_EQ(rect, (HostRect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}));

    // This window is made after the host and shown on top of it, so Show must place the host below
    // it.
    FakeDesktop others;
    others.Make(L"LumetraTestOther");  // a visible window above it
    host->Show();
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(VisibleBelow(window), std::vector<std::wstring>()) << "shown at the bottom";
    host->Hide();
    EXPECT_FALSE(IsWindowVisible(window));
}

// No fake desktop is needed, since only the message path is tested.
TEST(HostWindowTest, MessagesFromOtherProgramsArriveAsEvents) {
    auto host = MakeHost();
    ASSERT_TRUE(host);
    std::string error;
    for (auto [message, event] : {std::pair{PlayerMessage::Suspend, HostEvent::Suspend},
                                  std::pair{PlayerMessage::Resume, HostEvent::Resume},
                                  std::pair{PlayerMessage::Close, HostEvent::Close}}) {
        ASSERT_TRUE(SendPlayerMessage(message, &error)) << error;
        // The message is cast to long so a failure names which message was lost.
        EXPECT_TRUE(WaitForEvent(*host, event)) << static_cast<long>(message);
    }
    // A close request leaves the window to the player: it is still there until it goes.
    EXPECT_TRUE(IsWindow(static_cast<HWND>(host->NativeWindow())));
    // Once the host is gone, nothing is left to receive a message and the send fails with this
    // text.
    host.reset();
    EXPECT_FALSE(SendPlayerMessage(PlayerMessage::Suspend, &error));
    EXPECT_EQ(error, "no running player");
}

TEST(HostWindowTest, ANewInstanceClosesTheDesktopAndThePreviewWindows) {
    auto desktopHost = MakeHost();
    auto preview = MakeHost(true);
    ASSERT_TRUE(desktopHost && preview);
    EXPECT_TRUE(preview->IsPreview());
    EXPECT_EQ(preview->Rect(), (HostRect{0, 0, 320, 200}));
    // The count is two: one desktop host and one preview.
    EXPECT_EQ(CloseRunningInstances(), 2);
    EXPECT_TRUE(WaitForEvent(*desktopHost, HostEvent::Close));
    EXPECT_TRUE(WaitForEvent(*preview, HostEvent::Close));
    desktopHost.reset();
    preview.reset();
    // After both hosts are destroyed, no running instance is left to close.
    EXPECT_EQ(CloseRunningInstances(), 0);
}

}  // namespace
}  // namespace lumetra
