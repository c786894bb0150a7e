// CIELAB (D65) of sRGB colours and the 1976 colour difference, for judging how close a
// terminal cell comes to the colour it stands for.
#pragma once

#include <array>
#include <cmath>

#include "common/CellModel.h"

using TLab = std::array<double, 3>;  // L*, a*, b*

// rgb holds 8-bit red, green, blue values, not necessarily whole numbers.
inline TLab RgbToLab(const TRgbF& rgb)
{
    const double r = SrgbToLinear(rgb[0] / 255.0), g = SrgbToLinear(rgb[1] / 255.0),
                 b = SrgbToLinear(rgb[2] / 255.0);
    // sRGB primaries to XYZ, each row divided by the D65 white so the white point is (1, 1, 1).
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    auto f = [](double t) {
        constexpr double e = 216.0 / 24389.0, k = 24389.0 / 27.0;
        return t > e ? std::cbrt(t) : (k * t + 16.0) / 116.0;
    };
    const double fx = f(x), fy = f(y), fz = f(z);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

inline TLab RgbToLab(uint32_t rgb) { return RgbToLab(RgbOf(rgb)); }

inline double DeltaE76(const TLab& a, const TLab& b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}
