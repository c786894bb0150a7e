/*
 * Checks the pixel surface from its bare storage up to the records it is loaded from. The blend of
 * two pixels is pinned first, because the stretch tests then rebuild their expected pixels from
 * BlendPixels and GetPixel and hold both the scalar and the SSE2 mixer to them. The record tests
 * build a byte stream in memory, load it into a surface and look at the size, the pixels and the
 * stream position, or at the old contents when the load raises EReadError. Random inputs come from
 * generators with fixed seeds, so a failing round can be run again. The list of named surfaces is
 * tested last.
 */
#include "surfaces/SurfaceBilinear.h"
#include "surfaces/SystemSurfaces.h"

#include "app/ShowSettings.h"
#include "platform/ConsoleCells.h"
#include "streams/MemoryStreams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

TEST(SystemSurface, EmptyAndOutOfRangeAccess)
{
    TSystemSurface s;
    s.SetSize(0, 0);
    EXPECT_EQ(s.Bits(), nullptr);
    s.Clear(0xFFFFFFFF);  // nothing to fill
    EXPECT_EQ(s.Pitch, 0);

    s.SetSize(3, 2);
    // The pitch counts bytes: 3 pixels of 4 bytes, with no padding.
    EXPECT_EQ(s.Pitch, 12);
    s.Clear(0x11223344);
    EXPECT_EQ(s.GetPixel(2, 1), 0x11223344u);
    // Each pair lies one step outside a different edge. The stretch tests lean on this 0, since
    // they sample the right and lower neighbours of pixels at the border.
    for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, 2}, {0, -1}})
        EXPECT_EQ(s.GetPixel(x, y), 0u) << x << "," << y;
    EXPECT_EQ(s.ScanLine(-1), nullptr);
    EXPECT_EQ(s.ScanLine(2), nullptr);
    // Bits() steps in pixels, not bytes, so row 1 starts 3 pixels in and the rows lie packed one
    // after the other.
    EXPECT_EQ(s.ScanLine(1), s.Bits() + 3);

    s.ScanLine(0)[0] = 0x00ABCDEF;
    s.ForceOpaque();
    EXPECT_EQ(s.GetPixel(0, 0), 0xFFABCDEFu);

    TSystemSurface copy;
    copy.CopyFrom(s);
    EXPECT_EQ(copy.Width, 3);
    EXPECT_EQ(copy.Height, 2);
    EXPECT_EQ(copy.GetPixel(0, 0), 0xFFABCDEFu);
}

// The weight belongs to the first pixel, and 256 minus the weight to the second. Each product is
// shifted down by 8 before the two are added, so both can lose a fraction: white on white at 128
// gives 127 + 127 = 254, where a single shift of the sum would give 255.
TEST(BlendPixels, EdgeValues)
{
    struct Case {
        TPixel first, second;
        int32_t weight;
        TPixel expected;
    };
    const Case cases[] = {
        {0xFFFFFFFF, 0xFFFFFFFF, 255, 0xFEFEFEFE},  // weight 255 loses 1 per channel
        {0xFFFFFFFF, 0xFFFFFFFF, 0, 0xFFFFFFFF},    // weight 0 is the second pixel exactly
        {0x12345678, 0x9ABCDEF0, 0, 0x9ABCDEF0},
        {0xFFFFFFFF, 0xFF000000, 128, 0xFE7F7F7F},
        {0x00000000, 0xFFFFFFFF, 255, 0x00000000},  // 255 * 1 >> 8
        {0x00000000, 0xFFFFFFFF, 1, 0xFEFEFEFE},
        {0x80402010, 0x00000000, 128, 0x40201008},  // alpha blends like the colours
    };
    for (const Case& c : cases)
        EXPECT_EQ(BlendPixels(c.first, c.second, c.weight), c.expected)
            << std::hex << c.first << " " << c.second << " " << std::dec << c.weight;
}

