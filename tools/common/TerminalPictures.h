// Pictures of a terminal's screen: every cell of a TVtermScreen drawn by a TCellPainter, its
// character taken back to code page 437; a quadrant, sextant or octant drawn as its sub-pixel
// rectangles, edge to edge, as terminals that draw them themselves do (any other character
// outside code page 437 is drawn as a missing glyph).
// Only the cells that changed since the previous picture are drawn again.
#pragma once

#include <cstdint>
#include <vector>

#include "common/VtermScreen.h"

class TCellPainter;
class TSystemSurface;

// The code page 437 character shown as `code`; -1 for none. A space is 32.
int32_t Cp437FromUnicode(char32_t code);

class TTerminalPicture {
public:
    explicit TTerminalPicture(const TCellPainter& painter) : Painter(painter) {}

    // Sizes the target to the screen's cells (columns x cell width, rows x cell height) and
    // draws what differs from the previous call.
    void Paint(const TVtermScreen& screen, TSystemSurface& target);

private:
    const TCellPainter& Painter;
    std::vector<TScreenCell> Shown;  // the cells the target shows, row by row
    int32_t Columns = 0;
};
