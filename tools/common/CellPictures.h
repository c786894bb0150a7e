// Pictures of console cells as a terminal shows them: each TCharCell becomes a block of
// CellWidth x CellHeight pixels in the attribute's ConsolePalette colours. The even-ink
// characters (blank, shades 176-178, full block 219) are filled with the colour they show in
// the terminal's mixing model (common/CellModel.h), or drawn as the dot patterns a terminal
// shows up close; the half blocks 220-223 as halves; every other code page 437 character with
// a monospaced font. A character the font lacks is drawn as a small frame in its foreground
// colour, so it stands out instead of passing for something it is not.
#pragma once

#include <cstdint>
#include <memory>

#include "app/Consoles.h"

class TSystemSurface;

// Paints a block character's pattern (BlockGlyphs.h) into the cell at (column, row) of target:
// its sub-pixels are the cell's width split in BlockColumns, its height in `rows`, rounded
// so that the rectangles tile the cell exactly.
void PaintBlockPattern(TSystemSurface& target, int32_t column, int32_t row, int32_t cellWidth,
                       int32_t cellHeight, int32_t rows, uint32_t pattern, uint32_t fg, uint32_t bg);

enum class TShadeStyle {
    Mixed,    // the shades' colour as seen from a distance
    Pattern,  // the shades' dots as seen up close
    Fill,     // a translucent fill blended on the sRGB values, as some terminals paint them
};

class TCellPainter {
public:
    // Loads the monospaced face for the text glyphs; without it they draw as frames.
    explicit TCellPainter(int32_t cellWidth = 8, int32_t cellHeight = 16,
                          TShadeStyle shades = TShadeStyle::Mixed);
    ~TCellPainter();
    TCellPainter(const TCellPainter&) = delete;
    TCellPainter& operator=(const TCellPainter&) = delete;

    int32_t CellWidth() const { return CellW; }
    int32_t CellHeight() const { return CellH; }
    bool HasTextFont() const;

    // Sizes the target to columns * CellWidth x rows * CellHeight and paints the cells into it
    // (opaque pixels). Rows of `columns` cells, packed.
    void Paint(const TCharCell* cells, int32_t columns, int32_t rows, TSystemSurface& target) const;

    // One cell at (column, row) of a target already sized: a code page 437 character (-1 for
    // one outside it, drawn as a missing glyph) in the foreground over the background
    // (0xRRGGBB each).
    void PaintCell(TSystemSurface& target, int32_t column, int32_t row, int32_t ch, uint32_t fg,
                   uint32_t bg) const;

    // The console's 80 x 50 cells.
    void PaintConsole(const TCharCell (&cells)[ConsoleCellCount], TSystemSurface& target) const
    {
        Paint(cells, ConsoleWidth, ConsoleHeight, target);
    }

private:
    struct TGlyphs;
    // Where the coverage of character `ch` starts.
    size_t GlyphOffset(int32_t ch) const;
    int32_t CellW;
    int32_t CellH;
    TShadeStyle Shades;
    std::unique_ptr<TGlyphs> Glyphs;  // coverage of all 256 characters, CellW x CellH bytes each
};