// The controller's call: the 160 x 100 picture into 80 x 50 at (1, 1) of an 82 x 52 surface.
void ControllerStretch(TSystemSurface& dest, const TSystemSurface& source, bool simd)
{
    // Both instances have the same signature, so one pointer serves either mixer.
    const auto stretch = simd ? &StretchBilinearWith<true> : &StretchBilinearWith<false>;
    stretch(dest, source, 1, 1, ConsoleWidth, ConsoleHeight, 0, 0, RenderWidth, RenderHeight);
}

// The alpha byte is random too, so the mixers are compared on four varying channels.
void FillRandom(TSystemSurface& s, std::mt19937& rng)
{
    for (int32_t y = 0; y < s.Height; ++y)
        for (int32_t x = 0; x < s.Width; ++x)
            s.ScanLine(y)[x] = static_cast<TPixel>(rng());
}

// The parameter is the template argument of StretchBilinearWith: false for the scalar mixer, true
// for the SSE2 one.
class StretchBilinear : public testing::TestWithParam<bool> {};

TEST_P(StretchBilinear, WorkedSamplePositionsAndWeights)
{
    std::mt19937 rng(7);
    TSystemSurface source, dest;
    source.SetSize(RenderWidth, RenderHeight);
    FillRandom(source, rng);
    dest.SetSize(82, 52);
    ControllerStretch(dest, source, GetParam());

    // The right and the lower neighbour go in as the first pixel, because the weight is the
    // distance travelled towards them. The two rows are blended across before the result is
    // blended down; each blend truncates, so the other order could differ in the low bits.
    const auto mix = [&](int32_t x, int32_t wx, int32_t y, int32_t wy) {
        const TPixel a = BlendPixels(source.GetPixel(x + 1, y), source.GetPixel(x, y), wx);
        const TPixel b = BlendPixels(source.GetPixel(x + 1, y + 1), source.GetPixel(x, y + 1), wx);
        return BlendPixels(b, a, wy);
    };
    // (destination column, sampled x, weight) and the same for rows, as the steps 130252 and
    // 129761 give them.
    struct Axis {
        int32_t dest, sample, weight;
    };
    // The column step is (160 - 1) * 65536 / 80 = 130252, the row step (100 - 1) * 65536 / 50 =
    // 129761. Column 2 stands at 260504 = 3 * 65536 + 63896, and 63896 >> 8 is 249. Column 79
    // stands at 10289908, which is sample 157 with 756 left over, so weight 2.
    const Axis columns[] = {{0, 0, 0}, {1, 1, 252}, {2, 3, 249}, {79, 157, 2}};
    const Axis rows[] = {{0, 0, 0}, {1, 1, 250}, {49, 97, 5}};
    for (const Axis& c : columns)
        for (const Axis& r : rows)
            EXPECT_EQ(dest.GetPixel(1 + c.dest, 1 + r.dest), mix(c.sample, c.weight, r.sample, r.weight))
                << "column " << c.dest << " row " << r.dest;
    // The frame around the destination rectangle is not touched.
    EXPECT_EQ(dest.GetPixel(0, 0), 0u);
    EXPECT_EQ(dest.GetPixel(81, 51), 0u);
}

// A blend with a weight other than 0 takes white from 255 to 254, and a second one takes 254 to
// 253, or keeps 254 at weight 128. Full white therefore needs both weights to be 0, which happens
// at the first sample alone.
TEST_P(StretchBilinear, UniformWhiteKeepsFullWhiteOnlyAtTheFirstSample)
{
    TSystemSurface source, dest;
    source.SetSize(RenderWidth, RenderHeight);
    source.Clear(0xFFFFFFFF);
    dest.SetSize(82, 52);
    ControllerStretch(dest, source, GetParam());
    EXPECT_EQ(dest.GetPixel(1, 1), 0xFFFFFFFFu);
    for (int32_t y = 1; y <= 50; ++y)
        for (int32_t x = 1; x <= 80; ++x) {
            if (x == 1 && y == 1)
                continue;
            const TPixel p = dest.GetPixel(x, y);
            for (int shift = 0; shift < 32; shift += 8) {
                const TPixel ch = (p >> shift) & 0xFF;
                ASSERT_TRUE(ch == 254 || ch == 253) << x << "," << y << ": " << std::hex << p;
            }
        }
}

