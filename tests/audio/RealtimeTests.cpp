// Real-time playback under SDL's silent dummy driver: the position follows the wall clock.
// Exact timing is tested offline; this holds only what a loaded machine cannot excuse. The
// drift itself is measured by bench_audio.
#include "audio/AudioFixtures.h"
#include "common/ShowStage.h"
#include "compose/Composition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// One order of the tune lasts 64 rows x 6 ticks x 20 ms.
constexpr double OrderSeconds = 7.68;
// The dummy driver's device buffer: the music is rendered that far ahead of the wall clock.
constexpr double DeviceBufferSeconds = 2048.0 / 44100;

TEST(RealtimePlayback, MusicNeverLeadsTheWallClockAndLagsByLittle)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::vector<uint8_t> tune = WriteItModule(ComposeTune());
    ASSERT_TRUE(LoadBass("bass.dll"));
    ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
    TShowStage stage;
    stage.SetMusicPosition(0.0f);
    stage.Set(MusicHandle,
              BASS_MusicLoad(-1, tune.data(), 0, static_cast<DWORD>(tune.size()), BASS_MUSIC_RAMPS, 0));
    ASSERT_NE(MusicHandle, 0u);
    const auto start = std::chrono::steady_clock::now();
    const auto wallSeconds = [start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    ASSERT_TRUE(BASS_ChannelPlay(MusicHandle, -1));
    BASS_ChannelSetSync(MusicHandle, BASS_SYNC_MUSICPOS, ~0ULL, &MusicSync, nullptr);

    // Past the first order's end, so the order part of the position counts too. The wall
    // clock is read after the position, so a late reading can only favour the music.
    double music = 0, wall = 0, lead = -1e9;
    while (wall < 1.2 * OrderSeconds) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        music = MusicPosition.load() * OrderSeconds;
        wall = wallSeconds();
        lead = std::max(lead, music - wall);
    }
    UnloadBass();
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_LE(lead, DeviceBufferSeconds);
    EXPECT_GE(music, 0.9 * wall) << "music " << music << " s, wall " << wall << " s";
}

}  // namespace
