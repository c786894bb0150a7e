// The muted show keeps the show's own clock: on a driven clock it stands, frame by frame, where
// the offline show (the music pulled by hand before every frame) stands, whatever each frame
// took.
#include "app/Main.h"
#include "audio/Dynamic_Bass.h"
#include "common/OfflineShow.h"
#include "platform/Clocks.h"
#include "platform/TerminalDevices.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int Frames = 900;  // 15 s: two orders of the tune

std::string Archive()
{
    const char* out = std::getenv("TARVO_OUT");
    return std::string(out ? out : TARVO_OUT_DIR) + "/tarvo";
}

// The position before each frame of the muted show on a driven clock, each frame lasting
// `frameMilliseconds`.
std::vector<float> MutedPositions(double frameMilliseconds)
{
    TDrivenClock clock;
    auto terminal = std::make_unique<TMemoryTerminal>();
    terminal->Columns = 80;
    terminal->Rows = 50;
    FILE* quiet = std::fopen("/dev/null", "w");
    TShowHost host;
    host.Terminal = std::move(terminal);
    host.Clock = &clock;
    host.TextOut = quiet;
    host.AudioDevice = BassSilentDevice;
    host.Options.ArchivePath = Archive();
    host.Options.Seed = 0;
    std::vector<float> positions;
    host.BeforeFrame = [&] {
        positions.push_back(MusicPosition.load());
        clock.Advance(frameMilliseconds);
        return positions.size() < Frames;
    };
    RunShow(std::move(host));
    BASS_Free();
    std::fclose(quiet);
    return positions;
}

TEST(MutedShow, KeepsTheOfflineShowsPositionsFrameByFrame)
{
    if (!std::filesystem::exists(Archive()))
        GTEST_SKIP() << "no archive built";
    TShowOptions options;
    options.ArchivePath = Archive();
    std::vector<float> offline;
    RunShowOffline(
        [&] {
            offline.push_back(MusicPosition.load());
            return offline.size() < Frames;
        },
        options);
    ASSERT_EQ(offline.size(), static_cast<size_t>(Frames));
    EXPECT_GT(offline.back(), 1.9f);
    // A frame of 1/60 s is 735 samples.
    EXPECT_EQ(MutedPositions(1000.0 / 60), offline);
    // Frames of 1/30 s: every second frame of the offline show.
    const std::vector<float> halved = MutedPositions(1000.0 / 30);
    for (size_t i = 0; i < Frames / 2; ++i)
        ASSERT_EQ(halved[i], offline[2 * i]) << "frame " << i;
}

}  // namespace
