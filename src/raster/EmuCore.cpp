/*
 * Turns a quad into horizontal runs of pixels and hands each run to a span routine chosen by the
 * flag word. DrawQuad picks the path: an axis-aligned quad is shrunk and drawn straight from its
 * corners, while another shape first has its four edges recorded in EdgeTable. That second path
 * depends on its order: QuadRowRange finds the visible rows, ResetEdgeTable sizes the table to
 * them, WalkEdge widens the entries and FillEdgeTable draws them. Columns cut off at the sides
 * also move the texture start and the end colours, so the visible part keeps its place in the
 * picture.
 */
#include "raster/EmuCore.h"

#include "platform/Counters.h"
#include "raster/EmuTexMap.h"
#include "raster/EmuTexRect.h"
#include "surfaces/SystemSurfaces.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

std::vector<TEdgeEntry> EdgeTable;

namespace {

// Pitch counts bytes, so the row is found through a byte pointer and only x is scaled by the pixel
// size. Nothing is checked here; callers clip first.
TPixel* DestPixel(TSystemSurface& dest, int32_t x, int32_t y)
{
    return reinterpret_cast<TPixel*>(reinterpret_cast<uint8_t*>(dest.Bits()) +
                                     static_cast<ptrdiff_t>(dest.Pitch) * y) +
           x;
}

// 16.16 step over n rows or pixels: the product in 64 bits, the quotient truncated to 32.
int32_t FixStep(int32_t delta, int32_t n)
{
    return static_cast<int32_t>(static_cast<int64_t>(delta) * 65536 / n);
}

// (part x 255) div whole, the product in 64 bits: 0 .. 255 for a part of the whole.
int32_t Weight(int32_t part, int32_t whole)
{
    return static_cast<int32_t>(static_cast<int64_t>(part) * 255 / whole);
}

}  // namespace

void DrawTexturedRect(TSystemSurface& Dest, const TSystemSurface& Source, const TRect& DestRect,
                      const TRect& SrcRect, const TCornerColors& Colors)
{
    const TRect clip{0, 0, Dest.Width, Dest.Height};
    const TQuadPoints points = RectToQuad(DestRect.Left, DestRect.Top, DestRect.Right - DestRect.Left,
                                          DestRect.Bottom - DestRect.Top);
    DrawQuad(Dest, &Source, points, Colors, clip, SrcRect, efBlendDiffuse);
}

void DrawQuad(TSystemSurface& Dest, const TSystemSurface* Source, const TQuadPoints& Points,
              const TCornerColors& Colors, const TRect& Clip, const TRect& SrcRect, TEmuFlags Flags)
{
    // The source rectangle becomes inclusive; an empty one reaches one texel back instead.
    TRect src = SrcRect;
    // A source of 0 .. 64 becomes 0 .. 63, so the last column drawn can name its texel directly.
    if (src.Right > src.Left)
        --src.Right;
    else
        --src.Left;
    if (src.Bottom > src.Top)
        --src.Bottom;
    else
        --src.Top;

    const TQuadPoints& p = Points;
    // Mirrored rectangles pass this test too. One turned by 90 degrees does not, because P0 and P1
    // then share X instead of Y, and it takes the edge walk.
    if (p[0].Y == p[1].Y && p[2].Y == p[3].Y && p[0].X == p[3].X && p[1].X == p[2].X) {
        TQuadPoints shrunk = Points;
        ShrinkQuad(shrunk);
        DrawAxisQuad(Dest, Source, shrunk, Colors, Clip, src, Flags);
        return;
    }

    int32_t first = 0, rows = 0;
    if (!QuadRowRange(Points, Clip, first, rows))
        return;
    // The table must have its final size before the first edge, since WalkEdge takes its row limit
    // from it.
    ResetEdgeTable(rows);
    WalkEdge(p[0].X, p[0].Y, p[1].X, p[1].Y, src.Left, src.Top, src.Right, src.Top, first, Colors[0],
             Colors[1]);
    WalkEdge(p[1].X, p[1].Y, p[2].X, p[2].Y, src.Right, src.Top, src.Right, src.Bottom, first, Colors[1],
             Colors[2]);
    WalkEdge(p[2].X, p[2].Y, p[3].X, p[3].Y, src.Right, src.Bottom, src.Left, src.Bottom, first, Colors[2],
             Colors[3]);
    WalkEdge(p[3].X, p[3].Y, p[0].X, p[0].Y, src.Left, src.Bottom, src.Left, src.Top, first, Colors[3],
             Colors[0]);
    FillEdgeTable(Dest, Source, first, Clip, Flags);
}

