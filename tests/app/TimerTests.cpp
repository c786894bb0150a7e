// The frame timer against a driven clock: tick arithmetic, the cap, the coarse clock's wrap, the
// frame-rate average and the sleep below the frame-rate ceiling.
#include <gtest/gtest.h>

#include <vector>

#include "app/EmuTimers.h"
#include "platform/Clocks.h"

namespace {

TDrivenClock MakeClock(bool highResolution)
{
    TDrivenClock clock;
    clock.HighResolution = highResolution;
    return clock;
}

struct TCounted {
    TDrivenClock Clock;
    TEmuTimer Timer{Clock};
    int Frames = 0;
    int Ticks = 0;

    // The controller's settings: 60 ticks per second, the frame handler ending with Process(1.0).
    explicit TCounted(bool highResolution = true) : Clock(MakeClock(highResolution))
    {
        Timer.SetSpeed(60.0);
        Timer.SetMaxFPS(4000);
        Timer.Enabled = true;
        Timer.OnTimer = [this](TEmuTimer& t) {
            ++Frames;
            t.Process(1.0);
        };
        Timer.OnProcess = [this](TEmuTimer&) { ++Ticks; };
    }

    // One frame that lasted the given time.
    void Frame(double milliseconds)
    {
        Clock.Advance(milliseconds);
        Timer.Execute();
    }
};

}  // namespace

TEST(EmuTimer, LongFramesGiveTheirTicksOnTheNextProcessCappedAtAHundred)
{
    struct TCase {
        double Milliseconds;
        double Delta;
        int Ticks;
    };
    for (const TCase c : {TCase{1000, 60, 60}, TCase{5000, 100, 100}, TCase{25, 1.5, 1}}) {
        SCOPED_TRACE(c.Milliseconds);
        TCounted t;
        t.Frame(10);  // the first frame adds nothing: Process has not run before it
        EXPECT_EQ(t.Ticks, 0);
        t.Frame(c.Milliseconds);
        EXPECT_DOUBLE_EQ(t.Timer.Latency, c.Milliseconds);
        EXPECT_DOUBLE_EQ(t.Timer.Delta, c.Delta);
        EXPECT_EQ(t.Ticks, c.Ticks);
        EXPECT_EQ(t.Frames, 2);
    }
}

TEST(EmuTimer, ProcessRunsWholeTicksAndKeepsTheFraction)
{
    TDrivenClock clock;
    TEmuTimer timer(clock);
    int ticks = 0;
    timer.OnProcess = [&](TEmuTimer&) { ++ticks; };

    timer.Lag = 2.7;
    timer.Process(1.0);
    EXPECT_EQ(ticks, 2);
    EXPECT_NEAR(timer.Lag, 0.7, 1e-12);

    timer.Lag = 0.4;
    timer.Processed = false;
    timer.Process(1.0);
    EXPECT_EQ(ticks, 2);
    EXPECT_DOUBLE_EQ(timer.Lag, 0.4);
    EXPECT_TRUE(timer.Processed);

    // Without a handler the ticks are still used up.
    timer.OnProcess = nullptr;
    timer.Lag = 3.25;
    timer.Process(1.0);
    EXPECT_DOUBLE_EQ(timer.Lag, 0.25);
}

TEST(EmuTimer, TicksFollowElapsedTimeOverManyFrames)
{
    TCounted t;
    for (int i = 0; i < 600; ++i)
        t.Frame(7.0);  // 4.2 s
    // The first frame adds nothing; the other 599 add 0.42 ticks each, run as whole ticks.
    EXPECT_EQ(t.Ticks, 251);
    EXPECT_LT(t.Timer.Lag, 1.0);
}

TEST(EmuTimer, SettersClampAndDeriveLengths)
{
    TDrivenClock clock;
    TEmuTimer timer(clock);
    EXPECT_DOUBLE_EQ(timer.Speed, 60.0);
    EXPECT_EQ(timer.MaxFPS, 100);
    timer.SetSpeed(0.5);
    EXPECT_DOUBLE_EQ(timer.Speed, 1.0);
    EXPECT_DOUBLE_EQ(timer.TickLength, 1000.0);
    for (const int32_t bad : {0, -5}) {
        timer.SetMaxFPS(bad);
        EXPECT_EQ(timer.MaxFPS, 1);
        EXPECT_DOUBLE_EQ(timer.MinLatency, 1000.0);
    }
    timer.SetMaxFPS(4000);
    EXPECT_DOUBLE_EQ(timer.MinLatency, 0.25);
}

