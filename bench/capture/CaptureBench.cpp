// The whole show (its first pass, 4,147 frames at 60 a second) captured by tarvo-capture's own
// code at 80 x 25 cells of 8 x 16 pixels, in the table look: to an H.264 video and to an
// asciicast recording. Reported beside the wall time: the show's length over that time (how
// many times faster than real time) and the file's size per minute of show. Run on one core
// (taskset -c N) for the one-core figure; FFmpeg's encoder threads otherwise spread.
//
// Built into the folder that holds the archive `tarvo` (build/out) and run from there.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "capture/ShowCapture.h"

namespace {

void CaptureWholeShow(benchmark::State& state, TOutputKind kind, const char* extension)
{
    TCaptureOptions options;
    options.Kind = kind;
    options.Columns = 80;
    options.Rows = 25;
    options.Show.Look = TLook::Table;
    options.Show.Shades = TShadeModel::Pattern;
    options.Show.CellAspectWidth = options.CellWidth;
    options.Show.CellAspectHeight = options.CellHeight;
    options.Show.MaxFps = 0;
    options.Output =
        (std::filesystem::temp_directory_path() / (std::string("tarvo-bench.") + extension)).string();
    TCaptureResult result;
    for (auto _ : state)
        result = CaptureShow(options);
    if (!result.Done) {
        state.SkipWithError(result.Error.c_str());
        return;
    }
    const double showSeconds = static_cast<double>(result.Frames) / options.Fps;
    const auto bytes = static_cast<double>(std::filesystem::file_size(options.Output));
    std::filesystem::remove(options.Output);
    state.counters["frames"] = static_cast<double>(result.Frames);
    state.counters["x_real_time"] = benchmark::Counter(showSeconds * static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate);
    state.counters["MB_per_minute"] = bytes / 1e6 / (showSeconds / 60);
}

BENCHMARK_CAPTURE(CaptureWholeShow, mp4, TOutputKind::Mp4, "mp4")
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(CaptureWholeShow, cast, TOutputKind::Cast, "cast")
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace
