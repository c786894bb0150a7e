#include "app/EmuTimers.h"

#include <algorithm>
#include <cmath>
#include <limits>

TEmuTimer::TEmuTimer(TClock& clock) : Clock(clock)
{
    SetSpeed(60.0);
    SetMaxFPS(100);
    int64_t frequency = 0;
    HighResolution = Clock.CounterFrequency(frequency) && frequency > 0;
    if (HighResolution) {
        CounterPeriod = 1000.0 / static_cast<double>(frequency);
        LastCounter = Clock.Counter();
    } else {
        LastTickCount = Clock.TickCount();
    }
}

void TEmuTimer::SetSpeed(double value)
{
    Speed = value < 1.0 ? 1.0 : value;
    TickLength = 1000.0 / Speed;
}

void TEmuTimer::SetMaxFPS(int32_t value)
{
    MaxFPS = value <= 0 ? 1 : value;
    MinLatency = 1000.0 / MaxFPS;
}

double TEmuTimer::RetrieveLatency()
{
    if (HighResolution) {
        const int64_t counter = Clock.Counter();
        const double result = static_cast<double>(counter - LastCounter) * CounterPeriod;
        LastCounter = counter;
        return result;
    }
    const uint32_t ticks = Clock.TickCount();
    const uint32_t elapsed = ticks - LastTickCount;  // unsigned: a wrap gives the short interval
    LastTickCount = ticks;
    return elapsed;
}

void TEmuTimer::Execute()
{
    Latency = RetrieveLatency();
    if (!Enabled) {
        Clock.Sleep(5);
        return;
    }

    // The sleep belongs to the frame it ends: reading the clock again after it makes the next
    // frame's latency start there, so frames come 1 / MaxFPS apart. Left to the next frame, a
    // sleep would make that one look long enough to skip its own, and the show would run at
    // about twice the cap.
    // A sleep that overran, or was rounded up to the millisecond, is taken off the next one, so
    // that the rate holds at the cap on average; at most one frame's worth is made up.
    if (Latency < MinLatency - Overrun) {
        Clock.Sleep(static_cast<uint32_t>(std::nearbyint(MinLatency - Latency - Overrun)));
        Latency += RetrieveLatency();
    }
    Overrun = std::clamp(Overrun + Latency - MinLatency, 0.0, MinLatency);

    // Latency / TickLength, formed as Latency * Speed / 1000: TickLength's own rounding would
    // make a frame of exactly one second 59.99999999999999 ticks at 60 per second, one tick late.
    Delta = Latency * Speed / 1000.0;
    if (Delta > 100.0)
        Delta = 100.0;

    FpsTime += Latency;
    ++FpsFrames;
    const double frames = Latency > 0 ? std::nearbyint(1000.0 / Latency) : 4;
    if (FpsFrames >= frames) {
        // Frames of length 0 leave nothing to divide by: the previous figure stays. A figure
        // beyond int32 can only come from a clock that barely moves; it is capped.
        if (FpsTime > 0) {
            const double rate = std::nearbyint(FpsFrames * 1000.0 / FpsTime);
            FrameRate = rate < std::numeric_limits<int32_t>::max() ? static_cast<int32_t>(rate)
                                                                   : std::numeric_limits<int32_t>::max();
        }
        FpsTime = 0;
        FpsFrames = 0;
    }

    if (Processed) {
        Lag += Delta;
        Processed = false;
    }

    if (OnTimer)
        OnTimer(*this);
}

void TEmuTimer::Process(double factor)
{
    Processed = true;
    const double ticks = std::trunc(Lag * factor);
    if (ticks < 1)
        return;
    const auto n = static_cast<int64_t>(ticks);
    if (OnProcess) {
        for (int64_t i = 0; i < n; ++i)
            OnProcess(*this);
    }
    Lag -= static_cast<double>(n);
}
