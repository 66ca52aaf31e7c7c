#include "platform/win32/Win32HostWindow.h"

#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "platform/posix/ShutdownSignals.h"
#include "platform/render/WglContext.h"
#include "platform/win32/DesktopView.h"
#include "platform/win32/ShutdownEvent.h"
#include "platform/win32/WinText.h"

namespace lumetra {
namespace {

constexpr UINT kMsgSuspend = WM_USER + 2;  // 1026
constexpr UINT kMsgResume = WM_USER + 3;   // 1027
static_assert(kMsgSuspend == static_cast<UINT>(PlayerMessage::Suspend));
static_assert(kMsgResume == static_cast<UINT>(PlayerMessage::Resume));
static_assert(WM_CLOSE == static_cast<UINT>(PlayerMessage::Close));

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* host = reinterpret_cast<Win32HostWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!host) return DefWindowProcW(window, message, wParam, lParam);
    return static_cast<LRESULT>(host->HandleMessage(window, message, static_cast<unsigned long long>(wParam),
                                                    static_cast<long long>(lParam)));
}

// Registers a class once per process; false when it cannot be.
bool RegisterClassOnce(const wchar_t* name) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExW(GetModuleHandleW(nullptr), name, &existing)) return true;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = name;  // no icon, no background brush, no menu, no extra bytes
    return RegisterClassExW(&windowClass) != 0;
}

BOOL CALLBACK CollectMonitor(HMONITOR, HDC, LPRECT rect, LPARAM data) {
    reinterpret_cast<std::vector<::RECT>*>(data)->push_back(*rect);
    return TRUE;
}

HostRect ToHostRect(const ::RECT& r) {
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// The desktop's rectangle in screen coordinates: the first monitor whose rectangle starts at
// (0, 0) (the primary's does), else the fallback window's rectangle, else the whole screen.
HostRect DesktopRect(HWND fallback, bool span) {
    if (span) {
        return {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    }
    std::vector<::RECT> monitors;
    EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&monitors));
    for (const ::RECT& r : monitors) {
        if (r.left == 0 && r.top == 0) return ToHostRect(r);
    }
    ::RECT r{};
    if (fallback && GetWindowRect(fallback, &r)) return ToHostRect(r);
    return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

void SetRegional(bool on) {
    if (HWND list = static_cast<HWND>(win32::FindDesktopListView())) {
        SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_REGIONAL, on ? LVS_EX_REGIONAL : 0);
    }
}