// The name generator replaces the default indices, so a failing test is listed under its mixer.
INSTANTIATE_TEST_SUITE_P(Mixers, StretchBilinear, testing::Values(false, true),
                         [](const auto& test) { return test.param ? "Sse2" : "Scalar"; });

// The scalar mixer is held to the written rule and the SSE2 mixer to the scalar one, so both are
// tied to the same rule.
TEST(StretchBilinearMixers, Sse2EqualsScalarOnRandomPicturesAndRectangles)
{
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int32_t> size(1, 70);
    std::uniform_int_distribution<int32_t> offset(-8, 8);
    for (int round = 0; round < 400; ++round) {
        TSystemSurface source;
        source.SetSize(size(rng), size(rng));
        FillRandom(source, rng);
        const int32_t dw = size(rng), dh = size(rng);
        // Source rectangles reach past every edge of the source, so the 0 samples outside it
        // and negative positions take part; sw, sh of 0 and 1 step backwards or not at all.
        const int32_t sx = offset(rng), sy = offset(rng);
        // With a source 1 wide and an offset of -8 the width is -7, and the step is then negative.
        const int32_t sw = source.Width + offset(rng), sh = source.Height + offset(rng);
        TSystemSurface scalar, sse2;
        // The rectangle starts at (2, 1), which leaves two columns to its left, one to its right
        // and a row above and below. The comparison of the whole surfaces covers this border, so a
        // stray write by one mixer shows up.
        scalar.SetSize(dw + 3, dh + 2);
        sse2.SetSize(dw + 3, dh + 2);
        StretchBilinearWith<false>(scalar, source, 2, 1, dw, dh, sx, sy, sw, sh);
        StretchBilinearWith<true>(sse2, source, 2, 1, dw, dh, sx, sy, sw, sh);
        // Both against the rule itself, sampled through GetPixel.
        const int32_t xs = (sw - 1) * 65536 / dw, ys = (sh - 1) * 65536 / dh;
        for (int32_t r = 0; r < dh; ++r)
            for (int32_t i = 0; i < dw; ++i) {
                const int32_t fx = sx * 65536 + i * xs, fy = sy * 65536 + r * ys;
                // The shift rounds down and not towards zero, which keeps the weight positive left
                // of the origin: fx = -32768, half a pixel before 0, gives x = -1 with weight
                // 0x8000 >> 8 = 128.
                const int32_t x = fx >> 16, y = fy >> 16, wx = (fx & 0xFFFF) >> 8, wy = (fy & 0xFFFF) >> 8;
                const TPixel a = BlendPixels(source.GetPixel(x + 1, y), source.GetPixel(x, y), wx);
                const TPixel b = BlendPixels(source.GetPixel(x + 1, y + 1), source.GetPixel(x, y + 1), wx);
                ASSERT_EQ(scalar.GetPixel(2 + i, 1 + r), BlendPixels(b, a, wy)) << "round " << round;
            }
        ASSERT_EQ(std::memcmp(scalar.Bits(), sse2.Bits(),
                              static_cast<size_t>(scalar.Pitch) * static_cast<size_t>(scalar.Height)),
                  0)
            << "round " << round << ": source " << source.Width << "x" << source.Height << " rect " << sx
            << "," << sy << " " << sw << "x" << sh << " -> " << dw << "x" << dh;
    }
}

// ---------------------------------------------------------------------------------------------
// Image records.

