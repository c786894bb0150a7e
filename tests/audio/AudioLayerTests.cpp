#include "audio/AudioFixtures.h"
#include "common/ShowStage.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class AudioLayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadBass("bass.dll"));
        ASSERT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr));
        Stage.SetMusicPosition(0.0f);
    }
    void TearDown() override { UnloadBass(); }

    TShowStage Stage;

    HMUSIC Load(const TItModule& module)
    {
        Bytes = WriteItModule(module);
        return BASS_MusicLoad(-1, Bytes.data(), 0, static_cast<DWORD>(Bytes.size()), BASS_MUSIC_RAMPS, 0);
    }

    // Pulls until the music ends or `frames` have been rendered; returns the frames rendered.
    static DWORD Pull(HMUSIC music, DWORD frames, DWORD step = 735)
    {
        DWORD done = 0;
        while (done < frames) {
            const DWORD got = RenderMusic(music, nullptr, std::min(step, frames - done));
            done += got;
            if (got == 0)
                break;
        }
        return done;
    }

    std::vector<uint8_t> Bytes;
    TEventLog Log;
    TInstrumentTap Taps[2];
};

TEST(MusicPositionMapping, OrderPlusRowOverSixtyFour)
{
    struct {
        DWORD Order, Row;
        float Position;
    } cases[] = {{3, 32, 3.5f}, {0, 0, 0.0f}, {8, 63, 8.984375f}, {1, 14, 1.21875f}};
    for (const auto& c : cases) {
        MusicSync(0, 0, c.Order | c.Row << 16, nullptr);
        EXPECT_EQ(MusicPosition.load(), c.Position) << c.Order << "/" << c.Row;
    }
}

TEST(BassLibrary, LinkedInLoadsAtOnceAndReportsItsVersion)
{
    EXPECT_TRUE(LoadBass("bass.dll"));
    EXPECT_TRUE(LoadBass(""));
    EXPECT_TRUE(BassLoaded());
    EXPECT_EQ(BASS_GetVersion(), 0x02030001u);
    UnloadBass();
    EXPECT_FALSE(BassLoaded());
}

TEST_F(AudioLayer, InitTwiceFailsAndFreeForgetsTheMusics)
{
    EXPECT_FALSE(BASS_Init(0, 44100, 0, nullptr, nullptr));
    const HMUSIC music = Load(FixtureModule(1, 16, 2, 6, 125));
    ASSERT_NE(music, 0u);
    EXPECT_TRUE(BASS_Free());
    EXPECT_FALSE(BASS_ChannelPlay(music, -1));
    EXPECT_EQ(Load(FixtureModule(1, 16, 2, 6, 125)), 0u) << "no music without an initialised device";
    EXPECT_FALSE(BASS_Init(0, 22050, 0, nullptr, nullptr)) << "the player renders at 44100 Hz only";
    EXPECT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr));
}

TEST_F(AudioLayer, EveryRowOnceAndInOrderAtAnyTempo)
{
    // Speed 1 at tempo 255 is the shortest row a module can have (one tick of 432 frames).
    struct {
        int Speed, Tempo;
    } cases[] = {{6, 125}, {1, 255}, {3, 200}, {2, 32}};
    for (const auto& c : cases) {
        BASS_Free();
        ASSERT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr));
        TEventLog log;
        TInstrumentTap taps[2];
        const HMUSIC music = Load(FixtureModule(3, 20, 2, c.Speed, c.Tempo));
        ASSERT_NE(music, 0u);
        Listen(music, log, taps);
        ASSERT_TRUE(BASS_ChannelPlay(music, -1));
        Pull(music, 44100 * 60, 256 + 77);  // pulls that straddle the chunk boundaries
        std::vector<std::string> expected;
        for (int o = 0; o < 3; ++o)
            for (int r = 0; r < 20; ++r)
                expected.push_back("R " + std::to_string(o) + " " + std::to_string(r));
        EXPECT_EQ(log.Lines, expected) << "speed " << c.Speed << " tempo " << c.Tempo;
    }
}

