/*
 * Maps 24-bit colours to the nearest entry of the 256-, 16- or 8-colour terminal palettes.
 * Nearness is squared distance in Oklab, which follows perceived difference better than raw RGB.
 * Because a search over a palette is costly, Nearest256, Nearest16 and Nearest8 each fill a table
 * on their first call and afterwards only look up an index. The lookup rounds the colour first, so
 * its answer can differ from the exact search near a boundary between two entries.
 */
#include "platform/ColourPalettes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace {

constexpr int32_t CubeLevels[6] = {0, 95, 135, 175, 215, 255};

struct TOklab {
    float L, A, B;
};

float Linear(uint32_t channel)
{
    // Undoes the sRGB transfer curve, since the Oklab matrices expect linear light from 0 to 1.
    const float v = static_cast<float>(channel) / 255.0f;
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}

TOklab Oklab(uint32_t rgb)
{
    const float r = Linear(rgb >> 16 & 0xFF), g = Linear(rgb >> 8 & 0xFF), b = Linear(rgb & 0xFF);
    const float l = std::cbrt(0.4122214708f * r + 0.5363325363f * g + 0.0514459929f * b);
    const float m = std::cbrt(0.2119034982f * r + 0.6806995451f * g + 0.1073969566f * b);
    const float s = std::cbrt(0.0883024619f * r + 0.2817188376f * g + 0.6299787005f * b);
    return {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
            1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
            0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
}

float Distance(const TOklab& x, const TOklab& y)
{
    // The square root is left out because distances are only compared with each other.
    return (x.L - y.L) * (x.L - y.L) + (x.A - y.A) * (x.A - y.A) + (x.B - y.B) * (x.B - y.B);
}

// The nearest of palette[first] ... palette[last - 1].
uint8_t NearestIn(const TOklab& target, const TOklab* palette, int32_t first, int32_t last)
{
    int32_t best = first;
    // The range must not be empty in effect: palette[first] is read before the loop.
    float bestDistance = Distance(target, palette[first]);
    for (int32_t i = first + 1; i < last; ++i) {
        const float d = Distance(target, palette[i]);
        // Strictly less, so on a tie the lowest index wins.
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return static_cast<uint8_t>(best);
}

template <size_t N>
std::array<TOklab, N> OklabOf(uint32_t (*colour)(int32_t))
{
    std::array<TOklab, N> p{};
    for (size_t i = 0; i < N; ++i)
        p[i] = Oklab(colour(static_cast<int32_t>(i)));
    return p;
}

// The table holds every fourth level of each channel, 0 ... 252; a colour reads the level
// nearest to it, so black, white and the palettes' own colours read themselves or a neighbour
// one level away.
uint32_t TableLevel(uint32_t channel) { return std::min((channel + 2) >> 2, 63u); }

// Red sits in bits 12-17 of the index, green in 6-11 and blue in 0-5; each level times 4 gives the
// channel back.
uint32_t TableColour(uint32_t i) { return (i >> 12 & 63) * 4 << 16 | (i >> 6 & 63) * 4 << 8 | (i & 63) * 4; }

uint32_t TableIndex(uint32_t rgb)
{
    // 0xFF8000 has levels 63, 32 and 0, so its index is 63 * 4096 + 32 * 64 = 260096, and
    // TableColour turns that into 0xFC8000.
    return TableLevel(rgb >> 16 & 0xFF) << 12 | TableLevel(rgb >> 8 & 0xFF) << 6 | TableLevel(rgb & 0xFF);
}

using TTable = std::array<uint8_t, 1 << 18>;

template <typename Nearest>
std::unique_ptr<TTable> MakeTable(Nearest nearest)
{
    auto table = std::make_unique<TTable>();
    // Runs the full palette search 262144 times, which is why each table is built only once.
    for (uint32_t i = 0; i < table->size(); ++i)
        (*table)[i] = nearest(TableColour(i));
    return table;
}

}  // namespace

const uint32_t Sgr16Colours[16] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

// Expects 16 to 255, as lower indices would make cube negative. Index 232 is grey 8 and 255 is
// grey 238; index 196 gives cube 180, digits 5, 0, 0, and so 0xFF0000.
uint32_t Palette256Colour(int32_t index)
{
    if (index >= 232) {
        const auto grey = static_cast<uint32_t>(8 + 10 * (index - 232));
        return grey << 16 | grey << 8 | grey;
    }
    const int32_t cube = index - 16;
    return static_cast<uint32_t>(CubeLevels[cube / 36] << 16 | CubeLevels[cube / 6 % 6] << 8 |
                                 CubeLevels[cube % 6]);
}

uint32_t TableColourOf(uint32_t rgb) { return TableColour(TableIndex(rgb)); }

uint8_t NearestOf(uint32_t rgb, const uint32_t* colours, int32_t count)
{
    std::array<TOklab, 16> palette{};
    for (int32_t i = 0; i < count && i < 16; ++i)
        palette[static_cast<size_t>(i)] = Oklab(colours[i]);
    // Only the first 16 colours are considered. With a count of 0 the result is 0, though no
    // colour was given.
    return NearestIn(Oklab(rgb), palette.data(), 0, count < 16 ? count : 16);
}

uint8_t Nearest256Exact(uint32_t rgb)
{
    // Slots 0-15 are fillers that keep array positions equal to palette indices; the search starts
    // at 16 and never returns them.
    static const auto palette = OklabOf<256>([](int32_t i) { return i < 16 ? 0u : Palette256Colour(i); });
    return NearestIn(Oklab(rgb), palette.data(), 16, 256);
}

uint8_t Nearest256(uint32_t rgb)
{
    // A function-local static is initialised once, even when several threads make the first call
    // together.
    static const std::unique_ptr<TTable> table = MakeTable(Nearest256Exact);
    return (*table)[TableIndex(rgb)];
}

uint8_t Nearest16(uint32_t rgb)
{
    static const std::unique_ptr<TTable> table = MakeTable([](uint32_t c) {
        static const auto palette = OklabOf<16>([](int32_t i) { return Sgr16Colours[i]; });
        return NearestIn(Oklab(c), palette.data(), 0, 16);
    });
    return (*table)[TableIndex(rgb)];
}

uint8_t Nearest8(uint32_t rgb)
{
    static const std::unique_ptr<TTable> table = MakeTable([](uint32_t c) {
        static const auto palette = OklabOf<16>([](int32_t i) { return Sgr16Colours[i]; });
        // Searches only the first eight of the 16 colours, so the result stays within 0-7, the
        // range usable where only eight backgrounds exist.
        return NearestIn(Oklab(c), palette.data(), 0, 8);
    });
    return (*table)[TableIndex(rgb)];
}
