// Table records for the tests and benchmarks of the conversion: random ones a real table could
// be (every cell in one colour of its own).
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "surfaces/AsciiDraw.h"

// Every index one of 4096 random entries, each of a cell of its own: neighbouring indices read
// unrelated entries.
inline std::vector<uint8_t> RandomTableRecord(std::mt19937& rng)
{
    constexpr size_t Kinds = 4096;
    std::vector<uint8_t> entries(Kinds * sizeof(TAsciiEntry));
    for (uint8_t& b : entries)
        b = static_cast<uint8_t>(rng());
    for (size_t k = 0; k < Kinds; ++k) {
        entries[k * sizeof(TAsciiEntry)] = static_cast<uint8_t>(k);
        entries[k * sizeof(TAsciiEntry) + 1] =
            static_cast<uint8_t>((entries[k * sizeof(TAsciiEntry) + 1] & 0xF0) | k >> 8);
    }
    std::vector<uint8_t> record(static_cast<size_t>(AsciiTableBytes));
    for (size_t i = 0; i < AsciiTableEntries; ++i)
        std::memcpy(record.data() + i * sizeof(TAsciiEntry),
                    entries.data() + rng() % Kinds * sizeof(TAsciiEntry), sizeof(TAsciiEntry));
    return record;
}