TEST_F(AudioLayer, InstrumentEventsFollowTheNotesOfEachRow)
{
    TItModule m = FixtureModule(2, 16, 4, 6, 125);
    TItPattern& p = m.Patterns[0];
    PutNote(p, 0, 0, 60, 11);         // a note with instrument 11
    PutNote(p, 1, 1, 62, 12);         // ... with 12
    PutNote(p, 2, 0, 64, 0);          // no instrument: the channel's last one, 11
    PutNote(p, 3, 0, ItNoNote, 12);   // an instrument without a note fires nothing ...
    PutNote(p, 4, 0, 60, 0);          // ... but is the channel's instrument from now on
    PutNote(p, 5, 2, ItNoteOff, 11);  // note-off, note-cut and fade are not notes
    PutNote(p, 5, 3, ItNoteCut, 11);
    PutNote(p, 6, 2, ItNoteFade, 12);
    PutNote(p, 7, 3, 60, 5);              // another instrument
    PutNote(p, 8, 2, 119, 11);            // two channels in one row, the highest note
    PutNote(p, 8, 3, 0, 11);              // ... and the lowest
    PutNote(m.Patterns[1], 0, 1, 60, 0);  // channel 1 still holds 12 in the next order

    const HMUSIC music = Load(m);
    ASSERT_NE(music, 0u);
    Listen(music, Log, Taps);
    ASSERT_TRUE(BASS_ChannelPlay(music, -1));
    Pull(music, 44100 * 30);

    std::vector<std::string> instruments;
    for (const auto& line : Log.Lines)
        if (line[0] == 'I')
            instruments.push_back(line);
    const std::vector<std::string> expected = {"I 11 0 0 0", "I 12 0 1 1", "I 11 0 2 0", "I 12 0 4 0",
                                               "I 11 0 8 2", "I 11 0 8 3", "I 12 1 0 1"};
    EXPECT_EQ(instruments, expected);
    // Each row's instruments come right after the row itself.
    const auto row8 = std::find(Log.Lines.begin(), Log.Lines.end(), "R 0 8");
    ASSERT_NE(row8, Log.Lines.end());
    EXPECT_EQ(*(row8 + 1), "I 11 0 8 2");
}

TEST_F(AudioLayer, WithoutAJumpTheMusicEndsAfterItsLastRow)
{
    const HMUSIC music = Load(FixtureModule(2, 16, 2, 6, 125));
    ASSERT_NE(music, 0u);
    Listen(music, Log, Taps);
    BASS_ChannelSetSync(music, BASS_SYNC_MUSICPOS, ~0ULL, &MusicSync, nullptr);
    EXPECT_EQ(MusicPosition.load(), 0.0f) << "0 until the first row";
    ASSERT_TRUE(BASS_ChannelPlay(music, -1));
    const DWORD total = 2 * 16 * 6 * 882;  // 2 orders of 16 rows of 6 ticks of 882 frames
    EXPECT_EQ(Pull(music, 4 * total), total);
    EXPECT_EQ(Log.Rows, 32);
    EXPECT_EQ(Log.Lines.back(), "R 1 15");
    EXPECT_EQ(MusicPosition.load(), 1.0f + 15.0f / 64.0f);
    EXPECT_EQ(RenderMusic(music, nullptr, 4096), 0u) << "an ended music renders nothing more";
    EXPECT_EQ(Log.Rows, 32);
}

TEST_F(AudioLayer, ALastRowThatJumpsBackLoopsTheMusic)
{
    TItModule m = FixtureModule(3, 16, 4, 6, 125);
    PutNote(m.Patterns[0], 0, 0, 60, 11);
    PutNote(m.Patterns[2], 15, 1, 60, 12);
    m.Patterns[2].At(15, 3).Command = ItCmdJump;
    m.Patterns[2].At(15, 3).Param = 0;
    const HMUSIC music = Load(m);
    ASSERT_NE(music, 0u);
    Listen(music, Log, Taps);
    ASSERT_TRUE(BASS_ChannelPlay(music, -1));
    const DWORD pass = 3 * 16 * 6 * 882;
    EXPECT_EQ(Pull(music, 3 * pass), 3 * pass) << "plays on past the end";
    ASSERT_EQ(Log.Rows, 3 * 48);
    const size_t perPass = Log.Lines.size() / 3;
    for (size_t i = 0; i < perPass; ++i) {
        EXPECT_EQ(Log.Lines[i], Log.Lines[i + perPass]);
        EXPECT_EQ(Log.Lines[i], Log.Lines[i + 2 * perPass]);
    }
    EXPECT_EQ(Log.Lines[0], "R 0 0");
    EXPECT_EQ(Log.Lines[1], "I 11 0 0 0");
}

