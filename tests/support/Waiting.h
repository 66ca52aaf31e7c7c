#pragma once
// Waiting in tests that watch another process (a player, a compositor, a window manager):
// the condition is looked at every 50 ms until it holds or the limit passes.

#include <chrono>
#include <functional>
#include <thread>

namespace lumetra::test {

inline bool WaitFor(const std::function<bool()>& done,
                    std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

}  // namespace lumetra::test
