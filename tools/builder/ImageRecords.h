// Image records as the show's surface reader takes them: a format code, 20 bytes it does not
// read, width, height and picture count as signed 32-bit values, then the pixel rows.
#pragma once

#include <cstdint>
#include <vector>

class TSystemSurface;

// Format 5: 32-bit pixels with their alpha kept (fonts, whose alpha is the glyph coverage).
constexpr uint8_t ImageFormatArgb = 5;
// Format 2: 32-bit pixels made opaque by the reader (pictures).
constexpr uint8_t ImageFormatRgb = 2;

// One picture of the surface's size, in the given 32-bit format.
std::vector<uint8_t> MakeImageRecord(const TSystemSurface& surface, uint8_t format);
