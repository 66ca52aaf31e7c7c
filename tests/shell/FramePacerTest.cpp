/*
 * Checks frame pacing. FramePeriodMs turns the sleep-time setting into a period. FramePacer keeps
 * a next-frame deadline in seconds, read from a FrameClock, and a timer due time in milliseconds.
 * RunFrameLoop drives a LoopHost: it handles waiting events, waits in short slices, runs a frame
 * when the timer or the deadline comes, and sleeps with no timeout while suspended. The fakes move
 * time only when an event is handled or a wait happens, so every frame time is exact.
 * IsDelayedStart decides whether the command line asks for a delayed start.
 */
#include "shell/FramePacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace lumetra {
namespace {

class FakeClock final : public FrameClock {
public:
    // A negative time marks a clock with no counter.
    double Now() override { return hasCounter ? ms / 1000.0 : -1.0; }
    uint64_t TimerMs() override { return static_cast<uint64_t>(ms); }
    double ms = 0;
    bool hasCounter = true;
};

TEST(FramePacerTest, SleepTimeGivesPeriodAndTimerMargin) {
    struct Case {
        uint32_t sleepTime, periodMs, marginMs;
    } cases[] = {{0, 10, 20}, {1, 30, 60}, {2, 60, 120}, {7, 60, 120}, {0xFFFFFFFF, 60, 120}};
    for (const Case& c : cases) {
        FakeClock clock;
        clock.ms = 1000;
        FramePacer pacer(clock);
        uint32_t period = FramePeriodMs(c.sleepTime);
        EXPECT_EQ(period, c.periodMs) << c.sleepTime;
        pacer.ArmTimer(period);
        EXPECT_NEAR((pacer.NextFrameTime() - 1.0) * 1000, c.marginMs, 1e-6) << c.sleepTime;
        EXPECT_EQ(pacer.TimerDueMs(), 1000 + c.periodMs) << c.sleepTime;
    }
}

TEST(FramePacerTest, TheLoopTakesAFrameOnlyStrictlyAfterTheDeadline) {
    FakeClock clock;
    FramePacer pacer(clock);
    pacer.ArmTimer(30);
    clock.ms = 60;
    // Armed at 0 with 30 ms, the deadline is 60 ms, which is not passed at 60 ms itself. At 60.5
    // ms it is passed, and the new deadline counts 30 ms from that frame, giving 90.5 ms, not from
    // the old deadline.
    EXPECT_FALSE(pacer.TakeLoopFrame(30));
    clock.ms = 60.5;
    EXPECT_TRUE(pacer.TakeLoopFrame(30));
    EXPECT_NEAR(pacer.NextFrameTime(), 0.0905, 1e-9);
    EXPECT_FALSE(pacer.TakeLoopFrame(30));
}

TEST(FramePacerTest, TheTimerFiresAfterOnePeriodAndReArms) {
    FakeClock clock;
    FramePacer pacer(clock);
    pacer.ArmTimer(10);
    clock.ms = 9;
    EXPECT_FALSE(pacer.TakeTimerFrame(10));
    clock.ms = 10;
    // Unlike the loop, the timer fires as soon as its due time is reached. It then re-arms one
    // period on, at 20 ms, and moves the deadline to 10 + 2 × 10 = 30 ms.
    EXPECT_TRUE(pacer.TakeTimerFrame(10));
    EXPECT_EQ(pacer.TimerDueMs(), 20u);
    EXPECT_NEAR(pacer.NextFrameTime(), 0.030, 1e-9);
}

// The loop over a host with a fake clock that moves only while the loop waits.
class FakeHost final : public LoopHost {
public:
    explicit FakeHost(FakeClock& clock) : clock_(clock) {}
    bool DispatchEvent() override {
        if (pendingEvents == 0) return false;
        --pendingEvents;
        clock_.ms += eventMs;
        return true;
    }
    void WaitForEvents(int timeoutMs) override {
        waits.push_back(timeoutMs);
        if (timeoutMs == kWaitForever) {
            // Asleep until the next message: the resume.
            clock_.ms = std::max(clock_.ms, resumeAtMs);
            suspended = false;
            return;
        }
        clock_.ms += timeoutMs;
    }
    bool Suspended() override { return suspended; }
    void RunFrame() override { frameTimesMs.push_back(clock_.ms); }
    uint32_t CurrentFramePeriodMs() override { return FramePeriodMs(sleepTime); }
    bool QuitRequested() override { return clock_.ms >= quitAtMs; }

