/*
 * Small Xlib helpers for the X11 player: interning atoms, reading class hints and the WM_STATE and
 * atom-list properties, listing top-level windows with their client windows, finding a window by
 * class and sending a 32-bit client message. ErrorTrap installs a process-wide handler that counts
 * X errors instead of ending the program, so queries on windows that vanish meanwhile fail
 * quietly. TopLevels, FindFirstWindowOfClass and SendClientMessage each hold a trap for their
 * whole run.
 */
#include "platform/x11/X11Util.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstring>

namespace lumetra::x11 {
namespace {

// Xlib's error handler is process-wide; the trap counts into this while it is installed.
int trappedErrors = 0;

// Returning 0 lets Xlib carry on after the error; the count is only read and cleared by
// ErrorTrap::Sync.
int CountError(Display*, XErrorEvent*) {
    ++trappedErrors;
    return 0;
}

// The children come in stacking order, bottom first, as XQueryTree returns them; a failed query
// gives an empty list.
std::vector<Window> Children(Display* display, Window window) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    std::vector<Window> out;
    if (XQueryTree(display, window, &root, &parent, &children, &count) && children)
        out.assign(children, children + count);
    if (children) XFree(children);
    return out;
}

// Asks for zero length of the property, so only its type comes back: a type of None means the
// window has no WM_STATE.
bool HasWmState(Display* display, Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found =
        XGetWindowProperty(display, window, GetAtom(display, "WM_STATE"), 0, 0, False,
                           AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
        type != None;
    if (data) XFree(data);
    return found;
}

}  // namespace

ErrorTrap::ErrorTrap(Display* display) : display_(display) {
    // Flushes the requests sent before the trap, so their errors reach the previous handler and
    // not this count.
    XSync(display_, False);
    trappedErrors = 0;
    previous_ = XSetErrorHandler(CountError);
}

ErrorTrap::~ErrorTrap() {
    // Syncing first makes the errors of the trapped requests arrive before the old handler comes
    // back.
    XSync(display_, False);
    XSetErrorHandler(previous_);
}

bool ErrorTrap::Sync() {
    XSync(display_, False);
    // Clears the count so a later Sync reports only errors raised after this one.
    bool ok = trappedErrors == 0;
    trappedErrors = 0;
    return ok;
}

Atom GetAtom(Display* display, const char* name) {
    return XInternAtom(display, name, False);
}

std::vector<TopLevel> TopLevels(Display* display, Window root) {
    ErrorTrap trap(display);
    std::vector<TopLevel> out;
    // A root of 0 means the display's default root window.
    for (Window frame : Children(display, root ? root : DefaultRootWindow(display))) {
        Window client = frame;
        // A framed client sits one level down; without a window manager there are no frames.
        XClassHint hint{};
        bool hasClass = XGetClassHint(display, frame, &hint);
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
        // A frame with neither a class hint nor WM_STATE is taken as a window manager's frame, and
        // its first child with WM_STATE is the client; otherwise the client stays the frame
        // itself.
        if (!hasClass && !HasWmState(display, frame)) {
            for (Window child : Children(display, frame)) {
                if (HasWmState(display, child)) {
                    client = child;
                    break;
                }
            }
        }
        out.push_back({frame, client});
    }
    return out;
}

bool HasClass(Display* display, Window window, const char* resClass) {
    XClassHint hint{};
    if (!XGetClassHint(display, window, &hint)) return false;
    bool match = hint.res_class && std::strcmp(hint.res_class, resClass) == 0;
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return match;
}

bool IsWindowViewable(Display* display, Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

std::vector<Atom> AtomListProperty(Display* display, Window window, Atom property) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<Atom> out;
    // Reads at most 64 atoms, since the length is in 32-bit units; a property of another type or
    // format gives an empty list.
    if (XGetWindowProperty(display, window, property, 0, 64, False, XA_ATOM, &type, &format, &count,
                           &after, &data) == Success &&
        type == XA_ATOM && format == 32 && data) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);  // Xlib hands format 32 as long
        out.assign(atoms, atoms + count);
    }
    if (data) XFree(data);
    return out;
}

Window FindFirstWindowOfClass(Display* display, const char* resClass, Window root) {
    ErrorTrap trap(display);
    // From the top, as a window search walks the Z order.
    std::vector<TopLevel> tops = TopLevels(display, root);
    // Walking from rbegin visits the topmost window first, so the topmost match wins.
    for (auto top = tops.rbegin(); top != tops.rend(); ++top)
        if (HasClass(display, top->client, resClass)) return top->client;
    return 0;
}

bool SendClientMessage(Display* display, Window window, Atom type, long l0, long l1) {
    ErrorTrap trap(display);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    XSendEvent(display, window, False, NoEventMask, &event);
    // False when any request since the trap was made raised an error, such as a window that no
    // longer exists.
    return trap.Sync();
}

}  // namespace lumetra::x11
