/*
 * Holds the selected span routines, in both the rectangle family and the mapped family, to the
 * per-pixel reference on random spans for the flag words. Each random case is built once, and
 * every routine then runs on its own copy of the same destination, so results can be compared
 * whole. Further tests check the selection itself, meaning which flag words share a routine and
 * how many distinct routines there are, and a set of worked values pins the arithmetic without
 * relying on the reference.
 */
#include "raster/EmuTexMap.h"
#include "raster/EmuTexRect.h"
#include "raster/EmuTypeDef.h"
#include "raster/SpanSelect.h"

#include "raster/SpanReference.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace {

constexpr int32_t SrcSize = 64;

// Bytes that hit the edge values 0 and 255 often, so that alpha 0 / 255 and saturation occur.
TPixel RandomPixel(std::mt19937& rng)
{
    TPixel p = 0;
    for (int c = 0; c < 4; ++c) {
        // Two of the eight picks force 0 or 255; the others draw a full random byte, which may
        // also be an edge value.
        const uint32_t pick = rng() % 8;
        const uint32_t v = pick == 0 ? 0 : pick == 1 ? 255 : rng() % 256;
        p |= v << (8 * c);
    }
    return p;
}

// A 16.16 walk from a random start to a random end inside the source, in either direction.
void RandomWalk(std::mt19937& rng, int32_t count, int32_t& start, int32_t& step)
{
    const int32_t limit = SrcSize << 16;
    start = static_cast<int32_t>(rng() % static_cast<uint32_t>(limit));
    const int32_t end = static_cast<int32_t>(rng() % static_cast<uint32_t>(limit));
    // Division cuts toward zero, so the last pixel never passes the chosen end and stays inside
    // the source. From 100 to 0 in 8 pixels the step is -14 and the walk stops at 2. A single
    // pixel reads only the start, so its step can be anything.
    step = count > 1 ? (end - start) / (count - 1) : static_cast<int32_t>(rng() % 200000);
}

// Positions and steps are 16.16 fixed point, and both starts must lie inside the square source, as
// the routines are given no bounds to check.
struct TSpanCase {
    std::vector<TPixel> Src, Dest;
    int32_t Count, U, V, UStep, VStep;
    TPixel Left, Right;
};

TSpanCase RandomCase(std::mt19937& rng)
{
    TSpanCase c;
    c.Src.resize(SrcSize * SrcSize);
    for (TPixel& p : c.Src)
        p = RandomPixel(rng);
    // A count of 1 takes the whole colour step at once, while 80 exceeds the 64 source columns, so
    // a rectangle span must repeat some texels.
    static constexpr int32_t Counts[] = {1, 2, 3, 4, 5, 7, 8, 16, 33, 80};
    c.Count = Counts[rng() % std::size(Counts)];
    c.Dest.resize(static_cast<size_t>(c.Count));
    for (TPixel& p : c.Dest)
        p = RandomPixel(rng);
    // Needs the count chosen above, because the step is fitted to it.
    RandomWalk(rng, c.Count, c.U, c.UStep);
    RandomWalk(rng, c.Count, c.V, c.VStep);
    c.Left = RandomPixel(rng);
    c.Right = RandomPixel(rng);
    return c;
}

// Runs both families, fast and plain, against the reference for one flag word.
void CheckFlags(TEmuFlags flags, std::mt19937& rng, int32_t spans)
{
    for (int32_t n = 0; n < spans; ++n) {
        const TSpanCase c = RandomCase(rng);
        // A rectangle span stays on one row, so only the whole part of V matters and VStep is not
        // used.
        const TPixel* row = c.Src.data() + (c.V >> 16) * SrcSize;

        // The reference blends in place, so it works on a copy, and each routine below starts
        // again from the untouched destination.
        std::vector<TPixel> want = c.Dest;
        SpanReference::RectSpan(flags, want.data(), row, c.Count, c.U, c.UStep, c.Left, c.Right);
        for (TRectSpanProc span : {SelectRectSpan(flags), SelectRectSpanWith<false>(flags)}) {
            std::vector<TPixel> got = c.Dest;
            span(got.data(), row, c.Count, c.U, c.UStep, c.Left, c.Right);
            ASSERT_EQ(got, want) << "rect span, flags " << flags << ", count " << c.Count;
        }

        want = c.Dest;
        SpanReference::MapSpan(flags, want.data(), c.Src.data(), c.Count, c.U, c.V, c.UStep, c.VStep,
                               SrcSize * 4, c.Left, c.Right);
        for (TMapSpanProc span : {SelectMapSpan(flags), SelectMapSpanWith<false>(flags)}) {
            std::vector<TPixel> got = c.Dest;
            span(got.data(), c.Src.data(), c.Count, c.U, c.V, c.UStep, c.VStep, SrcSize * 4, c.Left, c.Right);
            ASSERT_EQ(got, want) << "map span, flags " << flags << ", count " << c.Count;
        }
    }
}

