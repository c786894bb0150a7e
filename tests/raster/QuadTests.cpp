/*
 * Draws rectangles and general quads onto small canvases of one known colour, reads the pixels
 * back and compares them with worked arithmetic or with the SpanReference functions. A numbered
 * source holds each texel's position in its value, so a copied pixel tells which texel it came
 * from. Rectangles are expected to follow exact column and row steps, while general quads go
 * through EdgeTable, which is shared between calls: it is reset before edges are walked by hand,
 * and read after a draw to learn the limits and colours of the rows.
 */
#include "raster/EmuCore.h"
#include "surfaces/SystemSurfaces.h"

#include "raster/SpanReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

constexpr TPixel Red = 0xFFFF0000, Blue = 0xFF0000FF, White = 0xFFFFFFFF, Black = 0xFF000000;
// White is not neutral under a diffuse blend: a channel of 128 becomes (128 * 255) >> 8 = 127, so
// expected values must go through the same arithmetic.
constexpr TCornerColors WhiteCorners{White, White, White, White};
// The top byte 0x11 sets untouched pixels apart from numbered texels (0x80), opaque colours (0xFF)
// and alpha blends, which write 0 there.
constexpr TPixel Background = 0x11223344;

// A 16 x 16 source whose texel (i, j) encodes its own position (i in blue, j in green).
TSystemSurface Numbered()
{
    TSystemSurface s;
    s.SetSize(16, 16);
    for (int32_t j = 0; j < 16; ++j)
        for (int32_t i = 0; i < 16; ++i)
            s.ScanLine(j)[i] = 0x80000000u | static_cast<TPixel>(j << 8 | i);
    return s;
}

TSystemSurface Canvas(int32_t w, int32_t h)
{
    TSystemSurface s;
    s.SetSize(w, h);
    s.Clear(Background);
    return s;
}

TRect Whole(const TSystemSurface& s) { return {0, 0, s.Width, s.Height}; }

TPixel Blend153(TPixel texel, TPixel colour, TPixel dest)
{
    // Both end colours are the same, so the interpolation weight has no effect and 0 will do for a
    // pixel anywhere in the span.
    return SpanReference::Pixel(153, texel, 0, colour, colour, dest);
}

TEST(EmuCore, LerpPixelEnds)
{
    EXPECT_EQ(LerpPixel(0x12345678, 0x9ABCDEF0, 0), 0x9ABCDEF0u);
    EXPECT_EQ(LerpPixel(0x12345678, 0x9ABCDEF0, 255), 0x12345678u);
    // Weight 128 goes to the first colour and 127 to the second, so white over zero gives 128 in
    // each byte.
    EXPECT_EQ(LerpPixel(0xFFFFFFFF, 0x00000000, 128), 0x80808080u);
    // Inside the ends each half is rounded on its own: white with white loses one step
    // (1 + 253), and nothing carries into the next channel.
    EXPECT_EQ(LerpPixel(0xFFFFFFFF, 0xFFFFFFFF, 1), 0xFEFEFEFEu);
    EXPECT_EQ(LerpPixel(0xFFFFFFFF, 0xFFFFFFFF, 254), 0xFEFEFEFEu);
}

TEST(EmuCore, ShrinkQuadMakesRectangleEdgesInclusive)
{
    // The arguments are x, y, width and height. The corners run clockwise from the top left, and
    // the far edges 13 and 10 are still exclusive until ShrinkQuad moves them back by one.
    TQuadPoints q = RectToQuad(3, 4, 10, 6);
    EXPECT_EQ(q, (TQuadPoints{{{3, 4}, {13, 4}, {13, 10}, {3, 10}}}));
    ShrinkQuad(q);
    EXPECT_EQ(q, (TQuadPoints{{{3, 4}, {12, 4}, {12, 9}, {3, 9}}}));
    // Mirrored: the larger x is P0/P3's, and they are the ones moved back.
    TQuadPoints m = RectToQuad(20, 0, -16, 16);
    ShrinkQuad(m);
    EXPECT_EQ(m, (TQuadPoints{{{19, 0}, {4, 0}, {4, 15}, {19, 15}}}));
}

