// What a music reports as it renders (a row starts, an instrument plays a note), stamped with
// the output sample the event begins at, and the fixed-size queue that carries such events
// from the device's thread to the program thread. The queue has one producer and one consumer,
// takes no lock and allocates nothing after it is made, so the device callback can use it.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

struct TMusicEvent {
    enum class TKind : uint8_t { Row, Note };

    uint64_t Sample = 0;  // the output's frame count at the event's first sample
    uint32_t Music = 0;   // the music's handle
    TKind Kind = TKind::Row;
    uint8_t Instrument = 0;  // Note: 1-based
    uint8_t Note = 0;        // Note: 0-119
    uint16_t Channel = 0;    // Note: the tracker channel
    uint16_t Order = 0;      // Row
    uint16_t Row = 0;        // Row
};

template <size_t Capacity>
class TMusicEventQueue {
    static_assert((Capacity & (Capacity - 1)) == 0, "the indices wrap by masking");

public:
    // Producer: false when the queue is full, and the event is dropped.
    bool Push(const TMusicEvent& event)
    {
        const size_t tail = Tail.load(std::memory_order_relaxed);
        if (tail - Head.load(std::memory_order_acquire) == Capacity)
            return false;
        Slots[tail & (Capacity - 1)] = event;
        Tail.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Consumer: the oldest event, or null when there is none.
    const TMusicEvent* Front() const
    {
        const size_t head = Head.load(std::memory_order_relaxed);
        return head == Tail.load(std::memory_order_acquire) ? nullptr : &Slots[head & (Capacity - 1)];
    }
    void Pop() { Head.store(Head.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

    // Only while neither side is running.
    void Clear() { Head.store(Tail.load(std::memory_order_relaxed), std::memory_order_relaxed); }

private:
    std::array<TMusicEvent, Capacity> Slots{};
    // Apart, so that the two threads do not share a cache line for them.
    alignas(64) std::atomic<size_t> Head{0};
    alignas(64) std::atomic<size_t> Tail{0};
};

// The device thread's queue: a row is 20-odd events at most, and rows come about eight a
// second, so this holds well over ten seconds of a program thread that stops draining it.
using TMusicEvents = TMusicEventQueue<4096>;