    int pendingEvents = 0;
    double eventMs = 0.1;  // what handling one event costs
    bool suspended = false;
    double resumeAtMs = 0;
    uint32_t sleepTime = 1;
    double quitAtMs = 0;
    std::vector<int> waits;
    std::vector<double> frameTimesMs;

private:
    FakeClock& clock_;
};

TEST(FrameLoopTest, AnIdleLoopWaitsFiveMillisecondsAndRunsAFrameEachPeriod) {
    for (bool hasCounter : {true, false}) {  // without a counter only the timer runs frames
        FakeClock clock;
        clock.hasCounter = hasCounter;
        FramePacer pacer(clock);
        FakeHost host(clock);
        host.quitAtMs = 300;
        pacer.ArmTimer(host.CurrentFramePeriodMs());
        RunFrameLoop(host, pacer);

        EXPECT_EQ(host.waits, std::vector<int>(60, kIdleWaitMs));
        // A timer frame moves the deadline two periods past itself, ahead of the next timer. So
        // frames come every 30 ms, from 30 to 270 ms, and sixty 5 ms waits reach the quit at 300
        // ms.
        ASSERT_EQ(host.frameTimesMs.size(), 9u) << hasCounter;
        for (size_t i = 0; i < host.frameTimesMs.size(); ++i)
            EXPECT_DOUBLE_EQ(host.frameTimesMs[i], 30.0 * (i + 1));
    }
}

TEST(FrameLoopTest, WaitingEventsAreHandledWithoutWaitingAndANewPeriodApplies) {
    FakeClock clock;
    FramePacer pacer(clock);
    FakeHost host(clock);
    host.pendingEvents = 3;
    host.quitAtMs = 200;
    pacer.ArmTimer(host.CurrentFramePeriodMs());
    host.sleepTime = 0;  // "High" chosen after start-up: the next deadline uses 10 ms
    RunFrameLoop(host, pacer);
    // Three events cost 0.3 ms, then forty 5 ms waits bring the clock to 200.3 ms, past the quit
    // time.
    EXPECT_EQ(host.waits.size(), 40u) << "three events handled at once, then 5 ms waits";
    ASSERT_GE(host.frameTimesMs.size(), 2u);
    EXPECT_NEAR(host.frameTimesMs[1] - host.frameTimesMs[0], 10.0, 0.2);
}

TEST(FrameLoopTest, AWaitEndsWhenTheNextFrameIsDue) {
    // An event costing 3 ms puts the 5 ms waits out of step with the 30 ms timer: the last
    // wait is cut to 2 ms, and the frame comes at 30 ms, not at 33.
    FakeClock clock;
    FramePacer pacer(clock);
    FakeHost host(clock);
    host.pendingEvents = 1;
    host.eventMs = 3;
    host.quitAtMs = 31;
    pacer.ArmTimer(host.CurrentFramePeriodMs());
    RunFrameLoop(host, pacer);
    // After the event the clock reads 3 ms. Five waits bring it to 28 ms, a 2 ms wait brings it to
    // 30 ms for the frame, and one more wait takes it to 35 ms, past the quit at 31.
    EXPECT_EQ(host.waits, (std::vector<int>{5, 5, 5, 5, 5, 2, 5}));
    EXPECT_EQ(host.frameTimesMs, std::vector<double>{30.0});
}

TEST(FrameLoopTest, ASuspendedLoopSleepsUntilAMessageThenPacesFramesAfresh) {
    FakeClock clock;
    FramePacer pacer(clock);
    FakeHost host(clock);
    pacer.ArmTimer(host.CurrentFramePeriodMs());
    host.suspended = true;
    host.resumeAtMs = 5000;
    host.quitAtMs = 5100;
    RunFrameLoop(host, pacer);
    // One wait without a timeout covers the five suspended seconds: no wake-up, no frame.
    ASSERT_FALSE(host.waits.empty());
    EXPECT_EQ(host.waits[0], kWaitForever);
    EXPECT_EQ(std::count(host.waits.begin(), host.waits.end(), kWaitForever), 1);
    ASSERT_FALSE(host.frameTimesMs.empty());
    // Resumed, frames come a period after the message, not all the missed ones at once.
    EXPECT_DOUBLE_EQ(host.frameTimesMs[0], 5030.0);
    // The frames are 5030, 5060 and 5090 ms, all before the quit at 5100.
    EXPECT_EQ(host.frameTimesMs.size(), 3u);
}

TEST(StartRulesTest, OnlyTheSingleArgumentDashDDelaysStart) {
    struct Case {
        std::vector<const char*> args;
        bool delayed;
    } cases[] = {{{"lumetra", "-d"}, true},       {{"lumetra"}, false},
                 {{"lumetra", "-d", "x"}, false}, {{"lumetra", "-dx"}, false},
                 {{"lumetra", "-d "}, false},     {{"lumetra", "--window"}, false}};
    // The counts pin down that argc must be exactly 2 and that argv[1] must equal "-d" with
    // nothing added.
    for (const Case& c : cases)
        EXPECT_EQ(IsDelayedStart(static_cast<int>(c.args.size()), c.args.data()), c.delayed)
            << c.args.size();
}

}  // namespace
}  // namespace lumetra
