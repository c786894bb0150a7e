#include "scene/TriangleRef.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>

#include "math/FluxMatrix.h"
#include "math/SimdTypes.h"
#include "platform/Counters.h"
#include "scene/FixedColorDef.h"

namespace {

struct TTriangleState {
    uint8_t* Pixels = nullptr;
    int32_t Pitch = 0;
    TClipRect Clip;
    TFixedColor Colors[3];
    int64_t X[3] = {};
    int64_t Y[3] = {};
};

TTriangleState State;

// Products and quotients of 24.8 values.
constexpr int64_t fm(int64_t a, int64_t b) { return (a * b) >> 8; }
constexpr int64_t fd(int64_t a, int64_t b) { return a * 256 / b; }

// fm(g, d) with the product in 128 bits: a colour gradient of a thin sliver times a distance
// from a far corner can pass 2^63, while the shifted result stays far below it.
int64_t WideFm(int64_t g, int64_t d) { return static_cast<int64_t>((static_cast<__int128>(g) * d) >> 8); }

// Left unset until a row has pixels to fill: zeroing them for every face, most of which fill
// none, cost the rasterizer a twentieth of its time.
struct TChannelPlane {
    int64_t Gx, Gy, Lo, Hi;
    int64_t Row;  // the value at the box's left column in the last row drawn
};

// The covered columns of each row of a box at most eight columns wide, all tested at once in
// vector lanes. Most faces are that small, and walking to a row's run and along it, a few
// pixels each, mispredicts a branch or two a row. Only for boxes whose edge values stay within
// 32 bits: in every row, at every column.
struct TRowLanes {
    static constexpr int64_t MostColumns = 8;
    bool Ready = false;
    uint32_t Columns = 0;  // a bit for each column of the box
    i32x4 Steps[3][2];     // for each edge, column * its step to the right, columns 0-3 and 4-7

    // e: the edge values at the box's top left pixel; down, right: their steps per row and per
    // column (subtracted).
    static TRowLanes For(int64_t width, int64_t height, const int64_t (&e)[3], const int64_t (&down)[3],
                         const int64_t (&right)[3])
    {
        TRowLanes lanes;
        if (width > MostColumns)
            return lanes;
        for (int k = 0; k < 3; ++k)
            if (std::abs(e[k]) + height * std::abs(down[k]) + MostColumns * std::abs(right[k]) > INT32_MAX)
                return lanes;
        for (int k = 0; k < 3; ++k) {
            const auto step = static_cast<int32_t>(right[k]);
            lanes.Steps[k][0] = i32x4{0, 1, 2, 3} * step;
            lanes.Steps[k][1] = i32x4{4, 5, 6, 7} * step;
        }
        lanes.Columns = (1u << width) - 1;
        lanes.Ready = true;
        return lanes;
    }

    // A bit for each column of a row, whose edge values at its left column are e1, e2 and e3,
    // where all three are positive.
    uint32_t Covered(int64_t e1, int64_t e2, int64_t e3) const
    {
        uint32_t bits = Columns;
        const int64_t e[3] = {e1, e2, e3};
        for (int k = 0; k < 3; ++k) {
            const i32x4 left = i32x4{} + static_cast<int32_t>(e[k]);
            bits &= LaneBits(left - Steps[k][0] > 0) | LaneBits(left - Steps[k][1] > 0) << 4;
        }
        return bits;
    }
};

}  // namespace

void SetRenderTarget(uint32_t* pixels, int32_t pitch, const TClipRect& clip)
{
    State.Pixels = reinterpret_cast<uint8_t*>(pixels);
    State.Pitch = pitch;
    State.Clip = clip;
}

void SetTriangleColors(uint32_t c1, uint32_t c2, uint32_t c3)
{
    State.Colors[0] = ColorToFixed(c1);
    State.Colors[1] = ColorToFixed(c2);
    State.Colors[2] = ColorToFixed(c3);
}

void SetTriangle(const TVector4& p1, const TVector4& p2, const TVector4& p3)
{
    SetTriangleCorners(ToFixedCorner(p1), ToFixedCorner(p2), ToFixedCorner(p3));
}

void SetTriangleCorners(const TFixedCorner& p1, const TFixedCorner& p2, const TFixedCorner& p3)
{
    State.X[0] = p1.X, State.X[1] = p2.X, State.X[2] = p3.X;
    State.Y[0] = p1.Y, State.Y[1] = p2.Y, State.Y[2] = p3.Y;
}

