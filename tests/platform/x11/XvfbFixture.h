#pragma once
// Helpers for tests that run against the Xvfb started by run-under-xvfb.sh: a second
// connection that looks at the server as another program would, and event waits.

// gtest before Xlib, whose macros (None, Bool) break gtest's headers.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/x11/X11HostWindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace lumetra::test {

class XvfbTest : public ::testing::Test {
protected:
    void SetUp() override {
        other = XOpenDisplay(nullptr);
        ASSERT_NE(other, nullptr) << "no X display: run through run-under-xvfb.sh";
    }
    void TearDown() override {
        if (other) XCloseDisplay(other);
    }

    std::unique_ptr<X11HostWindow> MakeHost(HostWindowOptions options = {}) {
        std::string error;
        auto host = X11HostWindow::Create(options, &error);
        EXPECT_NE(host, nullptr) << error;
        return host;
    }

    static HostWindowOptions Preview(int width = 1280, int height = 720) {
        HostWindowOptions options;
        options.preview = true;
        options.width = width;
        options.height = height;
        return options;
    }

    Atom A(const char* name) { return XInternAtom(other, name, False); }

    std::vector<std::string> AtomNames(Window window, const char* property) {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        std::vector<std::string> names;
        if (XGetWindowProperty(other, window, A(property), 0, 64, False, XA_ATOM, &type, &format,
                               &count, &after, &data) == Success &&
            data) {
            for (unsigned long i = 0; i < count; ++i) {
                char* name = XGetAtomName(other, reinterpret_cast<Atom*>(data)[i]);
                names.push_back(name);
                XFree(name);
            }
        }
        if (data) XFree(data);
        return names;
    }

    // Index of the window among the root's children, bottom first; -1 when not there.
    int StackIndex(Window window) {
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        XQueryTree(other, DefaultRootWindow(other), &root, &parent, &children, &count);
        int index = -1;
        for (unsigned i = 0; i < count; ++i)
            if (children[i] == window) index = static_cast<int>(i);
        if (children) XFree(children);
        return index;
    }

    // A desktop icon program's window: desktop type, mapped, covering the screen.
    Window MakeIconWindow() {
        Window w = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 640, 480, 0, 0, 0);
        XClassHint hint{const_cast<char*>("icons"), const_cast<char*>("FakeIcons")};
        XSetClassHint(other, w, &hint);
        Atom desktop = A("_NET_WM_WINDOW_TYPE_DESKTOP");
        XChangeProperty(other, w, A("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&desktop), 1);
        XMapWindow(other, w);
        XSync(other, False);
        return w;
    }

    // The host's events until `wanted` arrives (others are skipped) or the time runs out.
    static bool WaitForEvent(HostWindow& host, HostEvent wanted, int timeoutMs = 3000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            HostEvent event;
            while (host.PollEvent(&event))
                if (event == wanted) return true;
            host.WaitForEvents(50);
        }
        return false;
    }

    // Lets the host handle whatever is waiting (e.g. stacking changes).
    static void Pump(HostWindow& host) {
        for (int i = 0; i < 10; ++i) {
            HostEvent event;
            while (host.PollEvent(&event)) {
            }
            host.WaitForEvents(10);
        }
    }

    Display* other = nullptr;
};

}  // namespace lumetra::test
