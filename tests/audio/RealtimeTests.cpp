// Real-time playback under SDL's silent dummy driver, with the program thread asking for the
// heard events once a frame as the show does: the position keeps the device's pace, and never
// leads the wall clock by a callback period, since rows are reported once heard, not when
// rendered. Exact timing is
// tested offline; the drift of the driver itself is measured by bench_audio.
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
// The dummy driver's device buffer: one callback period.
constexpr double CallbackSeconds = 2048.0 / 44100;
constexpr double FrameMilliseconds = 1000.0 / 60;

TEST(RealtimePlayback, MusicKeepsTheDevicesPaceAndNeverLeadsTheWallClockByACallback)
{
    ChooseAudioDriver("dummy");
    const std::vector<uint8_t> tune = WriteItModule(ComposeTune());
    ASSERT_TRUE(LoadBass("bass.dll"));
    ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
    TShowStage stage;
    stage.SetMusicPosition(0.0f);
    stage.Set(MusicHandle,
              BASS_MusicLoad(-1, tune.data(), 0, static_cast<DWORD>(tune.size()), BASS_MUSIC_RAMPS, 0));
    ASSERT_NE(MusicHandle, 0u);
    BASS_ChannelSetSync(MusicHandle, BASS_SYNC_MUSICPOS, ~0ULL, &MusicSync, nullptr);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(BASS_ChannelPlay(MusicHandle, -1));

    // Past the first order's end, so the order part of the position counts too. Each row is
    // read with the wall time at which it first showed.
    struct TReading {
        double Music, Wall;
    };
    std::vector<TReading> rows;
    for (double wall = 0; wall < 1.2 * OrderSeconds;) {
        std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int>(FrameMilliseconds * 1000)));
        AdvanceShowClock(FrameMilliseconds);
        wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double music = MusicPosition.load() * OrderSeconds;
        if (rows.empty() || music != rows.back().Music)
            rows.push_back({music, wall});
    }
    UnloadBass();
    ChooseAudioDriver(nullptr);
    ASSERT_GT(rows.size(), 60u);

    // The pace: from the first row seen to the last. A busy machine makes the driver's thread
    // wake late, never early (0.971 was seen with a parallel build beside it); whole-millisecond
    // sleeps gain it at most 1 %.
    const double pace = (rows.back().Music - rows.front().Music) / (rows.back().Wall - rows.front().Wall);
    EXPECT_GT(pace, 0.95);
    EXPECT_LT(pace, 1.01);
    // A row is reported once it is heard, which is after the device was handed it: ahead of
    // the wall clock by at most the half frame asked ahead and what the driver gained.
    double lead = -1e9;
    for (const TReading& r : rows)
        lead = std::max(lead, r.Music - r.Wall);
    EXPECT_LE(lead, CallbackSeconds);
    RecordProperty("pace", std::to_string(pace));
    RecordProperty("lead_ms", std::to_string(1000 * lead));
    EXPECT_LT(rows.front().Wall, 0.2) << "the first row shows within a few callbacks";
}

}  // namespace
