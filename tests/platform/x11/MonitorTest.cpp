#include <gtest/gtest.h>

#include "platform/x11/X11HostWindow.h"

namespace lumetra {
namespace {

TEST(ChooseHostRectTest, PrimaryThenTheMonitorAtTheOriginThenTheRoot) {
    const HostRect root{0, 0, 3840, 1080};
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
    for (const Case& c : cases) EXPECT_EQ(ChooseHostRect(c.monitors, root), c.expected) << c.what;
}

}  // namespace
}  // namespace lumetra