TEST_F(AudioLayer, OfflineRendersAreExactAndRepeatable)
{
    auto render = [&](DWORD step) {
        BASS_Free();
        EXPECT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr));
        TItModule m = FixtureModule(1, 16, 2, 6, 125);
        for (int r = 0; r < 16; r += 2)
            PutNote(m.Patterns[0], r, r % 4 / 2, 48 + r, 11 + r % 4 / 2);
        const HMUSIC music = Load(m);
        EXPECT_TRUE(BASS_ChannelPlay(music, -1));
        std::vector<float> out(2 * 44100);
        for (DWORD done = 0, got = 1; done < 44100 && got > 0; done += got)
            got = RenderMusic(music, out.data() + 2 * done, std::min<DWORD>(step, 44100 - done));
        return out;
    };
    const auto a = render(735);
    EXPECT_EQ(a, render(735));
    EXPECT_EQ(a, render(1000)) << "the pull size does not change the sound";
    EXPECT_NE(std::count(a.begin(), a.end(), 0.0f), static_cast<long>(a.size()));
}

TEST_F(AudioLayer, ANotPlayingMusicRendersNothing)
{
    const HMUSIC music = Load(FixtureModule(1, 16, 2, 6, 125));
    Listen(music, Log, Taps);
    EXPECT_EQ(RenderMusic(music, nullptr, 1000), 0u);
    EXPECT_EQ(RenderMusic(music + 1, nullptr, 1000), 0u) << "unknown handle";
    EXPECT_TRUE(Log.Lines.empty());
    EXPECT_FALSE(BASS_ChannelPlay(music + 1, -1));
    EXPECT_EQ(BASS_ChannelSetSync(music, 99, ~0ULL, &MusicSync, nullptr), 0u) << "unknown sync type";
}

// Damaged modules: the player rejects them (the show's "Failed loading BASS music module.")
// or plays what is there; nothing crashes and nothing is printed.
TEST_F(AudioLayer, DamagedModulesAreRejectedOrPlayedSafely)
{
    TItModule m = FixtureModule(2, 16, 4, 6, 125);
    PutNote(m.Patterns[0], 0, 0, 60, 11);
    const std::vector<uint8_t> good = WriteItModule(m);
    EXPECT_EQ(BASS_MusicLoad(-1, good.data(), 0, 0, 0, 0), 0u);
    EXPECT_EQ(BASS_MusicLoad(-1, nullptr, 0, 100, 0, 0), 0u);
    EXPECT_EQ(BASS_MusicLoad(0, "tune.it", 0, 7, 0, 0), 0u) << "files are not read, only memory";
    const std::vector<uint8_t> noise = [] {
        std::vector<uint8_t> v(5000);
        uint32_t x = 12345;
        for (auto& b : v)
            b = static_cast<uint8_t>((x = x * 1103515245 + 12345) >> 24);
        return v;
    }();
    EXPECT_EQ(BASS_MusicLoad(-1, noise.data(), 0, static_cast<DWORD>(noise.size()), 0, 0), 0u);

    // Cut short anywhere, or with counts and offsets turned into nonsense.
    std::vector<std::vector<uint8_t>> damaged;
    for (size_t cut : {size_t{4}, size_t{100}, size_t{191}, size_t{300}, good.size() / 2, good.size() - 1})
        damaged.emplace_back(good.begin(), good.begin() + static_cast<long>(cut));
    for (size_t at : {size_t{32}, size_t{34}, size_t{38}, size_t{0xC0 + 3}, good.size() - 200}) {
        auto bad = good;
        bad[at] = 0xFF;
        bad[at + 1] = 0xFF;
        damaged.push_back(bad);
    }
    // And a few hundred random byte changes anywhere in the file.
    uint32_t x = 777;
    for (int i = 0; i < 300; ++i) {
        auto bad = good;
        for (int k = 0; k < 4; ++k) {
            x = x * 1103515245 + 12345;
            bad[(x >> 8) % bad.size()] = static_cast<uint8_t>(x >> 24);
        }
        damaged.push_back(bad);
    }
    for (size_t i = 0; i < damaged.size(); ++i) {
        const auto& d = damaged[i];
        const HMUSIC music = BASS_MusicLoad(-1, d.data(), 0, static_cast<DWORD>(d.size()), 0, 0);
        if (d.size() < 192) {
            EXPECT_EQ(music, 0u) << "header cut short, case " << i;
        }
        if (music) {
            Listen(music, Log, Taps);
            BASS_ChannelPlay(music, -1);
            Pull(music, i < 11 ? 44100 * 10 : 44100 / 2);
        }
    }
}

TEST_F(AudioLayer, TheMusicKeepsItsOwnCopyOfTheBytes)
{
    TItModule m = FixtureModule(1, 16, 2, 6, 125);
    PutNote(m.Patterns[0], 0, 0, 60, 11);
    std::vector<uint8_t> bytes = WriteItModule(m);
    const HMUSIC music = BASS_MusicLoad(-1, bytes.data(), 0, static_cast<DWORD>(bytes.size()), 0, 0);
    ASSERT_NE(music, 0u);
    std::fill(bytes.begin(), bytes.end(), 0xCD);
    bytes.clear();
    bytes.shrink_to_fit();
    Listen(music, Log, Taps);
    BASS_ChannelPlay(music, -1);
    Pull(music, 44100);
    ASSERT_GE(Log.Lines.size(), 2u);
    EXPECT_EQ(Log.Lines[1], "I 11 0 0 0");
}