TEST(EmuCore, TexturedRectMapsTexelsOneToOne)
{
    const TSystemSurface src = Numbered();
    TSystemSurface dest = Canvas(40, 40);
    DrawTexturedRect(dest, src, {10, 10, 26, 26}, {0, 0, 16, 16}, WhiteCorners);
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 40; ++x) {
            // The rectangle is half open: 26 - 10 = 16 columns, which shrink to an inclusive
            // distance of 15 and match the 15 steps between 16 texels, so the source step is
            // exactly one.
            const bool inside = x >= 10 && x < 26 && y >= 10 && y < 26;
            // Worked for texel (15, 0): diffuse makes blue 14 and alpha 127, the source part is 14
            // * 127 >> 8 = 6, the background's 68 gives 68 * 128 >> 8 = 34, and blue ends at 40.
            const TPixel want =
                inside ? Blend153(src.GetPixel(x - 10, y - 10), White, Background) : Background;
            ASSERT_EQ(dest.GetPixel(x, y), want) << x << "," << y;
        }
}

// Which source column each destination pixel of row y shows, read back from a copy draw.
std::vector<int32_t> Columns(const TSystemSurface& dest, int32_t y, int32_t x0, int32_t n)
{
    std::vector<int32_t> cols;
    for (int32_t x = x0; x < x0 + n; ++x)
        cols.push_back(static_cast<int32_t>(dest.GetPixel(x, y) & 255));
    return cols;
}

TEST(EmuCore, StretchedRowStepsByTruncatedFractionAndStopsShortOfLastColumn)
{
    const TSystemSurface src = Numbered();
    TSystemSurface dest = Canvas(40, 4);
    DrawQuad(dest, &src, RectToQuad(0, 0, 32, 2), WhiteCorners, Whole(dest), {0, 0, 16, 16}, efCopy);
    const std::vector<int32_t> cols = Columns(dest, 0, 0, 32);
    // Both distances are inclusive, 15 texels over 31 pixels. The step truncates to 31710, so
    // pixel 31 lands on 983010, 30 short of column 15 at 983040, and shows column 14.
    const auto step = static_cast<int64_t>(15.0 / 31.0 * 65536);
    for (int32_t i = 0; i < 32; ++i)
        EXPECT_EQ(cols[static_cast<size_t>(i)], i * step >> 16) << i;
    EXPECT_EQ(std::vector<int32_t>(cols.begin(), cols.begin() + 7),
              (std::vector<int32_t>{0, 0, 0, 1, 1, 2, 2}));
    EXPECT_EQ(cols.back(), 14);
    EXPECT_EQ(dest.GetPixel(32, 0), Background);
}

TEST(EmuCore, RectanglesNarrowerThanTwoPixelsDrawNothing)
{
    const TSystemSurface src = Numbered();
    TSystemSurface dest = Canvas(20, 50);
    // One column wide, then one row high: shrinking leaves a distance of 0 across one axis, and
    // such a rectangle is dropped rather than drawn as a line.
    DrawTexturedRect(dest, src, {5, 5, 6, 40}, {0, 0, 16, 16}, WhiteCorners);
    DrawTexturedRect(dest, src, {8, 5, 18, 6}, {0, 0, 16, 16}, WhiteCorners);
    for (int32_t y = 0; y < 50; ++y)
        for (int32_t x = 0; x < 20; ++x)
            ASSERT_EQ(dest.GetPixel(x, y), Background);

    // Two columns are the narrowest that draw. Blending writes 0 to the top byte, so a drawn pixel
    // differs from the background whatever its texel, and the count of 2 * 35 is exact.
    DrawTexturedRect(dest, src, {5, 5, 7, 40}, {0, 0, 16, 16}, WhiteCorners);
    std::set<int32_t> drawnCols;
    int32_t drawn = 0;
    for (int32_t y = 0; y < 50; ++y)
        for (int32_t x = 0; x < 20; ++x)
            if (dest.GetPixel(x, y) != Background) {
                drawnCols.insert(x);
                ++drawn;
            }
    EXPECT_EQ(drawnCols, (std::set<int32_t>{5, 6}));
    EXPECT_EQ(drawn, 2 * 35);
}

