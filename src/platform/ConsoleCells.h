// The console's character cells: the 80 x 50 grid the show was designed for, one cell's
// layout, and the 16-colour palette every attribute is shown in. Shared by the converter that
// fills the cells, the console that owns them and the encoder that sends them.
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

// One cell of a sub-pixel look as the terminal is to draw it: a character, its foreground and
// its background, each 0x00RRGGBB. A cell of one colour is a space in its background colour,
// with the foreground the same.
struct TBlockCell {
    char32_t Glyph = U' ';
    uint32_t Fore = 0;
    uint32_t Back = 0;

    friend bool operator==(const TBlockCell&, const TBlockCell&) = default;
};

// The classic 16-colour console palette as 0xRRGGBB, indexed by attribute colour number.
// The terminal shows every attribute in exactly these colours, and the lookup table is
// computed for them, so the picture looks the same whatever theme the terminal has.
constexpr uint32_t ConsolePalette[16] = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
    0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
};
