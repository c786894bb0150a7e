// TClock: the time sources the frame timer reads, behind one small interface so that tests
// and offline renderers can drive time themselves.
//   Counter      a high-resolution counter and its frequency in counts per second
//   TickCount    a coarse millisecond clock that wraps at 2^32
//   Sleep        gives the processor away for whole milliseconds; 0 only yields
// TMonotonicClock is the system's monotonic clock in nanoseconds. TDrivenClock moves only when
// told to; a Sleep on it advances it by the time slept.
#pragma once

#include <cstdint>
#include <vector>

class TClock {
public:
    virtual ~TClock() = default;
    // False when there is no high-resolution counter; frequency is then untouched.
    virtual bool CounterFrequency(int64_t& frequency) = 0;
    virtual int64_t Counter() = 0;
    virtual uint32_t TickCount() = 0;
    virtual void Sleep(uint32_t milliseconds) = 0;
};

class TMonotonicClock final : public TClock {
public:
    bool CounterFrequency(int64_t& frequency) override;
    int64_t Counter() override;
    uint32_t TickCount() override;
    void Sleep(uint32_t milliseconds) override;
};

// The one monotonic clock of the process.
TMonotonicClock& SystemClock();

// The monotonic time in nanoseconds. Async-signal-safe.
int64_t MonotonicNow();

class TDrivenClock final : public TClock {
public:
    bool HighResolution = true;
    int64_t Frequency = 1'000'000'000;
    int64_t CounterValue = 0;
    uint32_t TickValue = 0;
    std::vector<uint32_t> Sleeps;  // every Sleep's argument, in order

    // Moves both clocks on by a number of milliseconds (the counter at its frequency).
    void Advance(double milliseconds);

    bool CounterFrequency(int64_t& frequency) override;
    int64_t Counter() override { return CounterValue; }
    uint32_t TickCount() override { return TickValue; }
    void Sleep(uint32_t milliseconds) override;

private:
    double TickRemainder = 0;
};
