// The console's picture as the show meant it, held against a terminal's screen: the cells of
// the table look, the pixels of the blocks look or the block cells' sub-pixels, wherever the
// grid sits.
#pragma once

#include <string>
#include <vector>

#include "app/Consoles.h"
#include "common/VtermScreen.h"
#include "globals/Globals.h"
#include "surfaces/CellBlitters.h"

// One frame of the console, kept.
struct TConsoleFrame {
    TCellGrid Grid;
    TLook Look = TLook::Table;
    std::vector<TCharCell> Cells;
    std::vector<uint32_t> Blocks;
    std::vector<TBlockCell> BlockCells;

    static TConsoleFrame Now()
    {
        TConsoleFrame frame{Console->Grid(), Console->Look(), {}, {}, {}};
        if (frame.Look == TLook::Table)
            frame.Cells = Console->Cells;
        else if (IsBlockLook(frame.Look))
            frame.BlockCells = Console->BlockCells;
        else
            frame.Blocks.assign(Console->Blocks.Bits(),
                                Console->Blocks.Bits() + static_cast<size_t>(2 * frame.Grid.CellCount()));
        return frame;
    }

    std::string Difference(const TVtermScreen& screen) const
    {
        if (IsBlockLook(Look)) {
            const TBlockLook look = BlockLookOf(Look);
            TSystemSurface subPixels;
            DrawBlockCells(look, BlockCells, Grid.Columns, Grid.Rows, subPixels);
            for (int32_t i = 0; i < subPixels.Width * subPixels.Height; ++i)
                subPixels.Bits()[i] &= 0xFFFFFF;
            return FirstSubPixelDifference(screen, look, subPixels.Bits(), Grid);
        }
        return Look == TLook::Table ? FirstDifference(screen, Cells.data(), Grid)
                                    : FirstBlocksDifference(screen, Blocks.data(), Grid);
    }
};

inline std::string ConsoleDifference(const TVtermScreen& screen)
{
    return TConsoleFrame::Now().Difference(screen);
}