TEST(EmuCore, LeftClipAdvancesTheTextureAndFadesTheLeftColour)
{
    const TSystemSurface src = Numbered();
    TSystemSurface dest = Canvas(30, 4);
    // Texture: 16 columns shown from x = 0 at U0 = 4 * dU.
    DrawQuad(dest, &src, RectToQuad(-4, 0, 20, 2), WhiteCorners, Whole(dest), {0, 0, 16, 16}, efCopy);
    const double du = 15.0 / 19.0;
    // The offset is truncated from the full product, not built from the truncated step: 4 * 15 /
    // 19 gives 206955, whereas four steps of 51738 would give 206952. The first visible column is
    // therefore 3.
    const auto u0 = static_cast<int64_t>(4 * du * 65536), step = static_cast<int64_t>(du * 65536);
    const std::vector<int32_t> cols = Columns(dest, 0, 0, 16);
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_EQ(cols[static_cast<size_t>(i)], (u0 + i * step) >> 16) << i;
    EXPECT_EQ(dest.GetPixel(16, 0), Background);

    // Colour: the span starts at LerpPixel(right, left, 53), not at the left colour.
    TSystemSurface shade = Canvas(30, 4);
    // Four of the 19 steps lie left of the clip, so the right colour gets weight 53 of 255 and the
    // left one the rest. Had the clipped part been ignored, the span would start at pure red.
    const TPixel colL = LerpPixel(Blue, Red, (4 * 255) / 19);
    EXPECT_EQ((4 * 255) / 19, 53);
    DrawQuad(shade, nullptr, RectToQuad(-4, 0, 20, 2), {Red, Blue, Blue, Red}, Whole(shade), {0, 0, 16, 16},
             efNoTexture | efCopy | efDiffuse);
    std::vector<TPixel> want(16, Background);
    // The reference span gets the faded left colour and the 16 visible pixels, since the colour
    // step is worked out after clipping and not over the full 20.
    SpanReference::Span(efNoTexture | efCopy, want.data(), 16, colL, Blue, [](int32_t) { return 0u; });
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_EQ(shade.GetPixel(i, 0), want[static_cast<size_t>(i)]) << i;
}

TEST(EmuCore, CornerColoursRunFromTopToBottomRow)
{
    TSystemSurface dest = Canvas(8, 8);
    DrawQuad(dest, nullptr, RectToQuad(0, 0, 4, 6), {Red, Red, Blue, Blue}, Whole(dest), {0, 0, 1, 1},
             efNoTexture | efCopy | efDiffuse);
    // Six rows have five steps between them, so the weights are 0, 51, 102, 153, 204 and 255 and
    // both end rows get their pure corner colour. Left and right corners match, which keeps the
    // horizontal weight out of the result.
    for (int32_t i = 0; i < 6; ++i)
        for (int32_t x = 0; x < 4; ++x)
            ASSERT_EQ(dest.GetPixel(x, i), LerpPixel(Blue, Red, i * 255 / 5)) << x << "," << i;
    EXPECT_EQ(dest.GetPixel(0, 0), Red);
    EXPECT_EQ(dest.GetPixel(0, 5), Blue);
    // Without efDiffuse the corner colours are not used: both span colours are 0.
    DrawQuad(dest, nullptr, RectToQuad(0, 0, 4, 6), {Red, Red, Blue, Blue}, Whole(dest), {0, 0, 1, 1},
             efNoTexture | efCopy);
    EXPECT_EQ(dest.GetPixel(2, 3), 0u);
}

