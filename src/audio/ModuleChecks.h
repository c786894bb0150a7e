// What the bytes of an Impulse Tracker module hold of what its header announces. The player
// plays a module cut short as far as its bytes go, silent past the cut; this tells the show.
#pragma once

#include <cstdint>
#include <span>

// Whether every pattern and sample the header points to lies whole within the bytes (of a
// compressed sample, whose stored size only its decoding tells, at least the start). False also
// for bytes that are no such module.
bool ItModuleIsWhole(std::span<const uint8_t> bytes);
