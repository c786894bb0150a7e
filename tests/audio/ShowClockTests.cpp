// The show's clock as the audio layer keeps it: the silent output pulled by the frames, the
// device's events queued on its thread and run on the program thread once heard.
#include "audio/AudioFixtures.h"
#include "audio/MusicEvents.h"
#include "audio/OutputClock.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

TEST(MusicEventQueue, KeepsOrderAcrossTheWrapAndRefusesWhenFull)
{
    TMusicEventQueue<4> queue;
    EXPECT_EQ(queue.Front(), nullptr);
    uint64_t next = 0, expected = 0;
    // Three rounds of fill-and-drain walk the indices past the capacity several times.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(queue.Push({next++}));
        while (const TMusicEvent* e = queue.Front()) {
            EXPECT_EQ(e->Sample, expected++);
            queue.Pop();
        }
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(queue.Push({next++}));
    EXPECT_FALSE(queue.Push({999})) << "a full queue drops the event";
    EXPECT_EQ(queue.Front()->Sample, expected) << "and keeps what it had";
    queue.Clear();
    EXPECT_EQ(queue.Front(), nullptr);
}

TEST(OutputClock, HeardSampleExtrapolatesTheLastHandOverAndStopsAtItsEnd)
{
    TOutputClock clock(1000);  // 1000 frames a second: a frame per millisecond
    EXPECT_EQ(clock.HeardAt(5'000'000'000, 0), 0u) << "nothing handed over yet";
    clock.Stamp(5000, 100, 2'000'000'000);  // frames 5000-5099 handed over at 2 s
    const struct {
        int64_t At;      // ns
        uint64_t Delay;  // frames
        uint64_t Heard;
    } cases[] = {
        {2'000'000'000, 0, 5000},   // at the hand-over
        {2'040'000'000, 0, 5040},   // 40 ms on
        {2'040'000'000, 30, 5010},  // behind by the delay
        {2'500'000'000, 0, 5100},   // a late callback: never past what was handed over
        {1'000'000'000, 0, 5000},   // a reading older than the stamp
        {2'000'000'000, 6000, 0},   // a delay longer than the whole stream
    };
    for (const auto& c : cases)
        EXPECT_EQ(clock.HeardAt(c.At, c.Delay), c.Heard) << c.At << " ns, delay " << c.Delay;
    clock.Reset();
    EXPECT_EQ(clock.HeardAt(5'000'000'000, 0), 0u);
}

class ShowClock : public ::testing::Test {
protected:
    void TearDown() override
    {
        UnloadBass();
        ChooseAudioDriver(nullptr);
    }

    HMUSIC Start(int32_t device, const TItModule& module)
    {
        LoadBass("bass.dll");
        if (!BASS_Init(device, 44100, 0, nullptr, nullptr))
            return 0;
        Bytes = WriteItModule(module);
        const HMUSIC music =
            BASS_MusicLoad(-1, Bytes.data(), 0, static_cast<DWORD>(Bytes.size()), BASS_MUSIC_RAMPS, 0);
        Listen(music, Log, Taps);
        BASS_ChannelPlay(music, -1);
        return music;
    }

    static TItModule Notes()
    {
        TItModule m = FixtureModule(2, 16, 2, 2, 150);
        for (int r = 0; r < 16; r += 3)
            PutNote(m.Patterns[static_cast<size_t>(r % 2)], r, r % 2, 50 + r, 11 + r % 2);
        return m;
    }

    std::vector<uint8_t> Bytes;
    TEventLog Log;
    TInstrumentTap Taps[2];
};

// What each frame of the given lengths reports: on the silent output, pulled by the frames;
// on the no-sound device, pulled by hand with the whole samples of the frames' running total.
TEST_F(ShowClock, SilentOutputPullsExactlyTheFramesTime)
{
    const std::vector<std::vector<double>> lengths = {{1000.0 / 60}, {7.0, 23.3, 16.7, 0.01}, {33.4}};
    for (const auto& pattern : lengths) {
        const auto frames = [&](auto&& frame) {
            double total = 0;
            for (int i = 0; i < 300; ++i) {
                const double length = pattern[static_cast<size_t>(i) % pattern.size()];
                frame(length, static_cast<DWORD>(std::floor((total + length) * 44.1)) -
                                  static_cast<DWORD>(std::floor(total * 44.1)));
                total += length;
            }
        };
        std::vector<size_t> silent, pulled;
        ASSERT_NE(Start(BassSilentDevice, Notes()), 0u);
        frames([&](double length, DWORD) {
            AdvanceShowClock(length);
            silent.push_back(Log.Lines.size());
        });
        const std::vector<std::string> silentLines = Log.Lines;
        UnloadBass();
        Log = {};
        const HMUSIC music = Start(0, Notes());
        frames([&](double length, DWORD samples) {
            AdvanceShowClock(length);  // nothing on the no-sound device: its caller pulls
            RenderMusic(music, nullptr, samples);
            pulled.push_back(Log.Lines.size());
        });
        EXPECT_EQ(silent, pulled) << "events per frame, frames of " << pattern[0] << " ms ...";
        EXPECT_EQ(silentLines, Log.Lines);
        EXPECT_GT(Log.Rows, 20);
        UnloadBass();
        Log = {};
    }
}

TEST_F(ShowClock, PausedSilentOutputStandsStillAndLeavesThePullToTheCaller)
{
    const HMUSIC music = Start(BassSilentDevice, Notes());
    ASSERT_NE(music, 0u);
    EXPECT_EQ(RenderMusic(music, nullptr, 44100), 0u) << "the playing output pulls by itself";
    ASSERT_NE(BASS_Pause(), 0);
    AdvanceShowClock(1000);
    EXPECT_EQ(Log.Rows, 0);
    EXPECT_EQ(RenderMusic(music, nullptr, 4410), 4410u);
    const int rows = Log.Rows;
    EXPECT_GT(rows, 0);
    ASSERT_NE(BASS_Start(), 0);
    EXPECT_EQ(RenderMusic(music, nullptr, 4410), 0u);
    AdvanceShowClock(100);
    EXPECT_GT(Log.Rows, rows);
}

// On a device the rows render on its thread, but nothing of them reaches the callbacks until
// the program thread asks, and then only what is heard, in order and on the asking thread.
TEST_F(ShowClock, DeviceEventsRunOnTheProgramThreadOnceHeard)
{
    ChooseAudioDriver("dummy");
    static std::thread::id caller;
    static bool foreign = false;
    caller = std::this_thread::get_id();
    foreign = false;
    const HMUSIC music = Start(-1, Notes());
    ASSERT_NE(music, 0u);
    BASS_ChannelSetSync(
        music, BASS_SYNC_MUSICPOS, ~0ULL,
        [](HSYNC, DWORD, DWORD, void*) { foreign = foreign || std::this_thread::get_id() != caller; },
        nullptr);
    usleep(300000);  // a dozen rows rendered
    EXPECT_EQ(Log.Rows, 0) << "reported before the program thread asked";
    AdvanceShowClock(0);
    const int heard = Log.Rows;
    // 300 ms less the device's buffer of 46 ms, at 33 ms a row.
    EXPECT_GE(heard, 4);
    EXPECT_LE(heard, 10);
    for (int i = 0; i < 30; ++i) {
        usleep(16000);
        AdvanceShowClock(16);
    }
    EXPECT_GT(Log.Rows, heard + 6);
    EXPECT_FALSE(foreign);
    size_t row = 0;
    for (const std::string& line : Log.Lines) {
        if (line[0] == 'R') {
            EXPECT_EQ(line, "R " + std::to_string(row / 16) + " " + std::to_string(row % 16));
            ++row;
        }
    }
}

}  // namespace
