/*
 * Table-driven tests for the pure choices the X11 host window makes from monitor geometry, plus
 * the uri-list parser used for drops. ChooseHostRect picks one rectangle: a primary monitor with a
 * size, else the monitor at the origin, else the root. ChooseScreens puts the chosen monitor first
 * and lists each other sized monitor once, or gives only the root when spanning. IsWhollyCovered
 * holds only when a single opaque window above contains all of ours.
 */
#include <gtest/gtest.h>

#include "platform/x11/X11HostWindow.h"

namespace lumetra {
namespace {

TEST(ChooseHostRectTest, PrimaryThenTheMonitorAtTheOriginThenTheRoot) {
    const HostRect root{0, 0, 3840, 1080};
    // off starts at (100, 50), so in the third case no monitor sits at the origin and the root is
    // chosen.
    const HostRect left{0, 0, 1920, 1080}, right{1920, 0, 1920, 1080}, off{100, 50, 800, 600};
    struct Case {
        const char* what;
        std::vector<MonitorInfo> monitors;
        HostRect expected;
    } cases[] = {
        {"primary on the right", {{left, false}, {right, true}}, right},
        {"no primary: the monitor at (0, 0)", {{right, false}, {left, false}}, left},
        {"no monitor at (0, 0): the root", {{right, false}, {off, false}}, root},
        {"no monitors (no RandR)", {}, root},
        {"a primary without size is skipped", {{{0, 0, 0, 0}, true}, {left, false}}, left},
    };
    // The streamed case name tells which row failed, since every row shares this one assertion.
    for (const Case& c : cases) EXPECT_EQ(ChooseHostRect(c.monitors, root), c.expected) << c.what;
}

TEST(ChooseScreensTest, TheChosenMonitorFirstThenEveryOtherOnceOrTheRootWhenSpanning) {
    const HostRect root{0, 0, 3840, 1080};
    const HostRect left{0, 0, 1920, 1080}, right{1920, 0, 1920, 1080};
    struct Case {
        const char* what;
        std::vector<MonitorInfo> monitors;
        bool span;
        std::vector<HostRect> expected;
    } cases[] = {
        {"primary on the right first", {{left, false}, {right, true}}, false, {right, left}},
        {"mirrored monitors once", {{left, true}, {left, false}, {right, false}}, false, {left, right}},
        {"monitors without size skipped", {{left, true}, {{0, 0, 0, 0}, false}}, false, {left}},
        {"no monitors: the root", {}, false, {root}},
        {"spanning: the root alone", {{left, true}, {right, false}}, true, {root}},
    };
    // In the mirrored case, two entries with the same left rectangle collapse to one, giving
    // {left, right}.
    for (const Case& c : cases) EXPECT_EQ(ChooseScreens(c.monitors, root, c.span), c.expected) << c.what;
}

TEST(IsWhollyCoveredTest, OneOpaqueWindowHoldingAllOfOursCovers) {
    // A height of 1079 in the "one pixel short" case leaves our bottom row, y = 1079, uncovered.
    const HostRect ours{1920, 0, 1920, 1080};  // the right monitor
    struct Case {
        const char* what;
        std::vector<WindowArea> above;
        bool covered;
    } cases[] = {
        {"nothing above", {}, false},
        {"a full-screen window on that monitor", {{{1920, 0, 1920, 1080}, true}}, true},
        {"a window spanning both monitors", {{{0, 0, 3840, 1080}, true}}, true},
        {"a full-screen window on the other monitor", {{{0, 0, 1920, 1080}, true}}, false},
        {"one pixel short", {{{1920, 0, 1920, 1079}, true}}, false},
        {"with an alpha channel or a shape", {{{1920, 0, 1920, 1080}, false}}, false},
        {"two halves (not one window)", {{{1920, 0, 960, 1080}, true}, {{2880, 0, 960, 1080}, true}}, false},
    };
    // The two halves span 1920 to 3840 exactly, yet still count as uncovered, because windows are
    // not combined.
    for (const Case& c : cases) EXPECT_EQ(IsWhollyCovered(c.above, ours), c.covered) << c.what;
}

}  // namespace
}  // namespace lumetra

namespace lumetra {
namespace {

// Dropped files arrive as a text/uri-list: one address a line, CR LF or LF, comments and
// empty lines left out.
TEST(ParseUriList, TakesOneAddressALine) {
    // %20 stays encoded: the parser only splits lines and drops comments and blanks.
    EXPECT_EQ(ParseUriList("file:///a/b.txt\r\n# a comment\r\n\r\nfile:///c%20d\r\n"),
              (std::vector<std::string>{"file:///a/b.txt", "file:///c%20d"}));
    // The last address is kept even without a line ending.
    EXPECT_EQ(ParseUriList("file:///x\nfile:///y"), (std::vector<std::string>{"file:///x", "file:///y"}));
    EXPECT_TRUE(ParseUriList("").empty());
    EXPECT_TRUE(ParseUriList("\r\n#only\r\n").empty());
}

}  // namespace
}  // namespace lumetra