TEST(EmuCore, ReversedRectanglesMirrorTheSource)
{
    const TSystemSurface src = Numbered();
    TSystemSurface h = Canvas(24, 20), v = Canvas(24, 20);
    // Width -16 puts the corners at x 20 and 4. After shrinking, the columns are 4 to 19, so
    // column 20 must stay untouched, and likewise row 18 in the vertical case.
    DrawQuad(h, &src, RectToQuad(20, 0, -16, 16), WhiteCorners, Whole(h), {0, 0, 16, 16}, efCopy);
    DrawQuad(v, &src, RectToQuad(0, 18, 16, -16), WhiteCorners, Whole(v), {0, 0, 16, 16}, efCopy);
    for (int32_t j = 0; j < 16; ++j)
        for (int32_t i = 0; i < 16; ++i) {
            ASSERT_EQ(h.GetPixel(4 + i, j), src.GetPixel(15 - i, j)) << i << "," << j;
            ASSERT_EQ(v.GetPixel(i, 2 + j), src.GetPixel(i, 15 - j)) << i << "," << j;
        }
    EXPECT_EQ(h.GetPixel(20, 0), Background);
    EXPECT_EQ(v.GetPixel(0, 18), Background);
}

TEST(EmuCore, EmptyClipDrawsNothingWithoutDividingByZero)
{
    // The left clip leaves one column, the right clip none: on a destination without pixels,
    // and with the same empty clips on one that has pixels, where nothing may change.
    const TSystemSurface src = Numbered();
    TSystemSurface none;
    DrawTexturedRect(none, src, {-1, 0, 1, 2}, {0, 0, 16, 16}, WhiteCorners);
    // Not a rectangle, so it takes the edge table path, where the clip has to leave out whole rows
    // or spans by itself.
    const TQuadPoints skewed{{{-1, 0}, {0, 0}, {1, 1}, {-1, 1}}};
    DrawQuad(none, &src, skewed, WhiteCorners, {0, 0, 0, 0}, {0, 0, 16, 16}, 153);
    TSystemSurface dest = Canvas(4, 4);
    // This clip still has four rows but no columns, so the rectangle is not rejected for its
    // height. A span must not be started with count 0, as the colour step divides by it.
    DrawQuad(dest, &src, RectToQuad(-1, 0, 2, 2), WhiteCorners, {0, 0, 0, 4}, {0, 0, 16, 16}, 153);
    DrawQuad(dest, &src, skewed, WhiteCorners, {0, 0, 0, 0}, {0, 0, 16, 16}, 153);
    for (int32_t y = 0; y < dest.Height; ++y)
        for (int32_t x = 0; x < dest.Width; ++x)
            ASSERT_EQ(dest.GetPixel(x, y), Background) << x << "," << y;
}

TEST(EmuCore, GeneralQuadOnOneRowDrawsNothing)
{
    TSystemSurface dest = Canvas(30, 10);
    // All corners share y = 5, so all four edges are horizontal and none of them puts limits into
    // the edge table.
    DrawQuad(dest, nullptr, {{{0, 5}, {10, 5}, {20, 5}, {5, 5}}}, WhiteCorners, Whole(dest), {0, 0, 1, 1},
             efNoTexture | efCopy);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 30; ++x)
            ASSERT_EQ(dest.GetPixel(x, y), Background);
}

TEST(EmuCore, GeneralQuadCoversItsOutlineOnAllFourSides)
{
    TSystemSurface dest = Canvas(30, 30);
    const TQuadPoints diamond{{{10, 0}, {20, 10}, {10, 20}, {0, 10}}};
    DrawQuad(dest, nullptr, diamond, WhiteCorners, Whole(dest), {0, 0, 1, 1},
             efNoTexture | efCopy | efDiffuse);
    // The corners themselves must be drawn. An edge stops short of its far end, so the right
    // corner at (20, 10) depends on the edge that starts there and runs down.
    for (const TPoint& p : diamond)
        EXPECT_NE(dest.GetPixel(p.X, p.Y), Background) << p.X << "," << p.Y;
    for (int32_t y = 0; y <= 20; ++y) {
        int32_t n = 0;
        for (int32_t x = 0; x < 30; ++x)
            n += dest.GetPixel(x, y) != Background;
        EXPECT_GE(n, 1) << "row " << y;
    }
    for (int32_t x = 0; x < 30; ++x)
        EXPECT_EQ(dest.GetPixel(x, 21), Background);
    EXPECT_EQ(dest.GetPixel(21, 10), Background);
}

