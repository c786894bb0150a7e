#include "platform/Clocks.h"

#include <ctime>
#include <sched.h>

bool TMonotonicClock::CounterFrequency(int64_t& frequency)
{
    frequency = 1'000'000'000;
    return true;
}

int64_t MonotonicNow()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

int64_t TMonotonicClock::Counter() { return MonotonicNow(); }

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
