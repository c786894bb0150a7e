// The whole show (its first pass, 4,147 frames at 60 a second) captured by tarvo-capture's own
// code at 80 x 25 cells of 8 x 16 pixels in the table look: to an H.264 video, to an asciicast
// recording and to a WAV. Reported beside the wall time: the show's length over that time (how
// many times faster than real time) and the file's size per minute of show. Run on one core
// (taskset -c N) for the one-core figure; FFmpeg's encoder threads otherwise spread.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>

#include "capture/ShowCapture.h"

namespace {

void CaptureWholeShow(benchmark::State& state, const char* extension)
{
    // As a user asks for it, so the options are the tool's own.
    const std::string output =
        (std::filesystem::temp_directory_path() / (std::string("tarvo-bench.") + extension)).string();
    const char* const arguments[] = {"tarvo-capture", "--size", "80x25", "--look", "table", output.c_str()};
    const int count = static_cast<int>(std::size(arguments));
    TCaptureOptions options;
    std::string error;
    if (!ParseCaptureOptions(count, arguments, options, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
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

BENCHMARK_CAPTURE(CaptureWholeShow, mp4, "mp4")->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(CaptureWholeShow, cast, "cast")->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
// The music alone still runs every frame of the show: the show's own share of the others.
BENCHMARK_CAPTURE(CaptureWholeShow, wav, "wav")->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
