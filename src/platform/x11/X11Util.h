#pragma once
// Xlib helpers shared by the host window and the instance messages (internal to this folder).

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace lumetra::x11 {

// Holds X errors of the calls made while it lives instead of letting Xlib's default handler
// end the process: windows of other programs can vanish between a lookup and a request.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;
    // Waits for the server to answer everything sent so far; true when nothing failed.
    bool Sync();

private:
    Display* display_;
    int (*previous_)(Display*, XErrorEvent*);
};

Atom GetAtom(Display* display, const char* name);

// Top-level windows in stacking order, bottom first, each with the client window found in it
// (the window itself, or a child one level down when a window manager framed it).
struct TopLevel {
    Window frame;
    Window client;
};
// Of the default screen's root window, or of `root` (another screen's).
std::vector<TopLevel> TopLevels(Display* display, Window root = 0);

bool HasClass(Display* display, Window window, const char* resClass);
bool IsWindowViewable(Display* display, Window window);
std::vector<Atom> AtomListProperty(Display* display, Window window, Atom property);

// The first client window of the class, in stacking order from the top; 0 when none. On the
// default screen, or under `root`.
Window FindFirstWindowOfClass(Display* display, const char* resClass, Window root = 0);

// A 32-bit client message to `window`, delivered to the program that owns it.
bool SendClientMessage(Display* display, Window window, Atom type, long l0, long l1 = 0);

}  // namespace lumetra::x11
