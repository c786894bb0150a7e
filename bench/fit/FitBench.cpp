// The picture fitted to the terminal: what scaling the 160 x 100 frame to a grid and turning it
// into cells costs per frame, and how many bytes a second the whole show sends to terminals of
// several sizes in both looks (the show run offline at 60 frames a second, start to end), and
// how soon Escape ends the show when the terminal is read over a slow link.
// Run from the folder that holds the archive `tarvo`.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "ShowPictures.h"
#include "app/Consoles.h"
#include "app/ShowSettings.h"
#include "audio/Dynamic_Bass.h"
#include "common/OfflineShow.h"
#include "content/TalvexDb.h"
#include "globals/Globals.h"
#include "surfaces/AsciiDraw.h"
#include "surfaces/Resampler.h"

namespace {

// Resampling and conversion of one frame into a grid of the given size, in the given look.
void Convert(benchmark::State& state, TLook look)
{
    if (look == TLook::Table && !LoadShowTable()) {
        state.SkipWithError("no archive here to read the table from");
        return;
    }
    const auto columns = static_cast<int32_t>(state.range(0));
    const auto rows = static_cast<int32_t>(state.range(1));
    const TSystemSurface picture = PlasmaPicture();
    TResampler resampler;
    TAsciiDevice device;
    device.SetSize(columns, rows);
    std::vector<TCharCell> cells(static_cast<size_t>(columns * rows));
    TSystemSurface blocks;
    blocks.SetSize(columns, 2 * rows);
    for (auto _ : state) {
        if (look == TLook::Blocks) {
            resampler.Resample(picture, blocks, 0, 0, columns, 2 * rows);
            benchmark::DoNotOptimize(blocks.Bits());
        } else {
            resampler.Resample(picture, *device.Surface, 1, 1, columns, rows);
            device.Convert(cells);
            benchmark::DoNotOptimize(cells.data());
        }
    }
}

// The whole show on a terminal of the given size: bytes per second of show time.
void ShowBytes(benchmark::State& state, TLook look)
{
    const auto columns = static_cast<int32_t>(state.range(0));
    const auto rows = static_cast<int32_t>(state.range(1));
    TShowOptions options;
    options.Look = look;
    options.Shades = TShadeModel::Pattern;
    double bytes = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        int64_t run = 0;
        RunShowOffline(
            [&] {
                auto& terminal = static_cast<TMemoryTerminal&>(*Console->OutputHandle);
                if (run++ == 0)
                    terminal.Resize(columns, rows);
                bytes += static_cast<double>(terminal.Output.size());
                // The previous run left the position at its end.
                return run < 60 || MusicPosition.load() < 8.95f;
            },
            options);
        frames += run;
    }
    const double seconds = static_cast<double>(frames) / 60.0;
    state.counters["MB/s"] = bytes / seconds / 1e6;
    state.counters["bytes/frame"] = bytes / static_cast<double>(frames);
}

using TSteady = std::chrono::steady_clock;

// Reads the terminal's output at no more than `rate` bytes a second, as a slow link passes it on,
// for `seconds` or until the program has ended; true when it ended.
bool ReadSlowly(int master, pid_t child, double rate, double seconds)
{
    const auto end = TSteady::now() +
                     std::chrono::duration_cast<TSteady::duration>(std::chrono::duration<double>(seconds));
    double allowance = 0;
    TSteady::time_point last = TSteady::now();
    char buffer[4096];
    while (TSteady::now() < end) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child)
            return true;
        const TSteady::time_point now = TSteady::now();
        allowance = std::min(allowance + rate * std::chrono::duration<double>(now - last).count(), 4096.0);
        last = now;
        pollfd p{master, POLLIN, 0};
        if (allowance < 1 || poll(&p, 1, 0) <= 0) {
            usleep(2000);
            continue;
        }
        const ssize_t n = read(master, buffer, static_cast<size_t>(allowance));
        if (n > 0)
            allowance -= static_cast<double>(n);
    }
    return false;
}

// The show on an 80 x 24 pseudo-terminal read at range(0) KB/s: the time from Escape to its exit.
void EscapeToExit(benchmark::State& state)
{
    const double rate = static_cast<double>(state.range(0)) * 1000.0;
    for (auto _ : state) {
        int master = -1;
        winsize size{24, 80, 0, 0};
        const pid_t child = forkpty(&master, nullptr, nullptr, &size);
        if (child == 0) {
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            execl("./tarvo-demo", "tarvo-demo", static_cast<char*>(nullptr));
            _exit(127);
        }
        ReadSlowly(master, child, rate, 5.0);
        const TSteady::time_point typed = TSteady::now();
        if (write(master, "\x1b", 1) != 1 || !ReadSlowly(master, child, rate, 30.0)) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            state.SkipWithError("the show did not end within 30 s of Escape");
        }
        state.SetIterationTime(std::chrono::duration<double>(TSteady::now() - typed).count());
        close(master);
    }
}

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Args({77, 24})->Args({80, 25})->Args({192, 60})->Unit(benchmark::kMicrosecond);
}

void Terminals(benchmark::internal::Benchmark* b)
{
    b->Args({80, 24})->Args({80, 50})->Args({160, 50})->Iterations(1)->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(Convert, table, TLook::Table)->Apply(Sizes);
BENCHMARK_CAPTURE(Convert, blocks, TLook::Blocks)->Apply(Sizes);
BENCHMARK_CAPTURE(ShowBytes, table, TLook::Table)->Apply(Terminals);
BENCHMARK_CAPTURE(ShowBytes, blocks, TLook::Blocks)->Apply(Terminals);
BENCHMARK(EscapeToExit)
    ->Arg(50)
    ->Arg(200)
    ->Arg(1000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
