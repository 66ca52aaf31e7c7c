/*
 * Paces frames from two deadlines: a timer due time in milliseconds and a loop deadline in
 * seconds. RunFrameLoop runs a frame for each deadline that has passed, then handles one event or
 * waits until the nearer deadline. While suspended it only handles events, and it re-arms the
 * timer on resuming.
 */
#include "shell/FramePacer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "shell/SettingsStore.h"

namespace lumetra {

uint32_t FramePeriodMs(uint32_t sleepTime) {
    uint32_t s = ClampSleepTime(sleepTime);
    // s = 0 gives 10 ms, s = 1 gives 30 ms, s = 2 gives 60 ms.
    return 5 * (s * (s + 3) + 2);
}

bool IsDelayedStart(int argc, const char* const* argv) {
    return argc == 2 && argv[1] && std::strcmp(argv[1], "-d") == 0;
}

double SteadyFrameClock::Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

uint64_t SteadyFrameClock::TimerMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start_)
        .count();
}

void FramePacer::ArmTimer(uint32_t periodMs) {
    // The loop deadline is two periods away and the timer one: for 30 ms, the timer frame comes at
    // 30 ms and no loop frame comes before 60 ms.
    nextFrameTime_ = clock_.Now() + periodMs * 0.002;
    timerDueMs_ = clock_.TimerMs() + periodMs;
}

bool FramePacer::TakeLoopFrame(uint32_t periodMs) {
    if (!(clock_.Now() > nextFrameTime_)) return false;
    // The next deadline counts from now, so late frames are not caught up.
    nextFrameTime_ = clock_.Now() + periodMs * 0.001;
    return true;
}

bool FramePacer::TakeTimerFrame(uint32_t periodMs) {
    if (!timerDueMs_ || clock_.TimerMs() < *timerDueMs_) return false;
    ArmTimer(periodMs);
    return true;
}

int FramePacer::WaitMs(int longest) {
    int wait = longest;
    if (timerDueMs_) {
        const uint64_t now = clock_.TimerMs();
        const uint64_t left = *timerDueMs_ > now ? *timerDueMs_ - now : 0;
        if (left < uint64_t(wait)) wait = static_cast<int>(left);
    }
    const double now = clock_.Now();
    if (now >= 0) {
        // A loop frame needs the clock strictly past the deadline: one millisecond beyond.
        const double left = (nextFrameTime_ - now) * 1000.0;
        // With 12.3 ms left, the wait is 13 ms.
        if (left < wait) wait = left < 0 ? 0 : static_cast<int>(std::floor(left)) + 1;
    }
    return std::max(wait, 0);
}

void RunFrameLoop(LoopHost& host, FramePacer& pacer) {
    while (!host.QuitRequested()) {
        if (host.Suspended()) {
            if (!host.DispatchEvent()) host.WaitForEvents(kWaitForever);
            // Resumed: frames start again a period or two from now, not all at once.
            if (!host.Suspended()) pacer.ArmTimer(host.CurrentFramePeriodMs());
            continue;
        }
        // The period is read afresh on each pass, so a changed setting applies at the next
        // deadline.
        if (pacer.TakeTimerFrame(host.CurrentFramePeriodMs())) host.RunFrame();
        if (pacer.TakeLoopFrame(host.CurrentFramePeriodMs())) host.RunFrame();
        if (!host.DispatchEvent()) host.WaitForEvents(pacer.WaitMs(kIdleWaitMs));
    }
}

}  // namespace lumetra
