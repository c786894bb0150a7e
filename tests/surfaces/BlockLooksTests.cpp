#include "surfaces/BlockGlyphs.h"
#include "surfaces/CellBlitterLanes.h"
#include "surfaces/CellBlitters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <vector>

namespace {

constexpr TBlockLook Looks[] = {TBlockLook::Quadrants, TBlockLook::Sextants, TBlockLook::Octants};

std::string Name(TBlockLook look)
{
    return look == TBlockLook::Quadrants  ? "quadrants"
           : look == TBlockLook::Sextants ? "sextants"
                                          : "octants";
}

TEST(BlockGlyphs, EveryPatternHasOneCharacterAndItsComplementTheSameOrItsOwn)
{
    for (TBlockLook look : Looks) {
        SCOPED_TRACE(Name(look));
        const uint32_t full = FullPattern(look);
        std::set<char32_t> direct;
        for (uint32_t p = 0; p <= full; ++p) {
            const TBlockGlyph glyph = GlyphOf(look, p);
            const int32_t drawn = PatternOf(look, glyph.CodePoint);
            ASSERT_GE(drawn, 0) << p;
            EXPECT_EQ(static_cast<uint32_t>(drawn), glyph.Inverted ? full ^ p : p) << p;
            const TBlockGlyph complement = GlyphOf(look, full ^ p);
            if (complement.CodePoint == glyph.CodePoint)
                EXPECT_NE(complement.Inverted, glyph.Inverted) << p;
            else
                EXPECT_FALSE(complement.Inverted) << p;
            if (!glyph.Inverted) {
                EXPECT_TRUE(direct.insert(glyph.CodePoint).second)
                    << "two patterns draw as " << static_cast<uint32_t>(glyph.CodePoint);
            }
        }
    }
}

// Code points and the patterns their Unicode names give, a few from each run and each edge.
TEST(BlockGlyphs, CharactersDrawWhatTheirNamesSay)
{
    struct TCase {
        TBlockLook Look;
        char32_t CodePoint;
        int32_t Pattern;
    };
    const TCase cases[] = {
        {TBlockLook::Quadrants, 0x259A, 0x9},   // QUADRANT UPPER LEFT AND LOWER RIGHT
        {TBlockLook::Quadrants, 0x2584, 0xC},   // LOWER HALF BLOCK
        {TBlockLook::Sextants, 0x1FB00, 0x01},  // BLOCK SEXTANT-1
        {TBlockLook::Sextants, 0x1FB13, 0x14},  // BLOCK SEXTANT-35, before the left half
        {TBlockLook::Sextants, 0x1FB14, 0x16},  // BLOCK SEXTANT-235, after it
        {TBlockLook::Sextants, 0x1FB3B, 0x3E},  // BLOCK SEXTANT-23456
        {TBlockLook::Sextants, 0x258C, 0x15},   // LEFT HALF BLOCK
        {TBlockLook::Octants, 0x1CD00, 0x04},   // BLOCK OCTANT-3
        {TBlockLook::Octants, 0x1CD01, 0x06},   // BLOCK OCTANT-23
        {TBlockLook::Octants, 0x1CDE5, 0xFE},   // BLOCK OCTANT-2345678
        {TBlockLook::Octants, 0x2582, 0xC0},    // LOWER ONE QUARTER BLOCK
        {TBlockLook::Octants, 0x259E, 0x5A},    // QUADRANT UPPER RIGHT AND LOWER LEFT
        {TBlockLook::Octants, 0x1CEA8, -1},     // LEFT HALF UPPER ONE QUARTER BLOCK: drawn by its complement
    };
    for (const TCase& c : cases)
        EXPECT_EQ(PatternOf(c.Look, c.CodePoint), c.Pattern)
            << Name(c.Look) << " " << static_cast<uint32_t>(c.CodePoint);
}

// Octants keep to the characters that terminals which draw octants themselves also draw: the
// octant run and the block elements.
TEST(BlockGlyphs, OctantsUseOnlyTheOctantRunAndBlockElements)
{
    for (uint32_t p = 0; p < 256; ++p) {
        const char32_t c = GlyphOf(TBlockLook::Octants, p).CodePoint;
        EXPECT_TRUE(c == U' ' || (c >= 0x2580 && c <= 0x259F) || (c >= 0x1CD00 && c <= 0x1CDE5)) << p;
    }
}

// A sub-pixel picture of columns x rows cells.
TSystemSurface SubPixels(TBlockLook look, int32_t columns, int32_t rows)
{
    TSystemSurface s;
    s.SetSize(BlockColumns * columns, BlockRows(look) * rows);
    return s;
}

void SetCell(TSystemSurface& s, TBlockLook look, int32_t x, int32_t y, uint32_t pattern, TPixel fore,
             TPixel back)
{
    for (int32_t k = 0; k < BlockColumns * BlockRows(look); ++k)
        s.ScanLine(y * BlockRows(look) + k / BlockColumns)[x * BlockColumns + k % BlockColumns] =
            (pattern >> k & 1) != 0 ? fore : back;
}

enum class TForm { Plain, Lanes, Wide };

std::vector<TBlockCell> Blit(TBlockLook look, const TSystemSurface& s, TForm form = TForm::Lanes)
{
    const int32_t columns = s.Width / BlockColumns;
    const int32_t rows = s.Height / BlockRows(look);
    std::vector<TBlockCell> cells(static_cast<size_t>(columns * rows));
    if (form == TForm::Plain)
        BlitCellsWith<false>(look, s, columns, rows, cells);
    else if (form == TForm::Lanes)
        BlitCellsWith<true>(look, s, columns, rows, cells);
    else
        BlitCellsWide(look, s, columns, rows, cells);
    return cells;
}

// A cell of two colours in any pattern comes back exactly: its character draws the pattern,
// in those two colours. 13 columns, so that the lanes' leftover columns take part too.
TEST(CellBlitters, TwoColoursInAnyPatternComeBackExactly)
{
    const std::pair<TPixel, TPixel> pairs[] = {{0xFFFFFFFF, 0xFF000000},
                                               {0xFF102030, 0xFF112030},
                                               {0xFFFF0000, 0xFF0000FF},
                                               {0x00C08040, 0x80004080}};
    for (TBlockLook look : Looks) {
        for (const auto& [a, b] : pairs) {
            SCOPED_TRACE(Name(look) + " " + std::to_string(a) + " " + std::to_string(b));
            const uint32_t patterns = FullPattern(look) + 1;
            constexpr int32_t columns = 13;
            const auto rows = static_cast<int32_t>((patterns + columns - 1) / columns);
            TSystemSurface s = SubPixels(look, columns, rows);
            for (uint32_t p = 0; p < static_cast<uint32_t>(columns * rows); ++p)
                SetCell(s, look, static_cast<int32_t>(p % columns), static_cast<int32_t>(p / columns),
                        p % patterns, a, b);
            const std::vector<TBlockCell> cells = Blit(look, s);
            TSystemSurface drawn;
            DrawBlockCells(look, cells, columns, rows, drawn);
            for (int32_t y = 0; y < s.Height; ++y)
                for (int32_t x = 0; x < s.Width; ++x)
                    ASSERT_EQ(drawn.ScanLine(y)[x], s.ScanLine(y)[x] | 0xFF000000u) << x << ", " << y;
            // A cell of one colour is a space in it.
            EXPECT_EQ(cells[0], (TBlockCell{U' ', b & 0xFFFFFF, b & 0xFFFFFF}));
        }
    }
}

TSystemSurface RandomSubPixels(TBlockLook look, int32_t columns, int32_t rows, uint32_t seed, bool smooth)
{
    TSystemSurface s = SubPixels(look, columns, rows);
    std::mt19937 rng(seed);
    for (int32_t y = 0; y < s.Height; ++y)
        for (int32_t x = 0; x < s.Width; ++x) {
            TPixel p = static_cast<TPixel>(rng());
            if (smooth) {
                const auto channel = [&](double phase) {
                    return static_cast<TPixel>(127.5 + 127.5 * std::sin(x * 0.21 + y * 0.13 + phase));
                };
                p = channel(0) << 16 | channel(2) << 8 | channel(4);
            }
            s.ScanLine(y)[x] = p;
        }
    return s;
}

// 83 columns: eight-lane groups, then a four-lane one, then single cells.
TEST(CellBlitters, LanesGiveThePlainFormsCells)
{
    for (TBlockLook look : Looks)
        for (const bool smooth : {false, true}) {
            SCOPED_TRACE(Name(look) + (smooth ? " smooth" : " random"));
            const TSystemSurface s = RandomSubPixels(look, 83, 7, 5, smooth);
            const std::vector<TBlockCell> plain = Blit(look, s, TForm::Plain);
            EXPECT_EQ(plain, Blit(look, s, TForm::Lanes));
            if (BlitCellsHaveWide()) {
                EXPECT_EQ(plain, Blit(look, s, TForm::Wide));
            }
        }
}

// The error of a cell drawn as cells say, in the blitter's own measure: luminance-weighted
// squared distance in linear light (gamma 2).
double Linear(TPixel p, int shift) { return std::pow((p >> shift & 0xFF) / 255.0, 2.0); }

double Distance(TPixel a, TPixel b)
{
    const double r = Linear(a, 16) - Linear(b, 16), g = Linear(a, 8) - Linear(b, 8),
                 bl = Linear(a, 0) - Linear(b, 0);
    return 0.2126 * r * r + 0.7152 * g * g + 0.0722 * bl * bl;
}

// The least error any split with mean colours gives, found by trying them all.
double BestError(const std::vector<TPixel>& block)
{
    const size_t n = block.size();
    double best = 1e30;
    for (uint32_t split = 0; split < 1u << (n - 1); ++split) {
        double sum[2][3] = {};
        int count[2] = {};
        for (size_t k = 0; k < n; ++k) {
            const int side = split >> k & 1;
            ++count[side];
            for (int c = 0; c < 3; ++c)
                sum[side][c] += Linear(block[k], 16 - 8 * c);
        }
        double error = 0;
        for (size_t k = 0; k < n; ++k) {
            const int side = split >> k & 1;
            const double weights[3] = {0.2126, 0.7152, 0.0722};
            for (int c = 0; c < 3; ++c) {
                const double d = Linear(block[k], 16 - 8 * c) - sum[side][c] / count[side];
                error += weights[c] * d * d;
            }
        }
        best = std::min(best, error);
    }
    return best;
}

// Against every possible split: the blitter's two passes come within a few per cent of the best one on
// pictures with edges (two colours and noise), and on random sub-pixels, the hardest case.
TEST(CellBlitters, SplitsComeCloseToTheBest)
{
    struct TCase {
        bool Edges;
        double MaxRatio;
    };
    for (TBlockLook look : Looks)
        for (const TCase c : {TCase{true, 1.08}, TCase{false, 1.1}}) {
            SCOPED_TRACE(Name(look) + (c.Edges ? " edges" : " random"));
            constexpr int32_t columns = 40, rows = 10;
            TSystemSurface s = RandomSubPixels(look, columns, rows, 9, false);
            std::minstd_rand rng(11);
            if (c.Edges)
                for (int32_t y = 0; y < rows; ++y)
                    for (int32_t x = 0; x < columns; ++x) {
                        const auto pattern = static_cast<uint32_t>(rng());
                        const auto fore = static_cast<TPixel>(rng()), back = static_cast<TPixel>(rng());
                        SetCell(s, look, x, y, pattern, fore, back);
                        for (int32_t k = 0; k < BlockColumns * BlockRows(look); ++k)
                            s.ScanLine(y * BlockRows(look) +
                                       k / BlockColumns)[x * BlockColumns + k % BlockColumns] ^=
                                static_cast<TPixel>(rng()) & 0x070707u;
                    }
            const std::vector<TBlockCell> cells = Blit(look, s);
            TSystemSurface drawn;
            DrawBlockCells(look, cells, columns, rows, drawn);
            double error = 0, best = 0;
            for (int32_t y = 0; y < rows; ++y)
                for (int32_t x = 0; x < columns; ++x) {
                    std::vector<TPixel> block;
                    for (int32_t k = 0; k < BlockColumns * BlockRows(look); ++k) {
                        const int32_t sx = x * BlockColumns + k % BlockColumns,
                                      sy = y * BlockRows(look) + k / BlockColumns;
                        block.push_back(s.ScanLine(sy)[sx]);
                        error += Distance(s.ScanLine(sy)[sx], drawn.ScanLine(sy)[sx]);
                    }
                    best += BestError(block);
                }
            EXPECT_LE(error, best * c.MaxRatio) << error / best;
        }
}

}  // namespace
