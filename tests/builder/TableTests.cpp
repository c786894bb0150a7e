// The lookup table: the cells it picks for known colours, how well it shows every colour, and
// that it does not depend on how the work is split.
#include <gtest/gtest.h>

#include <cstring>

#include "builder/AsciiTableBuilder.h"

namespace {

const std::vector<uint8_t>& Table()
{
    static const std::vector<uint8_t> table = BuildAsciiTable();
    return table;
}

TAsciiEntry Entry(TPixel colour)
{
    TAsciiEntry e;
    std::memcpy(&e, Table().data() + static_cast<size_t>(AsciiIndex(colour)) * sizeof e, sizeof e);
    return e;
}

uint32_t EntryRgb(const TAsciiEntry& e) { return uint32_t{e.Red} << 16 | uint32_t{e.Green} << 8 | e.Blue; }

}  // namespace

TEST(AsciiTable, IndexColoursSpanTheWholeRange)
{
    EXPECT_EQ(AsciiIndexColor(0), 0x000000u);
    EXPECT_EQ(AsciiIndexColor(AsciiTableEntries - 1), 0xFFFFFFu);
    EXPECT_EQ(AsciiIndexColor(AsciiIndex(0xFF808080)), 0x818181u);
    EXPECT_EQ(AsciiIndexColor(AsciiIndex(0xFF0000FF)), 0x0000FFu);
}

TEST(AsciiTable, SpotValues)
{
    ASSERT_EQ(Table().size(), static_cast<size_t>(AsciiTableBytes));
    // Black stays a blank on black; white is a full white cell.
    const TAsciiEntry black = Entry(0xFF000000);
    EXPECT_EQ(black.Char, 32);
    EXPECT_EQ(black.Attr, 0x00);
    EXPECT_EQ(EntryRgb(black), 0x000000u);
    const TAsciiEntry white = Entry(0xFFFFFFFF);
    EXPECT_EQ(white.Char, 32);
    EXPECT_EQ(white.Attr, 0xF0);
    EXPECT_EQ(EntryRgb(white), 0xFFFFFFu);
    // Each palette colour is shown exactly: a blank on that background.
    for (uint32_t c = 0; c < 16; ++c) {
        const TAsciiEntry e = Entry(0xFF000000 | ConsolePalette[c]);
        EXPECT_EQ(e.Char, 32) << c;
        EXPECT_EQ(e.Attr, c << 4) << c;
        EXPECT_EQ(EntryRgb(e), ConsolePalette[c]) << c;
    }
    // A mid grey between black and the dark grey is a shade, and its stored colour is the mix.
    const TAsciiEntry grey = Entry(0xFF5C5C5C);
    EXPECT_GE(ShadeQuarters(grey.Char), 1);
    EXPECT_LE(ShadeQuarters(grey.Char), 3);
    EXPECT_EQ(EntryRgb(grey), CellColor(grey.Char, grey.Attr));
}

TEST(AsciiTable, EveryEntryStoresTheColourItsCellShows)
{
    for (int32_t index = 0; index < AsciiTableEntries; index += 997) {
        TAsciiEntry e;
        std::memcpy(&e, Table().data() + static_cast<size_t>(index) * sizeof e, sizeof e);
        ASSERT_GE(ShadeQuarters(e.Char), 0) << index;
        ASSERT_EQ(EntryRgb(e), CellColor(e.Char, e.Attr)) << index;
    }
}

TEST(AsciiTable, ShowsEveryColourWithinTheMeasuredBounds)
{
    const TAsciiTableQuality q = MeasureAsciiTable(Table());
    EXPECT_LE(q.MeanDeltaE, 9.0);
    EXPECT_LE(q.P95DeltaE, 16.5);
    EXPECT_LE(q.MaxDeltaE, 30.0);
    // Built for the other model, the same terminal shows it far worse: the model matters.
    const TAsciiTableQuality wrong = MeasureAsciiTable(BuildAsciiTable<TShadeMix::Srgb>());
    EXPECT_GT(wrong.MeanDeltaE, 2.0 * q.MeanDeltaE);
}

TEST(AsciiTable, BlendTableShowsEveryColourWellWhereShadesAreBlendedFills)
{
    const TAsciiTableQuality q = MeasureAsciiTable<TShadeMix::Srgb>(BuildAsciiTable<TShadeMix::Srgb>());
    EXPECT_LE(q.MeanDeltaE, 9.1);
}

TEST(AsciiTable, SameBytesForAnySplitOfTheWork) { EXPECT_TRUE(BuildAsciiTable(3) == Table()); }

// The Linux console's table: only the backgrounds it has and the characters its font draws,
// each entry the colour its cell shows there, every colour shown nearly as well as with 16.
TEST(AsciiTable, ConsoleTableUsesOnlyWhatTheLinuxConsoleShows)
{
    const std::vector<uint8_t> table = BuildAsciiTable<TShadeMix::Linear>(0, LinuxConsoleBackgrounds);
    ASSERT_EQ(table.size(), static_cast<size_t>(AsciiTableBytes));
    bool brightFill = false;
    for (int32_t index = 0; index < AsciiTableEntries; ++index) {
        TAsciiEntry e;
        std::memcpy(&e, table.data() + static_cast<size_t>(index) * sizeof e, sizeof e);
        ASSERT_LT(e.Attr >> 4, 8) << index;
        ASSERT_TRUE(e.Char == 32 || e.Char == 176 || e.Char == 177 || e.Char == 178 || e.Char == 219)
            << index;
        ASSERT_EQ(EntryRgb(e), CellColor(e.Char, e.Attr)) << index;
        brightFill |= e.Char == 219 && (e.Attr & 15) >= 8;
    }
    // The bright colours are no backgrounds there: full blocks show them whole.
    EXPECT_TRUE(brightFill);
    const TAsciiTableQuality q = MeasureAsciiTable(table);
    EXPECT_LE(q.MeanDeltaE, 10.3);
    EXPECT_LE(q.P95DeltaE, 19.5);
    EXPECT_LE(q.MaxDeltaE, 31.1);
}