TEST(EmuCore, EdgeWalkStepsOverRowsNotIntervals)
{
    ResetEdgeTable(5);
    // With one edge walked, the minimum and maximum of a row are the same point. The x step is
    // 52428 in 16.16, so row 4 sits at 209712 >> 16 = 3.
    WalkEdge(0, 0, 4, 4, 0, 0, 8, 0, 0, White, Black);
    const int32_t want[] = {0, 0, 1, 2, 3};  // 4 * 65536 / 5 per row: the far end is not reached
    for (int32_t r = 0; r < 5; ++r) {
        EXPECT_EQ(EdgeTable[static_cast<size_t>(r)].XMin, want[r]);
        EXPECT_EQ(EdgeTable[static_cast<size_t>(r)].XMax, want[r]);
    }
    EXPECT_EQ(EdgeTable[0].ColorMin, White);
    EXPECT_EQ(EdgeTable[4].UMin, 8 * 4 / 5);
    // The colour weight grows by 65280 / 5 = 13056 per row; at row 4 it is 52224 >> 8 = 204 in
    // favour of the far colour.
    EXPECT_EQ(EdgeTable[4].ColorMin, LerpPixel(Black, White, 65280 / 5 * 4 >> 8));
    // Upward edges are walked downwards; a horizontal one leaves the table alone.
    ResetEdgeTable(5);
    WalkEdge(4, 4, 0, 0, 0, 0, 0, 0, 0, White, Black);
    // Written into the table, this edge would widen row 2 to 0 through 9, so finding 1 in both
    // limits shows that it was skipped.
    WalkEdge(0, 2, 9, 2, 0, 0, 0, 0, 0, White, Black);
    EXPECT_EQ(EdgeTable[2].XMin, 1);
    EXPECT_EQ(EdgeTable[2].XMax, 1);
}

TEST(EmuCore, GeneralQuadClipFadesTowardTheOtherEnd)
{
    // A skewed quad whose rows start left of the clip: the row's left colour moves toward its
    // right colour by the clipped share of count, and the right end is cut at Clip.Right.
    TSystemSurface dest = Canvas(20, 8);
    const TQuadPoints q{{{-6, 0}, {13, 0}, {25, 4}, {-6, 4}}};
    const TRect clip{0, 0, 20, 8};
    // The draw fills EdgeTable, and the expected spans below are built from those entries, which
    // tests the clipping apart from the edge walk. Table row r is also canvas row r because the
    // quad starts at row 0.
    DrawQuad(dest, nullptr, q, {Red, Blue, Blue, Red}, clip, {0, 0, 1, 1}, efNoTexture | efCopy);
    int32_t first = 0, rows = 0;
    ASSERT_TRUE(QuadRowRange(q, clip, first, rows));
    for (int32_t r = 0; r < rows; ++r) {
        const TEdgeEntry e = EdgeTable[static_cast<size_t>(r)];
        int32_t count = e.XMax - e.XMin + 1;
        const int32_t k = 0 - e.XMin;
        // Weight 255 would keep the left colour. With XMin -6 and XMax 13, count is 20 and k is 6,
        // so the weight is 255 - 76 = 179.
        TPixel colL = LerpPixel(e.ColorMin, e.ColorMax, 255 - k * 255 / count);
        TPixel colR = e.ColorMax;
        count -= k;
        if (count > 20) {
            // Comes after the left clip and uses its results, the faded colour and the reduced
            // count. With XMin -6 and XMax 22, 23 pixels remain, 3 are cut, and the weight toward
            // the left colour is 3 * 255 / 23 = 33.
            colR = LerpPixel(colL, colR, (count - 20) * 255 / count);
            count = 20;
        }
        std::vector<TPixel> want(static_cast<size_t>(count), Background);
        SpanReference::Span(efNoTexture | efCopy, want.data(), count, colL, colR, [](int32_t) { return 0u; });
        for (int32_t x = 0; x < count; ++x)
            ASSERT_EQ(dest.GetPixel(x, r), want[static_cast<size_t>(x)]) << x << "," << r;
    }
}

}  // namespace
