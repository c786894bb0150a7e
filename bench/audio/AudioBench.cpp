// The audio thread's cost for our tune, and how soon a started music reports its first row.
#include "audio/Dynamic_Bass.h"
#include "compose/Composition.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

const std::vector<uint8_t>& Tune()
{
    static const std::vector<uint8_t> bytes = WriteItModule(ComposeTune());
    return bytes;
}

// The tune loaded and started with the callbacks the show sets: rows, and instruments 11 and 12.
HMUSIC PlayTuneAsTheShowDoes()
{
    const HMUSIC music =
        BASS_MusicLoad(-1, Tune().data(), 0, static_cast<DWORD>(Tune().size()), BASS_MUSIC_RAMPS, 0);
    BASS_ChannelSetSync(music, BASS_SYNC_MUSICPOS, ~0ULL, &MusicSync, nullptr);
    static std::atomic<int> hits{0};
    auto hit = [](HSYNC, DWORD, DWORD, void*) { hits.fetch_add(1, std::memory_order_relaxed); };
    BASS_ChannelSetSync(music, BASS_SYNC_MUSICINST, 0xFFFFFFFFFFFF000BULL, hit, nullptr);
    BASS_ChannelSetSync(music, BASS_SYNC_MUSICINST, 0xFFFFFFFFFFFF000CULL, hit, nullptr);
    BASS_ChannelPlay(music, -1);
    return music;
}

// One second of the tune per iteration, rendered and scanned for rows and instruments as
// the device thread does it; the time per iteration is the share of one core it takes.
void BM_RenderOneSecondOfTune(benchmark::State& state)
{
    LoadBass("bass.dll");
    BASS_Init(0, 44100, 0, nullptr, nullptr);
    const HMUSIC music = PlayTuneAsTheShowDoes();
    std::vector<float> out(2 * 1024);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (DWORD done = 0; done < 44100;) {
            const DWORD n = std::min<DWORD>(1024, 44100 - done);
            done += RenderMusic(music, out.data(), n);
        }
        benchmark::DoNotOptimize(out.data());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["core_share_pct"] = 100.0 * seconds / static_cast<double>(state.iterations());
    state.counters["position"] = MusicPosition.load();
    UnloadBass();
}
BENCHMARK(BM_RenderOneSecondOfTune)->Unit(benchmark::kMillisecond);

// PlayMusic's steps (load from memory, play, register the row callback) to the first row
// heard, on a running device of SDL's dummy driver.
void BM_PlayToFirstRow(benchmark::State& state)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    static std::atomic<bool> reported{false};
    auto first = [](HSYNC, DWORD, DWORD, void*) { reported.store(true); };
    for (auto _ : state) {
        LoadBass("bass.dll");
        if (!BASS_Init(-1, 44100, 0, nullptr, nullptr)) {
            state.SkipWithError("no dummy audio driver");
            break;
        }
        reported = false;
        const auto start = std::chrono::steady_clock::now();
        const HMUSIC music =
            BASS_MusicLoad(-1, Tune().data(), 0, static_cast<DWORD>(Tune().size()), BASS_MUSIC_RAMPS, 0);
        BASS_ChannelPlay(music, -1);
        BASS_ChannelSetSync(music, BASS_SYNC_MUSICPOS, ~0ULL, first, nullptr);
        while (!reported.load()) {
            std::this_thread::yield();
            AdvanceShowClock(0);  // the frame loop's call, which runs the heard rows' callbacks
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        UnloadBass();
    }
    unsetenv("SDL_AUDIODRIVER");
}
BENCHMARK(BM_PlayToFirstRow)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// How far the music's position drifts from the wall clock over 20 s of real-time playback on
// SDL's dummy driver, in per cent of the wall time (negative: the music lags).
void BM_RealtimeDrift(benchmark::State& state)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    constexpr double orderSeconds = 7.68;  // 64 rows x 6 ticks x 20 ms
    for (auto _ : state) {
        LoadBass("bass.dll");
        if (!BASS_Init(-1, 44100, 0, nullptr, nullptr)) {
            state.SkipWithError("no dummy audio driver");
            break;
        }
        MusicPosition.store(0.0f);
        const HMUSIC music =
            BASS_MusicLoad(-1, Tune().data(), 0, static_cast<DWORD>(Tune().size()), BASS_MUSIC_RAMPS, 0);
        const auto start = std::chrono::steady_clock::now();
        BASS_ChannelPlay(music, -1);
        BASS_ChannelSetSync(music, BASS_SYNC_MUSICPOS, ~0ULL, &MusicSync, nullptr);
        // Frames of 1/60 s, each asking for the rows heard by then, as the show's loop does.
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
            std::this_thread::sleep_for(std::chrono::microseconds(16667));
            AdvanceShowClock(1000.0 / 60);
        }
        const double played = MusicPosition.load() * orderSeconds;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        UnloadBass();
        state.counters["drift_pct"] = 100.0 * (played - wall) / wall;
    }
    unsetenv("SDL_AUDIODRIVER");
}
BENCHMARK(BM_RealtimeDrift)->Iterations(1)->Unit(benchmark::kSecond);

// What the show clock costs the frame loop, per frame of 1/60 s: on the silent output, the
// frame's share of the tune rendered unheard with its events; on a device (SDL's dummy
// driver), the heard events handed over, the device thread rendering meanwhile.
void BM_ShowClockFrame(benchmark::State& state)
{
    const int32_t device = static_cast<int32_t>(state.range(0));
    if (device == -1)
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    LoadBass("bass.dll");
    if (!BASS_Init(device, 44100, 0, nullptr, nullptr)) {
        state.SkipWithError("no output");
        return;
    }
    const HMUSIC music = PlayTuneAsTheShowDoes();
    for (auto _ : state) {
        AdvanceShowClock(1000.0 / 60);
        if (BASS_ChannelIsActive(music) != BASS_ACTIVE_PLAYING) {
            state.PauseTiming();
            BASS_ChannelPlay(music, 1);
            state.ResumeTiming();
        }
    }
    UnloadBass();
    unsetenv("SDL_AUDIODRIVER");
}
BENCHMARK(BM_ShowClockFrame)->Arg(BassSilentDevice)->Arg(-1)->Unit(benchmark::kMicrosecond);

}  // namespace