TMemoryStream ImageRecord(uint8_t code, int32_t w, int32_t h, int32_t c, const std::vector<uint8_t>& pixels)
{
    // A record is the format byte, 20 bytes the loader passes over, then width, height and picture
    // count as 4-byte integers: 1 + 20 + 12 = 33 bytes before the first pixel.
    TMemoryStream stream;
    stream.Write(&code, 1);
    const std::vector<uint8_t> unused(20, 0xAA);
    stream.Write(unused.data(), 20);
    for (int32_t v : {w, h, c})
        stream.Write(&v, 4);
    stream.Write(pixels.data(), static_cast<int64_t>(pixels.size()));
    // Writing leaves the position at the end, so a load without this would find nothing to read.
    stream.Seek(0);
    return stream;
}

TEST(ImageRecord, EveryFormatCode)
{
    struct Case {
        uint8_t code;
        std::vector<uint8_t> stored;  // one pixel, little-endian
        TPixel expected;
    };
    // A narrow channel is widened as value * 255 / maximum, rounded down: a green of 2 out of 7
    // becomes 72, or 0x48, and a 5-bit 16 becomes 16 * 255 / 31 = 131. The formats without alpha
    // come out with 0xFF in the top byte.
    const Case cases[] = {
        // 3-3-2: blue 1 of 3, green 2 of 7, red 7 of 7, no alpha
        {0, {0b11101001}, 0xFFFF4855},
        // 5-6-5: a 5-bit 16 becomes 131, a 6-bit 32 becomes 129
        {1, {0x10, 0x84}, 0xFF838183},
        {2, {0x78, 0x56, 0x34, 0x12}, 0xFF345678},  // alpha forced opaque
        {3, {0xFF, 0x7F}, 0xFFFFFFFF},              // 5-5-5
        {3, {0x00, 0x80}, 0xFF000000},              // bit 15 ignored
        {4, {0x0F, 0xF0}, 0xFF0000FF},              // 4-4-4, bits 12-15 ignored
        {5, {0x78, 0x56, 0x34, 0x12}, 0x12345678},  // alpha kept
        {6, {0x00, 0x80}, 0xFF000000},              // 1-bit alpha set: 255
        {6, {0xFF, 0x7F}, 0x00FFFFFF},              // 1-bit alpha clear: 0
        {7, {0x34, 0x12}, 0x11223344},              // 4-4-4-4
        {8, {0b11100101, 0x80}, 0x80FF2455},        // 3-3-2 with an 8-bit alpha
        {9, {0x78, 0x56, 0x34, 0x12}, 0x12345678},
        {127, {0x01, 0x02, 0x03, 0x04}, 0x04030201},
        {130, {0x78, 0x56, 0x34, 0x12}, 0xFF345678},  // bit 7 ignored: as code 2
        {133, {0x78, 0x56, 0x34, 0x12}, 0x12345678},  // as code 5
    };
    for (const Case& c : cases) {
        TMemoryStream stream = ImageRecord(c.code, 1, 1, 1, c.stored);
        TSystemSurface s;
        ASSERT_NO_THROW(s.LoadFromStream(stream)) << int{c.code};
        ASSERT_EQ(s.Width, 1);
        ASSERT_EQ(s.Height, 1);
        EXPECT_EQ(s.GetPixel(0, 0), c.expected) << "code " << int{c.code};
        // The load has to consume exactly one stored pixel, which is 1, 2 or 4 bytes depending on
        // the code.
        EXPECT_EQ(stream.Position(), stream.Size()) << "code " << int{c.code};
    }
}

