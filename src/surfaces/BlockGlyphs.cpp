#include "surfaces/BlockGlyphs.h"

#include <array>
#include <span>

namespace {

struct TShape {
    char32_t CodePoint;
    uint8_t Pattern;
};

// Space, the full block, the halves and the quadrants: every common font has them.
constexpr TShape QuadrantShapes[] = {
    {U' ', 0x0},      {U'\u2598', 0x1}, {U'\u259D', 0x2}, {U'\u2580', 0x3},
    {U'\u2596', 0x4}, {U'\u258C', 0x5}, {U'\u259E', 0x6}, {U'\u259B', 0x7},
    {U'\u2597', 0x8}, {U'\u259A', 0x9}, {U'\u2590', 0xA}, {U'\u259C', 0xB},
    {U'\u2584', 0xC}, {U'\u2599', 0xD}, {U'\u259F', 0xE}, {U'\u2588', 0xF},
};

// The sextants U+1FB00-U+1FB3B run through the patterns in order, leaving out the four that
// older characters draw: space, the left and right halves, the full block.
constexpr TShape SextantOutsiders[] = {{U' ', 0x00}, {U'\u258C', 0x15}, {U'\u2590', 0x2A}, {U'\u2588', 0x3F}};
constexpr char32_t FirstSextant = 0x1FB00;

// The octants U+1CD00-U+1CDE5 (Unicode 16), the pattern of each from its name, in code point
// order: they too run through the patterns in order, leaving out the 26 that older characters
// draw.
constexpr uint8_t OctantPatterns[230] = {
    0x04, 0x06, 0x07, 0x08, 0x09, 0x0B, 0x0C, 0x0D, 0x0E, 0x10, 0x11, 0x12, 0x13, 0x15, 0x16, 0x17, 0x18,
    0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x29, 0x2A,
    0x2B, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B,
    0x3C, 0x3D, 0x3E, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E,
    0x4F, 0x51, 0x52, 0x53, 0x54, 0x56, 0x57, 0x58, 0x59, 0x5B, 0x5C, 0x5D, 0x5E, 0x60, 0x61, 0x62, 0x63,
    0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F, 0x70, 0x71, 0x72, 0x73, 0x74,
    0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86,
    0x87, 0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97,
    0x98, 0x99, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0x9F, 0xA1, 0xA2, 0xA3, 0xA4, 0xA6, 0xA7, 0xA8, 0xA9, 0xAB,
    0xAC, 0xAD, 0xAE, 0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0xBD,
    0xBE, 0xBF, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF,
    0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF, 0xE0,
    0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF, 0xF1, 0xF2,
    0xF3, 0xF4, 0xF6, 0xF7, 0xF8, 0xF9, 0xFB, 0xFD, 0xFE,
};
constexpr char32_t FirstOctant = 0x1CD00;

// The 26 patterns outside the octant run. Block elements (U+2580-U+259F) are in every font
// and drawn by most terminals themselves, so they stand for 18 of them as they are:
//
//   pattern  character                  pattern  character
//   00       space                      AF       U+259C quadrant UL, UR, LR
//   05       U+2598 quadrant UL         C0       U+2582 lower one quarter
//   0A       U+259D quadrant UR         F0       U+2584 lower half
//   0F       U+2580 upper half          F5       U+2599 quadrant UL, LL, LR
//   50       U+2596 quadrant LL         FA       U+259F quadrant UR, LL, LR
//   55       U+258C left half           FC       U+2586 lower three quarters
//   5A       U+259E quadrant UR, LL     FF       U+2588 full block
//   5F       U+259B quadrant UL, UR, LL
//   A0       U+2597 quadrant LR
//   A5       U+259A quadrant UL, LR
//   AA       U+2590 right half
//
// The other 8 have characters of their own only in later, rarer blocks (U+1CEA8 / U+1CEAB /
// U+1CEA3 / U+1CEA0 for a single corner octant, U+1FBE6 / U+1FBE7 for the middle of one
// column, U+1FB82 / U+1FB85 for the upper quarter and three quarters). Each is drawn instead
// by its complement's character with the colours swapped: 01, 02, 40, 80, 14, 28 by the
// octants 2345678, 1345678, 1234568, 1234567, 1245678, 1235678; 03 by U+2586; 3F by U+2582.
constexpr TShape OctantOutsiders[] = {
    {U' ', 0x00},      {U'\u2598', 0x05}, {U'\u259D', 0x0A}, {U'\u2580', 0x0F}, {U'\u2596', 0x50},
    {U'\u258C', 0x55}, {U'\u259E', 0x5A}, {U'\u259B', 0x5F}, {U'\u2597', 0xA0}, {U'\u259A', 0xA5},
    {U'\u2590', 0xAA}, {U'\u259C', 0xAF}, {U'\u2582', 0xC0}, {U'\u2584', 0xF0}, {U'\u2599', 0xF5},
    {U'\u259F', 0xFA}, {U'\u2586', 0xFC}, {U'\u2588', 0xFF},
};

template <size_t N>
using TGlyphTable = std::array<TBlockGlyph, N>;

// Each pattern takes the character that draws it, or else the one that draws its complement.
template <size_t N>
constexpr TGlyphTable<N> MakeTable(std::span<const TShape> outsiders, char32_t first,
                                   std::span<const uint8_t> run)
{
    std::array<int64_t, N> direct{};
    direct.fill(-1);
    for (const TShape& shape : outsiders)
        direct[shape.Pattern] = shape.CodePoint;
    for (size_t i = 0; i < run.size(); ++i)
        direct[run[i]] = static_cast<int64_t>(first + i);
    TGlyphTable<N> table{};
    for (size_t p = 0; p < N; ++p) {
        if (direct[p] >= 0)
            table[p] = {static_cast<char32_t>(direct[p]), false};
        else
            table[p] = {static_cast<char32_t>(direct[(N - 1) ^ p]), true};
    }
    return table;
}

constexpr std::array<uint8_t, 60> SextantRun = [] {
    std::array<uint8_t, 60> run{};
    size_t n = 0;
    for (uint32_t p = 1; p < 63; ++p)
        if (p != 0x15 && p != 0x2A)
            run[n++] = static_cast<uint8_t>(p);
    return run;
}();

constexpr auto QuadrantTable = MakeTable<16>(QuadrantShapes, 0, {});
constexpr auto SextantTable = MakeTable<64>(SextantOutsiders, FirstSextant, SextantRun);
constexpr auto OctantTable = MakeTable<256>(OctantOutsiders, FirstOctant, OctantPatterns);

}  // namespace

const TBlockGlyph* GlyphTable(TBlockLook look)
{
    switch (look) {
    case TBlockLook::Quadrants:
        return QuadrantTable.data();
    case TBlockLook::Sextants:
        return SextantTable.data();
    case TBlockLook::Octants:
        break;
    }
    return OctantTable.data();
}

int32_t PatternOf(TBlockLook look, char32_t codePoint)
{
    const auto find = [&](const auto& table) {
        for (size_t p = 0; p < table.size(); ++p)
            if (table[p].CodePoint == codePoint && !table[p].Inverted)
                return static_cast<int32_t>(p);
        return int32_t{-1};
    };
    switch (look) {
    case TBlockLook::Quadrants:
        return find(QuadrantTable);
    case TBlockLook::Sextants:
        return find(SextantTable);
    case TBlockLook::Octants:
        break;
    }
    return find(OctantTable);
}
