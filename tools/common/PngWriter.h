// PNG pictures of what the tools make: surfaces (0xAARRGGBB, alpha kept or dropped) and
// plain RGB blocks. Writes through libpng; false when the file cannot be written.
#pragma once

#include <cstdint>
#include <string>

class TSystemSurface;

// Writes the surface's pixels; with keepAlpha false every pixel is written opaque, which is
// how the show's pictures look (the converter ignores alpha).
bool WritePng(const std::string& path, const TSystemSurface& surface, bool keepAlpha = false);

// Writes width x height pixels of 0xAARRGGBB, rows packed without gaps.
bool WritePng(const std::string& path, int32_t width, int32_t height, const uint32_t* pixels,
              bool keepAlpha = false);