TEST(ImageRecord, PicturesStackIntoOneSurfaceRowByRow)
{
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 32 * 48; ++i)
        for (int b = 0; b < 2; ++b)
            pixels.push_back(
                static_cast<uint8_t>(b == 0 ? i : 0));  // 4-4-4-4: the low byte of i is blue and green
    // Three pictures of 32 x 16 become one surface of 32 x 48, with picture n starting at row 16 *
    // n.
    TMemoryStream stream = ImageRecord(7, 32, 16, 3, pixels);
    TSystemSurface s;
    s.LoadFromStream(stream);
    EXPECT_EQ(s.Width, 32);
    EXPECT_EQ(s.Height, 48);
    EXPECT_EQ(s.Pitch, 128);
    // A 4-bit channel is widened by 17, and the zero high byte leaves red and alpha at 0. Pixel
    // (3, 40), in the third picture, has i = 1283 = 0x503; its low byte 0x03 gives blue 51 and
    // green 0.
    const auto expected = [](int i) {
        return static_cast<TPixel>((i & 15) * 17 | ((i >> 4) & 15) * 17 << 8);
    };
    EXPECT_EQ(s.GetPixel(0, 0), expected(0));
    EXPECT_EQ(s.GetPixel(5, 0), expected(5));
    EXPECT_EQ(s.GetPixel(3, 40), expected(40 * 32 + 3));
    EXPECT_EQ(s.GetPixel(31, 47), expected(47 * 32 + 31));
}

TEST(ImageRecord, EmptyPicturesLoad)
{
    // One zero is enough to leave no pixels, yet the announced width and the product of height and
    // count are kept: 10 x 10 with count 0 loads as 10 x 0.
    for (auto [w, h, c] : {std::tuple{0, 10, 1}, {10, 0, 1}, {10, 10, 0}, {0, 0, 0}}) {
        TMemoryStream stream = ImageRecord(5, w, h, c, {});
        TSystemSurface s;
        ASSERT_NO_THROW(s.LoadFromStream(stream));
        EXPECT_EQ(s.Width, w);
        EXPECT_EQ(s.Height, h * c);
        EXPECT_EQ(s.Bits(), nullptr);
    }
}

// Damaged headers fail before anything is allocated, and the surface keeps what it had.
TEST(ImageRecord, DamagedHeadersFailAndLeaveTheSurfaceAlone)
{
    struct Case {
        const char* what;
        uint8_t code;
        int32_t w, h, c;
        size_t pixelBytes;
    };
    // In 32 bits 0x10000 * 0x10000 wraps to 0, and the header would pass for an empty picture that
    // needs no data. The cases with a 0 for width or height have no pixels at all, so their other
    // side must be checked by itself. The two short records hold 15 of 16 and 7 of 8 bytes.
    const Case cases[] = {
        {"negative width", 5, -1, 1, 1, 4},
        {"negative height", 5, 1, -1, 1, 4},
        {"negative count", 5, 1, 1, -1, 4},
        {"all negative", 5, -2, -2, -2, 16},  // the product would be positive
        {"count times height overflows 32 bits", 5, 1, 0x10000, 0x10000, 0},
        {"pixel count overflows 32 bits", 0, 0x10000, 0x10000, 1, 0},
        {"pixel count overflows 64 bits", 5, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0},
        {"width past the limit with no rows", 5, 0x7FFFFFFF, 0, 1, 0},
        {"rows past the limit with no width", 5, 0, 0x7FFFFFFF, 1, 0},
        {"one row more than 16384 x 16384", 0, 16384, 16385, 1, 0},
        {"one pixel short, direct", 5, 2, 2, 1, 15},
        {"one pixel short, converted", 1, 2, 2, 1, 7},
        {"no pixels at all", 0, 4, 4, 4, 0},
    };
    for (const Case& c : cases) {
        TMemoryStream stream = ImageRecord(c.code, c.w, c.h, c.c, std::vector<uint8_t>(c.pixelBytes, 0x55));
        TSystemSurface s;
        // A size and colour of its own let the test tell an untouched surface from one that was
        // cleared or resized before the error.
        s.SetSize(2, 3);
        s.Clear(0x01020304);
        EXPECT_THROW(s.LoadFromStream(stream), EReadError) << c.what;
        EXPECT_EQ(s.Width, 2) << c.what;
        EXPECT_EQ(s.Height, 3) << c.what;
        EXPECT_EQ(s.GetPixel(1, 2), 0x01020304u) << c.what;
    }
}

