// What a frame costs to encode for the terminal, and how many bytes it sends: a full repaint,
// a moving plasma in which about half the cells change per frame, and an unchanged frame.
// The "naive" counter is what sending both 24-bit colours and the character for every cell
// would cost for the same frames; bytes per frame bound the frame rate a terminal can take.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "app/Consoles.h"
#include "platform/Cp437.h"
#include "platform/ScreenEncoder.h"

namespace {

using TFrame = std::array<TCharCell, ConsoleCellCount>;

// A colour ramp as the converter would build one: each pair of neighbouring colours mixed by
// the blank (background only) and the three shade characters.
TFrame PlasmaFrame(double t)
{
    constexpr uint8_t ramp[] = {0, 1, 9, 11, 15, 14, 12, 4};
    constexpr uint8_t shades[] = {0x20, 0xB0, 0xB1, 0xB2};
    constexpr int levels = (sizeof ramp - 1) * 4;
    TFrame frame{};
    for (int y = 0; y < ConsoleHeight; ++y) {
        for (int x = 0; x < ConsoleWidth; ++x) {
            const double v = std::sin(x * 0.13 + t) + std::sin(y * 0.21 + t * 0.7) +
                             std::sin((x + y) * 0.08 + t * 1.3) +
                             std::sin(std::hypot(x - 40, y - 25) * 0.15 - t);
            int level = static_cast<int>((v + 4) / 8 * levels);
            level = level < 0 ? 0 : level >= levels ? levels - 1 : level;
            TCharCell& cell = frame[static_cast<size_t>(y * ConsoleWidth + x)];
            cell.Char = shades[level % 4];
            cell.Attr = static_cast<uint16_t>(ramp[level / 4 + 1] | ramp[level / 4] << 4);
        }
    }
    return frame;
}

std::vector<TFrame> PlasmaFrames()
{
    std::vector<TFrame> frames;
    for (int i = 0; i < 64; ++i)
        frames.push_back(PlasmaFrame(i * 0.15));
    return frames;
}

double NaiveBytes(const TFrame& frame)
{
    double bytes = 0;
    for (size_t i = 0; i < frame.size(); ++i) {
        const uint32_t fg = ConsolePalette[frame[i].Attr & 15];
        const uint32_t bg = ConsolePalette[frame[i].Attr >> 4 & 15];
        const auto digits = [](uint32_t rgb) {
            int n = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                const uint32_t c = rgb >> shift & 0xFF;
                n += c >= 100 ? 3 : c >= 10 ? 2 : 1;
            }
            return n;
        };
        bytes += 2 + 5 + digits(fg) + 2 + 6 + digits(bg) + 2 + Cp437Utf8[frame[i].Char].Length;
        if (i % ConsoleWidth == 0)
            bytes += 8;  // the row's cursor address
    }
    return bytes;
}

void FullRepaint(benchmark::State& state)
{
    std::mt19937 random(7);
    TFrame frame{};
    for (TCharCell& cell : frame) {
        cell.Char = static_cast<uint8_t>(random());
        cell.Attr = static_cast<uint16_t>(random() & 0xFF);
    }
    TScreenEncoder encoder;
    size_t bytes = 0;
    for (auto _ : state) {
        encoder.Invalidate();
        const std::string_view out = encoder.Encode(frame.data());
        benchmark::DoNotOptimize(out.data());
        bytes = out.size();
    }
    state.counters["bytes/frame"] = static_cast<double>(bytes);
    state.counters["naive bytes/frame"] = NaiveBytes(frame);
}
BENCHMARK(FullRepaint);

void Plasma(benchmark::State& state)
{
    const std::vector<TFrame> frames = PlasmaFrames();
    double naive = 0;
    double changed = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        naive += NaiveBytes(frames[i]);
        const TFrame& before = frames[(i + frames.size() - 1) % frames.size()];
        for (size_t c = 0; c < before.size(); ++c)
            changed += frames[i][c].Char != before[c].Char || frames[i][c].Attr != before[c].Attr;
    }
    TScreenEncoder encoder;
    encoder.Encode(frames.back().data());
    size_t index = 0;
    double bytes = 0;
    int64_t encoded = 0;
    for (auto _ : state) {
        const std::string_view out = encoder.Encode(frames[index].data());
        benchmark::DoNotOptimize(out.data());
        bytes += static_cast<double>(out.size());
        ++encoded;
        index = (index + 1) % frames.size();
    }
    state.counters["bytes/frame"] = bytes / static_cast<double>(encoded);
    state.counters["naive bytes/frame"] = naive / static_cast<double>(frames.size());
    state.counters["changed cells"] = changed / static_cast<double>(frames.size());
}
BENCHMARK(Plasma);

void Unchanged(benchmark::State& state)
{
    const TFrame frame = PlasmaFrame(0);
    TScreenEncoder encoder;
    encoder.Encode(frame.data());
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string_view out = encoder.Encode(frame.data());
        benchmark::DoNotOptimize(out.data());
        bytes = out.size();
    }
    state.counters["bytes/frame"] = static_cast<double>(bytes);
}
BENCHMARK(Unchanged);

}  // namespace
