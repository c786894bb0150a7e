// Our module "tune.it", read back with libopenmpt and played through the audio layer.
#include "audio/AudioFixtures.h"
#include "compose/Composition.h"

#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.hpp>

#include <cmath>
#include <set>
#include <sstream>

namespace {

// Checks the composed tune from two sides: libopenmpt reads back its structure, and the audio
// layer plays it to check instrument events, looping and loudness. Tune() composes once and shares
// the bytes, while the determinism test composes again to compare with them. TunePlayback loads
// the music afresh for each test, and it advances only by the frames a test pulls, so the results
// rest on frame counts and not on the clock.
const std::vector<uint8_t>& Tune()
{
    static const std::vector<uint8_t> bytes = WriteItModule(ComposeTune());
    return bytes;
}

TEST(Tune, NineOrdersOfSixtyFourRowsAtSpeedSixTempo125)
{
    std::ostringstream log;
    openmpt::module m(Tune().data(), Tune().size(), log);
    ASSERT_EQ(m.get_num_orders(), 9);
    for (int o = 0; o < 9; ++o)
        EXPECT_EQ(m.get_pattern_num_rows(m.get_order_pattern(o)), 64) << "order " << o;
    EXPECT_EQ(m.get_current_speed(), 6);
    EXPECT_EQ(m.get_current_tempo(), 125);
    // A tick at tempo 125 is 2.5 / 125 = 0.02 s, so an order lasts 64 x 6 x 0.02 = 7.68 s and the
    // whole tune 69.12 s.
    EXPECT_NEAR(m.get_duration_seconds(), 9 * 7.68, 0.01);
    EXPECT_EQ(m.get_instrument_names().size(), 13u);
    // The names count from 0 but the module's instruments from 1, so index 10 is instrument 11,
    // the first one Listen taps.
    EXPECT_EQ(m.get_instrument_names()[10], "kick");
    EXPECT_EQ(m.get_instrument_names()[11], "snare");
    EXPECT_EQ(log.str(), "") << "the player has no complaints";

    // The last row of order 8 jumps back to order 0, and nothing else jumps.
    int jumps = 0;
    for (int o = 0; o < 9; ++o) {
        // The walk goes by order and not by pattern, so a jump in a pattern that two orders share
        // would be counted twice.
        const int p = m.get_order_pattern(o);
        for (int r = 0; r < 64; ++r)
            for (int ch = 0; ch < m.get_num_channels(); ++ch)
                if (m.format_pattern_row_channel_command(p, r, ch, openmpt::module::command_effect) == "B") {
                    ++jumps;
                    EXPECT_EQ(o, 8);
                    EXPECT_EQ(r, 63);
                    EXPECT_EQ(m.get_pattern_row_channel_command(p, r, ch, openmpt::module::command_parameter),
                              0);
                }
    }
    EXPECT_EQ(jumps, 1);
}

TEST(Tune, TheWriterIsDeterministic) { EXPECT_EQ(WriteItModule(ComposeTune()), Tune()); }

class TunePlayback : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadBass("bass.dll");
        ASSERT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr));
        Music = BASS_MusicLoad(-1, Tune().data(), 0, static_cast<DWORD>(Tune().size()), BASS_MUSIC_RAMPS, 0);
        ASSERT_NE(Music, 0u);
        // The syncs go in before play starts, so that the very first row is logged too.
        Listen(Music, Log, Taps);
        ASSERT_TRUE(BASS_ChannelPlay(Music, -1));
    }
    void TearDown() override { UnloadBass(); }

    HMUSIC Music = 0;
    TEventLog Log;
    TInstrumentTap Taps[2];
};

TEST_F(TunePlayback, HitsPlayWhereTheShellsPulseAndTheShowLoops)
{
    // One pass is 3,048,192 frames. The extra 44100 hold a little over eight rows of 5292 frames,
    // enough to see order 0 start again but not to finish it.
    const DWORD pass = 9 * 64 * 6 * 882;
    ASSERT_EQ(RenderMusic(Music, nullptr, pass + 44100), pass + 44100);
    std::set<int> ordersWith[2];
    int rows = 0;
    for (const std::string& line : Log.Lines) {
        std::istringstream in(line);
        char kind;
        // On an "R" line these are order and row; on an "I" line they are instrument and order,
        // and the rest of the line is left unread.
        int a, b;
        in >> kind >> a >> b;
        // An instrument line follows its row, so a count of at most 576 rows keeps the hits of the
        // first pass and drops those after the jump.
        if (kind == 'R')
            ++rows;
        else if (rows <= 9 * 64)
            ordersWith[a - 11].insert(b);
    }
    for (int order : {0, 1, 2, 7, 8}) {
        EXPECT_TRUE(ordersWith[0].count(order)) << "instrument 11 in order " << order;
        EXPECT_TRUE(ordersWith[1].count(order)) << "instrument 12 in order " << order;
    }
    EXPECT_EQ(Log.Lines[0], "R 0 0");
    EXPECT_GT(rows, 9 * 64) << "the jump takes the music back to the start";
    EXPECT_EQ(std::count(Log.Lines.begin(), Log.Lines.end(), "R 0 0"), 2);
}

TEST_F(TunePlayback, LevelsLeaveHeadroomAndCarryTheMusic)
{
    // One pass, order by order: never clipping, and every order audibly there.
    constexpr DWORD OrderFrames = 64 * 6 * 882;
    std::vector<float> out(2 * OrderFrames);
    double peak = 0, totalSquares = 0;
    for (int order = 0; order < 9; ++order) {
        // Each call goes on where the last one stopped, so nine of them cover the pass without a
        // gap. The buffer holds two floats per frame.
        ASSERT_EQ(RenderMusic(Music, out.data(), OrderFrames), OrderFrames);
        double squares = 0;
        for (float v : out) {
            peak = std::max(peak, static_cast<double>(std::abs(v)));
            squares += static_cast<double>(v) * v;
        }
        totalSquares += squares;
        // Ten times the log of the mean square equals twenty times the log of the RMS: -26 dB is
        // an RMS of about 0.05. A silent order gives minus infinity and fails.
        const double rmsDb = 10 * std::log10(squares / static_cast<double>(out.size()));
        EXPECT_GT(rmsDb, -26.0) << "order " << order;
    }
    EXPECT_LT(peak, 0.99);
    const double rmsDb = 10 * std::log10(totalSquares / (9.0 * static_cast<double>(out.size())));
    EXPECT_GT(rmsDb, -20.0);
    EXPECT_LT(rmsDb, -9.0);
}

}  // namespace