// Records of every kind with random bytes changed and random lengths: each load either gives a
// surface of exactly the announced size or raises with the surface untouched.
TEST(ImageRecord, RandomDamageIsEitherLoadedWholeOrRejected)
{
    std::mt19937 rng(2024);
    int loaded = 0;
    for (int round = 0; round < 3000; ++round) {
        const auto code = static_cast<uint8_t>(rng());
        const int32_t w = static_cast<int32_t>(rng() % 9), h = static_cast<int32_t>(rng() % 9);
        // Four bytes per pixel cover the widest format. For narrower ones the rest is left over
        // after the pixels, which is no error.
        std::vector<uint8_t> pixels(static_cast<size_t>(w * h * 4));
        for (uint8_t& b : pixels)
            b = static_cast<uint8_t>(rng());
        TMemoryStream record = ImageRecord(code, w, h, 1, pixels);
        std::vector<uint8_t> bytes(record.Memory(), record.Memory() + record.Size());
        // Up to three bytes change, anywhere in the record, so the header is hit as well. There
        // are at least 33 bytes, so the modulus is never 0.
        for (int changes = static_cast<int>(rng() % 4); changes > 0; --changes)
            bytes[rng() % bytes.size()] = static_cast<uint8_t>(rng());
        // The + 1 lets the full length come up as well as 0.
        if (rng() % 2 == 0)
            bytes.resize(rng() % (bytes.size() + 1));
        TMemoryStream stream;
        stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
        stream.Seek(0);
        TSystemSurface s;
        try {
            s.LoadFromStream(stream);
            ++loaded;
            // At least one stored byte per pixel after the 33-byte header.
            ASSERT_LE(static_cast<int64_t>(s.Width) * s.Height, stream.Size() - 33) << round;
        } catch (const EReadError&) {
            ASSERT_EQ(s.Bits(), nullptr) << round;
            ASSERT_EQ(s.Width, 0) << round;
        }
    }
    EXPECT_GT(loaded, 500);  // the damage left enough records whole to exercise the success path
}

TEST(ImageRecord, HeaderCutShortRaises)
{
    const TMemoryStream full = ImageRecord(5, 1, 1, 1, {1, 2, 3, 4});
    // The cuts fall before the code, after it, inside the unused bytes, right before the width,
    // one byte short of the width's end and one byte short of the count's end.
    for (int64_t length : {0, 1, 20, 21, 24, 32}) {
        TMemoryStream cut;
        cut.Write(full.Memory(), length);
        cut.Seek(0);
        TSystemSurface s;
        EXPECT_THROW(s.LoadFromStream(cut), EReadError) << length;
    }
}

// ---------------------------------------------------------------------------------------------

TEST(SystemSurfaces, ListFindsByNameIgnoringCaseAndTheFirstWins)
{
    TSystemSurfaces list;
    EXPECT_EQ(list.Item(0), nullptr);
    EXPECT_EQ(list.AddNew(4, 2), 0);
    EXPECT_EQ(list.Item(0)->Width, 4);
    EXPECT_EQ(list.Item(0)->GetPixel(3, 1), 0u);
    for (const char* name : {"tahoma.image", "chaos.image", "tahoma.image"}) {
        auto s = std::make_unique<TSystemSurface>();
        // The name is set first because s is empty once it has been moved into the list.
        s->Name = name;
        list.Add(std::move(s));
    }
    EXPECT_EQ(list.Count(), 4);
    // Indices 1 and 3 carry this name, and the search returns the lower one.
    EXPECT_EQ(list.IndexOf("TAHOMA.IMAGE"), 1);
    EXPECT_EQ(list.IndexOf("Chaos.Image"), 2);
    EXPECT_EQ(list.IndexOf("tahoma.imag"), -1);
    EXPECT_EQ(list.IndexOf(""), 0);  // the unnamed surface from AddNew
    EXPECT_EQ(list.Item(4), nullptr);
    EXPECT_EQ(list.Item(-1), nullptr);
    list.RemoveAll();
    EXPECT_EQ(list.Count(), 0);
}

}  // namespace
