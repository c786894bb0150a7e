#include "platform/Clocks.h"

#include <windows.h>

// Windows 10 1803 and later; older headers do not name it.
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {

int64_t Frequency()
{
    static const int64_t frequency = [] {
        LARGE_INTEGER value{};
        QueryPerformanceFrequency(&value);
        return static_cast<int64_t>(value.QuadPart);
    }();
    return frequency;
}

// A sleeping thread's own timer. The high-resolution kind wakes within a fraction of a
// millisecond without raising the whole system's timer rate; where Windows refuses it, a plain
// one keeps the scheduler's grain.
struct TSleepTimer {
    HANDLE Handle;
    TSleepTimer()
        : Handle(CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                        TIMER_ALL_ACCESS))
    {
        if (!Handle)
            Handle = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    }
    ~TSleepTimer()
    {
        if (Handle)
            CloseHandle(Handle);
    }
    TSleepTimer(const TSleepTimer&) = delete;
    TSleepTimer& operator=(const TSleepTimer&) = delete;
};

}  // namespace

bool TMonotonicClock::CounterFrequency(int64_t& frequency)
{
    frequency = 1'000'000'000;
    return true;
}

int64_t MonotonicNow()
{
    LARGE_INTEGER value{};
    QueryPerformanceCounter(&value);
    const int64_t counts = value.QuadPart;
    const int64_t frequency = Frequency();
    // Whole seconds and the rest apart, so that the product cannot overflow after long uptimes.
    return counts / frequency * 1'000'000'000 + counts % frequency * 1'000'000'000 / frequency;
}

int64_t TMonotonicClock::Counter() { return MonotonicNow(); }

uint32_t TMonotonicClock::TickCount() { return static_cast<uint32_t>(Counter() / 1'000'000); }

void TMonotonicClock::Sleep(uint32_t milliseconds)
{
    if (milliseconds == 0) {
        SwitchToThread();
        return;
    }
    thread_local TSleepTimer timer;
    LARGE_INTEGER due{};
    due.QuadPart = -static_cast<LONGLONG>(milliseconds) * 10'000;  // relative, in 100 ns
    if (!timer.Handle || !SetWaitableTimer(timer.Handle, &due, 0, nullptr, nullptr, FALSE)) {
        SleepEx(milliseconds, TRUE);
        return;
    }
    // Alertable, like SleepEx, so that queued calls run and cut the wait short.
    WaitForSingleObjectEx(timer.Handle, INFINITE, TRUE);
}
