// Pictures of console cells as a terminal shows them: each TCharCell becomes a block of
// CellWidth x CellHeight pixels in the attribute's ConsolePalette colours. The even-ink
// characters (blank, shades 176-178, full block 219) are filled in the terminal's mixing model
// (common/CellModel.h), the half blocks 220-223 as halves, printable ASCII with a monospaced
// font; any other character is drawn as a small frame in its foreground colour, so it stands
// out instead of passing for something it is not.
#pragma once

#include <cstdint>
#include <memory>

#include "app/Consoles.h"

class TSystemSurface;

class TCellPainter {
public:
    // Loads the monospaced face for the ASCII glyphs; without it they draw as frames.
    explicit TCellPainter(int32_t cellWidth = 8, int32_t cellHeight = 16);
    ~TCellPainter();
    TCellPainter(const TCellPainter&) = delete;
    TCellPainter& operator=(const TCellPainter&) = delete;

    int32_t CellWidth() const { return CellW; }
    int32_t CellHeight() const { return CellH; }
    bool HasTextFont() const;

    // Sizes the target to columns * CellWidth x rows * CellHeight and paints the cells into it
    // (opaque pixels). Rows of `columns` cells, packed.
    void Paint(const TCharCell* cells, int32_t columns, int32_t rows, TSystemSurface& target) const;

    // The console's 80 x 50 cells.
    void PaintConsole(const TCharCell (&cells)[ConsoleCellCount], TSystemSurface& target) const
    {
        Paint(cells, ConsoleWidth, ConsoleHeight, target);
    }

private:
    struct TGlyphs;
    int32_t CellW;
    int32_t CellH;
    std::unique_ptr<TGlyphs> Glyphs;  // coverage of ASCII 33-126, CellW x CellH bytes each
};
