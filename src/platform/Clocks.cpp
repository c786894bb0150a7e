/*
 * Supplies time from one of two sources: the system's monotonic clock, whose ticks are derived
 * from its counter, or stored values that Advance moves together.
 */
#include "platform/Clocks.h"

#include <cerrno>
#include <cmath>
#include <ctime>
#include <sched.h>

bool TMonotonicClock::CounterFrequency(int64_t& frequency)
{
    frequency = 1'000'000'000;
    return true;
}

int64_t TMonotonicClock::Counter()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// The cast keeps the low 32 bits, so the value wraps after about 49.7 days.
uint32_t TMonotonicClock::TickCount() { return static_cast<uint32_t>(Counter() / 1'000'000); }

void TMonotonicClock::Sleep(uint32_t milliseconds)
{
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    // A signal cuts the sleep short; the frame loop then finds out why at once, which is the
    // point of an alertable sleep.
    timespec ts{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1'000'000};
    nanosleep(&ts, nullptr);
}

TMonotonicClock& SystemClock()
{
    static TMonotonicClock clock;
    return clock;
}

void TDrivenClock::Advance(double milliseconds)
{
    CounterValue +=
        static_cast<int64_t>(std::llround(milliseconds * static_cast<double>(Frequency) / 1000.0));
    // The fraction of a tick is carried over: two advances of 0.6 ms raise TickValue by 1 and
    // leave 0.2, where rounding each one down would lose that tick.
    TickRemainder += milliseconds;
    const double whole = std::floor(TickRemainder);
    TickValue += static_cast<uint32_t>(static_cast<int64_t>(whole));
    TickRemainder -= whole;
}

bool TDrivenClock::CounterFrequency(int64_t& frequency)
{
    if (!HighResolution)
        return false;
    frequency = Frequency;
    return true;
}

void TDrivenClock::Sleep(uint32_t milliseconds)
{
    Sleeps.push_back(milliseconds);
    Advance(milliseconds);
}
