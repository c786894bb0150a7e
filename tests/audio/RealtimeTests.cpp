// Real-time playback under SDL's silent dummy driver: the position follows the wall clock.
#include "audio/AudioFixtures.h"
#include "compose/Composition.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

TEST(RealtimePlayback, PositionFollowsTheWallClockUnderTheDummyDriver)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::vector<uint8_t> tune = WriteItModule(ComposeTune());
    ASSERT_TRUE(LoadBass("bass.dll"));
    ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
    MusicPosition.store(0.0f);
    MusicHandle = BASS_MusicLoad(-1, tune.data(), 0, static_cast<DWORD>(tune.size()), BASS_MUSIC_RAMPS, 0);
    ASSERT_NE(MusicHandle, 0u);
    ASSERT_TRUE(BASS_ChannelPlay(MusicHandle, -1));
    const auto start = std::chrono::steady_clock::now();
    BASS_ChannelSetSync(MusicHandle, BASS_SYNC_MUSICPOS, ~0ULL, &MusicSync, nullptr);

    // One order lasts 64 rows x 6 ticks x 20 ms = 7.68 s.
    std::this_thread::sleep_for(std::chrono::seconds(20));
    const float position = MusicPosition.load();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    UnloadBass();
    unsetenv("SDL_AUDIODRIVER");
    const double music = position * 7.68;
    // The position moves in rows of 0.12 s and runs ahead of the ear by one device buffer.
    EXPECT_NEAR(music, wall, 0.02 * wall) << "music " << music << " s, wall " << wall << " s";
}

}  // namespace
