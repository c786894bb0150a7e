// What the bytes of an Impulse Tracker module hold of what its header announces. The player
// plays a module cut short as far as its bytes go: samples past the cut are silent, and orders
// whose patterns are missing are passed over, so the song gets shorter. This tells the show.
#pragma once

#include <cstdint>
#include <span>

struct TModuleShape {
    bool IsModule = false;
    // The orders the song plays, up to its end marker, each naming a pattern the bytes hold.
    int32_t SongOrders = 0;
    // Whether every sample the header points to lies whole within the bytes (of a compressed
    // sample, whose stored size only its decoding tells, at least the start).
    bool SamplesWhole = false;
};

TModuleShape ItModuleShape(std::span<const uint8_t> bytes);
