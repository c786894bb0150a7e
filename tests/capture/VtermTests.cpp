// The show's bytes as an independent terminal emulator shows them: libvterm's screen must hold
// exactly what the show meant, for any cells in either look, wherever the grid sits, after a
// resize, and for the show itself.
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>

#include "ConsoleScreen.h"
#include "app/Consoles.h"
#include "common/OfflineShow.h"
#include "globals/Globals.h"
#include "platform/CellGrid.h"
#include "platform/ScreenEncoder.h"

namespace {

// Sparse changes exercise the damage map's skips and cursor moves.
bool Changes(std::mt19937& random, bool sparse) { return !sparse || random() % 8 == 0; }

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

TEST(VtermScreen, ShowsTheShowsPictureOverAStretchOfTheShowInBothLooks)
{
    for (const TLook look : {TLook::Table, TLook::Blocks}) {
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
