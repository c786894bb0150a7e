// The characters that draw a terminal cell as a pattern of sub-pixels in two colours: 2 x 2
// quadrants, 2 x 3 sextants, 2 x 4 octants. A pattern has a bit for each sub-pixel, set where
// the foreground shows: bit 2 * row + column, the top row first, the left column first. That
// is the numbering the characters' own names use (BLOCK OCTANT-1235 sets bits 0, 1, 2, 4).
#pragma once

#include <cstdint>

enum class TBlockLook : uint8_t { Quadrants, Sextants, Octants };

constexpr int32_t BlockColumns = 2;

constexpr int32_t BlockRows(TBlockLook look)
{
    return look == TBlockLook::Quadrants ? 2 : look == TBlockLook::Sextants ? 3 : 4;
}

constexpr uint32_t FullPattern(TBlockLook look) { return (1u << (BlockColumns * BlockRows(look))) - 1; }

// The character for a pattern. Inverted: the character draws the complement, so the cell's
// foreground and background change places.
struct TBlockGlyph {
    char32_t CodePoint = U' ';
    bool Inverted = false;

    friend bool operator==(const TBlockGlyph&, const TBlockGlyph&) = default;
};

// The characters of the look's patterns, FullPattern(look) + 1 of them, by pattern.
const TBlockGlyph* GlyphTable(TBlockLook look);

// pattern <= FullPattern(look).
inline TBlockGlyph GlyphOf(TBlockLook look, uint32_t pattern) { return GlyphTable(look)[pattern]; }

// The pattern a character of the look draws in its foreground, or -1 for one the look does
// not use.
int32_t PatternOf(TBlockLook look, char32_t codePoint);
