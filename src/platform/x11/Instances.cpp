// The one-instance rule and the messages other programs send a running player, on X11.

#include <X11/Xlib.h>

#include <cstdlib>
#include <string_view>

#include "platform/x11/X11HostWindow.h"
#include "platform/x11/X11Instances.h"
#include "platform/x11/X11Util.h"

namespace lumetra {
namespace {

class Connection {
public:
    explicit Connection(const std::string& name)
        : display_(XOpenDisplay(name.empty() ? nullptr : name.c_str())) {}
    ~Connection() {
        if (display_) XCloseDisplay(display_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Display* Get() const { return display_; }

private:
    Display* display_;
};

bool AskToClose(Display* display, Window window) {
    return x11::SendClientMessage(display, window, x11::GetAtom(display, "WM_PROTOCOLS"),
                                  static_cast<long>(x11::GetAtom(display, "WM_DELETE_WINDOW")),
                                  CurrentTime);
}

}  // namespace

namespace x11 {

int CloseRunningInstances(const std::string& displayName) {
    Connection connection(displayName);
    Display* d = connection.Get();
    if (!d) return -1;
    int asked = 0;
    for (const char* windowClass : {kPreviewWindowClass, kHostWindowClass}) {
        Window window = x11::FindFirstWindowOfClass(d, windowClass);
        if (window && AskToClose(d, window)) ++asked;
    }
    return asked;
}

bool SendPlayerMessage(PlayerMessage message, std::string* error, const std::string& displayName) {
    Connection connection(displayName);
    Display* d = connection.Get();
    if (!d) {
        *error = "cannot open the X display";
        return false;
    }
    // A display of several X screens has a player on each (each started on its own screen);
    // the message is for all of them, from whichever screen it is sent.
    bool found = false, sent = false;
    for (int screen = 0; screen < ScreenCount(d); ++screen) {
        const Window root = RootWindow(d, screen);
        Window window = x11::FindFirstWindowOfClass(d, kHostWindowClass, root);
        if (!window) window = x11::FindFirstWindowOfClass(d, kPreviewWindowClass, root);
        if (!window) continue;
        found = true;
        const bool delivered =
            message == PlayerMessage::Close
                ? AskToClose(d, window)
                : x11::SendClientMessage(d, window, x11::GetAtom(d, "KRZManager_MSG"),
                                         static_cast<long>(message));
        sent = sent || delivered;
    }
    if (!found) *error = "no running player";
    else if (!sent) *error = "the player's window went away";
    return sent;
}

}  // namespace x11

}  // namespace lumetra