TEST(SpanRoutines, EveryFlagWordMatchesTheReferenceInBothFamilies)
{
    // The fixed seed repeats the same cases on every run, so a failure can be reproduced.
    std::mt19937 rng(153);
    for (int32_t f = 0; f < 2048; ++f) {
        CheckFlags(static_cast<TEmuFlags>(f), rng, 6);
        // A fatal assertion inside CheckFlags only leaves that function; without this test the
        // loop would go on through the remaining flag words.
        if (HasFatalFailure())
            return;
    }
}

TEST(SpanRoutines, UnusedBitsChangeNeitherTheRoutineNorTheResult)
{
    std::mt19937 rng(256);
    // 0x0100 lies among the low eleven bits that the loop runs through, the others lie above them,
    // and 0xF900 is all of them together.
    static constexpr TEmuFlags Unused[] = {0x0100, 0x0800, 0x1000, 0x2000, 0x4000, 0x8000, 0xF900};
    for (int32_t f = 0; f < 2048; ++f)
        for (TEmuFlags extra : Unused) {
            const auto flags = static_cast<TEmuFlags>(f | extra);
            // The loop value may already hold 0x100, so that bit is removed from the word compared
            // against. For f = 0x199 and extra 0x1000, the routine for 0x1199 must be the one for
            // 0x099.
            ASSERT_EQ(SelectRectSpan(flags), SelectRectSpan(static_cast<TEmuFlags>(f & ~0x100)));
            ASSERT_EQ(SelectMapSpan(flags), SelectMapSpan(static_cast<TEmuFlags>(f & ~0x100)));
            ASSERT_EQ(SelectRectSpanWith<false>(flags),
                      SelectRectSpanWith<false>(static_cast<TEmuFlags>(f & ~0x100)));
        }
    // And a sample run through the arithmetic, in case a routine read the bits itself.
    for (TEmuFlags flags :
         std::initializer_list<TEmuFlags>{0x0100, 0x0199, 0xF999, 0x8640, 0x4A84, 0x1F2D, 0xFFFF}) {
        // 0x0199 and 0xF999 both come down to 153 once the unused bits are dropped.
        CheckFlags(flags, rng, 8);
        if (HasFatalFailure())
            return;
    }
}

TEST(SpanRoutines, EachFamilyHasExactly87DistinctRoutinesInTheGroupSizes)
{
    // Distinctness is judged by function address, so a linker that folds identical functions
    // together would lower these totals.
    std::set<TRectSpanProc> rect, rectScalar;
    std::set<TMapSpanProc> map;
    for (int32_t f = 0; f < 2048; ++f) {
        rect.insert(SelectRectSpan(static_cast<TEmuFlags>(f)));
        rectScalar.insert(SelectRectSpanWith<false>(static_cast<TEmuFlags>(f)));
        map.insert(SelectMapSpan(static_cast<TEmuFlags>(f)));
    }
    EXPECT_EQ(rect.size(), 87u);
    EXPECT_EQ(rectScalar.size(), 87u);
    EXPECT_EQ(map.size(), 87u);

    std::map<TSpanSource, int> perGroup;
    for (const TSpanMember& m : SpanMembers)
        ++perGroup[m.Source];
    // The five groups add up to 87. Indexing a group without members yields 0, so a missing group
    // fails the comparison.
    EXPECT_EQ(perGroup[TSpanSource::Texel], 21);
    EXPECT_EQ(perGroup[TSpanSource::Diffuse], 21);
    EXPECT_EQ(perGroup[TSpanSource::Invert], 18);
    EXPECT_EQ(perGroup[TSpanSource::InvertDiffuse], 18);
    EXPECT_EQ(perGroup[TSpanSource::Colour], 9);
}

// The table built at compile time names, for every flag word, the member the rule gives it.
TEST(SpanRoutines, EveryFlagWordIndexesItsOwnMember)
{
    // Runs to 4096 so that the unused bit 0x0800 also goes through the index lookup.
    for (int32_t f = 0; f < 4096; ++f) {
        const auto flags = static_cast<TEmuFlags>(f);
        EXPECT_EQ(SpanMembers[static_cast<size_t>(SpanMemberIndex(flags))], SpanMemberOf(flags)) << f;
    }
}

TEST(SpanRoutines, TheShowsFlagWordIsTheAlphaBlendedDiffuseMember)
{
    const TSpanMember m = SpanMembers[static_cast<size_t>(SpanMemberIndex(153))];
    EXPECT_EQ(m.Source, TSpanSource::Diffuse);
    EXPECT_EQ(m.Combine, TSpanCombine::AlphaAddDestInvAlpha);
    EXPECT_EQ(m.Alpha, TSpanAlpha::Alpha);
}

