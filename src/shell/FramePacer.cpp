#include "shell/FramePacer.h"

#include <cstring>

#include "shell/SettingsStore.h"

namespace lumetra {

uint32_t FramePeriodMs(uint32_t sleepTime) {
    uint32_t s = ClampSleepTime(sleepTime);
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
    nextFrameTime_ = clock_.Now() + periodMs * 0.002;
    timerDueMs_ = clock_.TimerMs() + periodMs;
}

bool FramePacer::TakeLoopFrame(uint32_t periodMs) {
    if (!(clock_.Now() > nextFrameTime_)) return false;
    nextFrameTime_ = clock_.Now() + periodMs * 0.001;
    return true;
}

bool FramePacer::TakeTimerFrame(uint32_t periodMs) {
    if (!timerDueMs_ || clock_.TimerMs() < *timerDueMs_) return false;
    ArmTimer(periodMs);
    return true;
}

void RunFrameLoop(LoopHost& host, FramePacer& pacer) {
    while (!host.QuitRequested()) {
        if (pacer.TakeTimerFrame(host.CurrentFramePeriodMs())) host.RunFrame();
        if (pacer.TakeLoopFrame(host.CurrentFramePeriodMs())) host.RunFrame();
        if (!host.DispatchEvent()) host.WaitForEvents(kIdleWaitMs);
    }
}

}  // namespace lumetra
