// The show's bytes as an independent terminal emulator shows them: libvterm's screen must hold
// exactly the cells the show meant, for any cells, after a resize, and for the show itself.
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>

#include "app/Consoles.h"
#include "app/Globals.h"
#include "common/OfflineShow.h"
#include "common/VtermScreen.h"
#include "platform/ScreenEncoder.h"

namespace {

void RandomCells(std::mt19937& random, TCharCell* cells, int32_t count, bool sparse)
{
    for (int32_t i = 0; i < count; ++i) {
        // Sparse changes exercise the damage map's skips and cursor moves.
        if (sparse && random() % 8 != 0)
            continue;
        cells[i].Char = static_cast<uint8_t>(random());
        cells[i].Attr = static_cast<uint16_t>(random() & 0xFF);
    }
}

TEST(VtermScreen, EncodedRandomFramesShowTheCellsAcrossResizes)
{
    std::mt19937 random(7);
    TScreenEncoder encoder;
    TVtermScreen screen(ConsoleWidth, ConsoleHeight);
    std::vector<TCharCell> cells(ConsoleCellCount);
    struct TStep {
        int32_t Columns, Rows;
    };
    // The full picture, a terminal smaller than it (clipped), and back.
    for (const TStep size : {TStep{80, 50}, TStep{61, 23}, TStep{80, 50}}) {
        encoder.SetTerminalSize(size.Columns, size.Rows);
        screen.Resize(size.Columns, size.Rows);
        for (int frame = 0; frame < 12; ++frame) {
            RandomCells(random, cells.data(), ConsoleCellCount, frame % 3 != 0);
            screen.Write(encoder.Encode(cells.data()));
            ASSERT_EQ(FirstDifference(screen, cells.data(), size.Columns, size.Rows, ConsoleWidth), "")
                << "size " << size.Columns << "x" << size.Rows << " frame " << frame;
        }
    }
}

TEST(VtermScreen, ShowsTheShowsCellsOverAStretchOfTheShow)
{
    TVtermScreen screen(ConsoleWidth, ConsoleHeight);
    int frames = 0;
    TOfflineShow show;
    show.AtFrame = [&](TMemoryTerminal& terminal) {
        screen.Write(terminal.Output);
        // From the titles into the first scene, every 7th frame.
        if (frames > 0 && frames % 7 == 0) {
            EXPECT_EQ(
                FirstDifference(screen, Console->Cells.data(), ConsoleWidth, ConsoleHeight, ConsoleWidth), "")
                << "frame " << frames;
        }
        return ++frames < 200;
    };
    // The show looks for its archive in the current folder.
    EXPECT_EQ(chdir(TARVO_OUT_DIR), 0);
    ASSERT_TRUE(RunShowOffline(show)) << "no archive `tarvo` beside the test";
}

}  // namespace
