// The console's picture as the show meant it, held against a terminal's screen: the cells of
// the table look or the pixels of the blocks look, wherever the grid sits.
#pragma once

#include <string>
#include <vector>

#include "app/Consoles.h"
#include "common/VtermScreen.h"
#include "globals/Globals.h"

// One frame of the console, kept.
struct TConsoleFrame {
    TCellGrid Grid;
    TLook Look = TLook::Table;
    std::vector<TCharCell> Cells;
    std::vector<uint32_t> Blocks;

    static TConsoleFrame Now()
    {
        TConsoleFrame frame{Console->Grid(), Console->Look(), {}, {}};
        if (frame.Look == TLook::Table)
            frame.Cells = Console->Cells;
        else
            frame.Blocks.assign(Console->Blocks.Bits(),
                                Console->Blocks.Bits() + static_cast<size_t>(2 * frame.Grid.CellCount()));
        return frame;
    }

    std::string Difference(const TVtermScreen& screen) const
    {
        return Look == TLook::Table ? FirstDifference(screen, Cells.data(), Grid)
                                    : FirstBlocksDifference(screen, Blocks.data(), Grid);
    }
};

inline std::string ConsoleDifference(const TVtermScreen& screen)
{
    return TConsoleFrame::Now().Difference(screen);
}
