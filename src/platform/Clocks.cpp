/*
 * Provides the process-wide clock and a hand-driven one whose Sleep records its argument and then
 * moves time on by that amount.
 */
#include "platform/Clocks.h"

#include <cmath>

TMonotonicClock& SystemClock()
{
    static TMonotonicClock clock;
    return clock;
}

void TDrivenClock::Advance(double milliseconds)
{
    CounterValue +=
        static_cast<int64_t>(std::llround(milliseconds * static_cast<double>(Frequency) / 1000.0));
    // Fractions carry over to later calls: three advances of 0.4 ms leave TickValue one higher and
    // 0.2 in the remainder.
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