void PlaceAt(HWND window, HWND after) {
    SetWindowPos(window, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// The bottom of the top-level windows. Wine does not always move a window for HWND_BOTTOM;
// it does when asked to go after the last window.
void PlaceAtBottom(HWND window) {
    PlaceAt(window, HWND_BOTTOM);
    HWND last = GetWindow(window, GW_HWNDLAST);
    if (last && last != window) PlaceAt(window, last);
}

}  // namespace

std::unique_ptr<HostWindow> HostWindow::Create(const HostWindowOptions& options, std::string* error) {
    return Win32HostWindow::CreateWindowed(options, error);
}

std::unique_ptr<Win32HostWindow> Win32HostWindow::CreateWindowed(const HostWindowOptions& options,
                                                                 std::string* error) {
    std::unique_ptr<Win32HostWindow> host(new Win32HostWindow);
    if (!host->Make(options, error)) return nullptr;
    return host;
}

bool Win32HostWindow::Make(const HostWindowOptions& options, std::string* error) {
    const wchar_t* className = options.preview ? L"KRZManager_prv" : L"KRZManager";
    if (!RegisterClassOnce(className)) {
        *error = "the window class cannot be registered";
        return false;
    }
    HWND parent = nullptr;
    DWORD style = 0, exStyle = 0;
    int x = 0, y = 0, width = 0, height = 0;
    if (options.preview) {
        placement_ = Placement::Preview;
        if (options.width <= 0 || options.height <= 0) {
            *error = "the window needs a size";
            return false;
        }
        style = WS_OVERLAPPEDWINDOW;
        ::RECT frame{0, 0, options.width, options.height};
        AdjustWindowRectEx(&frame, style, FALSE, 0);
        x = y = CW_USEDEFAULT;
        width = frame.right - frame.left;
        height = frame.bottom - frame.top;
        rect_ = {0, 0, options.width, options.height};
    } else {
        span_ = options.span;
        parent = static_cast<HWND>(win32::FindDesktopViewWindow());
        rect_ = DesktopRect(parent, span_);
        width = rect_.width;
        height = rect_.height;
        if (parent) {
            // A child at the view's client position (0, 0); regime A clips its siblings so
            // that the icon view, painting only its icons, shows over it.
            placement_ = win32::IsMajorVersion5() ? Placement::UnderIcons : Placement::OverIcons;
            style = placement_ == Placement::UnderIcons ? WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN
                                                        : WS_CHILD;
            if (span_) {
                POINT origin{rect_.x, rect_.y};
                ScreenToClient(parent, &origin);
                x = origin.x;
                y = origin.y;
            }
        } else {
            // No desktop view to live in: a borderless top-level window over the desktop
            // rectangle, never in the task bar, never activated, at the bottom of the stacking.
            placement_ = Placement::Bottom;
            style = WS_POPUP;
            exStyle = WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
            x = rect_.x;
            y = rect_.y;
        }
    }
    parent_ = parent;
    HWND window = CreateWindowExW(exStyle, className, options.preview ? L"Lumetra" : L"KRZManager",
                                  style, x, y, width, height, parent, nullptr,
                                  GetModuleHandleW(nullptr), this);
    if (!window) {
        *error = "the window cannot be made (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    window_ = window;
    if (placement_ == Placement::Bottom) {
        PlaceAtBottom(window);
    } else if (placement_ != Placement::Preview) {
        PlaceAt(window, HWND_TOP);  // as made, in both regimes; Show moves it under the icons in A
    }
    return true;
}

Win32HostWindow::~Win32HostWindow() {
    if (placement_ == Placement::UnderIcons && shown_) SetRegional(false);
    if (window_ && !destroyed_) {
        SetWindowLongPtrW(static_cast<HWND>(window_), GWLP_USERDATA, 0);
        DestroyWindow(static_cast<HWND>(window_));
    }
}

void Win32HostWindow::Show() {
    HWND window = static_cast<HWND>(window_);
    if (destroyed_) return;
    ShowWindow(window, placement_ == Placement::Preview ? SW_SHOW : SW_SHOWNOACTIVATE);
    shown_ = true;
    switch (placement_) {
        case Placement::UnderIcons:
            if (!iconsCovered_) {
                SetRegional(true);
                PlaceAt(window, HWND_BOTTOM);
            }
            break;
        case Placement::OverIcons:
            PlaceAt(window, HWND_TOP);
            break;
        case Placement::Bottom:
            PlaceAtBottom(window);
            break;
        case Placement::Preview:
            break;
    }
}

void Win32HostWindow::Hide() {
    if (destroyed_) return;
    if (placement_ == Placement::UnderIcons) SetRegional(false);
    ShowWindow(static_cast<HWND>(window_), SW_HIDE);
    shown_ = false;
}

bool Win32HostWindow::IconsShown() {
    return placement_ == Placement::UnderIcons && !iconsCovered_;
}

bool Win32HostWindow::ToggleIcons() {
    // Only regime A has icons the window can go under; regime B's are the player's own to
    // draw, and a desktop without a view window has none.
    if (placement_ != Placement::UnderIcons || destroyed_) return false;
    iconsCovered_ = !iconsCovered_;
    if (shown_) {
        SetRegional(!iconsCovered_);
        PlaceAt(static_cast<HWND>(window_), iconsCovered_ ? HWND_TOP : HWND_BOTTOM);
    }
    return IconsShown();
}

void Win32HostWindow::KeepPlace() {
    if (!shown_ || destroyed_) return;
    if (placement_ == Placement::Bottom && restack_) {
        restack_ = false;
        placing_ = true;
        PlaceAtBottom(static_cast<HWND>(window_));
        placing_ = false;
    }
    if (placement_ != Placement::OverIcons) return;
    // Explorer re-ordering its children must not bring its icon view over the scene.
    HWND window = static_cast<HWND>(window_);
    if (GetWindow(window, GW_HWNDPREV)) PlaceAt(window, HWND_TOP);
}

void Win32HostWindow::FollowDisplay() {
    if (placement_ == Placement::Preview || destroyed_) return;
    const HostRect rect = DesktopRect(static_cast<HWND>(parent_), span_);
    if (rect == rect_) return;
    rect_ = rect;
    POINT origin{rect.x, rect.y};
    if (parent_) {
        origin = {0, 0};
        if (span_) {
            origin = {rect.x, rect.y};
            ScreenToClient(static_cast<HWND>(parent_), &origin);
        }
    }
    SetWindowPos(static_cast<HWND>(window_), nullptr, origin.x, origin.y, rect.width, rect.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    events_.push_back(HostEvent::Resize);
}

long long Win32HostWindow::HandleMessage(void* handle, unsigned message, unsigned long long wParam,
                                        long long lParam) {
    HWND window = static_cast<HWND>(handle);  // window_ is set only once creation returns
    switch (message) {
        case kMsgSuspend:
            events_.push_back(HostEvent::Suspend);
            return 0;
        case kMsgResume:
            events_.push_back(HostEvent::Resume);
            return 0;
        case WM_CLOSE:
            // From a new instance, --quit or the system: the player leaves through its loop;
            // the window goes with the player.
            events_.push_back(HostEvent::Close);
            return 0;
        case WM_QUERYENDSESSION:
            return TRUE;
        case WM_ENDSESSION:
            if (wParam) events_.push_back(HostEvent::Close);
            return 0;
        case WM_DESTROY:
            // Not ours: the desktop view went (Explorer ended); the player ends with it.
            if (window_) {
                destroyed_ = true;
                shown_ = false;
                events_.push_back(HostEvent::Close);
            }
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            BeginPaint(window, &paint);
            EndPaint(window, &paint);
            events_.push_back(HostEvent::Redraw);
            return 1;
        }
        case WM_ERASEBKGND:
            return 1;  // the scene draws every pixel
        case WM_MOUSEACTIVATE:
            if (placement_ == Placement::Bottom) return MA_NOACTIVATE;
            break;
        case WM_WINDOWPOSCHANGED:
            // The bottom window stays at the bottom whoever restacks it: it goes back at the
            // next poll.
            if (placement_ == Placement::Bottom && !placing_ &&
                !(reinterpret_cast<WINDOWPOS*>(lParam)->flags & SWP_NOZORDER)) {
                restack_ = true;
            }
            break;
        case WM_SIZE:
            if (placement_ == Placement::Preview && wParam != SIZE_MINIMIZED) {
                const HostRect rect{0, 0, LOWORD(lParam), HIWORD(lParam)};
                if (rect.width > 0 && rect.height > 0 && !(rect == rect_)) {
                    rect_ = rect;
                    events_.push_back(HostEvent::Resize);
                }
            }
            return 0;
        case WM_DISPLAYCHANGE:
            FollowDisplay();
            break;
        default:
            break;
    }
    return DefWindowProcW(window, message, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam));
}

bool Win32HostWindow::PollEvent(HostEvent* event) {
    if (TakeShutdownRequest()) {
        *event = HostEvent::Close;
        return true;
    }
    MSG msg;
    while (events_.empty() && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            events_.push_back(HostEvent::Close);
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    KeepPlace();
    if (events_.empty()) return false;
    *event = events_.front();
    events_.pop_front();
    return true;
}

void Win32HostWindow::WaitForEvents(int timeoutMs) {
    if (!events_.empty()) return;
    HANDLE shutdown = static_cast<HANDLE>(win32::ShutdownEventHandle());
    const DWORD timeout = timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs);
    MsgWaitForMultipleObjectsEx(shutdown ? 1 : 0, shutdown ? &shutdown : nullptr, timeout,
                                QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

void Win32HostWindow::WaitForEventsOr(int timeoutMs, std::span<const int> /*alsoReadable*/) {
    // The controls on Windows are windows of this thread: their messages end the same wait.
    WaitForEvents(timeoutMs);
}

std::unique_ptr<GlContext> Win32HostWindow::CreateGlContext() {
    if (destroyed_) return nullptr;
    return WglContext::CreateForWindow(window_);
}

}  // namespace lumetra
