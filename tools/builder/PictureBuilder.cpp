#include "builder/PictureBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

TPixel Rgb(double r, double g, double b)
{
    auto c = [](double v) { return static_cast<TPixel>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    return 0xFF000000u | c(r) << 16 | c(g) << 8 | c(b);
}

// Integer lattice hash to [0, 1): the same numbers on every machine and library.
double Hash(int32_t x, int32_t y, uint32_t seed)
{
    uint32_t h =
        static_cast<uint32_t>(x) * 0x8DA6B343u ^ static_cast<uint32_t>(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return (h & 0xFFFFFF) / 16777216.0;
}

// Smoothly interpolated lattice noise.
double ValueNoise(double x, double y, uint32_t seed)
{
    const int32_t ix = static_cast<int32_t>(std::floor(x)), iy = static_cast<int32_t>(std::floor(y));
    const double fx = x - ix, fy = y - iy;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double a = Hash(ix, iy, seed), b = Hash(ix + 1, iy, seed), c = Hash(ix, iy + 1, seed),
                 d = Hash(ix + 1, iy + 1, seed);
    return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

}  // namespace

TSystemSurface MakeChaosPicture()
{
    // A Clifford attractor: x' = sin(a y) + c cos(a x), y' = sin(b x) + d cos(b y), whose orbit
    // never repeats; how often it visits each pixel is the picture.
    constexpr double a = -1.7, b = 1.8, c = -1.9, d = -0.4;
    std::vector<double> density(PictureWidth * PictureHeight, 0.0), hue(PictureWidth * PictureHeight, 0.0);
    double x = 0.1, y = 0.1;
    for (int32_t i = 0; i < 400000; ++i) {
        const double nx = std::sin(a * y) + c * std::cos(a * x), ny = std::sin(b * x) + d * std::cos(b * y);
        const double speed = std::hypot(nx - x, ny - y);
        x = nx;
        y = ny;
        // The orbit stays within |x| <= 2.9 and |y| <= 1.4; fit that to the picture.
        const int32_t px = static_cast<int32_t>((x + 2.9) / 5.8 * PictureWidth);
        const int32_t py = static_cast<int32_t>((y + 1.45) / 2.9 * PictureHeight);
        if (i > 100 && px >= 0 && px < PictureWidth && py >= 0 && py < PictureHeight) {
            const auto at = static_cast<size_t>(py * PictureWidth + px);
            density[at] += 1.0;
            hue[at] += speed;
        }
    }
    const double peak = *std::max_element(density.begin(), density.end());
    TSystemSurface picture;
    picture.SetSize(PictureWidth, PictureHeight);
    for (size_t i = 0; i < density.size(); ++i) {
        const double v = density[i] > 0 ? std::log1p(density[i]) / std::log1p(peak) : 0.0;
        const double h = density[i] > 0 ? std::clamp(hue[i] / density[i] / 3.0, 0.0, 1.0) : 0.0;
        picture.Bits()[i] = Rgb(v * (0.3 + 0.7 * h), v * v * 0.9, v * (1.0 - 0.7 * h) + 0.05);
    }
    return picture;
}

TSystemSurface MakeHellPicture()
{
    // Fire: turbulence that rises, heat fading with height, mapped black -> red -> yellow -> white.
    TSystemSurface picture;
    picture.SetSize(PictureWidth, PictureHeight);
    for (int32_t py = 0; py < PictureHeight; ++py)
        for (int32_t px = 0; px < PictureWidth; ++px) {
            const double u = px / 16.0, v = py / 16.0;
            double turbulence = 0, amplitude = 0.5, scale = 1.0;
            for (uint32_t octave = 0; octave < 5; ++octave) {
                turbulence +=
                    amplitude * ValueNoise(u * scale, v * scale * 0.6 + turbulence * 1.5, octave + 7);
                amplitude *= 0.5;
                scale *= 2.0;
            }
            const double height = static_cast<double>(py) / (PictureHeight - 1);  // 0 at the top
            const double heat = std::clamp(height * 1.35 - 0.25 + (turbulence - 0.5) * 1.1, 0.0, 1.0);
            picture.ScanLine(py)[px] = Rgb(heat * 2.2, (heat - 0.35) * 2.0, (heat - 0.75) * 4.0);
        }
    return picture;
}
