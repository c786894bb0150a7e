// A second terminal emulator, independent of the show's own model of the terminal: libvterm's
// screen, fed the bytes a program writes and read back as cells of a character and two
// colours. The capture draws its frames from it, and tests hold the show's bytes against it.
// Cells never written show the default colours, light grey on black, as a terminal with a
// dark theme does; a cell's reverse attribute is applied to its colours.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

// The first cell where the screen's top-left `columns` x `rows` differ from `cells` as a terminal
// must show them (the code page 437 character as Unicode, the attribute's two ConsolePalette
// colours), as "column,row: what the screen shows, what the cells say"; empty when they agree.
// Row r of the cells starts at cells + r * stride.
std::string FirstDifference(const TVtermScreen& screen, const TCharCell* cells, int32_t columns, int32_t rows,
                            int32_t stride);
