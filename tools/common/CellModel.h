// How a terminal shows one character cell, as far as the lookup table relies on it.
//
// The table only uses characters whose ink covers the cell evenly: the blank (nothing), the
// three shade blocks 176-178 (a quarter, half and three quarters) and the full block 219.
// Most terminals show the shade blocks as a fine dot pattern, either from the font (xterm and
// every terminal that takes them from DejaVu Sans Mono or a similar face) or drawn by the
// terminal as a stipple. Seen from a distance, the dots add up as light does: the cell looks
// like the mix of foreground and background in linear light. Some terminals (st, foot and
// wezterm among them) paint a translucent fill blended on the 8-bit sRGB values instead, which
// is much darker over black. The two differ a lot, so the model is one switch
// here, and the table and every picture of cells use the same one.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "app/Consoles.h"

enum class TShadeMix { Srgb, Linear };

// The model the table is built for and the pictures are drawn in.
constexpr TShadeMix TerminalShadeMix = TShadeMix::Linear;

// Quarters of the cell the character's ink covers, or -1 for a character without even ink.
constexpr int32_t ShadeQuarters(uint8_t ch)
{
    switch (ch) {
    case 32:
        return 0;
    case 176:
        return 1;
    case 177:
        return 2;
    case 178:
        return 3;
    case 219:
        return 4;
    default:
        return -1;
    }
}

inline double SrgbToLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

inline double LinearToSrgb(double c)
{
    return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

using TRgbF = std::array<double, 3>;  // red, green, blue as 8-bit values, not rounded

inline TRgbF RgbOf(uint32_t rgb)
{
    return {static_cast<double>((rgb >> 16) & 255), static_cast<double>((rgb >> 8) & 255),
            static_cast<double>(rgb & 255)};
}

// The colour a cell shows from a distance: foreground over background at quarters / 4.
template <TShadeMix Mix>
TRgbF MixShade(uint32_t fgRgb, uint32_t bgRgb, int32_t quarters)
{
    const TRgbF f = RgbOf(fgRgb), b = RgbOf(bgRgb);
    const double k = quarters / 4.0;
    TRgbF out{};
    for (size_t c = 0; c < 3; ++c) {
        if constexpr (Mix == TShadeMix::Srgb) {
            out[c] = f[c] * k + b[c] * (1.0 - k);
        } else {
            const double lin = SrgbToLinear(f[c] / 255.0) * k + SrgbToLinear(b[c] / 255.0) * (1.0 - k);
            out[c] = LinearToSrgb(lin) * 255.0;
        }
    }
    return out;
}

// The same, rounded to 0xRRGGBB.
template <TShadeMix Mix = TerminalShadeMix>
uint32_t MixShadeRgb(uint32_t fgRgb, uint32_t bgRgb, int32_t quarters)
{
    const TRgbF m = MixShade<Mix>(fgRgb, bgRgb, quarters);
    uint32_t out = 0;
    for (size_t c = 0; c < 3; ++c)
        out = (out << 8) | static_cast<uint32_t>(std::lround(m[c]));
    return out;
}

// The colour a cell of the attribute and an even-ink character stands for (0xRRGGBB), in the
// terminal's model. Other characters have no single colour; most of their cell shows the
// background, which is what they give.
inline uint32_t CellColor(uint8_t ch, uint16_t attr)
{
    const int32_t q = ShadeQuarters(ch);
    return MixShadeRgb(ConsolePalette[attr & 15], ConsolePalette[(attr >> 4) & 15], q < 0 ? 0 : q);
}
