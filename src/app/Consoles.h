// Console output: the 80 x 50 character cells the converter fills every frame.
#pragma once

#include <cstdint>

constexpr int32_t ConsoleWidth = 80;
constexpr int32_t ConsoleHeight = 50;
constexpr int32_t ConsoleCellCount = ConsoleWidth * ConsoleHeight;

// One character cell: a code page 437 character byte, a byte this program never writes,
// and the 16-colour attribute (bits 0-3 foreground, 4-7 background; bit 0 blue, 1 green,
// 2 red, 3 bright).
struct TCharCell {
    uint8_t Char;
    uint8_t Unused;
    uint16_t Attr;
};
static_assert(sizeof(TCharCell) == 4);