TEST(EmuTimer, ShortFramesSleepUpToTheCeilingRoundedToNearestAndTheSleepIsTheirs)
{
    TCounted t;
    t.Timer.SetMaxFPS(100);  // 10 ms
    t.Frame(3.4);            // sleeps 6.6 -> 7
    EXPECT_DOUBLE_EQ(t.Timer.Latency, 3.4 + 7);
    t.Frame(9.5);   // sleeps 0.5 -> 0 (ties to even), which only yields
    t.Frame(10.0);  // not shorter: no sleep at all
    EXPECT_EQ(t.Clock.Sleeps, (std::vector<uint32_t>{7, 0}));
    // A frame's rate time counts its own sleep, once.
    EXPECT_DOUBLE_EQ(t.Timer.FpsTime, 3.4 + 7 + 9.5 + 10.0);
}

TEST(EmuTimer, ShortFramesComeAtTheCapNotTwiceIt)
{
    TCounted t;
    t.Timer.SetMaxFPS(50);  // 20 ms
    for (int frame = 0; frame < 100; ++frame)
        t.Frame(3.0);
    // 100 frames of 3 ms work each take 100 * 20 ms, whichever frame did the sleeping.
    EXPECT_NEAR(static_cast<double>(t.Clock.CounterValue) / 1e6, 100 * 20.0, 20.0);
}

TEST(EmuTimer, DisabledOnlyMeasuresAndIdles)
{
    TCounted t;
    t.Timer.Enabled = false;
    t.Frame(12);
    t.Frame(30);
    EXPECT_EQ(t.Clock.Sleeps, (std::vector<uint32_t>{5, 5}));
    EXPECT_DOUBLE_EQ(t.Timer.Latency, 35.0);  // the 5 ms slept after the first reading included
    EXPECT_EQ(t.Frames, 0);
    EXPECT_EQ(t.Ticks, 0);
    EXPECT_EQ(t.Timer.FpsFrames, 0);
}

TEST(EmuTimer, CoarseClockWrapGivesTheShortInterval)
{
    TDrivenClock clock;
    clock.HighResolution = false;
    clock.TickValue = 0xFFFFFFF0u;
    TEmuTimer timer(clock);
    EXPECT_FALSE(timer.HighResolution);
    clock.Advance(40);  // wraps past 2^32
    EXPECT_DOUBLE_EQ(timer.RetrieveLatency(), 40.0);
    EXPECT_EQ(clock.TickValue, 24u);
}

TEST(EmuTimer, FrameRateRefreshesAboutOncePerSecond)
{
    TCounted t;
    for (int i = 0; i < 99; ++i)
        t.Frame(10);
    EXPECT_EQ(t.Timer.FrameRate, 0);  // N = 100 frames at 10 ms
    t.Frame(10);
    EXPECT_EQ(t.Timer.FrameRate, 100);
    EXPECT_EQ(t.Timer.FpsFrames, 0);

    // A frame beyond two seconds refreshes at once (N rounds to 0).
    t.Frame(2500);
    EXPECT_EQ(t.Timer.FrameRate, 0);  // 1000 / 2500 rounds to 0
    t.Frame(1600);
    EXPECT_EQ(t.Timer.FrameRate, 1);
}

TEST(EmuTimer, ZeroLengthFramesOnTheCoarseClockKeepThePreviousRate)
{
    TCounted t(false);
    TEmuTimer& timer = t.Timer;
    timer.FrameRate = 37;
    for (int i = 0; i < 4; ++i)
        t.Frame(0);  // Latency 0 gives N = 4; FpsTime is 0 when the average is due
    EXPECT_EQ(timer.FrameRate, 37);
    EXPECT_EQ(timer.FpsFrames, 0);
    EXPECT_DOUBLE_EQ(timer.FpsTime, 0);
}
