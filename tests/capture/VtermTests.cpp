// The show's bytes as an independent terminal emulator shows them: libvterm's screen must hold
// exactly what the show meant, for any cells in any look and colour depth, wherever the grid
// sits, after a resize, and for the show itself.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <random>
#include <set>
#include <string_view>

#include "ConsoleScreen.h"
#include "app/Consoles.h"
#include "common/OfflineShow.h"
#include "globals/Globals.h"
#include "platform/CellGrid.h"
#include "platform/ColourPalettes.h"
#include "platform/ScreenEncoder.h"
#include "surfaces/AsciiDraw.h"
#include "surfaces/CellBlitters.h"

namespace {

// Sparse changes exercise the damage map's skips and cursor moves.
bool Changes(std::mt19937& random, bool sparse) { return !sparse || random() % 8 == 0; }

constexpr TColourSupport Depths[] = {{TColourDepth::Direct, false},
                                     {TColourDepth::Colours256, false},
                                     {TColourDepth::Colours16, false},
                                     {TColourDepth::Colours16, true}};
constexpr TBlockLook BlockLooks[] = {TBlockLook::Quadrants, TBlockLook::Sextants, TBlockLook::Octants};

// The colour a terminal of the depth shows for a 24-bit one, from the palettes' own tables.
uint32_t ShownColour(TColourSupport depth, uint32_t rgb, bool back)
{
    switch (depth.Depth) {
    case TColourDepth::Direct:
        return rgb;
    case TColourDepth::Colours256:
        return Palette256Colour(Nearest256(rgb));
    case TColourDepth::Colours16:
        break;
    }
    return Sgr16Colours[back && depth.EightBackgrounds ? Nearest8(rgb) : Nearest16(rgb)];
}

// A picture of flat patches (cells of one colour, and of two) with noise in between.
void Scribble(std::mt19937& random, TSystemSurface& picture, bool sparse)
{
    const uint32_t flat = static_cast<uint32_t>(random()) & 0xFFFFFF;
    for (int32_t y = 0; y < picture.Height; ++y)
        for (int32_t x = 0; x < picture.Width; ++x)
            if (Changes(random, sparse))
                picture.ScanLine(y)[x] = (x / 6 + y / 5) % 3 == 0 ? flat : static_cast<uint32_t>(random());
}

TEST(VtermScreen, EncodedRandomFramesShowAsMeantWhereverTheGridSitsAcrossResizes)
{
    struct TStep {
        int32_t Columns, Rows;  // the terminal
        int32_t GridColumns, GridRows;
    };
    // The whole terminal, a centred grid with a margin, a grid clipped by a smaller terminal,
    // and back.
    const TStep steps[] = {{80, 50, 80, 50}, {100, 40, 64, 20}, {61, 23, 80, 50}, {80, 25, 80, 25}};
    std::mt19937 random(7);
    for (const bool blocks : {false, true}) {
        TScreenEncoder encoder;
        TVtermScreen screen(steps[0].Columns, steps[0].Rows);
        for (const TStep& step : steps) {
            const TCellGrid grid = PlaceGrid(step.GridColumns, step.GridRows, step.Columns, step.Rows);
            encoder.SetTerminalSize(step.Columns, step.Rows);
            encoder.SetGrid(grid);
            screen.Resize(step.Columns, step.Rows);
            std::vector<TCharCell> cells(static_cast<size_t>(grid.CellCount()));
            std::vector<uint32_t> pixels(2 * cells.size());
            for (int frame = 0; frame < 12; ++frame) {
                const bool sparse = frame % 3 != 0;
                std::string difference;
                if (blocks) {
                    for (uint32_t& p : pixels)
                        if (Changes(random, sparse))
                            p = random() % 4 == 0 ? 0x123456
                                                  : static_cast<uint32_t>(random());  // some equal halves
                    screen.Write(encoder.EncodeBlocks(pixels.data()));
                    difference = FirstBlocksDifference(screen, pixels.data(), grid);
                } else {
                    for (TCharCell& c : cells)
                        if (Changes(random, sparse))
                            c = {static_cast<uint8_t>(random()), 0, static_cast<uint16_t>(random() & 0xFF)};
                    screen.Write(encoder.Encode(cells.data()));
                    difference = FirstDifference(screen, cells.data(), grid);
                }
                ASSERT_EQ(difference, "") << (blocks ? "blocks" : "table") << " terminal " << step.Columns
                                          << "x" << step.Rows << " grid " << grid.Columns << "x" << grid.Rows
                                          << " at " << grid.Left << "," << grid.Top << " frame " << frame;
            }
        }
    }
}

// The sub-pixel looks in every depth: the screen read back as sub-pixels is the cells drawn in
// the colours the depth shows for theirs, frame after frame through the damage map.
TEST(VtermScreen, EncodedBlockCellsShowTheirSubPixelsInEveryDepth)
{
    std::mt19937 random(11);
    const TCellGrid grid = PlaceGrid(30, 12, 37, 15);
    for (const TBlockLook look : BlockLooks)
        for (const TColourSupport depth : Depths) {
            TScreenEncoder encoder;
            encoder.SetTerminalSize(37, 15);
            encoder.SetGrid(grid);
            encoder.SetColours(depth);
            TVtermScreen screen(37, 15);
            TSystemSurface picture, meant;
            picture.SetSize(BlockColumns * grid.Columns, BlockRows(look) * grid.Rows);
            std::vector<TBlockCell> cells(static_cast<size_t>(grid.CellCount()));
            for (int frame = 0; frame < 6; ++frame) {
                Scribble(random, picture, frame % 2 != 0);
                BlitCells(look, picture, grid.Columns, grid.Rows, cells);
                screen.Write(encoder.EncodeCells(cells.data()));
                std::vector<TBlockCell> shown = cells;
                for (TBlockCell& c : shown)
                    c = {c.Glyph, ShownColour(depth, c.Fore, false), ShownColour(depth, c.Back, true)};
                DrawBlockCells(look, shown, grid.Columns, grid.Rows, meant);
                for (int32_t i = 0; i < meant.Width * meant.Height; ++i)
                    meant.Bits()[i] &= 0xFFFFFF;
                ASSERT_EQ(FirstSubPixelDifference(screen, look, meant.Bits(), grid), "")
                    << "rows " << BlockRows(look) << " depth " << static_cast<int>(depth.Depth)
                    << (depth.EightBackgrounds ? " of 8 backgrounds" : "") << " frame " << frame;
            }
        }
}

// In 16 colours the table look's attributes are the terminal's own 16 colours: in the show's
// palette (the emulator's here) the screen holds the very cells of 24-bit colour.
TEST(VtermScreen, TableLookInSixteenColoursShowsItsAttributesColours)
{
    std::mt19937 random(3);
    const TCellGrid grid = PlaceGrid(40, 12, 44, 14);
    TScreenEncoder encoder;
    encoder.SetTerminalSize(44, 14);
    encoder.SetGrid(grid);
    encoder.SetColours({TColourDepth::Colours16, false});
    TVtermScreen screen(44, 14);
    std::vector<TCharCell> cells(static_cast<size_t>(grid.CellCount()));
    for (int frame = 0; frame < 4; ++frame) {
        for (TCharCell& c : cells)
            if (Changes(random, frame > 0))
                c = {static_cast<uint8_t>(random()), 0, static_cast<uint16_t>(random() & 0xFF)};
        screen.Write(encoder.Encode(cells.data()));
        ASSERT_EQ(FirstDifference(screen, cells.data(), grid), "") << "frame " << frame;
    }
}

// The SGR colour forms in the bytes: "38;2", "48;5", "3x", "10x" and so on.
std::set<std::string> ColourForms(std::string_view bytes)
{
    std::set<std::string> forms;
    for (size_t at = bytes.find("\x1b["); at != std::string_view::npos; at = bytes.find("\x1b[", at + 1)) {
        const size_t end =
            bytes.find_first_of("@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~", at + 2);
        if (end == std::string_view::npos || bytes[end] != 'm')
            continue;
        std::vector<int> p;
        std::string_view params = bytes.substr(at + 2, end - at - 2);
        for (size_t i = 0; i <= params.size();) {
            const size_t semi = std::min(params.find(';', i), params.size());
            p.push_back(std::stoi(std::string(params.substr(i, semi - i))));
            i = semi + 1;
        }
        for (size_t i = 0; i < p.size(); ++i) {
            const int v = p[i];
            if (v == 38 || v == 48) {
                const bool rgb = i + 1 < p.size() && p[i + 1] == 2;
                forms.insert(std::to_string(v) + ";" + std::to_string(p[i + 1]) +
                             (rgb || p[i + 2] >= 16 ? "" : " below 16"));
                i += rgb ? 4 : 2;
            } else {
                forms.insert(v == 0 ? "0" : std::to_string(v / 10) + "x");
            }
        }
    }
    return forms;
}

// Each depth sends its own colour forms and no others, in every look.
TEST(VtermScreen, EachDepthSendsOnlyItsOwnColourForms)
{
    const std::set<std::string> wanted[] = {
        {"38;2", "48;2"}, {"38;5", "48;5"}, {"3x", "4x", "9x", "10x"}, {"3x", "4x", "9x"}};
    std::mt19937 random(5);
    for (size_t d = 0; d < std::size(Depths); ++d) {
        std::set<std::string> forms;
        for (const TLook look : {TLook::Table, TLook::Blocks, TLook::Octants}) {
            TScreenEncoder encoder;
            encoder.SetTerminalSize(40, 12);
            encoder.SetGrid(PlaceGrid(36, 10, 40, 12));
            encoder.SetColours(Depths[d]);
            TSystemSurface picture;
            picture.SetSize(BlockColumns * 36, BlockRows(TBlockLook::Octants) * 10);
            std::vector<TBlockCell> cells(360);
            std::vector<TCharCell> table(360);
            for (int frame = 0; frame < 3; ++frame) {
                Scribble(random, picture, frame > 0);
                for (TCharCell& c : table)
                    c = {static_cast<uint8_t>(random()), 0, static_cast<uint16_t>(random() & 0xFF)};
                BlitCells(TBlockLook::Octants, picture, 36, 10, cells);
                const std::string_view bytes = look == TLook::Table    ? encoder.Encode(table.data())
                                               : look == TLook::Blocks ? encoder.EncodeBlocks(picture.Bits())
                                                                       : encoder.EncodeCells(cells.data());
                forms.merge(ColourForms(bytes));
            }
        }
        forms.erase("0");
        EXPECT_EQ(forms, wanted[d]) << "depth " << d;
    }
}

// An environment variable set for a test's span, then put back as it was.
class TSetVariable {
public:
    TSetVariable(const char* name, const char* value) : Name(name)
    {
        if (const char* old = std::getenv(name); old != nullptr)
            Old = old;
        setenv(name, value, 1);
    }
    ~TSetVariable()
    {
        if (Old)
            setenv(Name, Old->c_str(), 1);
        else
            unsetenv(Name);
    }
    TSetVariable(const TSetVariable&) = delete;
    TSetVariable& operator=(const TSetVariable&) = delete;

private:
    const char* Name;
    std::optional<std::string> Old;
};

// On the Linux console the show keeps the table look, in the console's own table: in its 16
// colours, found from TERM, only the 8 backgrounds (40-47), and no 256-colour or 24-bit forms.
TEST(VtermScreen, TheLinuxConsoleGetsTheTableLookInItsOwnColours)
{
    const TSetVariable term("TERM", "linux");
    TOfflineShow show;
    show.Options.Look = TLook::Table;
    show.Options.Colours = TColourSupport{TColourDepth::Colours16, false};
    std::set<std::string> forms;
    int frames = 0;
    show.AtFrame = [&](TMemoryTerminal& terminal) {
        forms.merge(ColourForms(terminal.Output));
        return ++frames < 150;
    };
    EXPECT_EQ(chdir(TARVO_OUT_DIR), 0);
    ASSERT_TRUE(RunShowOffline(show)) << "no archive `tarvo` beside the test";
    forms.erase("0");
    EXPECT_EQ(forms, (std::set<std::string>{"3x", "4x", "9x"}));
    for (size_t index = 0; index < AsciiTableEntries; index += 101)
        ASSERT_LT(AsciiTable[index].Attr >> 4, 8) << index;
}

TEST(VtermScreen, ShowsTheShowsPictureOverAStretchOfTheShowInEveryLook)
{
    for (const TLook look : {TLook::Table, TLook::Blocks, TLook::Quadrants, TLook::Octants}) {
        TOfflineShow show;
        show.Options.Look = look;
        TVtermScreen screen(show.Columns, show.Rows);
        int frames = 0;
        show.AtFrame = [&](TMemoryTerminal& terminal) {
            screen.Write(terminal.Output);
            // From the titles into the first scene, every 7th frame.
            if (frames > 0 && frames % 7 == 0) {
                EXPECT_EQ(ConsoleDifference(screen), "") << "frame " << frames;
            }
            return ++frames < 200;
        };
        // The show looks for its archive in the current folder.
        EXPECT_EQ(chdir(TARVO_OUT_DIR), 0);
        ASSERT_TRUE(RunShowOffline(show)) << "no archive `tarvo` beside the test";
    }
}

}  // namespace
