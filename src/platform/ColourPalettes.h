// 24-bit colours brought down to what a terminal of fewer colours shows: the nearest of the
// fixed entries 16-255 of the 256-colour palette, or of the 16 SGR colours. Never entries
// 0-15 of the 256: themes change those. Nearest by Oklab distance, in which equal steps look
// equal: the palettes' entries lie far apart, and only a perceptual measure picks the one
// that looks closest (in linear light the dark entries would swallow every shadow).
//
// Each answer is read from a table of 64 x 64 x 64 colours (every fourth level of each
// channel), made on first use, so a frame's colours cost one read each.
#pragma once

#include <cstdint>

// The colour of entry 16-255 of the 256-colour palette, 0x00RRGGBB: the 6 x 6 x 6 cube
// (levels 0, 95, 135, 175, 215, 255), then 24 greys from 8 to 238.
uint32_t Palette256Colour(int32_t index);

// The 16 SGR colours in their order (0-7 for 30-37 and 40-47, 8-15 for 90-97 and 100-107) as
// the show's own console palette has them: what the 16-colour look is matched against, though
// each terminal's theme shows its own.
extern const uint32_t Sgr16Colours[16];

// rgb 0x00RRGGBB (higher bits ignored).
uint8_t Nearest256(uint32_t rgb);
uint8_t Nearest16(uint32_t rgb);
// The nearest of the first 8: a background on the Linux console.
uint8_t Nearest8(uint32_t rgb);

// The colour whose answer the tables hold for rgb: each channel to the nearest multiple of 4
// (at most 252).
uint32_t TableColourOf(uint32_t rgb);

// The same without the table, searched in full, for the tests and the tables themselves.
uint8_t Nearest256Exact(uint32_t rgb);
// The nearest of the first count (at most 16) of colours.
uint8_t NearestOf(uint32_t rgb, const uint32_t* colours, int32_t count);
