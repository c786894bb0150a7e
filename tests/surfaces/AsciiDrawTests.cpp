#include "surfaces/AsciiDraw.h"
#include "surfaces/AsciiDrawLanes.h"

#include "common/TableRecords.h"
#include "streams/MemoryStreams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <span>
#include <vector>

namespace {

TEST(AsciiIndex, ChannelBitsLandWhereTheTableExpects)
{
    struct Case {
        TPixel pixel;
        int32_t index;
    };
    const Case cases[] = {
        {0xFF808080, 1056832},  // byte offset 5 284 160
        {0xFFFFFFFF, 2097151},  // the last entry
        {0x00FFFFFF, 2097151},  // alpha does not matter
        {0xFF0000FF, 127},       {0xFF00FF00, 16256},
        {0xFFFF0000, 127 << 14}, {0x00010101, 0},  // nor the lowest bit of each channel
        {0xFF000000, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AsciiIndex(c.pixel), c.index) << std::hex << c.pixel;
    EXPECT_EQ(AsciiIndex(0xFF808080) * static_cast<int64_t>(sizeof(TAsciiEntry)), 5284160);
}

// A table record whose entry for index i stands for i's colour with green for red (exact for
// every grey: each channel's top 7 bits, lowest bit 0), with a character and attribute that
// name the entry.
std::vector<uint8_t> IdentityRecord()
{
    std::vector<uint8_t> record(static_cast<size_t>(AsciiTableBytes));
    for (int32_t i = 0; i < AsciiTableEntries; ++i) {
        const int32_t k = i & 0x3FFF;
        const auto green = static_cast<uint8_t>(((k >> 7) & 0x7F) << 1);
        const TAsciiEntry e{static_cast<uint8_t>(k * 7 + 1), static_cast<uint8_t>(k >> 8),
                            static_cast<uint8_t>((k & 0x7F) << 1), green, green};
        std::memcpy(record.data() + static_cast<size_t>(i) * sizeof e, &e, sizeof e);
    }
    return record;
}

// Every test that needs the table fills it through this, so no test depends on another's table.
void FillIdentityTable() { ASSERT_TRUE(AsciiTable.Assign(IdentityRecord().data())); }

bool HoldsRecord(const std::vector<uint8_t>& record)
{
    for (size_t i = 0; i < AsciiTableEntries; ++i) {
        const TAsciiEntry e = AsciiTable[i];
        if (std::memcmp(&e, record.data() + i * sizeof e, sizeof e) != 0)
            return false;
    }
    return true;
}

TAsciiEntry EntryOf(TPixel p) { return AsciiTable[static_cast<size_t>(AsciiIndex(p))]; }

constexpr TCharCell Blank{' ', 0x5A, 0x0007};

std::array<TCharCell, ConsoleCellCount> BlankCells()
{
    std::array<TCharCell, ConsoleCellCount> cells;
    cells.fill(Blank);
    return cells;
}

TEST(ReadAsciiTable, NeedsTheWholeTableAndIgnoresWhatFollows)
{
    AsciiTable.Fill({1, 2, 3, 4, 5});
    std::vector<uint8_t> bytes(static_cast<size_t>(AsciiTableBytes) - 1, 0x42);
    TMemoryStream stream;
    stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.Seek(0);
    EXPECT_FALSE(ReadAsciiTable(stream));
    EXPECT_EQ(AsciiTable[0].Char, 1);  // a short record leaves the table alone
    EXPECT_EQ(stream.Position(), 0);

    const uint8_t tail[] = {0x42, 0x99, 0x99};
    stream.Seek(stream.Size());
    stream.Write(tail, 3);
    stream.Seek(0);
    EXPECT_TRUE(ReadAsciiTable(stream));
    EXPECT_EQ(stream.Position(), AsciiTableBytes);
    EXPECT_EQ(AsciiTable[0].Char, 0x42);
    EXPECT_EQ(AsciiTable[AsciiTableEntries - 1].Red, 0x42);
}

// Any record that gives each cell (character and attribute) one colour is held exactly; a cell
// with a second colour is refused and leaves the table as it was.
TEST(AsciiTable, HoldsEveryRecordThatGivesEachCellOneColour)
{
    // Runs of 32 indices share an entry: every one of the 65 536 cells, each in a colour of
    // its own.
    std::vector<uint8_t> record(static_cast<size_t>(AsciiTableBytes));
    for (uint32_t i = 0; i < AsciiTableEntries; ++i) {
        const uint32_t n = i / 32, scrambled = n * 2654435761u;
        const uint8_t e[5] = {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8),
                              static_cast<uint8_t>(scrambled >> 24), static_cast<uint8_t>(scrambled >> 16),
                              static_cast<uint8_t>(scrambled >> 8)};
        std::memcpy(record.data() + i * 5, e, 5);
    }
    ASSERT_TRUE(AsciiTable.Assign(record.data()));
    EXPECT_TRUE(HoldsRecord(record));

    std::vector<uint8_t> twoColours = record;
    twoColours[7 * 5 + 4] ^= 1;  // index 7 shares its cell with indices 0-31
    EXPECT_FALSE(AsciiTable.Assign(twoColours.data()));
    EXPECT_TRUE(HoldsRecord(record));
}

// The record as an inflater hands it out: pieces that split entries anywhere make the same
// table as the record whole; a record one byte short or long, or one that gives a cell two
// colours in its very last entry, leaves the table as it was.
TEST(AsciiTableLoader, TakesTheRecordInPiecesOfAnySizeAndOnlyAWholeOne)
{
    const std::vector<uint8_t> record = IdentityRecord();
    const auto load = [](const std::vector<uint8_t>& bytes, size_t pieceBytes) {
        TAsciiTableLoader loader;
        for (size_t at = 0; at < bytes.size(); at += pieceBytes)
            loader.Add(std::span(bytes).subspan(at, std::min(pieceBytes, bytes.size() - at)));
        return loader.CommitTo(AsciiTable);
    };
    for (size_t pieceBytes : {size_t{1} << 16, size_t{4093}, size_t{7}}) {
        AsciiTable.Fill({1, 2, 3, 4, 5});
        ASSERT_TRUE(load(record, pieceBytes)) << pieceBytes;
        EXPECT_TRUE(HoldsRecord(record)) << pieceBytes;
    }

    std::vector<uint8_t> lastContradicts = record;
    lastContradicts[static_cast<size_t>(AsciiTableBytes) - 1] ^= 2;  // its cell is index 0x3FFF's
    std::vector<uint8_t> longer = record;
    longer.push_back(0);
    std::vector<uint8_t> shorter(record.begin(), record.end() - 1);
    for (const std::vector<uint8_t>* bad : {&lastContradicts, &longer, &shorter}) {
        EXPECT_FALSE(load(*bad, 4093)) << bad->size();
        EXPECT_TRUE(HoldsRecord(record)) << bad->size();
    }
}

TEST(ConvertPlain, LooksUpEveryPixelButLeavesBlackCellsAlone)
{
    FillIdentityTable();
    TAsciiDevice device;
    TSystemSurface& s = *device.Surface;
    s.Clear(0xFF000000);            // opaque black: blank
    s.ScanLine(1)[1] = 0x00010101;  // colour bits set, index 0
    s.ScanLine(1)[2] = 0xFF808080;
    s.ScanLine(50)[80] = 0x00FFFFFF;  // the last cell
    s.ScanLine(2)[1] = 0x00000000;    // transparent black: blank
    auto cells = BlankCells();
    device.Convert(cells);

    const auto expectEntry = [&](int cell, TPixel p) {
        EXPECT_EQ(cells[static_cast<size_t>(cell)].Char, EntryOf(p).Char) << cell;
        EXPECT_EQ(cells[static_cast<size_t>(cell)].Attr, EntryOf(p).Attr) << cell;
        EXPECT_EQ(cells[static_cast<size_t>(cell)].Unused, Blank.Unused) << cell;  // never written
    };
    expectEntry(0, 0x00010101);
    expectEntry(1, 0xFF808080);
    expectEntry(ConsoleCellCount - 1, 0x00FFFFFF);
    int blank = 0;
    for (const TCharCell& c : cells)
        blank += c.Char == Blank.Char && c.Attr == Blank.Attr;
    EXPECT_EQ(blank, ConsoleCellCount - 3);
}

// The conversion finds a pixel's block and corner from its channels directly: for every index of
// a table whose cells change from index to index, any pixel with that index (whatever its
// lowest channel bits and alpha) gets the index's cell.
TEST(ConvertPlain, EveryColourGetsTheCellOfItsIndex)
{
    std::mt19937 rng(5);
    ASSERT_TRUE(AsciiTable.Assign(RandomTableRecord(rng).data()));
    for (uint32_t index = 0; index < AsciiTableEntries; ++index) {
        const uint32_t spread = (index & 0x7F) << 1 | (index >> 7 & 0x7F) << 9 | (index >> 14) << 17;
        const TPixel p = spread | (static_cast<TPixel>(rng()) & 0xFF010101u);
        ASSERT_EQ(AsciiIndex(p), static_cast<int32_t>(index));
        ASSERT_EQ(AsciiTable.CellOfColour(p), AsciiTable.Cell(index)) << std::hex << p;
    }
}

// A picture of one background colour whose channels are exact table colours (error 0), with one
// pixel at cell (0, 0) whose table entry misses its colour by `error` in every channel. Errors
// of +1 spread nothing onwards, so only that pixel's error shows in its four neighbours.
TEST(ConvertDithered, SpreadsSixteenthsWithArithmeticShiftsAndClamps)
{
    struct Case {
        int error;
        uint8_t background;
        int right, belowLeft, below, belowRight;  // channel values expected afterwards
    };
    const Case cases[] = {
        {+16, 0x40, 0x40 + 7, 0x40 + 3, 0x40 + 5, 0x40 + 1},
        {-16, 0x40, 0x40 - 7, 0x40 - 3, 0x40 - 5, 0x40 - 1},
        {-17, 0x40, 0x40 - 8, 0x40 - 4, 0x40 - 6, 0x40 - 2},
        {+1, 0x40, 0x40, 0x40, 0x40, 0x40},
        {-1, 0x40, 0x40 - 1, 0x40 - 1, 0x40 - 1, 0x40 - 1},
        {+64, 0xF0, 255, 0xF0 + 12, 255, 0xF0 + 4},  // clamped at 255
        {-64, 0x02, 0, 0, 0, 0},                     // clamped at 0
    };
    for (const Case& c : cases) {
        const auto grey = [](int v) { return static_cast<TPixel>(0x12000000 | v | v << 8 | v << 16); };
        const TPixel centre = grey(0x80);
        std::vector<uint8_t> record = IdentityRecord();
        uint8_t* e = record.data() + static_cast<size_t>(AsciiIndex(centre)) * sizeof(TAsciiEntry);
        e[1] = 0xFF;  // a cell of its own: no other entry has that attribute
        e[2] = e[3] = e[4] = static_cast<uint8_t>(0x80 - c.error);  // blue, green, red
        ASSERT_TRUE(AsciiTable.Assign(record.data()));

        TAsciiDevice device;
        device.Dither = true;
        TSystemSurface& s = *device.Surface;
        s.Clear(grey(c.background));
        s.ScanLine(1)[1] = centre;
        auto cells = BlankCells();
        device.Convert(cells);

        EXPECT_EQ(s.GetPixel(2, 1), grey(c.right)) << c.error;
        EXPECT_EQ(s.GetPixel(0, 2), grey(c.belowLeft)) << c.error;  // lands in the frame
        EXPECT_EQ(s.GetPixel(1, 2), grey(c.below)) << c.error;
        EXPECT_EQ(s.GetPixel(2, 2), grey(c.belowRight)) << c.error;
        EXPECT_EQ(s.GetPixel(1, 1), centre) << c.error;  // the source pixel itself stays
        EXPECT_EQ(cells[0].Char, e[0]);
    }
}

TEST(ConvertDithered, WritesEveryCellEvenBlackOnes)
{
    FillIdentityTable();
    TAsciiDevice device;
    device.Dither = true;
    auto cells = BlankCells();
    device.Convert(cells);  // the picture is all 0
    for (const TCharCell& c : cells) {
        ASSERT_EQ(c.Char, AsciiTable[0].Char);
        ASSERT_EQ(c.Attr, AsciiTable[0].Attr);
        ASSERT_EQ(c.Unused, Blank.Unused);
    }
}

TEST(ConvertDithered, Sse2EqualsScalarOnRandomPicturesAndTables)
{
    std::mt19937 rng(99);
    ASSERT_TRUE(AsciiTable.Assign(RandomTableRecord(rng).data()));
    for (int round = 0; round < 20; ++round) {
        TAsciiDevice scalar, sse2;
        // Whole surfaces, the frame too, so errors pile onto values that were not 0.
        for (int32_t y = 0; y < TAsciiDevice::SurfaceHeight; ++y)
            for (int32_t x = 0; x < TAsciiDevice::SurfaceWidth; ++x)
                scalar.Surface->ScanLine(y)[x] = sse2.Surface->ScanLine(y)[x] = static_cast<TPixel>(rng());
        auto scalarCells = BlankCells(), sse2Cells = BlankCells();
        ConvertDitheredWith<false>(scalar, scalarCells);
        ConvertDitheredWith<true>(sse2, sse2Cells);
        const size_t bytes = static_cast<size_t>(scalar.Surface->Pitch) * TAsciiDevice::SurfaceHeight;
        ASSERT_EQ(std::memcmp(scalar.Surface->Bits(), sse2.Surface->Bits(), bytes), 0) << round;
        ASSERT_EQ(std::memcmp(scalarCells.data(), sse2Cells.data(), sizeof scalarCells), 0) << round;
    }
}

TEST(ApplyFilter, UniformAreasStayAndEdgesSharpenAgainstTheBlackFrame)
{
    struct Case {
        int32_t mode;
        uint8_t corner, edge;  // a picture of 100 everywhere; the frame is 0
    };
    const Case cases[] = {
        {1, (40 * 100 - 300) >> 5, (40 * 100 - 500) >> 5},
        {2, (24 * 100 - 300) >> 4, (24 * 100 - 500) >> 4},
        {3, (16 * 100 - 300) >> 3, (16 * 100 - 500) >> 3},
    };
    for (const Case& c : cases) {
        TAsciiDevice device;
        device.FilterMode = c.mode;
        for (int32_t y = 1; y <= ConsoleHeight; ++y)
            for (int32_t x = 1; x <= ConsoleWidth; ++x)
                device.Surface->ScanLine(y)[x] = 0xFF646464;
        device.ApplyFilter();
        const TSystemSurface& f = *device.FilterSurface;
        const auto grey = [](uint8_t v) {
            return 0xFF000000u | v | uint32_t{v} << 8 | uint32_t{v} << 16;
        };  // alpha 255 clamps
        EXPECT_EQ(f.GetPixel(40, 25), 0xFF646464u) << c.mode;
        EXPECT_EQ(f.GetPixel(1, 1), grey(c.corner)) << c.mode;
        EXPECT_EQ(f.GetPixel(80, 50), grey(c.corner)) << c.mode;
        EXPECT_EQ(f.GetPixel(40, 1), grey(c.edge)) << c.mode;
        EXPECT_EQ(f.GetPixel(0, 0), 0u) << c.mode;  // the filter never writes the frame
        EXPECT_EQ(f.GetPixel(81, 25), 0u) << c.mode;
    }
}

TEST(ApplyFilter, ClampsAtZeroAndFiltersAlphaLikeColour)
{
    TAsciiDevice device;
    device.FilterMode = 3;
    TSystemSurface& s = *device.Surface;
    for (int32_t y = 9; y <= 11; ++y)
        for (int32_t x = 9; x <= 11; ++x)
            s.ScanLine(y)[x] = 0xFFFFFFFF;
    s.ScanLine(10)[10] = 0x00000000;
    device.ApplyFilter();
    EXPECT_EQ(device.FilterSurface->GetPixel(10, 10), 0u);  // (0 - 8 * 255) >> 3, clamped
    // A bright pixel with six of its neighbours dark: (16 * 255 - 2 * 255) >> 3, clamped.
    EXPECT_EQ(device.FilterSurface->GetPixel(9, 9), 0xFFFFFFFFu);
}

TEST(Convert, ModeAboveThreeConvertsTheUntouchedFilterSurface)
{
    FillIdentityTable();
    TAsciiDevice device;
    device.FilterMode = 4;
    device.Surface->Clear(0xFFFFFFFF);
    auto cells = BlankCells();
    device.Convert(cells);
    for (const TCharCell& c : cells)
        ASSERT_EQ(c.Char, Blank.Char);
}

}  // namespace