void ShrinkQuad(TQuadPoints& Points)
{
    // The largest coordinate (the first of equal maxima) and the largest of the other three,
    // searched from the corner after it, both move back by one.
    const auto shrink = [&Points](int32_t TPoint::*axis) {
        size_t a = 0;
        for (size_t d = 1; d < 4; ++d)
            if (Points[d].*axis > Points[a].*axis)
                a = d;
        // Starting after a keeps c different from a, so two separate corners move. For X values
        // 10, 20, 20, 10 these are P1 and P2, giving 10, 19, 19, 10; mirrored as 20, 10, 10, 20
        // they are P0 and P3.
        size_t c = (a + 1) % 4;
        for (size_t d = 0; d < 4; ++d)
            if (Points[d].*axis > Points[c].*axis && d != a)
                c = d;
        --(Points[a].*axis);
        --(Points[c].*axis);
    };
    shrink(&TPoint::X);
    shrink(&TPoint::Y);
}

void DrawAxisQuad(TSystemSurface& Dest, const TSystemSurface* Source, const TQuadPoints& Points,
                  const TCornerColors& Colors, const TRect& Clip, TRect Src, TEmuFlags Flags)
{
    const TRectSpanProc span = SelectRectSpan(Flags);
    const int32_t top = std::min(Points[0].Y, Points[3].Y);
    const int32_t rows = std::abs(Points[0].Y - Points[3].Y) + 1;
    int32_t left = std::min(Points[0].X, Points[1].X);
    int32_t cols = std::abs(Points[1].X - Points[0].X) + 1;
    if (Points[3].Y < Points[0].Y)
        std::swap(Src.Top, Src.Bottom);
    if (Points[1].X < Points[0].X)
        std::swap(Src.Left, Src.Right);
    // The steps and weights below divide by cols - 1 and rows - 1, so a single column or row has
    // to leave here.
    if (cols < 2 || rows < 2)
        return;

    // The first column shows Src.Left and the last Src.Right: texels 0 .. 63 over 127 columns give
    // a step of 63 / 126 = 0.5.
    double u0 = Src.Left;
    const double du = static_cast<double>(Src.Right - Src.Left) / (cols - 1);
    int32_t fadeL = 0, fadeR = 0;
    if (Clip.Left > left) {
        const int32_t k = Clip.Left - left;
        // With 101 columns and 20 cut off, the weight is 20 * 255 / 100 = 51, the share of the
        // right colour mixed into the new left end.
        fadeL = Weight(k, cols - 1);
        left += k;
        cols -= k;
        u0 += k * du;
    }
    if (Clip.Right < left + cols) {
        // A clip that leaves no column draws nothing; the fade is not needed then (and would
        // divide by zero when the left clip left a single column).
        if (Clip.Right - left < 1)
            return;
        const int32_t m = cols - (Clip.Right - left);
        fadeR = Weight(m, cols - 1);
        cols = Clip.Right - left;
    }
    // A left clip beyond the last column leaves cols at zero or below.
    if (cols <= 0)
        return;

    double v = Src.Top;
    const double dv = static_cast<double>(Src.Bottom - Src.Top) / (rows - 1);
    const auto uStart = static_cast<int32_t>(u0 * 65536);
    const auto uStep = static_cast<int32_t>(du * 65536);
    TPixel colL = 0, colR = 0;
    const TPixel* srcRow = nullptr;
    const bool diffuse = (Flags & efDiffuse) != 0;

    // v advances in the loop header so that rows skipped by the clip still move through the
    // source.
    for (int32_t i = 0; i < rows; ++i, v += dv) {
        const int32_t y = top + i;
        if (y < Clip.Top || y >= Clip.Bottom)
            continue;
        if (diffuse) {
            // The weight counts from the unclipped top, so clipping does not shift the shading:
            // row 0 gets Colors[0] and Colors[1], the last row Colors[3] and Colors[2].
            const int32_t w = Weight(i, rows - 1);
            const TPixel leftColour = LerpPixel(Colors[3], Colors[0], w);
            const TPixel rightColour = LerpPixel(Colors[2], Colors[1], w);
            colL = LerpPixel(rightColour, leftColour, fadeL);
            // fadeR was measured over the columns left after the left clip, so it mixes from the
            // already faded colL.
            colR = LerpPixel(colL, rightColour, fadeR);
        }
        if (Source)
            srcRow = reinterpret_cast<const TPixel*>(reinterpret_cast<const uint8_t*>(Source->Bits()) +
                                                     static_cast<ptrdiff_t>(Source->Pitch) *
                                                         static_cast<int32_t>(v));
        span(DestPixel(Dest, left, y), srcRow, cols, uStart, uStep, colL, colR);
        TARVO_COUNT(Spans, 1);
        TARVO_COUNT(Pixels, cols);
    }
}