// Counts every triangle asked for, and the runs of pixels it fills as spans.
void DrawTriangle()
{
    TARVO_COUNT(Triangles, 1);
    const int64_t X1 = State.X[0], X2 = State.X[1], X3 = State.X[2];
    const int64_t Y1 = State.Y[0], Y2 = State.Y[1], Y3 = State.Y[2];

    int64_t minX = (std::min({X1, X2, X3}) + 255) >> 8;
    int64_t maxX = (std::max({X1, X2, X3}) + 255) >> 8;
    int64_t minY = (std::min({Y1, Y2, Y3}) + 255) >> 8;
    int64_t maxY = (std::max({Y1, Y2, Y3}) + 255) >> 8;
    minX = std::max<int64_t>(minX, State.Clip.Left);
    minY = std::max<int64_t>(minY, State.Clip.Top);
    maxX = std::min<int64_t>(maxX, State.Clip.Right);
    maxY = std::min<int64_t>(maxY, State.Clip.Bottom);
    if (maxX <= minX || maxY <= minY || State.Pixels == nullptr)
        return;

    const int64_t DX12 = X1 - X2, DY12 = Y1 - Y2;
    const int64_t DX23 = X2 - X3, DY23 = Y2 - Y3;
    const int64_t DX31 = X3 - X1, DY31 = Y3 - Y1;
    int64_t C1 = fm(DY12, X1) - fm(DX12, Y1);
    int64_t C2 = fm(DY23, X2) - fm(DX23, Y2);
    int64_t C3 = fm(DY31, X3) - fm(DX31, Y3);
    // The fill rule: these edges own the pixels exactly on them.
    if (DY12 < 0 || (DY12 == 0 && DX12 > 0))
        C1 += 256;
    if (DY23 < 0 || (DY23 == 0 && DX23 > 0))
        C2 += 256;
    if (DY31 < 0 || (DY31 == 0 && DX31 > 0))
        C3 += 256;
    int64_t E1 = C1 + DX12 * minY - DY12 * minX;
    int64_t E2 = C2 + DX23 * minY - DY23 * minX;
    int64_t E3 = C3 + DX31 * minY - DY31 * minX;

    // Colour planes, one per channel: blue, green, red. Set up only once a row has pixels to
    // fill: many faces of small or slanted meshes cover none.
    TChannelPlane planes[3];
    bool planesReady = false;
    int64_t planeY = 0;
    const auto planesAt = [&](int64_t y) {
        if (planesReady) {
            // fm(gy, y * 256 - Y1) grows by exactly gy per row, as the shift floors a sum that
            // grows by whole multiples of 256.
            for (TChannelPlane& p : planes)
                p.Row += (y - planeY) * p.Gy;
            planeY = y;
            return;
        }
        const int64_t D = fm(X2 - X1, Y3 - Y1) - fm(X3 - X1, Y2 - Y1);
        for (int ch = 0; ch < 3; ++ch) {
            const auto pick = [ch](const TFixedColor& c) {
                return static_cast<int64_t>(ch == 0 ? c.b : ch == 1 ? c.g : c.r);
            };
            const int64_t c1 = pick(State.Colors[0]), c2 = pick(State.Colors[1]), c3 = pick(State.Colors[2]);
            TChannelPlane& p = planes[ch];
            p.Gx = D != 0 ? fd(fm(c2 - c1, Y3 - Y1) - fm(c1 - c3, Y1 - Y2), D) : 0;
            p.Gy = D != 0 ? fd(-(fm(X3 - X1, c2 - c1) + fm(X1 - X2, c3 - c1)), D) : 0;
            p.Lo = std::min({c1, c2, c3});
            p.Hi = std::max({c1, c2, c3});
            // With every corner within +-2^24 and gradients within +-2^42, every later sum
            // stays below 2^61.
            p.Row = WideFm(p.Gx, minX * 256 - X1) + c1 + WideFm(p.Gy, y * 256 - Y1);
        }
        planesReady = true;
        planeY = y;
    };

    uint8_t* row = State.Pixels + minY * State.Pitch;
    const int64_t width = maxX - minX;
    const TRowLanes lanes =
        TRowLanes::For(width, maxY - minY, {E1, E2, E3}, {DX12, DX23, DX31}, {DY12, DY23, DY31});
    for (int64_t y = minY; y < maxY; ++y, row += State.Pitch, E1 += DX12, E2 += DX23, E3 += DX31) {
        // The covered pixels of a row form one run, since each edge value changes linearly
        // along it.
        int64_t t = 0, end = 0;
        if (lanes.Ready) {
            // The run is one block of bits; with none, t passes end. (A bit count would be a
            // library call without POPCNT, which the baseline processor may lack.)
            const uint32_t covered = lanes.Covered(E1, E2, E3);
            t = std::countr_zero(covered);
            end = std::bit_width(covered);
        } else {
            // Skip to the run, then walk to its end.
            int64_t e1 = E1, e2 = E2, e3 = E3;
            while (t < width && !(e1 > 0 && e2 > 0 && e3 > 0)) {
                e1 -= DY12;
                e2 -= DY23;
                e3 -= DY31;
                ++t;
            }
            for (end = t; end < width && e1 > 0 && e2 > 0 && e3 > 0; ++end) {
                e1 -= DY12;
                e2 -= DY23;
                e3 -= DY31;
            }
        }
        if (t >= end)
            continue;
        planesAt(y);
        int64_t v[3];
        for (int ch = 0; ch < 3; ++ch)
            v[ch] = planes[ch].Row + t * planes[ch].Gx;
        auto* out = reinterpret_cast<uint32_t*>(row) + minX + t;
        TARVO_COUNT(Spans, 1);
        TARVO_COUNT(Pixels, end - t);
        for (; t < end; ++t, ++out) {
            const auto b = static_cast<uint32_t>(std::clamp(v[0], planes[0].Lo, planes[0].Hi));
            const auto g = static_cast<uint32_t>(std::clamp(v[1], planes[1].Lo, planes[1].Hi));
            const auto r = static_cast<uint32_t>(std::clamp(v[2], planes[2].Lo, planes[2].Hi));
            *out = 0xFF000000u | (r >> 8) << 16 | (g >> 8) << 8 | b >> 8;
            v[0] += planes[0].Gx;
            v[1] += planes[1].Gx;
            v[2] += planes[2].Gx;
        }
    }
}
