// The triangle rasterizer: coverage, fill rule and colours, against a reference that walks the
// whole bounding box pixel by pixel exactly as the rule is worded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "app/ShowSettings.h"
#include "scene/FixedColorDef.h"
#include "scene/TriangleRef.h"

namespace {

struct Canvas {
    int32_t Width, Height;
    std::vector<uint32_t> Pixels;
    Canvas(int32_t w, int32_t h) : Width(w), Height(h), Pixels(static_cast<size_t>(w * h), 0) {}
    uint32_t At(int x, int y) const { return Pixels[static_cast<size_t>(y * Width + x)]; }
    int Drawn() const
    {
        return static_cast<int>(
            std::count_if(Pixels.begin(), Pixels.end(), [](uint32_t p) { return p != 0; }));
    }
};

struct Corner {
    float x, y;
    uint32_t colour;
};

void Draw(Canvas& canvas, const TClipRect& clip, const Corner& a, const Corner& b, const Corner& c)
{
    SetRenderTarget(canvas.Pixels.data(), canvas.Width * 4, clip);
    SetTriangleColors(a.colour, b.colour, c.colour);
    SetTriangle(Vector4(a.x, a.y, 0), Vector4(b.x, b.y, 0), Vector4(c.x, c.y, 0));
    DrawTriangle();
}

// The rule taken literally: every pixel of the clipped box, edge values stepped per
// pixel, colours stepped per pixel and clamped at the write.
void ReferenceDraw(Canvas& canvas, const TClipRect& clip, const Corner (&p)[3])
{
    const auto fm = [](int64_t a, int64_t b) { return (a * b) >> 8; };
    const auto fd = [](int64_t a, int64_t b) { return a * 256 / b; };
    int64_t X[3], Y[3];
    for (int k = 0; k < 3; ++k) {
        X[k] = static_cast<int64_t>(std::nearbyint(256.0 * p[k].x));
        Y[k] = static_cast<int64_t>(std::nearbyint(256.0 * p[k].y));
    }
    int64_t minX = std::max<int64_t>((std::min({X[0], X[1], X[2]}) + 255) >> 8, clip.Left);
    int64_t maxX = std::min<int64_t>((std::max({X[0], X[1], X[2]}) + 255) >> 8, clip.Right);
    int64_t minY = std::max<int64_t>((std::min({Y[0], Y[1], Y[2]}) + 255) >> 8, clip.Top);
    int64_t maxY = std::min<int64_t>((std::max({Y[0], Y[1], Y[2]}) + 255) >> 8, clip.Bottom);
    if (maxX <= minX || maxY <= minY)
        return;
    const int64_t DX[3] = {X[0] - X[1], X[1] - X[2], X[2] - X[0]},
                  DY[3] = {Y[0] - Y[1], Y[1] - Y[2], Y[2] - Y[0]};
    int64_t E[3];
    for (int k = 0; k < 3; ++k) {
        int64_t C = fm(DY[k], X[k]) - fm(DX[k], Y[k]);
        if (DY[k] < 0 || (DY[k] == 0 && DX[k] > 0))
            C += 256;
        E[k] = C + DX[k] * minY - DY[k] * minX;
    }
    const int64_t D = fm(X[1] - X[0], Y[2] - Y[0]) - fm(X[2] - X[0], Y[1] - Y[0]);
    int64_t gx[3] = {}, gy[3] = {}, lo[3], hi[3], c1[3];
    for (int ch = 0; ch < 3; ++ch) {
        int64_t c[3];
        for (int k = 0; k < 3; ++k) {
            const TFixedColor f = ColorToFixed(p[k].colour);
            c[k] = ch == 0 ? f.b : ch == 1 ? f.g : f.r;
        }
        if (D != 0) {
            gx[ch] = fd(fm(c[1] - c[0], Y[2] - Y[0]) - fm(c[0] - c[2], Y[0] - Y[1]), D);
            gy[ch] = fd(-(fm(X[2] - X[0], c[1] - c[0]) + fm(X[0] - X[1], c[2] - c[0])), D);
        }
        lo[ch] = std::min({c[0], c[1], c[2]});
        hi[ch] = std::max({c[0], c[1], c[2]});
        c1[ch] = c[0];
    }
    for (int64_t y = minY; y < maxY; ++y) {
        int64_t v[3];
        for (int ch = 0; ch < 3; ++ch)
            v[ch] = fm(gx[ch], minX * 256 - X[0]) + c1[ch] + fm(gy[ch], y * 256 - Y[0]);
        int64_t e[3] = {E[0], E[1], E[2]};
        for (int64_t x = minX; x < maxX; ++x) {
            if (e[0] > 0 && e[1] > 0 && e[2] > 0) {
                TFixedColor f;
                f.b = static_cast<int32_t>(std::clamp(v[0], lo[0], hi[0]));
                f.g = static_cast<int32_t>(std::clamp(v[1], lo[1], hi[1]));
                f.r = static_cast<int32_t>(std::clamp(v[2], lo[2], hi[2]));
                canvas.Pixels[static_cast<size_t>(y * canvas.Width + x)] = FixedToColor(f) | 0xFF000000u;
            }
            for (int k = 0; k < 3; ++k) {
                v[k] += gx[k];
                e[k] -= DY[k];
            }
        }
        for (int k = 0; k < 3; ++k)
            E[k] += DX[k];
    }
}

constexpr TClipRect Screen{0, 0, RenderWidth, RenderHeight};

TEST(Triangle, MatchesThePixelByPixelRuleOnRandomTriangles)
{
    std::mt19937 random(9);
    std::uniform_real_distribution<float> near(-20, 180), far(-3000, 3000);
    int mismatches = 0, drawnTriangles = 0;
    for (int trial = 0; trial < 20000; ++trial) {
        Corner p[3];
        for (auto& corner : p) {
            const bool wide = trial % 4 == 3;
            corner = {wide ? far(random) : near(random), wide ? far(random) : near(random),
                      static_cast<uint32_t>(random())};
            if (trial % 5 == 0)  // whole and half pixels, where the fill rule decides
                corner.x = std::round(corner.x * 2) / 2, corner.y = std::round(corner.y * 2) / 2;
        }
        Canvas fast(RenderWidth, RenderHeight), slow(RenderWidth, RenderHeight);
        Draw(fast, Screen, p[0], p[1], p[2]);
        ReferenceDraw(slow, Screen, p);
        mismatches += fast.Pixels != slow.Pixels;
        drawnTriangles += fast.Drawn() > 0;
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(drawnTriangles, 5000);
}

// Faces of a few pixels, the show's usual ones, whose rows are found in vector lanes: boxes up to
// and just past eight columns, and through a clip rectangle six columns wide, corners far off
// screen whose edge values pass 32 bits.
TEST(Triangle, MatchesThePixelByPixelRuleOnSmallAndClippedTriangles)
{
    struct TCase {
        float Spread, Reach;
        TClipRect Clip;
    };
    const TCase cases[] = {{3, 0, Screen},
                           {9, 0, Screen},
                           {9, 65000, {70, 0, 76, RenderHeight}},
                           {9, 3000, {70, 0, 76, RenderHeight}}};
    std::mt19937 random(17);
    for (const TCase& c : cases) {
        std::uniform_real_distribution<float> place(0, RenderWidth), spread(-c.Spread, c.Spread),
            far(-c.Reach, c.Reach);
        int mismatches = 0, drawnTriangles = 0;
        for (int trial = 0; trial < 20000; ++trial) {
            const float x = place(random), y = place(random) * RenderHeight / RenderWidth;
            Corner p[3];
            for (auto& corner : p) {
                corner = {x + spread(random), y + spread(random), static_cast<uint32_t>(random())};
                if (trial % 3 == 0)  // corners far away: long slivers through the box
                    corner.x += far(random), corner.y += far(random);
                if (trial % 5 == 0)  // whole and half pixels, where the fill rule decides
                    corner.x = std::round(corner.x * 2) / 2, corner.y = std::round(corner.y * 2) / 2;
            }
            Canvas fast(RenderWidth, RenderHeight), slow(RenderWidth, RenderHeight);
            Draw(fast, c.Clip, p[0], p[1], p[2]);
            ReferenceDraw(slow, c.Clip, p);
            mismatches += fast.Pixels != slow.Pixels;
            drawnTriangles += fast.Drawn() > 0;
        }
        EXPECT_EQ(mismatches, 0) << "spread " << c.Spread << ", reach " << c.Reach;
        EXPECT_GT(drawnTriangles, 1000) << "spread " << c.Spread << ", reach " << c.Reach;
    }
}

TEST(Triangle, CoversTheWholeClipRectangleAndNothingOutside)
{
    Canvas canvas(200, 150);
    Draw(canvas, Screen, {-10, -10, 0xFFFFFF}, {-10, 300, 0xFFFFFF}, {400, -10, 0xFFFFFF});
    EXPECT_EQ(canvas.Drawn(), 160 * 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 160; ++x)
            ASSERT_EQ(canvas.At(x, y), 0xFFFFFFFFu) << x << "," << y;
}

TEST(Triangle, ABoxEndingOnTheClipEdgeIsNotCut)
{
    // The box ends exactly at column 160 and row 100.
    const Corner a{100, 40, 0x102030}, b{100, 100, 0x405060}, c{160, 40, 0x708090};
    Canvas clipped(200, 150), open(200, 150);
    Draw(clipped, Screen, a, b, c);
    Draw(open, {0, 0, 200, 150}, a, b, c);
    EXPECT_EQ(clipped.Pixels, open.Pixels);
    EXPECT_NE(clipped.At(159, 40), 0u);
    EXPECT_NE(clipped.At(100, 99), 0u);
}

TEST(Triangle, ReversedCornersDrawNothing)
{
    Canvas canvas(RenderWidth, RenderHeight);
    Draw(canvas, Screen, {10, 10, 0xFFFFFF}, {100, 10, 0xFFFFFF}, {10, 90, 0xFFFFFF});
    EXPECT_EQ(canvas.Drawn(), 0);
    Draw(canvas, Screen, {10, 10, 0xFFFFFF}, {10, 90, 0xFFFFFF}, {100, 10, 0xFFFFFF});
    EXPECT_GT(canvas.Drawn(), 3000);
}

TEST(Triangle, CollinearCornersTakeTheFirstCornersColour)
{
    int drawn = 0;
    for (const auto& line :
         {std::array<Corner, 3>{{{10, 10, 0x112233}, {50, 50, 0x445566}, {30, 30, 0x778899}}},
          std::array<Corner, 3>{{{10, 20, 0x112233}, {90, 20, 0x445566}, {40, 20, 0x778899}}},
          std::array<Corner, 3>{{{30, 5, 0x112233}, {30, 80, 0x445566}, {30, 50, 0x778899}}}}) {
        Canvas canvas(RenderWidth, RenderHeight);
        Draw(canvas, Screen, line[0], line[1], line[2]);
        for (const uint32_t p : canvas.Pixels) {
            if (p != 0) {
                EXPECT_EQ(p, 0xFF112233u);
            }
        }
        drawn += canvas.Drawn();
    }
    // Record what the fill rule does with a face of no area: no pixel of these three lines.
    EXPECT_EQ(drawn, 0);
}

TEST(Triangle, TrianglesSharingAnEdgeLeaveNoGap)
{
    std::mt19937 random(4);
    std::uniform_real_distribution<float> coordinate(0, 160);
    int gaps = 0, twice = 0, shared = 0;
    for (int trial = 0; trial < 2000; ++trial) {
        // A quad p, q, r, s split along p-r; both halves turn the same way.
        const float cx = coordinate(random) * 0.6f + 32, cy = coordinate(random) * 0.35f + 32;
        Corner quad[4];
        for (int k = 0; k < 4; ++k) {
            const float angle = static_cast<float>(k) * 1.5707964f + coordinate(random) * 0.004f;
            const float radius = 10 + coordinate(random) * 0.15f;
            quad[k] = {cx + radius * std::cos(angle), cy + radius * std::sin(angle), 0xFFFFFF};
        }
        Canvas first(RenderWidth, RenderHeight), second(RenderWidth, RenderHeight);
        // Angles grow clockwise on screen (y down); the rule fills the other turn.
        Draw(first, Screen, quad[0], quad[2], quad[1]);
        Draw(second, Screen, quad[0], quad[3], quad[2]);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 160; ++x) {
                const bool a = first.At(x, y) != 0, b = second.At(x, y) != 0;
                twice += a && b;
                // A pixel next to a drawn pixel of each half lies on the shared edge's line.
                const auto near = [&](const Canvas& c) {
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            if (x + dx >= 0 && x + dx < 160 && y + dy >= 0 && y + dy < 100 &&
                                c.At(x + dx, y + dy))
                                return true;
                    return false;
                };
                if (!a && !b && near(first) && near(second)) {
                    // Undrawn, yet between the halves: a gap if it lies inside the quad.
                    const auto inside = [&](const Corner& u, const Corner& v) {
                        return (v.x - u.x) * (static_cast<float>(y) - u.y) -
                                   (v.y - u.y) * (static_cast<float>(x) - u.x) >
                               0.5f;
                    };
                    gaps += inside(quad[0], quad[1]) && inside(quad[1], quad[2]) &&
                            inside(quad[2], quad[3]) && inside(quad[3], quad[0]);
                }
                shared += a || b;
            }
    }
    EXPECT_EQ(gaps, 0);
    // The fill rule gives each pixel exactly on the shared edge to one side, but its bias of one
    // whole unit also hands that side the pixels within 1 / length pixels beyond the edge,
    // which the other side draws too: about one pixel per shared edge. Opaque writes make that
    // invisible.
    EXPECT_GT(twice, 0);
    EXPECT_LT(twice, 2 * 2000) << twice << " pixels drawn twice of " << shared;
    std::printf("[ note ] %d of %d pixels were drawn by both halves\n", twice, shared);
}

}  // namespace