// Worked values: one flag word, one texel row, the destination before and after.
struct TWorked {
    const char* What;
    TEmuFlags Flags;
    std::vector<TPixel> Texels, Dest, Want;
    TPixel Left = 0xFFFFFFFF, Right = 0xFFFFFFFF;
};

TEST(SpanRoutines, WorkedValues)
{
    // In the first case diffuse takes 255 to 254, and 254 * 254 >> 8 = 252 is 0xFC; the
    // destination's share is 1/256 and vanishes, and blending leaves alpha 0. In the saturating
    // case 0xC8 + 0x64 passes 255 and becomes 0xFF, while 0x64 + 0x96 = 0xFA fits.
    const std::vector<TWorked> cases = {
        {"153, white colours, opaque white texel",
         153,
         {0xFFFFFFFF, 0xFFFFFFFF},
         {0xFF123456, 0x00000000},
         {0x00FCFCFC, 0x00FCFCFC}},
        {"153, texel of alpha 0 keeps (D * 255) shr 8",
         153,
         {0x00FFFFFF, 0x00000000},
         {0xFFFF01FF, 0x80FF0180},
         {0x00FE00FE, 0x00FE007F}},
        {"copy of a row, alpha included",
         efCopy,
         {0x01020304, 0xFF00FF00, 0x80FFFFFF},
         {0, 0, 0},
         {0x01020304, 0xFF00FF00, 0x80FFFFFF}},
        {"add alone saturates every byte", efAdd, {0xC8C86432}, {0x64649664}, {0xFFFFFA96}},
        {"invert copy of transparent black", efInvert | efCopy, {0x00000000}, {0x12345678}, {0xFFFFFFFF}},
        {"luminance alpha of white", efLumAlpha | efAdd, {0xFFFFFFFF}, {0x00000000}, {0xFDFFFFFF}},
        {"flags 0 keep the destination", 0, {0xFFFFFFFF}, {0x12345678}, {0x12345678}},
        {"flags 8 keep the destination", 8, {0xFFFFFFFF}, {0x12345678}, {0x12345678}},
        {"flags 16 with opaque texel clear", 16, {0xFF808080}, {0xFFFFFFFF}, {0x00000000}},
        {"no texture copy writes the colour",
         efNoTexture | efCopy,
         {},
         {0, 0},
         {0xFF00FF00, 0xFF00FF00},
         0xFF00FF00,
         0xFF00FF00},
    };
    for (const TWorked& w : cases) {
        // Taken from the destination, since the case without a texture has no texels to count.
        const int32_t count = static_cast<int32_t>(w.Dest.size());
        const TPixel* src = w.Texels.empty() ? nullptr : w.Texels.data();
        for (TRectSpanProc span : {SelectRectSpan(w.Flags), SelectRectSpanWith<false>(w.Flags)}) {
            std::vector<TPixel> d = w.Dest;
            // A step of 65536 is one whole texel, so pixel i reads texel i.
            span(d.data(), src, count, 0, 65536, w.Left, w.Right);
            EXPECT_EQ(d, w.Want) << w.What << " (rect)";
        }
        std::vector<TPixel> d = w.Dest;
        // V and its step are 0, so the walk never leaves row 0 and a pitch of 0 does no harm.
        SelectMapSpan(w.Flags)(d.data(), src, count, 0, 0, 65536, 0, 0, w.Left, w.Right);
        EXPECT_EQ(d, w.Want) << w.What << " (map)";
    }
}

TEST(SpanRoutines, ColourWeightsRunOneStepAheadOfTheLeftEnd)
{
    // Left colour 0, right colour 255 in blue: pixel i writes (255 * t + 128) shr 8.
    const auto blue = [](uint32_t t) { return (255 * t + 128) >> 8; };
    const TEmuFlags flags = efNoTexture | efCopy;
    std::array<TPixel, 4> d{};
    // The step is 65280 / 4 = 16320 and is added before the first pixel, giving weights 63, 127,
    // 191 and 255. The null source is allowed because the flags rule out a texture.
    SelectRectSpan(flags)(d.data(), nullptr, 4, 0, 0, 0x00000000, 0x000000FF);
    EXPECT_EQ(d, (std::array<TPixel, 4>{blue(63), blue(127), blue(191), blue(255)}));
    TPixel one = 0;
    SelectRectSpan(flags)(&one, nullptr, 1, 0, 0, 0x00000000, 0x000000FF);
    // A lone pixel gets the full weight of 255 and so almost the right colour, 254, rather than
    // the left one.
    EXPECT_EQ(one, blue(255));
}

}  // namespace
