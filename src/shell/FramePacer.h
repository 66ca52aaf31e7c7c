#pragma once
// Frame pacing of the player's one loop. The loop polls for events; whenever the frame
// deadline has passed it runs a frame and sets the next deadline one frame period after a
// fresh clock reading; when no event was waiting it waits 5 ms (for events, so it never
// spins), cut short when the next frame is due sooner. While the host is suspended it runs no frame and waits for events without a
// timeout; on leaving the suspension the timer is armed again. A frame timer keeps frames coming where the loop's own deadline does not (a
// clock without a counter, or a modal loop owning the events): arming it moves the loop's
// deadline two periods away and makes the timer fire one period later, when it is armed
// again and a frame runs.

#include <chrono>
#include <cstdint>
#include <optional>

namespace lumetra {

inline constexpr int kIdleWaitMs = 5;
// A wait with no timeout: until an event or a signal arrives.
inline constexpr int kWaitForever = -1;
// The autorun command waits this long before starting, so the desktop is ready.
inline constexpr uint32_t kDelayedStartMs = 5000;
// Time given to a running player to leave after it was asked to close.
inline constexpr uint32_t kInstanceLeaveMs = 400;

// Frame period for the "Sleep time" setting: 0, 1, 2 give 10, 30, 60 ms; other stored values
// are clamped to that range.
uint32_t FramePeriodMs(uint32_t sleepTime);

// True when the command line is exactly the one argument "-d" (what the autorun entry
// writes): "-d x", "-dx" and "-d " do not delay.
bool IsDelayedStart(int argc, const char* const* argv);

class FrameClock {
public:
    virtual ~FrameClock() = default;
    // Frame time in seconds since the clock's start; -1 when the machine has no counter.
    virtual double Now() = 0;
    // Milliseconds for the frame timer, which runs on the system's own clock.
    virtual uint64_t TimerMs() = 0;
};

class SteadyFrameClock final : public FrameClock {
public:
    double Now() override;
    uint64_t TimerMs() override;

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

class FramePacer {
public:
    explicit FramePacer(FrameClock& clock) : clock_(clock) {}

    // Arms the frame timer: the loop's next frame moves two periods away and the timer fires
    // after one. At the end of start-up and every time the timer fires.
    void ArmTimer(uint32_t periodMs);
    // The loop's check: true when the clock reads strictly past the deadline, which then moves
    // to one period after a fresh reading.
    bool TakeLoopFrame(uint32_t periodMs);
    // True when the armed timer's time has come; it re-arms itself (ArmTimer) before it
    // returns true.
    bool TakeTimerFrame(uint32_t periodMs);

    // How long the loop may wait for events: `longest`, or less when the timer or the loop's
    // deadline comes sooner (so a frame is not up to a whole wait late). The loop's deadline
    // counts only when the clock reads.
    int WaitMs(int longest);

    double NextFrameTime() const { return nextFrameTime_; }
    std::optional<uint64_t> TimerDueMs() const { return timerDueMs_; }

private:
    FrameClock& clock_;
    double nextFrameTime_ = 0;
    std::optional<uint64_t> timerDueMs_;
};

// What the loop drives: the player's window events, its frame and its settings.
class LoopHost {
public:
    virtual ~LoopHost() = default;
    // Handles one waiting event; false when there was none.
    virtual bool DispatchEvent() = 0;
    // Waits until an event arrives or timeoutMs have passed.
    virtual void WaitForEvents(int timeoutMs) = 0;
    virtual void RunFrame() = 0;
    // The current frame period (a new "Sleep time" takes effect at the next deadline).
    virtual uint32_t CurrentFramePeriodMs() = 0;
    virtual bool QuitRequested() = 0;
    // True while there is nothing to draw (suspended): the loop then runs no frame and waits
    // for events with no timeout, so the process sleeps until a message or a signal.
    virtual bool Suspended() { return false; }
};

// Runs the loop until the host asks to quit. The caller arms the timer first (end of
// start-up).
void RunFrameLoop(LoopHost& host, FramePacer& pacer);

}  // namespace lumetra
