// Pixels per second of the span routines: the specialised SSE2 and plain-integer routines
// against the reference span that tests the flag word at every pixel.
#include "WorkCounters.h"
#include "app/ShowSettings.h"
#include "raster/EmuCore.h"
#include "raster/EmuTexMap.h"
#include "raster/EmuTexRect.h"
#include "raster/SpanSelect.h"
#include "surfaces/SystemSurfaces.h"

#include "raster/SpanReference.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

constexpr int32_t Side = 256;

struct TFixture {
    std::vector<TPixel> Src, Dest;
    TFixture() : Src(Side * Side), Dest(Side)
    {
        std::mt19937 rng(7);
        for (TPixel& p : Src)
            p = static_cast<TPixel>(rng());
        for (TPixel& p : Dest)
            p = static_cast<TPixel>(rng());
    }
};

enum class TKind { Sse2, Scalar, Reference };

// One span of `count` pixels per iteration, stretched 3:2 across the source like a glyph.
template <TKind K>
void RectSpan(benchmark::State& state)
{
    TFixture f;
    const auto flags = static_cast<TEmuFlags>(state.range(0));
    const auto count = static_cast<int32_t>(state.range(1));
    const TRectSpanProc span = K == TKind::Sse2 ? SelectRectSpan(flags) : SelectRectSpanWith<false>(flags);
    const int32_t uStep = 43690;
    for (auto _ : state) {
        if constexpr (K == TKind::Reference)
            SpanReference::RectSpan(flags, f.Dest.data(), f.Src.data(), count, 0, uStep, 0xFFFFFFFF,
                                    0xFF8080FF);
        else
            span(f.Dest.data(), f.Src.data(), count, 0, uStep, 0xFFFFFFFF, 0xFF8080FF);
        benchmark::DoNotOptimize(f.Dest.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// A diagonal walk through the source, as a rotated quad's row would take.
template <TKind K>
void MapSpan(benchmark::State& state)
{
    TFixture f;
    const auto flags = static_cast<TEmuFlags>(state.range(0));
    const auto count = static_cast<int32_t>(state.range(1));
    const TMapSpanProc span = K == TKind::Sse2 ? SelectMapSpan(flags) : SelectMapSpanWith<false>(flags);
    const int32_t uStep = 52000, vStep = 30000, pitch = Side * 4;
    for (auto _ : state) {
        if constexpr (K == TKind::Reference)
            SpanReference::MapSpan(flags, f.Dest.data(), f.Src.data(), count, 0, 0, uStep, vStep, pitch,
                                   0xFFFFFFFF, 0xFF8080FF);
        else
            span(f.Dest.data(), f.Src.data(), count, 0, 0, uStep, vStep, pitch, 0xFFFFFFFF, 0xFF8080FF);
        benchmark::DoNotOptimize(f.Dest.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// Flag 153 (the show's), a plain copy, a luminance-alpha add and a colour-only fill.
void Cases(benchmark::internal::Benchmark* b)
{
    for (int64_t flags : {153, 64, 1152, 521 | 128 | 8 | 16})
        for (int64_t count : {8, 160})
            b->Args({flags, count});
}

BENCHMARK(RectSpan<TKind::Sse2>)->Apply(Cases);
BENCHMARK(RectSpan<TKind::Scalar>)->Apply(Cases);
BENCHMARK(RectSpan<TKind::Reference>)->Apply(Cases);
BENCHMARK(MapSpan<TKind::Sse2>)->Apply(Cases);
BENCHMARK(MapSpan<TKind::Scalar>)->Apply(Cases);
BENCHMARK(MapSpan<TKind::Reference>)->Apply(Cases);

// A glyph-sized textured rectangle through the whole set-up, per pixel drawn.
void TexturedRect(benchmark::State& state)
{
    TSystemSurface src, dest;
    src.SetSize(64, 64);
    dest.SetSize(RenderWidth, RenderHeight);
    std::mt19937 rng(3);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x)
            src.ScanLine(y)[x] = static_cast<TPixel>(rng());
    const auto w = static_cast<int32_t>(state.range(0)), h = static_cast<int32_t>(state.range(1));
    const TCornerColors colours{0xFFFFFFFF, 0xFFFFFFFF, 0xFF4080FF, 0xFF4080FF};
    const TWorkCounters work = WorkSnapshot();
    for (auto _ : state) {
        DrawTexturedRect(dest, src, {20, 10, 20 + w, 10 + h}, {3, 5, 3 + w * 2 / 3, 5 + h * 2 / 3}, colours);
        benchmark::ClobberMemory();
    }
    ReportWork(state, work);
    state.SetItemsProcessed(state.iterations() * w * h);
}
BENCHMARK(TexturedRect)->Args({9, 14})->Args({120, 60});

}  // namespace
