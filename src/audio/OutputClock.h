// TOutputClock: where a real-time output stands, so that the program thread can tell which
// sample is being heard. At each callback the device thread stamps how many frames it had
// handed over before, how many it hands over now, and when (the monotonic clock). The sample
// heard at a later moment is extrapolated from that stamp at the output's rate, never past the
// end of what was handed over, and lies `delay` frames behind: those wait in the device's buffer
// and the output's own latency.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>

class TOutputClock {
public:
    explicit TOutputClock(int32_t rate) : Rate(rate) {}

    // Device thread only. A sequence count lets the reader see the three fields as one.
    void Stamp(uint64_t handedBefore, uint32_t frames, int64_t nanoseconds)
    {
        const uint32_t sequence = Sequence.load(std::memory_order_relaxed);
        Sequence.store(sequence + 1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        Before.store(handedBefore, std::memory_order_relaxed);
        After.store(handedBefore + frames, std::memory_order_relaxed);
        Time.store(nanoseconds, std::memory_order_relaxed);
        Sequence.store(sequence + 2, std::memory_order_release);
    }

    // Any thread: the output frame heard at `nanoseconds`; 0 before the first stamp.
    uint64_t HeardAt(int64_t nanoseconds, uint64_t delay) const
    {
        uint64_t before = 0, after = 0;
        int64_t time = 0;
        for (;;) {
            const uint32_t sequence = Sequence.load(std::memory_order_acquire);
            before = Before.load(std::memory_order_relaxed);
            after = After.load(std::memory_order_relaxed);
            time = Time.load(std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_acquire);
            if ((sequence & 1) == 0 && sequence == Sequence.load(std::memory_order_relaxed))
                break;
        }
        const int64_t since = std::max<int64_t>(nanoseconds - time, 0);
        const auto played = static_cast<uint64_t>(static_cast<double>(since) * Rate / 1e9);
        const uint64_t reached = std::min(before + played, after);
        return reached > delay ? reached - delay : 0;
    }

    // Only while the device thread is not running.
    void Reset() { Stamp(0, 0, 0); }

private:
    const int32_t Rate;
    std::atomic<uint32_t> Sequence{0};
    std::atomic<uint64_t> Before{0};
    std::atomic<uint64_t> After{0};
    std::atomic<int64_t> Time{0};
};
