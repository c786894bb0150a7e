// Colour arithmetic and the scalar and fixed-point helpers, at the values where shifts,
// rounding and signs go wrong.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "math/FluxMatrix.h"

namespace {

TEST(Colors, WideRoundTripKeepsEveryChannelValue)
{
    for (uint32_t v = 0; v < 256; ++v) {
        const uint32_t c = v << 24 | (255 - v) << 16 | (v ^ 0x5A) << 8 | v;
        EXPECT_EQ(WideToColor(ColorToWide(c)), c);
        EXPECT_EQ(ColorToWide(v).b, static_cast<int32_t>(v * 257));
    }
    std::mt19937 random(1);
    for (int i = 0; i < 100000; ++i) {
        const uint32_t c = static_cast<uint32_t>(random());
        ASSERT_EQ(WideToColor(ColorToWide(c)), c);
    }
}

TEST(Colors, ModulateAlphaScalesOnlyAlpha)
{
    std::mt19937 random(2);
    for (int i = 0; i < 1000; ++i) {
        const uint32_t c = static_cast<uint32_t>(random());
        EXPECT_EQ(ModulateAlpha(c, 255), c);
        EXPECT_EQ(ModulateAlpha(c, 0), c & 0x00FFFFFFu);
        const auto alpha = static_cast<uint8_t>(random());
        // An opaque colour takes the given alpha exactly.
        EXPECT_EQ(ModulateAlpha(c | 0xFF000000u, alpha), (c & 0x00FFFFFFu) | static_cast<uint32_t>(alpha)
                                                                                 << 24);
    }
    EXPECT_EQ(ModulateAlpha(0xFFFFFFFFu, 128), 0x80FFFFFFu);
    // 128 * 257 * (64 * 257 + 1) >> 16 = 8256, then >> 8 = 32.
    EXPECT_EQ(ModulateAlpha(0x80123456u, 64), 0x20123456u);
    const TCornerColors corners =
        ColorsWithAlpha(0xFF000000u, 0xFF111111u, 0xFF222222u, 0xFF333333u, 1, 2, 3, 4);
    EXPECT_EQ(corners[0], 0x01000000u);
    EXPECT_EQ(corners[3], 0x04333333u);
}

// The step (b - a) * t is rounded to nearest, ties to even, and then added: rounding the sum
// instead differs at ties (1 to 2 at 0.5) and where the sum's double loses the step's last bits.
TEST(Colors, WideLerpRoundsTheStepTiesToEven)
{
    struct Case {
        int32_t a, b;
        float t;
        int32_t expected;
    } cases[] = {
        {0, 1, 0.5f, 0},
        {0, 3, 0.5f, 2},
        {1, 2, 0.5f, 1},
        {2, 3, 0.5f, 2},
        {10, 0, 0.25f, 8},  // a step of -2.5 goes to -2
        {65535, 0, 0.5f, 32767},
        {0, 65535, 1.0f, 65535},
        {100, 200, 0.0f, 100},
        {57337, 0, std::ldexp(9588151.0f, -40), 57337},  // a step just above -0.5 is none
    };
    for (const auto& c : cases) {
        const TWideColor w = WideLerp({c.a, 0, 0, 0}, {c.b, 0, 0, 0}, c.t);
        EXPECT_EQ(w.r, c.expected) << c.a << " to " << c.b << " at " << c.t;
    }
    const TWideColor w = WideLerp({0, 0, 3, 1}, {1, 3, 0, 2}, 0.5f);
    EXPECT_EQ(w.g, 2);
    EXPECT_EQ(w.b, 1);
    EXPECT_EQ(w.a, 1);
}

// A t far outside 0 … 1 (a glyph edge far outside its line cell) saturates every channel.
TEST(Colors, WideLerpSaturatesFarOutsideTheRange)
{
    const TWideColor a{0, 65535, 0, 65535}, b{65535, 0, 65535, 0};
    for (float t : {7.7e5f, 1e30f, std::numeric_limits<float>::infinity()}) {
        const TWideColor up = WideLerp(a, b, t), down = WideLerp(a, b, -t);
        EXPECT_EQ(up.r, INT32_MAX) << t;
        EXPECT_EQ(up.g, INT32_MIN) << t;
        EXPECT_EQ(down.r, INT32_MIN) << t;
        EXPECT_EQ(down.g, INT32_MAX) << t;
    }
    EXPECT_EQ(WideLerp(a, b, std::numeric_limits<float>::quiet_NaN()).g, 65535);
}

TEST(Colors, FixedLerpAndModulateAtTheirEnds)
{
    const TWideColor a{0, 65535, 1000, 65535}, b{65535, 0, 3000, 0};
    const TWideColor start = WideLerpFixed(a, b, 0), end = WideLerpFixed(a, b, 256);
    EXPECT_EQ(start.r, 0);
    EXPECT_EQ(end.r, 65535);
    EXPECT_EQ(end.g, 0);
    EXPECT_EQ(WideLerpFixed(a, b, 128).b, 2000);
    // A falling channel rounds towards minus infinity: 65535 + ((-65535 * 1) >> 8) = 65279.
    EXPECT_EQ(WideLerpFixed(a, b, 1).g, 65279);
    const TWideColor full = WideModulate(a, {65535, 65535, 65535, 65535});
    EXPECT_EQ(full.g, 65535);
    EXPECT_EQ(full.b, 1000);
    EXPECT_EQ(WideModulate(a, {0, 0, 0, 0}).g, 0);
    EXPECT_EQ(AlphaWhite(7), 0x07FFFFFFu);
    EXPECT_EQ(ColorPair(1, 2).second, 2u);
}

TEST(Scalars, IntegerAndFixedPointEdges)
{
    EXPECT_EQ(IntClamp(5, 10, 0), 0);
    EXPECT_EQ(IntClamp(-5, 0, 10), 0);
    EXPECT_EQ(IntClamp(50, 0, 10), 10);
    EXPECT_EQ(Min3(3, -1, 2), -1);
    EXPECT_EQ(Max3(3, -1, 7), 7);
    EXPECT_EQ(FixCeil8(257), 2);
    EXPECT_EQ(FixCeil8(256), 1);
    EXPECT_EQ(FixCeil8(-1), 0);
    EXPECT_EQ(FixCeil8(-256), -1);
    EXPECT_EQ(FixDiv8(1, 2), 128);
    EXPECT_EQ(FixDiv8(-1, 2), -128);
    EXPECT_EQ(FixDiv8(-3, 512), -1);  // truncated toward zero, not floored
    EXPECT_EQ(FixMul8(-1, 1), -1);    // an arithmetic shift floors
    EXPECT_EQ(FixMul8(65535, 65536), 65535 * 256);
    EXPECT_EQ(FixMul16(65535, 65536), 65535);        // needs the 64-bit product
    EXPECT_EQ(FixMul16(0x40000000, 0x40000000), 0);  // bits 16 … 47 of 2^60
    EXPECT_FLOAT_EQ(Lerp(1, 3, 0.25f), 1.5f);
    EXPECT_EQ(Lerp(0, 1, 1), 1);
}

}  // namespace
