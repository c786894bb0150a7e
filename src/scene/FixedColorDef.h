// TFixedColor: a colour's blue, green and red bytes in 8.8 fixed point (byte * 256), the form in
// which the triangle rasterizer interpolates colours across a face.
#pragma once

#include <cstdint>

struct TFixedColor {
    int32_t b = 0;
    int32_t g = 0;
    int32_t r = 0;
};

constexpr TFixedColor ColorToFixed(uint32_t c)
{
    return {static_cast<int32_t>((c & 255) << 8), static_cast<int32_t>((c >> 8 & 255) << 8),
            static_cast<int32_t>((c >> 16 & 255) << 8)};
}

// Alpha 0; channels must lie in 0 … 65535.
constexpr uint32_t FixedToColor(const TFixedColor& f)
{
    return static_cast<uint32_t>(f.b) >> 8 | (static_cast<uint32_t>(f.g) >> 8) << 8 |
           (static_cast<uint32_t>(f.r) >> 8) << 16;
}