// Reads everything written to file descriptor 2 while `f` runs.
template <typename F>
std::string CaptureStderr(F f)
{
    std::string path = (std::filesystem::temp_directory_path() / "tarvo-audio-stderr-XXXXXX").string();
    const int fd = mkstemp(path.data());
    if (fd < 0) {
        ADD_FAILURE() << "no file to catch the error stream in";
        return {};
    }
    const int saved = dup(2);
    dup2(fd, 2);
    f();
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string text;
    char buffer[256];
    lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    close(fd);
    unlink(path.c_str());
    return text;
}

TEST(AudioDevice, NoDeviceFailsInitSilently)
{
    // The show's "Failed to initialize audio settings in BASS.DLL. ..." follows from this 0.
    ChooseAudioDriver("no-such-driver");
    LoadBass("bass.dll");
    BOOL ok = 1;
    const std::string printed = CaptureStderr([&] { ok = BASS_Init(-1, 44100, 0, nullptr, nullptr); });
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(printed, "");
    EXPECT_FALSE(BASS_Free()) << "nothing was initialised";
    UnloadBass();
    ChooseAudioDriver(nullptr);
}

TEST(AudioDevice, DefaultDeviceOpensOrFailsWithoutAWord)
{
    // Whatever this machine has: a real device, or none (then SDL's device open fails).
    ChooseAudioDriver(nullptr);
    LoadBass("bass.dll");
    BOOL ok = 0;
    std::string printed = CaptureStderr([&] { ok = BASS_Init(-1, 44100, 0, nullptr, nullptr); });
    printed += CaptureStderr([] { UnloadBass(); });
    EXPECT_EQ(printed, "") << "init " << ok;
}

// Ctrl-Z pauses the output device: the music stays where it is (no row is reported, so the
// show's clock stands still) and goes on from there when started again.
TEST(AudioDevice, PauseHoldsTheMusicWhereItIsAndStartGoesOnFromThere)
{
    EXPECT_EQ(BASS_Pause(), 0) << "no device yet";
    ChooseAudioDriver("dummy");
    LoadBass("bass.dll");
    ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
    const std::vector<uint8_t> bytes = WriteItModule(FixtureModule(4, 64, 1, 1, 255));
    const HMUSIC music = BASS_MusicLoad(-1, bytes.data(), 0, static_cast<DWORD>(bytes.size()), 0, 0);
    static std::atomic<int> rows{0};
    rows.store(0);
    BASS_ChannelSetSync(
        music, BASS_SYNC_MUSICPOS, ~0ULL, [](HSYNC, DWORD, DWORD, void*) { ++rows; }, nullptr);
    ASSERT_TRUE(BASS_ChannelPlay(music, 1));
    // The rows reach the callback only as the frame loop asks for them.
    const auto waitForRows = [](int count) {
        for (int i = 0; i < 300 && rows.load() < count; ++i) {
            usleep(10000);
            AdvanceShowClock(10);
        }
        return rows.load() >= count;
    };
    ASSERT_TRUE(waitForRows(2));

    EXPECT_NE(BASS_Pause(), 0);
    // What the device had been handed before the pause is still heard.
    for (int i = 0; i < 10; ++i) {
        usleep(10000);
        AdvanceShowClock(10);
    }
    const int paused = rows.load();
    for (int i = 0; i < 30; ++i) {  // dozens of rows at this tempo
        usleep(10000);
        AdvanceShowClock(10);
    }
    EXPECT_EQ(rows.load(), paused);
    EXPECT_NE(BASS_Start(), 0);
    EXPECT_TRUE(waitForRows(paused + 2));
    UnloadBass();
    ChooseAudioDriver(nullptr);
}

TEST(AudioDevice, LeavesTheShowsSignalsAlone)
{
    // SDL would install its own SIGINT and SIGTERM handlers over default ones, and Ctrl-C
    // would no longer end the show.
    ChooseAudioDriver("dummy");
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    LoadBass("bass.dll");
    ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
    // signal() hands back the handler it replaces, on both systems.
    EXPECT_EQ(signal(SIGINT, SIG_DFL), SIG_DFL);
    EXPECT_EQ(signal(SIGTERM, SIG_DFL), SIG_DFL);
    UnloadBass();
    ChooseAudioDriver(nullptr);
}

}  // namespace
