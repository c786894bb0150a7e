// A second terminal emulator, independent of the show's own model of the terminal: libvterm's
// screen, fed the bytes a program writes and read back as cells of a character and two
// colours. The capture draws its frames from it, and tests hold the show's bytes against it.
// Cells never written show the default colours, light grey on black, as a terminal with a
// dark theme does; a cell's reverse attribute is applied to its colours. The 16 indexed colours
// are the show's own (Sgr16Colours), the 256 palette's others as xterm has them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "surfaces/BlockGlyphs.h"

struct TCellGrid;
struct TCharCell;
struct VTerm;
struct VTermScreen;

struct TScreenCell {
    char32_t Code;  // the first code point of the cell, a space when empty
    uint32_t Fg;    // 0xRRGGBB
    uint32_t Bg;
};

class TVtermScreen {
public:
    TVtermScreen(int32_t columns, int32_t rows);
    ~TVtermScreen();
    TVtermScreen(const TVtermScreen&) = delete;
    TVtermScreen& operator=(const TVtermScreen&) = delete;

    void Write(std::string_view bytes);
    void Resize(int32_t columns, int32_t rows);
    int32_t Columns() const { return Cols; }
    int32_t Rows() const { return RowCount; }
    // Out of the screen: a blank in the default colours.
    TScreenCell Cell(int32_t column, int32_t row) const;

private:
    VTerm* Term;
    VTermScreen* Screen;
    int32_t Cols;
    int32_t RowCount;
};

// The first cell where the screen differs from what the show meant it to show, as
// "column,row: what the screen shows, what was meant"; empty when they agree. Inside the grid:
// in the table look `cells` (grid.Columns x grid.Rows, row-major), each a code page 437
// character as Unicode in its attribute's two ConsolePalette colours; in the blocks look
// `pixels` (grid.Columns x 2 * grid.Rows, 0xAARRGGBB), each cell the upper-half block in the
// upper pixel's colour over the lower one's, or a blank where both are the same. Outside it: a
// blank on black. A colour that does not show (a blank's foreground, a full block's background)
// is not compared.
std::string FirstDifference(const TVtermScreen& screen, const TCharCell* cells, const TCellGrid& grid);
std::string FirstBlocksDifference(const TVtermScreen& screen, const uint32_t* pixels, const TCellGrid& grid);
// In a sub-pixel look: the screen's cells inside the grid read back as sub-pixels (each
// character's pattern in its foreground, the rest in its background; a character the look does
// not use fails) against `subPixels` (BlockColumns * grid.Columns x BlockRows(look) * grid.Rows,
// 0x00RRGGBB), as "column,row sub-pixel x,y: what the screen shows, what was meant".
std::string FirstSubPixelDifference(const TVtermScreen& screen, TBlockLook look, const uint32_t* subPixels,
                                    const TCellGrid& grid);
