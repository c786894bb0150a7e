// What one frame and one tick of the whole show cost at a busy moment of each scene: the show runs
// offline (driven clock, music pulled on the no-sound device, terminal in memory) from its start
// to the position (common/OfflineShow.h), then its frames or ticks are timed there. A frame is
// everything DoFrame does, the physics step and the encoding into terminal bytes included; the
// ticks of a timed frame are not run, they are timed on their own. Heap allocations are counted
// too: a frame should make none.
//
// Built into the folder that holds the archive `tarvo` (build/out) and run from there.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "WorkCounters.h"
#include "app/Main.h"
#include "audio/Dynamic_Bass.h"
#include "common/OfflineShow.h"
#include "globals/Globals.h"

namespace {

std::atomic<int64_t> Allocations{0};

}  // namespace

void* operator new(std::size_t size)
{
    Allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size > 0 ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

enum class TMeasure { Frame, Tick };

// Runs the show to `position`, then times `measure` there.
void RunAt(benchmark::State& state, float position, TMeasure measure)
{
    const bool started = RunShowOffline([&] {
        if (MusicPosition.load() < position)
            return true;
        TEmuTimer& timer = *DemoMain->Timer;
        const int64_t before = Allocations.load();
        const TWorkCounters work = WorkSnapshot();
        for (auto _ : state) {
            if (measure == TMeasure::Frame)
                DemoMain->DoFrame(timer);
            else
                DemoMain->DoTick(timer);
        }
        state.counters["allocs"] = benchmark::Counter(static_cast<double>(Allocations.load() - before),
                                                      benchmark::Counter::kAvgIterations);
        ReportWork(state, work);
        return false;
    });
    if (!started)
        state.SkipWithError("the show did not start: run from the folder with the archive `tarvo`");
}

struct TMoment {
    const char* Name;
    float Position;
};

constexpr TMoment Moments[] = {
    {"cyborg", 1.5f},     {"tower", 2.5f},   {"one_wall", 3.5f}, {"three_wall", 4.6f},
    {"mainstream", 5.5f}, {"cyborg2", 7.5f}, {"elastic", 8.5f},
};

// From the start of the show to its first frame at 8.9, the scene furthest in: brought there
// by --start (the frames run undrawn), and played there frame by frame as tarvo-still does.
void StartAt(benchmark::State& state, bool skip)
{
    constexpr double position = 8.9;
    TShowOptions options;
    options.StartPosition = skip ? position : 0.0;
    for (auto _ : state) {
        const bool started = RunShowOffline([] { return MusicPosition.load() < position; }, options);
        if (!started)
            state.SkipWithError("the show did not start: run from the folder with the archive `tarvo`");
    }
}

const bool Registered = [] {
    for (const TMoment& m : Moments) {
        benchmark::RegisterBenchmark((std::string("Frame/") + m.Name).c_str(), RunAt, m.Position,
                                     TMeasure::Frame)
            ->Iterations(600)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("Tick/") + m.Name).c_str(), RunAt, m.Position,
                                     TMeasure::Tick)
            ->Iterations(600)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("Start/skip_to_8.9", StartAt, true)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Start/play_to_8.9", StartAt, false)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
