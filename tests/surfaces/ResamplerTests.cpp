// The resampler that fits the picture to any grid: what survives a shrink, what stays flat, and
// that its two forms agree.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "app/ShowSettings.h"
#include "surfaces/ResamplerInternal.h"

namespace {

// The surface comes back by value with each pixel set to one colour. Resampled clears its
// destination to 0 this way, so a pixel the resampler left out would read as 0.
TSystemSurface Picture(int32_t width, int32_t height, TPixel colour)
{
    TSystemSurface s;
    s.SetSize(width, height);
    s.Clear(colour);
    return s;
}

// Plain and Simd select the bool argument of ResampleRect, while Wide goes to ResampleRectWide,
// which the tests call only when ResampleHasWide() is true.
enum class EForm { Plain, Simd, Wide };

// Resamples the whole source into a surface of exactly the destination size.
template <EForm Form = EForm::Simd>
TSystemSurface Resampled(const TSystemSurface& source, int32_t width, int32_t height)
{
    TSystemSurface dest = Picture(width, height, 0);
    TResampleState state;
    // Prepare has to run before the rectangle call, which is told no sizes and works from this
    // state.
    state.Prepare(source.Width, source.Height, width, height);
    if constexpr (Form == EForm::Wide)
        ResampleRectWide(state, source, dest, 0, 0);
    else
        ResampleRect<Form == EForm::Simd>(state, source, dest, 0, 0);
    return dest;
}

constexpr struct {
    int32_t Width, Height;
} Sizes[] = {{77, 24}, {192, 60}, {16, 5}, {160, 50}, {80, 25}, {333, 211}, {1, 1}, {159, 99}};

}  // namespace

TEST(Resampler, OnePixelLineSurvivesAnyShrinkAndAFlatPictureStaysFlat)
{
    for (const auto size : Sizes) {
        for (int32_t line = 0; line < 100; line += 7) {
            TSystemSurface source = Picture(RenderWidth, RenderHeight, 0xFF000000);
            for (int32_t x = 0; x < 160; ++x)
                source.ScanLine(line)[x] = 0xFFFFFFFF;
            const TSystemSurface out = Resampled(source, size.Width, size.Height);
            // Some row shows the line in every column: it was averaged in, not skipped.
            bool shown = false;
            for (int32_t y = 0; y < out.Height && !shown; ++y) {
                // A row starts as shown and loses that at its first column with a zero blue byte.
                // The hardest size is 1 x 1: an even average gives the one white line of 100 a
                // share of 255 / 100 = 2.55, which still has to come out above 0.
                shown = true;
                for (int32_t x = 0; x < out.Width; ++x)
                    shown = shown && (out.GetPixel(x, y) & 0xFF) > 0;
            }
            EXPECT_TRUE(shown) << "row " << line << " into " << size.Width << " x " << size.Height;
        }
        // An exact match needs the weights behind each output pixel to add up to a whole; a loss
        // of one step would turn the blue 0xC4 into 0xC3.
        const TSystemSurface flat =
            Resampled(Picture(RenderWidth, RenderHeight, 0xFF3A7FC4), size.Width, size.Height);
        for (int32_t y = 0; y < flat.Height; ++y)
            for (int32_t x = 0; x < flat.Width; ++x)
                ASSERT_EQ(flat.GetPixel(x, y), 0xFF3A7FC4u) << size.Width << " x " << size.Height;
    }
}

TEST(Resampler, SimdAndWideEqualPlainOnRandomPicturesAndSizes)
{
    std::mt19937 random(77);
    for (int trial = 0; trial < 40; ++trial) {
        TSystemSurface source =
            Picture(static_cast<int32_t>(1 + random() % 200), static_cast<int32_t>(1 + random() % 120), 0);
        for (int32_t y = 0; y < source.Height; ++y)
            for (int32_t x = 0; x < source.Width; ++x)
                source.ScanLine(y)[x] = static_cast<TPixel>(random());
        const int32_t width = static_cast<int32_t>(1 + random() % 250);
        const int32_t height = static_cast<int32_t>(1 + random() % 150);
        const TSystemSurface plain = Resampled<EForm::Plain>(source, width, height);
        const TSystemSurface simd = Resampled<EForm::Simd>(source, width, height);
        // Without the wide form the plain result takes its place, and the second comparison passes
        // trivially.
        const TSystemSurface wide = ResampleHasWide() ? Resampled<EForm::Wide>(source, width, height) : plain;
        for (int32_t y = 0; y < height; ++y) {
            // Rows are compared over their pixels alone, so the check does not depend on the
            // pitch.
            const size_t bytes = static_cast<size_t>(width) * 4;
            ASSERT_EQ(std::memcmp(plain.ScanLine(y), simd.ScanLine(y), bytes), 0)
                << source.Width << " x " << source.Height << " -> " << width << " x " << height;
            ASSERT_EQ(std::memcmp(plain.ScanLine(y), wide.ScanLine(y), bytes), 0)
                << "wide: " << source.Width << " x " << source.Height << " -> " << width << " x " << height;
        }
    }
}

TEST(Resampler, WritesOnlyItsRectangle)
{
    TSystemSurface dest = Picture(79, 26, 0x12345678);
    TResampler resampler;
    // The rectangle spans columns 1 to 77 and rows 1 to 24, which leaves a frame one pixel wide.
    // Since 77 is no multiple of 4 or 8, a vector loop that stored whole groups to the end of a
    // row would spill into column 78.
    resampler.Resample(Picture(RenderWidth, RenderHeight, 0xFFFFFFFF), dest, 1, 1, 77, 24);
    for (int32_t y = 0; y < dest.Height; ++y)
        for (int32_t x = 0; x < dest.Width; ++x) {
            const bool inside = x >= 1 && x < 78 && y >= 1 && y < 25;
            ASSERT_EQ(dest.GetPixel(x, y), inside ? 0xFFFFFFFFu : 0x12345678u) << x << "," << y;
        }
}