bool QuadRowRange(const TQuadPoints& Points, const TRect& Clip, int32_t& first, int32_t& count)
{
    int32_t lo = Points[0].Y, hi = Points[0].Y;
    for (const TPoint& p : Points) {
        lo = std::min(lo, p.Y);
        hi = std::max(hi, p.Y);
    }
    first = std::max(lo, Clip.Top);
    // The lowest point's row is included, while Clip.Bottom is exclusive: Y from 10 to 50 in a
    // clip of 0 .. 40 gives rows 10 .. 39, a count of 30.
    const int32_t last = std::min(hi, Clip.Bottom - 1);
    count = last - first + 1;
    return count >= 1;
}

void ResetEdgeTable(int32_t n)
{
    EdgeTable.resize(static_cast<size_t>(n));
    for (TEdgeEntry& e : EdgeTable) {
        // An inverted range lets the first x to arrive set both ends, and marks a row that no edge
        // reached.
        e.XMin = INT32_MAX;
        e.XMax = INT32_MIN;
    }
}

void WalkEdge(int32_t xA, int32_t yA, int32_t xB, int32_t yB, int32_t uA, int32_t vA, int32_t uB, int32_t vB,
              int32_t first, TPixel cA, TPixel cB)
{
    if (yA == yB)
        return;
    const int32_t n = std::abs(yB - yA) + 1;
    // Walking always goes downwards, with texture and colour swapped along with the points, so an
    // edge covers the same columns whichever end comes first.
    if (yB < yA) {
        std::swap(xA, xB);
        std::swap(yA, yB);
        std::swap(uA, uB);
        std::swap(vA, vB);
        std::swap(cA, cB);
    }
    // Steps divide by the number of rows, not by n - 1: the far end point is never reached
    // exactly. Accumulators wrap as 32-bit values.
    const auto dX = static_cast<uint32_t>(FixStep(xB - xA, n));
    const auto dU = static_cast<uint32_t>(FixStep(uB - uA, n));
    const auto dV = static_cast<uint32_t>(FixStep(vB - vA, n));
    // 65280 is 255 * 256, so W shr 8 is the weight of cB. Over two rows it is 0, then 127.
    const auto dW = static_cast<uint32_t>(65280 / n);

    // Only rows inside the table are visited; skipped rows advance the walk all at once.
    const auto tableRows = static_cast<int64_t>(EdgeTable.size());
    // An edge wholly above or below the table gets end <= begin and records nothing. Multiplying
    // by skip equals that many additions, since both wrap at 32 bits.
    const int64_t begin = std::max<int64_t>(0, static_cast<int64_t>(first) - yA);
    const int64_t end = std::min<int64_t>(n, static_cast<int64_t>(first) + tableRows - yA);
    const auto skip = static_cast<uint32_t>(begin);
    uint32_t X = (static_cast<uint32_t>(xA) << 16) + dX * skip;
    uint32_t U = (static_cast<uint32_t>(uA) << 16) + dU * skip;
    uint32_t V = (static_cast<uint32_t>(vA) << 16) + dV * skip;
    uint32_t W = dW * skip;
    for (int64_t i = begin; i < end; ++i, X += dX, U += dU, V += dV, W += dW) {
        // x positions lie within -32768 .. 32767: the integer part as a signed 16-bit value.
        const int32_t x = static_cast<int16_t>(X >> 16);
        TEdgeEntry& e = EdgeTable[static_cast<size_t>(yA + i - first)];
        // The two tests are independent because one x may be both ends of a row. Being strict,
        // they let the edge walked first keep its texel and colour when another reaches the same
        // column.
        if (x < e.XMin) {
            e.XMin = x;
            e.UMin = static_cast<int32_t>(U >> 16);
            e.VMin = static_cast<int32_t>(V >> 16);
            e.ColorMin = LerpPixel(cB, cA, static_cast<int32_t>(W >> 8));
        }
        if (x > e.XMax) {
            e.XMax = x;
            e.UMax = static_cast<int32_t>(U >> 16);
            e.VMax = static_cast<int32_t>(V >> 16);
            e.ColorMax = LerpPixel(cB, cA, static_cast<int32_t>(W >> 8));
        }
    }
}

