#pragma once
// The frame cost of a headless scene, shared by the slide-cost programs: the median of
// `frames` whole frames at 30 a second from `start` seconds on (each frame ends with the
// device's Finish, so the figure is the software renderer's whole work).

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/render/Device.h"
#include "player/ScenePlayer.h"

namespace lumetra::bench {

inline double MedianMs(ScenePlayer& player, Device& device, double start, unsigned frames) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> ms;
    for (unsigned i = 0; i < frames; ++i) {
        const auto begin = Clock::now();
        player.FrameMove(start + i / 30.0);
        player.Render();
        device.Finish();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
    }
    if (ms.empty()) return 0;
    std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
    return ms[ms.size() / 2];
}

}  // namespace lumetra::bench
