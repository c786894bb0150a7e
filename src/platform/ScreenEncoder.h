// TScreenEncoder: the bytes that make a terminal show the 80 x 50 console cells.
//
// It keeps a damage map, the cells as the terminal shows them, and sends only the cells that
// differ, and a colour only where it differs from the one the previous cell was drawn in.
// Characters are code page 437 sent as UTF-8; each attribute's two colours are 24-bit SGR
// colours of ConsolePalette, so the picture does not depend on the terminal's colour theme.
//
// A frame starts with ESC 7 and ends with ESC 8: the text cursor and the colours of plain text
// output are where they were before, and an unchanged frame costs those 4 bytes. The picture
// sits in the top-left corner and is clipped to the terminal; nothing is written past the last
// column of a row (where the cursor is left pending a wrap), so nothing wraps or scrolls.
// After Invalidate or a size change the next frame clears the screen and sends every cell.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

struct TCharCell;

class TScreenEncoder {
public:
    // The picture's size in cells, that of the console's cell buffer.
    static constexpr int32_t PictureColumns = 80;
    static constexpr int32_t PictureRows = 50;
    static constexpr int32_t PictureCells = PictureColumns * PictureRows;

    // Worst case per cell: cursor address, both colours, a 3-byte character; plus the frame's
    // own sequences and the slack the fixed-size copies write past the end.
    static constexpr size_t Capacity = size_t{PictureCells} * 64 + 256;

    TScreenEncoder();

    void SetTerminalSize(int32_t columns, int32_t rows);
    void Invalidate() { Repaint = true; }

    // Encodes one frame of PictureCells cells, row-major; the view stays valid until the next call.
    std::string_view Encode(const TCharCell* cells);

    int32_t Columns() const { return TermColumns; }
    int32_t Rows() const { return TermRows; }

private:
    // Of a cell's 32 bits, only the character and the attribute's low byte show.
    static uint32_t Visible(uint32_t cell);

    // The cells as last sent, all 32 bits of each, so that an unchanged row compares at once.
    std::array<uint32_t, PictureCells> Shown{};
    bool Repaint = true;
    int32_t TermColumns = PictureColumns;
    int32_t TermRows = PictureRows;
    std::unique_ptr<char[]> Buffer;
};