void FillEdgeTable(TSystemSurface& Dest, const TSystemSurface* Source, int32_t first, const TRect& Clip,
                   TEmuFlags Flags)
{
    const TMapSpanProc span = SelectMapSpan(Flags);
    const TPixel* srcBits = Source ? Source->Bits() : nullptr;
    const int32_t srcPitch = Source ? Source->Pitch : 0;
    const auto rows = static_cast<int32_t>(EdgeTable.size());
    for (int32_t r = 0; r < rows; ++r) {
        const TEdgeEntry& e = EdgeTable[static_cast<size_t>(r)];
        // Rows no edge reached (only when all four points share one row).
        if (e.XMax < e.XMin)
            continue;
        int32_t count = e.XMax - e.XMin + 1;
        int32_t x = e.XMin;
        // Dividing by count stops short of the far texel: 0 .. 63 over 64 columns steps by 64512,
        // and the last column reads texel 62.
        const int32_t dU = FixStep(e.UMax - e.UMin, count);
        const int32_t dV = FixStep(e.VMax - e.VMin, count);
        uint32_t U = static_cast<uint32_t>(e.UMin) << 16;
        uint32_t V = static_cast<uint32_t>(e.VMin) << 16;
        TPixel colL = e.ColorMin, colR = e.ColorMax;
        if (Clip.Left > x) {
            const int32_t k = Clip.Left - x;
            if (k >= count)
                continue;
            const int32_t w = Weight(k, count);
            x = Clip.Left;
            count -= k;
            U += static_cast<uint32_t>(dU) * static_cast<uint32_t>(k);
            V += static_cast<uint32_t>(dV) * static_cast<uint32_t>(k);
            // The weight belongs to colL here, hence 255 - w: cutting 20 of 100 columns gives w =
            // 51, leaving colL 204 parts and colR 51.
            colL = LerpPixel(colL, colR, 255 - w);
        }
        if (Clip.Right < x + count) {
            // A row the clip leaves empty is skipped before its fade is formed.
            if (Clip.Right - x < 1)
                continue;
            // count and colL already reflect the left clip, so this fade covers just the remaining
            // stretch.
            const int32_t m = count - (Clip.Right - x);
            const int32_t w = Weight(m, count);
            count = Clip.Right - x;
            colR = LerpPixel(colL, colR, w);
        }
        // Rows need no clip test, as QuadRowRange kept the table within Clip.
        span(DestPixel(Dest, x, first + r), srcBits, count, static_cast<int32_t>(U), static_cast<int32_t>(V),
             dU, dV, srcPitch, colL, colR);
        TARVO_COUNT(Spans, 1);
        TARVO_COUNT(Pixels, count);
    }
}
