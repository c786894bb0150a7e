#include "surfaces/AsciiDraw.h"
#include "surfaces/SystemSurfaces.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

// A frame-like picture: random pixels, so neither the table reads nor the blends are helped by
// repetition.
void FillRandom(TSystemSurface& s, uint32_t seed)
{
    std::mt19937 rng(seed);
    for (int32_t y = 0; y < s.Height; ++y)
        for (int32_t x = 0; x < s.Width; ++x)
            s.ScanLine(y)[x] = static_cast<TPixel>(rng()) | 0xFF000000u;
}

void FillTable()
{
    std::mt19937 rng(3);
    for (TAsciiEntry& e : AsciiTable)
        e = {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()),
             static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng())};
}

template <bool Sse2>
void BM_StretchBilinear(benchmark::State& state)
{
    TSystemSurface source, dest;
    source.SetSize(160, 100);
    FillRandom(source, 1);
    dest.SetSize(82, 52);
    for (auto _ : state) {
#if defined(__SSE2__)
        if constexpr (Sse2)
            dest.StretchBilinearSse2(source, 1, 1, 80, 50, 0, 0, 160, 100);
        else
#endif
            dest.StretchBilinearScalar(source, 1, 1, 80, 50, 0, 0, 160, 100);
        benchmark::DoNotOptimize(dest.Bits());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 80 * 50);
}
BENCHMARK(BM_StretchBilinear<false>)->Name("StretchBilinear160x100To80x50/Scalar");
#if defined(__SSE2__)
BENCHMARK(BM_StretchBilinear<true>)->Name("StretchBilinear160x100To80x50/Sse2");
#endif

void BM_ConvertPlain(benchmark::State& state)
{
    FillTable();
    TAsciiDevice device;
    FillRandom(*device.Surface, 2);
    std::array<TCharCell, ConsoleCellCount> cells{};
    for (auto _ : state) {
        device.ConvertPlain(cells);
        benchmark::DoNotOptimize(cells.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * ConsoleCellCount);
}
BENCHMARK(BM_ConvertPlain);

template <bool Sse2>
void BM_ConvertDithered(benchmark::State& state)
{
    FillTable();
    TAsciiDevice device;
    TSystemSurface frame;
    frame.SetSize(TAsciiDevice::SurfaceWidth, TAsciiDevice::SurfaceHeight);
    FillRandom(frame, 2);
    std::array<TCharCell, ConsoleCellCount> cells{};
    for (auto _ : state) {
        // The diffusion changes its source, so each frame starts from the same picture, as the
        // controller's scaled copy does every frame.
        device.Surface->CopyFrom(frame);
#if defined(__SSE2__)
        if constexpr (Sse2)
            device.ConvertDitheredSse2(cells);
        else
#endif
            device.ConvertDitheredScalar(cells);
        benchmark::DoNotOptimize(cells.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * ConsoleCellCount);
}
BENCHMARK(BM_ConvertDithered<false>)->Name("ConvertDithered/Scalar");
#if defined(__SSE2__)
BENCHMARK(BM_ConvertDithered<true>)->Name("ConvertDithered/Sse2");
#endif

void BM_ApplyFilter(benchmark::State& state)
{
    TAsciiDevice device;
    FillRandom(*device.Surface, 4);
    device.FilterMode = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        device.ApplyFilter();
        benchmark::DoNotOptimize(device.FilterSurface->Bits());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * ConsoleCellCount);
}
BENCHMARK(BM_ApplyFilter)->Arg(1)->Arg(3);

}  // namespace
